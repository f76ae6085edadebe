// The platform stand-ins: settings store, serial port map, system dialogs, directory search and
// the fault signal handlers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/dir_search.h"
#include "platform/registry.h"
#include "platform/signal_handlers.h"
#include "platform/system_dialogs.h"
#include "texts_test_util.h"

using namespace texts_test;
namespace fs = std::filesystem;

namespace {

// Paths are given without the root: the store puts them under HKEY_CURRENT_USER in the file.
const char* kApp = "Software\\Tarvo\\VQ4-configprogram";

TEST(RegistryStoreTest, ValuesSurviveInTheFileAndNamesIgnoreCase) {
    auto file = FreshDir("reg-roundtrip") / "settings.reg";
    {
        RegistryStore store(file);
        // Creating the sub-key creates its parents too, so the writes into kApp below find their
        // key.
        ASSERT_TRUE(store.CreateKey(std::string(kApp) + "\\msg-dialog"));
        EXPECT_TRUE(store.SetDword(kApp, "LANGUAGE", 2));
        EXPECT_TRUE(store.SetString(kApp, "LAST_CONFIG_PATH", "C:\\dir \"q\"\\"));
        // The top bit is set, as in a stored negative number (-5 as signed 32 bits), and must come
        // back unchanged.
        EXPECT_TRUE(store.SetDword(std::string(kApp) + "\\msg-dialog", "left", 0xFFFFFFFBu));
        // "Language" and "LANGUAGE" are one value; the first spelling stays.
        EXPECT_TRUE(store.SetDword(kApp, "Language", 3));
    }
    RegistryStore again(file);  // as after a restart: everything comes from the file
    auto lang = again.QueryValue("software\\TARVO\\vq4-CONFIGPROGRAM", "language");
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->type, RegistryStore::ValueType::Dword);
    EXPECT_EQ(lang->dword, 3u);
    // Two names for three writes: "Language" changed the value of "LANGUAGE" and added no entry.
    EXPECT_EQ(again.GetValueNames(kApp),
              (std::vector<std::string>{"LANGUAGE", "LAST_CONFIG_PATH"}));
    auto path = again.QueryValue(kApp, "last_config_path");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text, "C:\\dir \"q\"\\");
    EXPECT_EQ(again.QueryValue(std::string(kApp) + "\\MSG-DIALOG", "LEFT")->dword, 0xFFFFFFFBu);
    EXPECT_EQ(again.GetSubKeys(kApp), std::vector<std::string>{"msg-dialog"});

    std::string text = ReadFile(file);
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // with the header.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    // In the file, quotes and backslashes inside a string each get a backslash before them, and
    // numbers are written with eight hex digits.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\n"
                        "\"LANGUAGE\"=dword:00000003\n"
                        "\"LAST_CONFIG_PATH\"=\"C:\\\\dir \\\"q\\\"\\\\\"\n"),
              std::string::npos)
        << text;
    // No temporary file is left behind.
    int files = 0;
    // The store's lock file may stay beside the settings and is not counted, which leaves
    // settings.reg alone.
    for (auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().extension() != ".lock") ++files;
    EXPECT_EQ(files, 1);
}

