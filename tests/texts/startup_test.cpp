// The start-up sequence: language number, language file, device info file and splash thread.
#include "foundation/startup.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "foundation/pccfg_manager.h"
#include "platform/registry.h"
#include "texts_test_util.h"
#include "vq4/startupinterface.h"

using namespace texts_test;
namespace fs = std::filesystem;

namespace {

// The name is derived from the running test, so each call within one test gives the same settings
// key: the one SetUp deletes, Init writes and the test bodies read back.
std::string App() {
    return TestKeyName("VQ4-texts-startup");
}

// Shared by the test and the splash thread. It has to outlive the splash, because even the
// destructor of FakeSplash writes to it.
struct SplashLog {
    std::mutex mutex;
    std::condition_variable cv;
    int created = 0;
    int shown = 0;
    int closeRequests = 0;
    int destroyed = 0;
    bool closed = false;
    std::string infoPath;
    std::string picturePath;
};
// Points at the fixture's log_ for the running test. MakeSplash is handed over as a plain function
// and has no fixture at hand, so it and FakeSplash reach the log through this pointer.
SplashLog* g_log = nullptr;

class FakeSplash : public StartupSplash {
  public:
    ~FakeSplash() override {
        std::lock_guard<std::mutex> lock(g_log->mutex);
        ++g_log->destroyed;
    }
    // Blocks the calling thread as a modal dialog would. Waiting on the closed flag, not just on
    // the notification, means a close request that arrives before the wait is not lost.
    void ShowModal() override {
        std::unique_lock<std::mutex> lock(g_log->mutex);
        ++g_log->shown;
        g_log->cv.wait(lock, [] { return g_log->closed; });
    }
    void RequestClose() override {
        std::lock_guard<std::mutex> lock(g_log->mutex);
        ++g_log->closeRequests;
        g_log->closed = true;
        g_log->cv.notify_all();
    }
};

std::unique_ptr<StartupSplash> MakeSplash(const std::string& info, const std::string& picture) {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    ++g_log->created;
    g_log->infoPath = info;
    g_log->picturePath = picture;
    return std::make_unique<FakeSplash>();
}

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log_ = std::make_unique<SplashLog>();
        g_log = log_.get();
        // FreshDir builds on the current directory, so dir_ is made before the switch below; its
        // path is absolute and stays valid afterwards.
        dir_ = FreshDir("startup");
        // The splash picture is looked for in the current directory: use one of our own.
        cwd_ = fs::current_path();
        fs::current_path(FreshDir("cwd"));
        // A LANGUAGE value stored by an earlier run would otherwise win over the layout's default.
        RegistryStore::CurrentUser().DeleteKey(std::string("Software\\Tarvo\\") + App());
        // The path is static and survives from test to test in one process, so it is emptied here;
        // some tests expect it to still be empty after Init.
        Startup::SetDeviceInfoFilePath("");
        // With nothing stored LANGUAGE becomes 2, the number in the English header, so a plain
        // Init picks vq4language_english.cfg.
        WriteContainer(dir_ / "vq4_pccfglayout.cfg", "2 \"LANGUAGE\" 2\n");
        Lang("vq4language_english.cfg", "\"ENGLISH\" 2 \"en\"");
        Lang("vq4language_german.cfg", "\"GERMAN\" 1 \"de\"");
    }
    void TearDown() override {
        // Must come first: it ends the splash thread, which still uses g_log. Only then may the
        // pointer be cleared and the log be freed with the fixture.
        doneStartupDLL();
        StartupHooks::SetSplashFactory(nullptr);
        fs::current_path(cwd_);
        g_log = nullptr;
    }
    void Lang(const std::string& name, const std::string& header) {
        WriteContainer(dir_ / name, header + "\n{ \"P\" \"\" }\n");
    }
    void Init() { initStartupDLL(App().c_str(), "vq4_pccfglayout.cfg", dir_.c_str(), "LANGUAGE"); }
    // The picture goes into the current directory and the info file into dir_. The info file's
    // suffix has to match that of the chosen language file, here _english.
    void SplashFiles() {
        WriteFile("vq4.bmp", "BM");
        WriteContainer(dir_ / "vq4info_english.dat", "\"VQ4\" 10 10 12 1 0 1\n");
    }
    std::unique_ptr<SplashLog> log_;
    fs::path dir_;
    fs::path cwd_;
};

