#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Handling of passwords and key codes. The program never keeps one of its own passwords in
// the clear: files and settings hold salted slow hashes (crypto_pwhash_str of libsodium), and a
// typed text is checked against such a hash. Texts that must be compared with each other
// (the scanner's answer with the typed password) are compared in constant time, and every
// buffer that held a secret is wiped before it is given back.
namespace AthSecret {

// Cost of a new hash. Interactive is what the program's own files use; Minimum exists for test
// data, whose hashes must be cheap to check many times.
enum class Cost { Interactive, Minimum };

// A new salted hash of the text (a string starting with "$argon2id$"); throws
// std::runtime_error when libsodium fails (out of memory).
std::string Hash(const std::string& secret, Cost cost = Cost::Interactive);

// True when the text matches the stored hash. An empty or malformed hash matches nothing.
bool Verify(const std::string& secret, const std::string& storedHash);

// True when the stored text looks like a hash this module can check.
bool IsHash(const std::string& storedHash);

// Constant-time equality of two texts of any length (the time does not depend on where they
// differ, nor on their lengths beyond a fixed cost).
bool Equal(const std::string& a, const std::string& b);

// Overwrites the buffer with zeros (not optimised away) and empties it.
void Wipe(std::string& secret);
void Wipe(std::vector<uint8_t>& secret);

}  // namespace AthSecret