TEST(RegistryStoreTest, HandWrittenFileIsReadTolerantly) {
    auto file = FreshDir("reg-handwritten") / "settings.reg";
    // Typed hex data is given as bytes. hex(1) is a string with its final zero, here going on in
    // the next line after the backslash: 41,0a,42,00 is "A\nB". hex(4) is a number with its lowest
    // byte first: 01,02,00,00 is 0x201.
    WriteFile(file,
              "REGEDIT4\r\n\r\n"
              "; a comment\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"x\"=dword:1\r\n"
              "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\r\n"
              "\"COM3\"=\"/dev/ttyUSB0\"\r\n"
              "\"text\"=hex(1):41,0a,\\\r\n  42,00\r\n"
              "\"num\"=hex(4):01,02,00,00\r\n"
              "\"bin\"=hex:01,02\r\n"
              "\"bad\"=dword:xyz\r\n"
              "garbage line\r\n");
    RegistryStore store(file);
    // Keys under another root are not visible through this store.
    EXPECT_FALSE(store.KeyExists("Software\\Other"));
    EXPECT_TRUE(store.KeyExists("Software\\Tarvo"));  // parents exist with their children
    EXPECT_EQ(store.QueryValue("Software\\Tarvo\\SerialPorts", "com3")->text, "/dev/ttyUSB0");
    EXPECT_EQ(store.QueryValue("Software\\Tarvo\\SerialPorts", "text")->text, "A\nB");
    EXPECT_EQ(store.QueryValue("Software\\Tarvo\\SerialPorts", "num")->dword, 0x201u);
    auto bin = store.QueryValue("Software\\Tarvo\\SerialPorts", "bin");
    ASSERT_TRUE(bin);
    // A type the store has no use for is still reported as present, as Other, whereas a number
    // that cannot be read, like "bad", yields no value at all.
    EXPECT_EQ(bin->type, RegistryStore::ValueType::Other);
    EXPECT_FALSE(store.QueryValue("Software\\Tarvo\\SerialPorts", "bad"));

    // A rewrite keeps what it does not understand and writes control characters as hex(1).
    ASSERT_TRUE(store.SetDword("Software\\Tarvo\\SerialPorts", "n", 1));
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("\"bin\"=hex:01,02\n"), std::string::npos);
    // The value that came in two lines goes out in one, and still as bytes, since a line feed
    // would break a quoted string.
    EXPECT_NE(text.find("\"text\"=hex(1):41,0a,42,00\n"), std::string::npos);
    RegistryStore reread(file);
    EXPECT_EQ(reread.QueryValue("Software\\Tarvo\\SerialPorts", "text")->text, "A\nB");
}

TEST(RegistryStoreTest, WritingNeedsAnExistingKeyAndDeletingTakesSubKeys) {
    RegistryStore store(FreshDir("reg-keys") / "settings.reg");
    // A failed write must not create the key as a side effect.
    EXPECT_FALSE(store.SetDword("Software\\Tarvo\\Missing", "x", 1));
    EXPECT_FALSE(store.KeyExists("Software\\Tarvo\\Missing"));
    ASSERT_TRUE(store.CreateKey("Software\\Tarvo\\A\\B\\C"));
    EXPECT_TRUE(store.KeyExists("software\\tarvo\\a\\b"));
    EXPECT_TRUE(store.SetDword("Software\\Tarvo\\A\\B\\C", "x", 1));
    // B and C go with their parent A, but the key above it stays.
    EXPECT_TRUE(store.DeleteKey("Software\\Tarvo\\A"));
    EXPECT_FALSE(store.KeyExists("Software\\Tarvo\\A\\B\\C"));
    EXPECT_TRUE(store.KeyExists("Software\\Tarvo"));
    // Deleting what is not there returns false.
    EXPECT_FALSE(store.DeleteValue("Software\\Tarvo", "nothing"));
}

TEST(RegistryStoreTest, ChangesOfAnotherWriterAreSeen) {
    auto file = FreshDir("reg-other-writer") / "settings.reg";
    // This store stays open while another one changes the same file. Its next query must return 7
    // and not the 1 it wrote itself.
    RegistryStore mine(file);
    ASSERT_TRUE(mine.CreateKey(kApp));
    ASSERT_TRUE(mine.SetDword(kApp, "COM", 1));
    {
        RegistryStore other(file);
        ASSERT_TRUE(other.SetDword(kApp, "COM", 7));
        ASSERT_TRUE(other.SetString(kApp, "extra", "longer text than before"));
    }
    EXPECT_EQ(mine.QueryValue(kApp, "COM")->dword, 7u);
    EXPECT_TRUE(mine.QueryValue(kApp, "extra"));
}

// The inode tells whether a save took place: the new file exists beside the old one until it is
// renamed over it, so the two cannot share a number.
TEST(RegistryStoreTest, WritingTheSameValueAgainLeavesTheFileAlone) {
    auto file = FreshDir("reg-same-value") / "settings.reg";
    RegistryStore store(file);
    ASSERT_TRUE(store.CreateKey(kApp));
    ASSERT_TRUE(store.SetDword(kApp, "COM", 1));
    ASSERT_TRUE(store.SetString(kApp, "LANGUAGE", "2"));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // Only the spelling of the names differs, which does not count as a change.
    EXPECT_TRUE(store.SetDword(kApp, "com", 1));
    EXPECT_TRUE(store.SetString(kApp, "Language", "2"));
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // every save renames a new file into place
    // A different value, or the same text as another type, is written.
    EXPECT_TRUE(store.SetString(kApp, "COM", "1"));
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(RegistryStore(file).QueryValue(kApp, "COM")->type, RegistryStore::ValueType::String);
}

