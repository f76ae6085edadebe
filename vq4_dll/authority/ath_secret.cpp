/*
 * Hashes, verifies, compares and wipes secrets with libsodium. Hash returns a text that carries
 * its own salt and cost settings, so Verify needs only that text and the secret. Functions that
 * depend on the library's set-up call EnsureInit first; Wipe does not.
 */
#include "authority/ath_secret.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace AthSecret {
namespace {

void EnsureInit() {
    static std::once_flag once;
    // If the initialisation throws, the flag stays unset and the next call tries again. Only a
    // negative result is a failure, as libsodium returns 1 when it is already initialised.
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("cannot initialise libsodium");
    });
}

}  // namespace

std::string Hash(const std::string& secret, Cost cost) {
    EnsureInit();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        cost == Cost::Minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem =
        cost == Cost::Minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, secret.data(), secret.size(), ops, mem) != 0)
        throw std::runtime_error("cannot hash the secret (out of memory)");
    return std::string(out);
}

bool IsHash(const std::string& storedHash) {
    return storedHash.rfind("$argon2id$", 0) == 0 || storedHash.rfind("$argon2i$", 0) == 0;
}

bool Verify(const std::string& secret, const std::string& storedHash) {
    // The length limit leaves room for the terminating zero in the buffer below. An empty stored
    // hash fails the prefix test, so it matches no secret.
    if (!IsHash(storedHash) || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    EnsureInit();
    // Zero-filled because copy adds no terminator, while the verify call expects a C string.
    char stored[crypto_pwhash_STRBYTES] = {};
    storedHash.copy(stored, storedHash.size());
    return crypto_pwhash_str_verify(stored, secret.data(), secret.size()) == 0;
}

bool Equal(const std::string& a, const std::string& b) {
    EnsureInit();
    // Fixed-size digests make the comparison independent of both lengths.
    unsigned char da[crypto_generichash_BYTES];
    unsigned char db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                       nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                       nullptr, 0);
    // sodium_memcmp takes the same time wherever the digests differ, unlike an ordinary comparison
    // that stops at the first difference.
    const bool equal = sodium_memcmp(da, db, sizeof da) == 0;
    sodium_memzero(da, sizeof da);
    sodium_memzero(db, sizeof db);
    return equal;
}

void Wipe(std::string& secret) {
    // Overwrites before clearing, since clear only resets the length. The compiler may drop a
    // plain memset here, but not sodium_memzero.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

void Wipe(std::vector<uint8_t>& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace AthSecret