// Number 2 leads to vq4language_english.cfg, whose suffix _english is carried over to give
// vq4info_english.dat. The path is set although no such file exists.
TEST_F(StartupTest, InfoFilePathComesFromTheLanguageFileOfTheStoredNumber) {
    Init();
    EXPECT_EQ(Startup::GetDeviceInfoFilePath(), (dir_ / "vq4info_english.dat").string());
    EXPECT_FALSE(Startup::IsSplashRunning());  // no info file, no picture, no dialog layer

    // The number comes from the settings: German is number 1.
    PcCfgManager manager(App(), (dir_ / "vq4_pccfglayout.cfg").string());
    manager.SetIntegerParameter("LANGUAGE", 1);
    manager.WriteAll();
    EXPECT_EQ(Startup::FindLanguageFile(dir_.string(), 1),
              (dir_ / "vq4language_german.cfg").string());
}

TEST_F(StartupTest, SettingsOfAStartAreStoredForTheNext) {
    Init();
    // A second store built on the default file path shows whether the value can be read back apart
    // from the store the start used.
    RegistryStore fromFile(RegistryStore::DefaultFilePath());
    auto stored = fromFile.QueryValue(std::string("Software\\Tarvo\\") + App(), "LANGUAGE");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dword, 2u);
}

TEST_F(StartupTest, SearchSkipsDamagedFilesAndNeedsTheNumberAsSecondWord) {
    WriteFile(dir_ / "a_damaged.cfg", "no container");  // listed first
    Lang("b_blank.cfg", "\"Lang Two\" 2");              // number is not the second word
    Lang("c_extra.cfg", "\"X\" 3");
    EXPECT_EQ(Startup::FindLanguageFile(dir_.string(), 2),
              (dir_ / "vq4language_english.cfg").string());
    EXPECT_EQ(Startup::FindLanguageFile(dir_.string(), 3), (dir_ / "c_extra.cfg").string());
    EXPECT_EQ(Startup::FindLanguageFile(dir_.string(), 4), "");
    // A folder that does not exist gives the same empty result as a number no file carries, not an
    // exception.
    EXPECT_EQ(Startup::FindLanguageFile((dir_ / "missing").string(), 2), "");
}

TEST_F(StartupTest, SuffixOnlyFromTheFileName) {
    EXPECT_EQ(Startup::LanguageSuffix("/app/config_files/vq4language_english.cfg"), "_english");
    EXPECT_EQ(Startup::LanguageSuffix("vq4language_a_b.cfg"), "_b");
    EXPECT_EQ(Startup::LanguageSuffix("/app/config_files/vq4lang.cfg"), "");  // folder's _ ignored
    EXPECT_EQ(Startup::LanguageSuffix("/app/vq4language_english"), "");
    EXPECT_EQ(Startup::LanguageSuffix("x_.cfg"), "_");
}

TEST_F(StartupTest, NoSuffixNoMatchOrLanguageZeroShowNoSplash) {
    StartupHooks::SetSplashFactory(&MakeSplash);
    SplashFiles();
    // Number 0 (a layout without LANGUAGE): the info path of a file carrying 0, but no splash.
    WriteContainer(dir_ / "vq4_pccfglayout.cfg", "2 \"OTHER\" 2\n");
    Lang("vq4language_zero.cfg", "\"ZERO\" 0");
    Init();
    EXPECT_EQ(Startup::GetDeviceInfoFilePath(), (dir_ / "vq4info_zero.dat").string());
    EXPECT_EQ(log_->created, 0);

    // A file without underscore in its name (the folder has some): no info path.
    Startup::SetDeviceInfoFilePath("");
    fs::remove(dir_ / "vq4language_zero.cfg");
    Lang("vq4lang.cfg", "\"ZERO\" 0");
    Init();
    EXPECT_EQ(Startup::GetDeviceInfoFilePath(), "");
    EXPECT_EQ(log_->created, 0);
}