TEST(RegistryStoreTest, AFileThatCannotBeWrittenKeepsTheOldState) {
    // Permissions do not stop root, so the writes below would succeed.
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    auto dir = FreshDir("reg-readonly");
    auto file = dir / "settings.reg";
    RegistryStore store(file);
    ASSERT_TRUE(store.CreateKey(kApp));
    ASSERT_TRUE(store.SetDword(kApp, "COM", 1));
    // Taking write permission from the directory is what stops a save, since a new file has to be
    // made there and renamed.
    chmod(dir.c_str(), 0555);
    EXPECT_FALSE(store.SetDword(kApp, "COM", 2));
    EXPECT_FALSE(store.CreateKey("Software\\Tarvo\\New"));
    // Permission comes back before the checks, so that the directory can be cleared again later.
    chmod(dir.c_str(), 0755);
    // The refused writes must be undone in memory as well: the store still answers 1 and knows no
    // new key.
    EXPECT_EQ(store.QueryValue(kApp, "COM")->dword, 1u);
    EXPECT_FALSE(store.KeyExists("Software\\Tarvo\\New"));
}

// Sets an environment variable for the scope and puts back what was there before.
class ScopedEnv {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value, 1);
    }
    // A variable that was not set before is removed again, not left behind empty.
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    // Empty means the variable was not set, which differs from set to an empty text.
    std::optional<std::string> saved_;
};

TEST(RegistryStoreTest, DefaultFileFollowsXdgConfigHome) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/xdg-test");
        EXPECT_EQ(RegistryStore::DefaultFilePath(), fs::path("/tmp/xdg-test/Tarvo/settings.reg"));
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
    // HOME is set as well, because the path falls back to .config below it.
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(RegistryStore::DefaultFilePath(),
              fs::path("/home/someone/.config/Tarvo/settings.reg"));
}

// Ports count from 1 and the devices from 0: without an entry, port 3 is /dev/ttyS2. Port 0 does
// not exist, so it resolves to an empty name and cannot be mapped.
TEST(SerialPortMapTest, UnmappedPortsAreTtySAndMappedOnesTheirDevice) {
    // The map lives in the settings file and outlasts a run, so an entry from before is removed
    // first. An empty device name does that.
    ASSERT_TRUE(SetSerialPortDevice(3, ""));  // no entry
    EXPECT_EQ(ResolveSerialPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ResolveSerialPortDevice(3), "/dev/ttyS2");
    EXPECT_EQ(ResolveSerialPortDevice(0), "");
    ASSERT_TRUE(SetSerialPortDevice(3, "/dev/ttyUSB0"));
    EXPECT_EQ(ResolveSerialPortDevice(3), "/dev/ttyUSB0");
    EXPECT_EQ(ResolveSerialPortDevice(4), "/dev/ttyS3");
    // The entry stands in the user's settings file, where a user can edit it.
    RegistryStore fromFile(RegistryStore::DefaultFilePath());
    EXPECT_EQ(fromFile.QueryValue("Software\\Tarvo\\SerialPorts", "COM3")->text, "/dev/ttyUSB0");
    // Removing the entry brings the standard device back and leaves no mapping behind for other
    // tests.
    ASSERT_TRUE(SetSerialPortDevice(3, ""));
    EXPECT_EQ(ResolveSerialPortDevice(3), "/dev/ttyS2");
    EXPECT_FALSE(SetSerialPortDevice(0, "/dev/null"));
}

