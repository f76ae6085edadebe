#include "vq4pack_commands.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "authority/ath_secret.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"

namespace vq4pack {
namespace {

namespace fs = std::filesystem;

// Where the output is written first. A regular file (or a new one) is written beside the target
// and renamed into place, so a failed run never leaves half a file; a device, pipe or symbolic
// link is written directly, so that it is never replaced.
struct Target {
    explicit Target(const std::string& path) : out(path), tmp(path + ".vq4pack-tmp") {
        std::error_code ec;
        const auto st = fs::symlink_status(out, ec);
        if (!ec && fs::exists(st) && !fs::is_regular_file(st)) tmp = out;
    }
    bool Direct() const { return tmp == out; }

    // Moves the finished temporary file into place.
    int Commit(std::ostream& err) const {
        if (Direct()) return 0;
        std::error_code ec;
        fs::rename(tmp, out, ec);
        if (ec) {
            err << "vq4pack: cannot write " << out << ": " << ec.message() << "\n";
            Discard();
            return 1;
        }
        return 0;
    }
    void Discard() const {
        std::error_code ec;
        if (!Direct()) fs::remove(tmp, ec);
    }

    std::string out;
    std::string tmp;
};

// Copies everything readable from in to out; false when either side fails.
bool Copy(std::istream& in, std::ostream& out) {
    char buf[4096];
    while (in) {
        in.read(buf, sizeof buf);
        if (in.gcount() > 0) out.write(buf, in.gcount());
        if (!out) return false;
    }
    return !in.bad();
}

int Fail(const Target& target, const std::string& what, const std::string& path,
         std::ostream& err) {
    const int e = errno;
    err << "vq4pack: " << what << " " << path;
    if (e != 0) err << ": " << std::strerror(e);
    err << "\n";
    target.Discard();
    return 1;
}

}  // namespace

int Pack(const std::string& in, const std::string& out, std::ostream& err) {
    const Target target(out);
    errno = 0;
    std::ifstream src(in, std::ios::binary);
    if (!src.is_open()) return Fail(target, "cannot read", in, err);
    bool copied = false;
    bool closed = false;
    {
        MscSaveOFStream dst(target.tmp, std::ios::out | std::ios::trunc, true);
        if (!dst.IsOpen()) return Fail(target, "cannot write", out, err);
        copied = Copy(src, dst);
        dst.Close();
        closed = dst.good();
    }
    if (!copied && src.bad()) return Fail(target, "cannot read", in, err);
    if (!copied || !closed) return Fail(target, "cannot write", out, err);
    return target.Commit(err);
}

int Unpack(const std::string& in, const std::string& out, std::ostream& err) {
    const Target target(out);
    errno = 0;
    if (!std::ifstream(in, std::ios::binary).is_open()) return Fail(target, "cannot read", in, err);
    try {
        MscSaveIFStream src(in, std::ios::in, true);
        std::ofstream dst(target.tmp, std::ios::binary | std::ios::trunc);
        if (!dst.is_open()) return Fail(target, "cannot write", out, err);
        bool copied = Copy(src, dst);
        dst.close();
        if (!copied || dst.fail()) return Fail(target, "cannot write", out, err);
    } catch (const std::runtime_error& e) {
        err << "vq4pack: " << in << ": " << e.what()
            << " (the file is damaged or not a packed data file)\n";
        target.Discard();
        return 1;
    }
    return target.Commit(err);
}

int Hash(const std::string& kind, std::istream& in, std::ostream& out, std::ostream& err) {
    if (kind != "password" && kind != "keycode") {
        err << "vq4pack: hash takes \"password\" or \"keycode\", not '" << kind << "'\n";
        return 2;
    }
    std::string secret;
    std::getline(in, secret);
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    bool valid;
    if (kind == "password") {
        mscToUpper(secret);
        valid = secret.size() >= 6 && secret.size() <= 8 &&
                std::all_of(secret.begin(), secret.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ';
                });
    } else {
        valid =
            secret.size() >= 4 && secret.size() <= 64 &&
            std::all_of(secret.begin(), secret.end(), [](char c) { return c > ' ' && c < 127; });
    }
    if (!valid) {
        AthSecret::Wipe(secret);
        err << "vq4pack: "
            << (kind == "password" ? "a password has 6 to 8 characters of 0-9, A-Z and blank"
                                   : "a key code is one word of 4 to 64 visible characters")
            << "\n";
        return 1;
    }
    try {
        out << AthSecret::Hash(secret) << "\n";
    } catch (const std::exception& e) {
        AthSecret::Wipe(secret);
        err << "vq4pack: " << e.what() << "\n";
        return 1;
    }
    AthSecret::Wipe(secret);
    return out ? 0 : 1;
}

namespace {

// The secret is typed, not echoed, when the input is a terminal.
int HashFromStdin(const std::string& kind, std::ostream& err) {
    const bool tty = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (tty && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        err << (kind == "password" ? "Password: " : "Key code: ") << std::flush;
    }
    const int result = Hash(kind, std::cin, std::cout, err);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << "\n";
    }
    return result;
}

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"pack", "<in.txt> <out>", 2, "packs a plain file into a checksummed data file",
         [](const std::vector<std::string>& a, std::ostream& err) {
             return Pack(a[0], a[1], err);
         }},
        {"unpack", "<in> <out.txt>", 2, "checks a packed data file and writes its plain content",
         [](const std::vector<std::string>& a, std::ostream& err) {
             return Unpack(a[0], a[1], err);
         }},
        {"hash", "password|keycode", 1,
         "reads a secret from standard input and prints its salted hash",
         [](const std::vector<std::string>& a, std::ostream& err) {
             return HashFromStdin(a[0], err);
         }},
    };
    return commands;
}

namespace {

void PrintUsage(const std::string& program, std::ostream& err) {
    err << "usage: " << program << " <command> <arguments>\n";
    size_t width = 0;
    for (const auto& c : Commands())
        width = std::max(width, c.name.size() + 1 + c.arguments.size());
    for (const auto& c : Commands()) {
        std::string head = c.name + " " + c.arguments;
        err << "  " << head << std::string(width - head.size(), ' ') << "   " << c.description
            << "\n";
    }
}

}  // namespace

int Main(int argc, const char* const* argv, std::ostream& err) {
    const std::string program =
        argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : std::string("vq4pack");
    if (argc < 2) {
        PrintUsage(program, err);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage(program, err);
        return 0;
    }
    for (const auto& c : Commands()) {
        if (c.name != name) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        if (args.size() != c.argumentCount) {
            err << "usage: " << program << " " << c.name << " " << c.arguments << "\n";
            return 2;
        }
        return c.run(args, err);
    }
    err << program << ": unknown command '" << name << "'\n";
    PrintUsage(program, err);
    return 2;
}

}  // namespace vq4pack