TEST_F(StartupTest, SplashRunsOnItsThreadUntilDone) {
    StartupHooks::SetSplashFactory(&MakeSplash);
    SplashFiles();
    doneStartupDLL();  // nothing to end yet
    Init();
    ASSERT_TRUE(Startup::IsSplashRunning());
    {
        // The splash thread may be in ShowModal by now, hence the lock. The block ends it before
        // doneStartupDLL, since RequestClose takes the same mutex and would wait forever.
        std::lock_guard<std::mutex> lock(log_->mutex);
        EXPECT_EQ(log_->created, 1);  // the splash exists before init returns
        EXPECT_EQ(log_->infoPath, (dir_ / "vq4info_english.dat").string());
        EXPECT_NE(log_->picturePath.find("vq4.bmp"), std::string::npos);
    }
    Init();  // a second start while the splash shows does nothing
    EXPECT_EQ(log_->created, 1);
    doneStartupDLL();
    EXPECT_FALSE(Startup::IsSplashRunning());
    EXPECT_EQ(log_->shown, 1);
    // Only a lower bound, as the close may be requested more than once; showing and destroying
    // must happen exactly once.
    EXPECT_GE(log_->closeRequests, 1);
    EXPECT_EQ(log_->destroyed, 1);
}

TEST_F(StartupTest, ASplashThatCannotBeBuiltDoesNotStopTheStart) {
    StartupHooks::SetSplashFactory(
        [](const std::string&, const std::string&) -> std::unique_ptr<StartupSplash> {
            throw std::runtime_error("picture cannot be decoded");
        });
    SplashFiles();
    Init();
    EXPECT_EQ(Startup::GetDeviceInfoFilePath(), (dir_ / "vq4info_english.dat").string());
    doneStartupDLL();
    EXPECT_FALSE(Startup::IsSplashRunning());
}

TEST_F(StartupTest, AnotherSettingsManagerMeansLanguageZero) {
    StartupHooks::SetSplashFactory(&MakeSplash);
    SplashFiles();
    // This manager lives through the Init call, and the start then works with language 0 instead
    // of the layout's 2.
    PcCfgManager manager(App(), (dir_ / "vq4_pccfglayout.cfg").string());
    Init();
    EXPECT_EQ(log_->created, 0);
    EXPECT_EQ(Startup::GetDeviceInfoFilePath(), "");  // no file carries number 0
}

// The program's directory is only read: the files found there are the test program itself and
// the shipped files the build puts beside it.
TEST(StartupPathTest, RelativeNamesResolveAgainstTheProgramDirectory) {
    const fs::path exeDir = Startup::ProgramDirectory();
    // Resolving depends on whether the file exists beside the program, so both files are checked
    // first. A relative name not found there comes back relative, without its leading dot and
    // backslash; an absolute one is unchanged.
    ASSERT_TRUE(fs::exists(exeDir / "texts_tests"));
    ASSERT_TRUE(fs::exists(exeDir / "config_files" / "vq4authority.cfg"));
    EXPECT_EQ(Startup::ResolveProgramRelative(".\\texts_tests"), (exeDir / "texts_tests").string());
    EXPECT_EQ(Startup::ResolveProgramRelative("config_files\\vq4authority.cfg"),
              (exeDir / "config_files" / "vq4authority.cfg").string());
    EXPECT_EQ(Startup::ResolveProgramRelative(".\\not-there.bmp"), "not-there.bmp");
    EXPECT_EQ(Startup::ResolveProgramRelative("/abs/x.dat"), "/abs/x.dat");
}

}  // namespace