TEST(SystemDialogsTest, RecordingProviderAnswersFromItsScriptThenWithTheDefault) {
    auto rec = std::make_shared<SystemDialogs::RecordingProvider>();
    // ShowMessage, AskFile and OpenDocument go to this provider for as long as the scope lives.
    SystemDialogs::ScopedProvider scope(rec);
    rec->QueueAnswer(SystemDialogs::Answer::No);
    SystemDialogs::MessageRequest q{"cap", "text", SystemDialogs::Buttons::YesNo,
                                    SystemDialogs::Icon::Question};
    // The queued No is used up by the first call. The second finds the queue empty and takes the
    // default button, number 0, which is Yes; with defaultButton 1 it is No.
    EXPECT_EQ(SystemDialogs::ShowMessage(q), SystemDialogs::Answer::No);
    EXPECT_EQ(SystemDialogs::ShowMessage(q), SystemDialogs::Answer::Yes);
    q.defaultButton = 1;
    EXPECT_EQ(SystemDialogs::ShowMessage(q), SystemDialogs::Answer::No);
    ASSERT_EQ(rec->Messages().size(), 3u);
    EXPECT_EQ(rec->Messages()[0].caption, "cap");

    // With no file queued, the dialog counts as cancelled and returns no name.
    EXPECT_FALSE(SystemDialogs::AskFile({}));
    rec->QueueFile(std::string("/tmp/x.vq4"));
    EXPECT_EQ(SystemDialogs::AskFile({}), std::optional<std::string>("/tmp/x.vq4"));
    rec->QueueDocumentResult(31);
    EXPECT_EQ(SystemDialogs::OpenDocument({"/a", "", ""}), 31);
    // The queued result serves one call; after that the answer is 0. Both requests are recorded
    // all the same.
    EXPECT_EQ(SystemDialogs::OpenDocument({"/a", "", ""}), 0);
    EXPECT_EQ(rec->Documents().size(), 2u);
}

TEST(SystemDialogsTest, ConsoleProviderTakesTheDefaultButtonAndCancelsFileDialogs) {
    SystemDialogs::ConsoleProvider console;
    SystemDialogs::MessageRequest q{"c", "t", SystemDialogs::Buttons::AbortRetryIgnore};
    // Buttons count from 0 in the order of the set's name: Abort 0, Retry 1, Ignore 2.
    q.defaultButton = 2;
    EXPECT_EQ(console.ShowMessage(q), SystemDialogs::Answer::Ignore);
    q.defaultButton = 7;  // beyond the buttons: the first
    EXPECT_EQ(console.ShowMessage(q), SystemDialogs::Answer::Abort);
    EXPECT_FALSE(console.AskFile({}));
    // A missing document is refused before any handler runs.
    EXPECT_EQ(console.OpenDocument({"/nonexistent-dir-xyz/file.pdf", "", ""}),
              SystemDialogs::kDocPathNotFound);
}

TEST(SystemDialogsTest, CheckDocumentNamesTheReasonLikeTheShell) {
    auto dir = FreshDir("doc-check");
    WriteFile(dir / "manual.pdf", "%PDF");
    EXPECT_EQ(SystemDialogs::CheckDocument((dir / "manual.pdf").string()), 0);
    EXPECT_EQ(SystemDialogs::CheckDocument((dir / "missing.pdf").string()),
              SystemDialogs::kDocFileNotFound);
    // The missing part decides the result: a missing file in an existing directory is "file not
    // found", a missing directory "path not found".
    EXPECT_EQ(SystemDialogs::CheckDocument((dir / "nodir" / "x.pdf").string()),
              SystemDialogs::kDocPathNotFound);
    // A directory exists but is no document, so it is treated like a missing file, as is an empty
    // name.
    EXPECT_EQ(SystemDialogs::CheckDocument(dir.string()), SystemDialogs::kDocFileNotFound);
    EXPECT_EQ(SystemDialogs::CheckDocument(""), SystemDialogs::kDocFileNotFound);
}

TEST(DirSearchTest, FindsOrdinaryFilesByPatternIgnoringCaseInNameOrder) {
    auto dir = FreshDir("dirsearch");
    for (const char* n :
         {"vq4language_german.cfg", "VQ4Language_English.CFG", "vq4_pccfglayout.cfg",
          ".vq4language_hidden.cfg", "vq4language_x.cfg.bak"})
        WriteFile(dir / n, "x");
    // The name fits the pattern, but it belongs to a directory and must not be listed.
    fs::create_directories(dir / "vq4language_dir.cfg");
    EXPECT_EQ(DirSearch::FindFiles(dir.string(), "vq4language_*.cfg"),
              (std::vector<std::string>{"VQ4Language_English.CFG", "vq4language_german.cfg"}));
    // The two language files and the layout file. The hidden file and the directory would fit the
    // pattern but are left out, and the .bak file does not fit.
    EXPECT_EQ(DirSearch::FindFiles(dir.string(), "*.cfg").size(), 3u);
    // A missing directory gives an empty list, not an error.
    EXPECT_TRUE(DirSearch::FindFiles((dir / "missing").string(), "*").empty());
    EXPECT_TRUE(DirSearch::Matches("*.cfg", "A.CFG"));
    // The pattern must cover the whole name, not just a part of it.
    EXPECT_FALSE(DirSearch::Matches("*.cfg", "a.cfgx"));
}

