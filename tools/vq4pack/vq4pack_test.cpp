/*
 * Drives the tool in process through vq4pack::Main and checks exit codes, error texts and the
 * files left behind. The Vq4pack helper builds the argument array and captures the error stream,
 * while ReadFile and WriteFile handle test files byte for byte. Relative paths resolve in a
 * directory that a global environment creates before the first test and removes after the last.
 * Tests that run in one process therefore share files, and each prepares the inputs it needs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/msc_save_stream.h"
#include "vq4pack_commands.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file is closed before the caller goes on to read it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Outcome {
    int code;
    std::string err;
};

// Main expects the program path as element 0, so it is put in front here. argv points into the
// strings of args, which therefore must not change once the pointers are taken.
Outcome Vq4pack(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/vq4pack");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream err;
    int code = vq4pack::Main(static_cast<int>(argv.size()), argv.data(), err);
    return {code, err.str()};
}

// Every test works in a directory of its own: ctest runs the cases of this program in parallel
// in one working directory, and they use the same file names.
class OwnDirectory : public ::testing::Environment {
public:
    // The process id keeps test processes that run at the same time apart. dir_ is built from the
    // current path and so is absolute, which lets TearDown find the parent again.
    void SetUp() override {
        std::string name = "vq4pack-" + std::to_string(::getpid());
        dir_ = fs::current_path() / name;
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leaves the directory before deleting it. The error code overload keeps a failed removal
        // from throwing.
        fs::current_path(dir_.parent_path());
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so it must not be deleted here.
const auto* const g_ownDirectory = ::testing::AddGlobalTestEnvironment(new OwnDirectory);

}  // namespace

TEST(Vq4packTest, PackThenUnpackGivesBackTheSameBytes) {
    // An empty payload, a text with both kinds of line end that would show any translation, and
    // 3000 bytes of 0xE4, which are negative where char is signed.
    for (const std::string& text : {std::string(), std::string("[SECTION]\r\nkey = \"value\"\n"),
                                    std::string(3000, '\xe4')}) {
        WriteFile("in.txt", text);
        ASSERT_EQ(Vq4pack({"pack", "in.txt", "packed.cfg"}).code, 0);
        // The library reads what the tool wrote.
        MscSaveIFStream lib("packed.cfg", std::ios::in, true);
        EXPECT_EQ(
            std::string(std::istreambuf_iterator<char>(lib), std::istreambuf_iterator<char>()),
            text);
        ASSERT_EQ(Vq4pack({"unpack", "packed.cfg", "out.txt"}).code, 0);
        EXPECT_EQ(ReadFile("out.txt"), text);
        EXPECT_FALSE(fs::exists("packed.cfg.vq4pack-tmp"));
    }
}

TEST(Vq4packTest, DamagedFileFailsWithTheReasonAndWritesNothing) {
    WriteFile("in.txt", "some text\n");
    ASSERT_EQ(Vq4pack({"pack", "in.txt", "damaged.cfg"}).code, 0);
    std::string bytes = ReadFile("damaged.cfg");
    // The tag text is 7 characters long, so an offset of 8 hits the second character after it.
    // Flipping one bit changes the content but keeps the length, so the checksum has to notice it.
    bytes[bytes.find("<data> ") + 8] ^= 0x10;
    WriteFile("damaged.cfg", bytes);
    // Removes any leftover, so that the existence checks below speak about this run alone.
    fs::remove("never.txt");

    Outcome r = Vq4pack({"unpack", "damaged.cfg", "never.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("damaged.cfg: invalid checksum in stream"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("never.txt"));
    EXPECT_FALSE(fs::exists("never.txt.vq4pack-tmp"));

    // A plain text file is no container either.
    r = Vq4pack({"unpack", "in.txt", "never.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("invalid checksum in stream"), std::string::npos) << r.err;
}

TEST(Vq4packTest, FileErrorsNameThePath) {
    fs::remove("absent.txt");
    Outcome r = Vq4pack({"pack", "absent.txt", "x.cfg"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot read absent.txt: No such file or directory"), std::string::npos)
        << r.err;
    r = Vq4pack({"unpack", "absent.txt", "x.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot read absent.txt"), std::string::npos) << r.err;

    WriteFile("in.txt", "abc");
    // The input is readable but the directory no_dir does not exist, so the failure has to come
    // from the output side.
    r = Vq4pack({"pack", "in.txt", "no_dir/x.cfg"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write no_dir/x.cfg"), std::string::npos) << r.err;
}

TEST(Vq4packTest, MisuseShowsUsageWithEveryCommand) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string expected;
    };
    // Misuse exits with 2, requested help with 0. A known command with a wrong argument count must
    // start with its own usage line, not the general one.
    const Case cases[] = {
        {{}, 2, "usage: vq4pack <command> <arguments>\n"},
        {{"--help"}, 0, "usage: vq4pack <command> <arguments>\n"},
        {{"frobnicate"}, 2, "vq4pack: unknown command 'frobnicate'\n"},
        {{"pack", "only-one"}, 2, "usage: vq4pack pack <in.txt> <out>\n"},
        {{"unpack", "a", "b", "c"}, 2, "usage: vq4pack unpack <in> <out.txt>\n"},
    };
    for (const auto& c : cases) {
        Outcome r = Vq4pack(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // rfind with position 0 can match only at the start, so this is a prefix test; further
        // text may follow.
        EXPECT_EQ(r.err.rfind(c.expected, 0), 0u) << r.err;
    }
    const std::string usage = Vq4pack({}).err;
    // Walks the command table itself, so a newly added sub-command is covered without a change
    // here.
    for (const auto& c : vq4pack::Commands())
        EXPECT_NE(usage.find("  " + c.name + " " + c.arguments), std::string::npos) << usage;
}

TEST(Vq4packTest, OutputThroughASymbolicLinkKeepsTheLink) {
    WriteFile("in.txt", "through the link\n");
    ASSERT_EQ(Vq4pack({"pack", "in.txt", "linked.cfg"}).code, 0);
    WriteFile("real.txt", "old");
    // create_symlink fails when the name already exists.
    fs::remove("link.txt");
    fs::create_symlink("real.txt", "link.txt");
    ASSERT_EQ(Vq4pack({"unpack", "linked.cfg", "link.txt"}).code, 0);
    // A rename onto link.txt itself would replace the link with a regular file. The output has to
    // land in the link's target, whose old content must be gone.
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(ReadFile("real.txt"), "through the link\n");
}
