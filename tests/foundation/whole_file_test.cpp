// Files written whole or not at all: a save killed at any moment, a save that fails half way
// and a writer left by an exception all leave the old file as it was or the new one complete.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/msc_file_writer.h"
#include "foundation/msc_save_stream.h"
#include "platform/registry.h"
#include "support/kill_while_saving.h"
#include "support/wait.h"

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

struct Kind {
    const char* name;
    std::function<void(const fs::path&, unsigned, const std::function<void()>&)> save;
    std::function<std::string(const fs::path&)> check;
    int maxDelayUs;  // about the time from the announcement to the end of the writing
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"configuration, area and service files", SaveContainer, CheckContainer, 20000},
        {"reports and pictures", SaveReport, CheckReport, 20000},
        {"settings file",
         [](const fs::path& file, unsigned g, const std::function<void()>& started) {
             // One store per file for the process's life, as in the program: a save is a
             // rewrite.
             static auto& stores = *new std::map<fs::path, RegistryStore*>;
             RegistryStore*& store = stores[file];
             if (!store) store = new RegistryStore(file);
             (void)store->KeyExists(kKey);
             const std::string content = Content(g, kSettingSize);
             started();
             store->SetString(kKey, "data", content);
         },
         CheckSettings, 60000},
    };
    return kinds;
}

// A loop of killed saves of the kind into a fresh folder; the file is saved once before.
vq4test::KillLoop KillLoopOf(const Kind& kind, const fs::path& file) {
    if (std::string(kind.name) == "settings file") {
        WriteFile(file, "REGEDIT4\n\n" + kForeign + "\n[HKEY_CURRENT_USER\\" + kKey + "]\n");
    }
    kind.save(file, 0, [] {});
    vq4test::KillLoop loop;
    loop.folder = file.parent_path();
    loop.maxDelayUs = kind.maxDelayUs;
    loop.save = [&kind, file](unsigned g, const std::function<void()>& started) {
        kind.save(file, g, started);
    };
    loop.check = [&kind, file] { return kind.check(file); };
    return loop;
}

TEST(WholeFileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const fs::path file = FreshDir("kill") / "file";
        const vq4test::KillLoop loop = KillLoopOf(kind, file);
        ASSERT_EQ(kind.check(file), "");
        EXPECT_EQ(vq4test::KillWhileSaving(loop), "");
        // Where the kills landed is chance; shown for a look, never asserted.
        std::printf("%s: %d of %d kills inside the writing\n", kind.name, loop.insideWrite,
                    loop.kills);
    }
}

// A killed save leaves its temporary file beside the file; the next save of the same file
// removes it, so that kills do not pile them up in the folder.
TEST(WholeFileTest, TheNextSaveRemovesWhatKilledSavesOfTheFileLeft) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const fs::path file = FreshDir("leftovers") / "file";
        vq4test::KillLoop loop = KillLoopOf(kind, file);
        loop.leaveTemporaries = true;
        EXPECT_EQ(vq4test::KillWhileSaving(loop), "");
        // Each save removes what the kill before it left: never more than the last kill's.
        EXPECT_LE(loop.mostLeft, 1) << loop.insideWrite << " of " << loop.kills
                                    << " kills inside the writing";
        kind.save(file, 1, [] {});
        EXPECT_EQ(kind.check(file), "");
        EXPECT_EQ(Temporaries(file.parent_path()), 0);
    }
}

// A child that saves the file and waits inside the writing: it announces itself on a pipe once
// its temporary file is there, then commits when told (exit 0 when the commit succeeded) or
// waits to be killed.
class SavingChild {
  public:
    SavingChild(const fs::path& file, const std::string& content) {
        int up[2], down[2];
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            MscFileWriter writer(file);
            writer.Stream() << content;
            writer.Stream().flush();
            char byte = 1;
            if (::write(up[1], &byte, 1) != 1 || ::read(down[0], &byte, 1) != 1) ::_exit(3);
            ::_exit(writer.Commit() ? 0 : 1);
        }
        ::close(up[1]);
        ::close(down[0]);
        announce_ = up[0];
        go_ = down[1];
    }
    ~SavingChild() {
        if (pid_ > 0) End(SIGKILL);
        ::close(announce_);
        ::close(go_);
    }
    // True once the child's temporary file is there.
    bool Writing() {
        pollfd p{announce_, POLLIN, 0};
        char byte = 0;
        return pid_ > 0 && ::poll(&p, 1, vq4test::kWaitMs) == 1 && ::read(announce_, &byte, 1) == 1;
    }
    pid_t Pid() const { return pid_; }
    // Lets the child commit; true when it said the commit succeeded.
    bool Commit() {
        const char byte = 1;
        if (::write(go_, &byte, 1) != 1) return false;
        return End(0) == 0;
    }
    // Ends the child (signal 0: waits for its own end); its exit code, or -1.
    int End(int signal) {
        if (signal != 0) ::kill(pid_, signal);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int announce_ = -1;
    int go_ = -1;
};