TEST(SignalHandlersTest, LogLineNamesTimeAndSignal) {
    char buf[160];
    // 3 February 2001, 04:05 UTC.
    std::size_t n = SignalHandlers::FormatLine(buf, sizeof buf, 981173100, 0, SIGFPE);
    EXPECT_EQ(std::string(buf, n),
              "03.02.2001 04:05: <EX_SignalReceived> OS-signal: <arithmetic error>\n");
    // The fourth argument is the offset from UTC in seconds: 3600 moves 04:05 to 05:05.
    n = SignalHandlers::FormatLine(buf, sizeof buf, 981173100, 3600, SIGSEGV);
    EXPECT_EQ(std::string(buf, n),
              "03.02.2001 05:05: <EX_SignalReceived> OS-signal: <memory storage error>\n");
    // A leap day in a year divisible by 400, where a date calculation that drops every century
    // year would give 1 March.
    n = SignalHandlers::FormatLine(buf, sizeof buf, 951782400, 0, SIGILL);  // 29.02.2000 00:00
    EXPECT_EQ(std::string(buf, n).substr(0, 17), "29.02.2000 00:00:");
    EXPECT_STREQ(SignalHandlers::SignalText(SIGABRT), "abnormal termination");
    n = SignalHandlers::FormatLine(buf, 10, 0, 0, SIGILL);  // never overruns
    // Of the 10 bytes at most 9 carry text; the line is cut there.
    EXPECT_EQ(n, 9u);
}

// Does nothing; its address is what shows whose handler is installed.
void Marker(int) {}

TEST(SignalHandlersTest, InstallKeepsAndRestoreGivesBackThePreviousHandlers) {
    struct sigaction mine {
    }, seen{};
    mine.sa_handler = Marker;
    struct sigaction before {};
    // Marker becomes the previous handler that Install has to keep, while the one from before the
    // test is saved for the end.
    sigaction(SIGFPE, &mine, &before);
    ASSERT_TRUE(SignalHandlers::Install());
    // The second call is refused: saving the handlers once more would take the module's own for
    // the previous ones and lose Marker.
    EXPECT_FALSE(SignalHandlers::Install());
    // With no new action given, sigaction only reports the current one.
    sigaction(SIGFPE, nullptr, &seen);
    EXPECT_NE(seen.sa_handler, &Marker);
    ASSERT_TRUE(SignalHandlers::Restore());
    EXPECT_FALSE(SignalHandlers::Restore());
    sigaction(SIGFPE, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, &Marker);
    // Gives the test program its own handler back, since Restore went back only as far as Marker.
    sigaction(SIGFPE, &before, nullptr);
}

TEST(SignalHandlersDeathTest, AFaultWritesOneLineAndEndsThroughTheDefaultAction) {
    // In this style the child starts the test program anew and runs this test from its top to the
    // EXPECT_EXIT statement. Directory and environment are thus set up in both processes, and both
    // must get the same directory, since the parent reads what the child has written.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The log lands in the log directory, made by the handler where it is missing.
    auto dir = FreshDir("signal-death");
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // The child has to die of SIGFPE itself; a handler that ended it with an exit code would fail
    // here. The empty pattern puts no demand on the error output.
    EXPECT_EXIT(
        {
            SignalHandlers::Install();
            raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    auto lines = ReadLines(dir / "state" / "Tarvo" / "exception.log");
    // Exactly one line: ending through the default action must not bring the handler to log a
    // second time.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": <EX_SignalReceived> OS-signal: <arithmetic error>"),
              std::string::npos);
}

}  // namespace
