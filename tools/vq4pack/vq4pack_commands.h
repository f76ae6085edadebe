#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Sub-commands of vq4pack. A new sub-command is one more entry in Commands().
namespace vq4pack {

struct Command {
    std::string name;
    std::string arguments;    // as shown in the usage text, e.g. "<in.txt> <out>"
    size_t argumentCount;     // exact number of arguments after the sub-command
    std::string description;  // one line
    // Runs with the arguments; error texts go to err; returns the exit code.
    std::function<int(const std::vector<std::string>& args, std::ostream& err)> run;
};

const std::vector<Command>& Commands();

// Packs the bytes of a plain file into a scrambled container. The container is written next
// to the target and renamed into place, so a failed run never leaves a half file behind.
int Pack(const std::string& in, const std::string& out, std::ostream& err);

// Checks a container and writes its payload to a plain file.
int Unpack(const std::string& in, const std::string& out, std::ostream& err);

// Reads one secret (the first line of in) and writes its salted hash and a line end to out, for
// the hash lines of the device info and authority settings files. kind "password": upper-cased,
// 6 to 8 characters of 0-9, A-Z and blank, as the program compares typed passwords; kind
// "keycode": one word of 4 to 64 visible characters, taken as it is. The secret is never
// written anywhere.
int Hash(const std::string& kind, std::istream& in, std::ostream& out, std::ostream& err);

// Dispatches argv (element 0 is the program) to a sub-command; prints the usage on misuse.
int Main(int argc, const char* const* argv, std::ostream& err);

}  // namespace vq4pack