// A process number nobody uses: that of a child that has ended.
pid_t GoneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A save takes for leftovers only the temporary files of saves of its own file whose writer is
// gone. A save still running keeps its file, in this process or in another, and so does one still
// held by a writer whose number means nothing here (another machine's, another container's);
// so does anything that only looks like a temporary file, and the leftovers of other files.
TEST(WholeFileTest, ASaveRemovesOnlyTheLeftoversOfGoneWritersOfItsOwnFile) {
    const fs::path dir = FreshDir("leftover-rules");
    const fs::path file = dir / "config.vq4";
    WriteFile(file, "old");
    const std::string name = file.filename().string();
    const std::string gone = std::to_string(GoneProcess());

    SavingChild running(file, "the other process's save");
    ASSERT_TRUE(running.Writing());
    MscFileWriter ownRunning(file);
    ownRunning.Stream() << "this process's save";
    // Killed last: the saves above would have taken its file already.
    SavingChild killed(file, "half of a save");
    ASSERT_TRUE(killed.Writing());
    killed.End(SIGKILL);
    const std::set<std::string> writers = Names(dir);
    ASSERT_EQ(writers.size(), 4u) << "the file and three saves' temporary files";

    const struct {
        const char* what;
        std::string name;
        bool removed;
    } cases[] = {
        {"left by a writer that is gone", name + ".tmp." + gone + ".1a2b.0", true},
        {"left by an earlier process of this number (a restart in a container)",
         name + ".tmp." + std::to_string(::getpid()) + ".ffff.999999", true},
        {"held by a writer whose number means nothing here", name + ".tmp." + gone + ".77.1",
         false},
        {"a killed save of another file", "report.txt.tmp." + gone + ".1a2b.0", false},
        {"of a file whose name begins alike", name + ".old.tmp." + gone + ".1a2b.0", false},
        {"the operator's own notes", name + ".tmp.notes", false},
        {"a number without the rest", name + ".tmp." + gone, false},
    };
    for (const auto& c : cases) WriteFile(dir / c.name, "x");
    // The writer elsewhere holds its file's lock as every writer does while it writes.
    const int held = ::open((dir / cases[2].name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::flock(held, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    ::close(held);
    ASSERT_TRUE(vq4test::WaitUntil([&] {
        const int probe = ::open((dir / cases[2].name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool locked = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        ::close(probe);
        return locked;
    }));

    ASSERT_TRUE(MscFileWriter::WriteWhole(file, "new"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    const std::set<std::string> after = Names(dir);
    for (const auto& c : cases)
        EXPECT_EQ(after.count(c.name), c.removed ? 0u : 1u) << c.what << ": " << c.name;
    int leftOfKilled = 0;
    for (const std::string& n : writers) {
        if (n.find(".tmp." + std::to_string(running.Pid()) + ".") != std::string::npos) {
            EXPECT_EQ(after.count(n), 1u) << "the other process's running save lost " << n;
        } else if (n.find(".tmp.") != std::string::npos && after.count(n) == 0) {
            ++leftOfKilled;
        }
    }
    EXPECT_EQ(leftOfKilled, 1) << "the killed save's temporary file is not removed";
    EXPECT_EQ(ReadFile(file), "new");

    // The running saves still put their content in place.
    ASSERT_TRUE(ownRunning.Commit()) << ownRunning.GetError();
    EXPECT_EQ(ReadFile(file), "this process's save");
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(ReadFile(file), "the other process's save");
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
