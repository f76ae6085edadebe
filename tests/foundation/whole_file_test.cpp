// Files written whole or not at all: a save killed at any moment, a save that fails half way
// and a writer left by an exception all leave the old file as it was or the new one complete.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "foundation/msc_file_writer.h"
#include "foundation/msc_save_stream.h"
#include "platform/registry.h"
#include "support/kill_while_saving.h"

namespace fs = std::filesystem;

namespace {

const char* kKey = "Software\\Tarvo\\VQ4-configprogram";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The content of generation g: its number first, then text that differs from generation to
// generation, so that a mix of two saves cannot pass for one.
std::string Content(unsigned g, size_t size) {
    std::string s = "generation " + std::to_string(g) + ";";
    s.reserve(size);
    for (size_t i = 0; s.size() < size; ++i) s += static_cast<char>('a' + (i * 7 + g) % 26);
    return s;
}

// Empty when text is the whole content of some generation.
std::string WholeContent(const std::string& text, size_t size) {
    unsigned g = 0;
    if (std::sscanf(text.c_str(), "generation %u;", &g) != 1)
        return "no generation at the start (" + std::to_string(text.size()) + " bytes)";
    if (text != Content(g, size))
        return "generation " + std::to_string(g) + " is not whole (" + std::to_string(text.size()) +
               " bytes)";
    return {};
}

int Temporaries(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp.") != std::string::npos) ++n;
    return n;
}

// The file kinds, each as its writers write it: the checksummed container of configuration,
// area and service files, the plain text of reports and pictures, and the settings file.
constexpr size_t kContainerSize = 512u << 10;
constexpr size_t kReportSize = 512u << 10;
constexpr size_t kSettingSize = 256u << 10;

void SaveContainer(const fs::path& file, unsigned g, const std::function<void()>& started) {
    const std::string content = Content(g, kContainerSize);
    started();
    MscSaveOFStream out(file, std::ios::out | std::ios::trunc, true);
    // In pieces, as the writers of configurations and areas write: many small writes.
    for (size_t at = 0; at < content.size(); at += 4096) out << content.substr(at, 4096);
    out.Close();
}

std::string CheckContainer(const fs::path& file) {
    try {
        MscSaveIFStream in(file, std::ios::in, true);
        return WholeContent(std::string(std::istreambuf_iterator<char>(in), {}), kContainerSize);
    } catch (const std::exception& ex) {
        return std::string("refused: ") + ex.what() + " (" +
               std::to_string(fs::exists(file) ? fs::file_size(file) : 0) + " bytes)";
    }
}

void SaveReport(const fs::path& file, unsigned g, const std::function<void()>& started) {
    const std::string content = Content(g, kReportSize);
    started();
    MscFileWriter out(file);
    for (size_t at = 0; at < content.size(); at += 100) out.Stream() << content.substr(at, 100);
    out.Commit();
}

std::string CheckReport(const fs::path& file) {
    return WholeContent(ReadFile(file), kReportSize);
}

// What the user or another program wrote into the settings file; every save must keep it.
const std::string kForeign =
    "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"x\"=dword:00000001\n; a comment\n";

std::string CheckSettings(const fs::path& file) {
    const std::string text = ReadFile(file);
    if (text.find(kForeign) == std::string::npos) return "the foreign section is gone";
    RegistryStore store(file);
    const auto value = store.QueryValue(kKey, "data");
    if (!value) return "no value (" + std::to_string(text.size()) + " bytes)";
    return WholeContent(value->text, kSettingSize);
}

TEST(WholeFileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    struct Kind {
        const char* name;
        std::function<void(const fs::path&, unsigned, const std::function<void()>&)> save;
        std::function<std::string(const fs::path&)> check;
        int maxDelayUs;  // about the time from the announcement to the end of the writing
    };
    const Kind kinds[] = {
        {"configuration, area and service files", SaveContainer, CheckContainer, 20000},
        {"reports and pictures", SaveReport, CheckReport, 20000},
        {"settings file",
         [](const fs::path& file, unsigned g, const std::function<void()>& started) {
             // One store for the child's life, as in the program: a save is a rewrite.
             static RegistryStore* store = new RegistryStore(file);
             (void)store->KeyExists(kKey);
             const std::string content = Content(g, kSettingSize);
             started();
             store->SetString(kKey, "data", content);
         },
         CheckSettings, 60000},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const fs::path dir = FreshDir("kill");
        const fs::path file = dir / "file";
        if (std::string(kind.name) == "settings file") {
            WriteFile(file, "REGEDIT4\n\n" + kForeign + "\n[HKEY_CURRENT_USER\\" + kKey + "]\n");
        }
        kind.save(file, 0, [] {});
        ASSERT_EQ(kind.check(file), "");
        vq4test::KillLoop loop;
        loop.folder = dir;
        loop.maxDelayUs = kind.maxDelayUs;
        loop.save = [&](unsigned g, const std::function<void()>& started) {
            kind.save(file, g, started);
        };
        loop.check = [&] { return kind.check(file); };
        EXPECT_EQ(vq4test::KillWhileSaving(loop), "");
        // Where the kills landed is chance; shown for a look, never asserted.
        std::printf("%s: %d of %d kills inside the writing\n", kind.name, loop.insideWrite,
                    loop.kills);
    }
}

// A save that fails half way (here: the file size limit of the process) reports the failure
// and leaves the old file as it was, with no temporary file beside it.
TEST(WholeFileTest, ASaveThatFailsKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const fs::path dir = FreshDir("fail");
    const fs::path container = dir / "config.vq4";
    const fs::path report = dir / "report.txt";
    const fs::path settings = dir / "settings.reg";
    SaveContainer(container, 1, [] {});
    SaveReport(report, 1, [] {});
    WriteFile(settings, "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + std::string(kKey) + "]\n");
    ASSERT_TRUE(RegistryStore(settings).SetString(kKey, "data", Content(1, 1000)));
    const std::string before[] = {ReadFile(container), ReadFile(report), ReadFile(settings)};

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each writer's answer is one bit: set when it said the save succeeded.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int succeeded = 0;
        {
            MscSaveOFStream out(container, std::ios::out | std::ios::trunc, true);
            out << Content(2, kContainerSize);
            out.Close();
            if (!out.fail()) succeeded |= 1;
        }
        if (MscFileWriter::WriteWhole(report, Content(2, kReportSize))) succeeded |= 2;
        if (RegistryStore(settings).SetString(kKey, "data", Content(2, kSettingSize)))
            succeeded |= 4;
        _exit(succeeded);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit set: a failed save was reported as done";
    // Compared whole, reported short: the files are large.
    EXPECT_TRUE(ReadFile(container) == before[0]) << "the configuration file changed";
    EXPECT_TRUE(ReadFile(report) == before[1]) << "the report changed";
    EXPECT_TRUE(ReadFile(settings) == before[2]) << "the settings file changed";
    EXPECT_EQ(Temporaries(dir), 0);
}

TEST(WholeFileTest, AWriterLeftByAnExceptionKeepsTheOldFile) {
    const fs::path dir = FreshDir("exception");
    const fs::path file = dir / "config.vq4";
    SaveContainer(file, 1, [] {});
    const std::string before = ReadFile(file);
    try {
        MscSaveOFStream out(file, std::ios::out | std::ios::trunc, true);
        out << "half of a configuration";
        throw std::runtime_error("the configuration could not be read");
    } catch (const std::runtime_error&) {
    }
    try {
        MscFileWriter out(dir / "report.txt");
        out.Stream() << "half of a report";
        throw std::runtime_error("no more data");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(ReadFile(file) == before) << "the configuration file changed";
    EXPECT_FALSE(fs::exists(dir / "report.txt"));
    EXPECT_EQ(Temporaries(dir), 0);
}

TEST(WholeFileTest, TheNewFileKeepsThePermissionsAndTheLinkOfTheOldOne) {
    const fs::path dir = FreshDir("keep");
    const fs::path real = dir / "real.txt";
    const fs::path link = dir / "link.txt";
    WriteFile(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    fs::create_symlink("real.txt", link);

    ASSERT_TRUE(MscFileWriter::WriteWhole(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A folder or a missing folder is no file to write; nothing is left behind.
    std::string error;
    EXPECT_FALSE(MscFileWriter::WriteWhole(dir, "x", &error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(MscFileWriter::WriteWhole(dir / "missing" / "x.txt", "x"));
    MscSaveOFStream out(dir / "missing" / "x.vq4", std::ios::out, true);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(Temporaries(dir), 0);
}

}  // namespace
