/*
 * Implements the vq4pack command line: packing a plain file, unpacking it again and hashing a
 * secret. Main looks the command up in the table from Commands, checks the number of arguments and
 * runs its function, whose result becomes the exit code. That code is 0 for success, 1 when the
 * work failed and 2 for wrong usage. Messages, prompts and usage go to the err stream, so standard
 * output carries nothing but the hash.
 */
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
#include "foundation/msc_file_writer.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"

namespace vq4pack {
namespace {

namespace fs = std::filesystem;

// Copies everything readable from in to out; false when either side fails.
bool Copy(std::istream& in, std::ostream& out) {
    // The last block is usually short: a file of 5000 bytes is read as 4096 and then 904. That
    // second read sets the fail bit, but gcount still tells how much arrived, so it is written
    // before the loop ends.
    char buf[4096];
    while (in) {
        in.read(buf, sizeof buf);
        if (in.gcount() > 0) out.write(buf, in.gcount());
        if (!out) return false;
    }
    // Reaching the end sets eof and fail as a matter of course; only bad means a real read error.
    return !in.bad();
}

int Fail(const std::string& what, const std::string& path, std::ostream& err) {
    // Taken first, because writing to err may itself change errno.
    const int e = errno;
    err << "vq4pack: " << what << " " << path;
    if (e != 0) err << ": " << std::strerror(e);
    err << "\n";
    return 1;
}

}  // namespace

// Both commands write their output whole or not at all (the foundation's file writer): a failed
// run never leaves half a file, a device or pipe is written in place, a link keeps its target.
int Pack(const std::string& in, const std::string& out, std::ostream& err) {
    // Fail adds the text of errno to its message, so a value left by an earlier call must not
    // linger. The source is opened before the target, so an unreadable source returns with the
    // target untouched.
    errno = 0;
    std::ifstream src(in, std::ios::binary);
    if (!src.is_open()) return Fail("cannot read", in, err);
    MscSaveOFStream dst(out, std::ios::out | std::ios::trunc, true);
    if (!dst.IsOpen()) return Fail("cannot write", out, err);
    const bool copied = Copy(src, dst);
    if (!copied) {
        dst.Discard();
        // Copy does not say which side failed; the source's bad bit does, and it picks both the
        // wording and the path.
        return Fail(src.bad() ? "cannot read" : "cannot write", src.bad() ? in : out, err);
    }
    // Buffered data may be written only on closing, so the state is checked after Close and not
    // before.
    dst.Close();
    if (!dst.good()) return Fail("cannot write", out, err);
    return 0;
}

int Unpack(const std::string& in, const std::string& out, std::ostream& err) {
    errno = 0;
    // Tried with a plain stream first, so that a missing file is reported as unreadable; any
    // runtime_error in the block below is reported as a damaged file.
    if (!std::ifstream(in, std::ios::binary).is_open()) return Fail("cannot read", in, err);
    try {
        MscSaveIFStream src(in, std::ios::in, true);
        MscFileWriter dst(out);
        if (!dst.IsOpen()) return Fail("cannot write", out, err);
        // Commit runs only after a complete copy; on any other way out the output is left
        // uncommitted.
        if (!Copy(src, dst.Stream()) || !dst.Commit()) return Fail("cannot write", out, err);
    } catch (const std::runtime_error& e) {
        err << "vq4pack: " << in << ": " << e.what()
            << " (the file is damaged or not a packed data file)\n";
        return 1;
    }
    return 0;
}

int Hash(const std::string& kind, std::istream& in, std::ostream& out, std::ostream& err) {
    // Checked before anything is read, so a wrong kind leaves the input unconsumed.
    if (kind != "password" && kind != "keycode") {
        err << "vq4pack: hash takes \"password\" or \"keycode\", not '" << kind << "'\n";
        return 2;
    }
    // Only the first line counts, without the carriage return of a DOS line ending. Empty input
    // leaves an empty secret, which the length checks below reject.
    std::string secret;
    std::getline(in, secret);
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    bool valid;
    if (kind == "password") {
        // Passwords are hashed in upper case, so "abc123" and "ABC123" are the same password. Key
        // codes keep their case.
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
        // Every return after the secret has been read wipes it first, here as well as on the
        // exception path and on success.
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
    // A hash that could not be written counts as a failure.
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
        // The prompt goes to err, so redirecting standard output captures the hash alone.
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

// Each entry's count is what Main compares with the arguments given, which is why the functions
// may index a[0] and a[1] unchecked. A new command needs only an entry here; lookup and usage both
// walk this table.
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
    // The width of the longest name with its arguments, which lines up the descriptions. "unpack
    // <in> <out.txt>" has 21 characters and "pack <in.txt> <out>" 19, so the latter gets two more
    // blanks. The sum must match how head is built below, or the unsigned subtraction would wrap
    // around.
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
    // argv[0] may be absent or null, so the name falls back to a fixed one.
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
        // argc is at least 2 here, so this range is valid and simply empty when nothing follows
        // the command.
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
