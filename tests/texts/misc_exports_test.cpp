// The general exports: signal set-up, command line, dialogs through the system-dialog seam,
// documents, device info values and the leak check.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "foundation/lang_reader.h"
#include "foundation/log_directory.h"
#include "foundation/misc_info_file.h"
#include "foundation/msc_thread.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"
#include "texts_test_util.h"
#include "vq4/mscinterface.h"

using namespace texts_test;
namespace fs = std::filesystem;
using SystemDialogs::Answer;

namespace {

// Calls the exported msc functions in process and checks their return codes, the requests they
// make of the desktop and the strings they keep. A recording provider replaces the system dialogs:
// a test queues answers or file names, calls an export, then reads what was recorded. The derived
// fixture adds a language reader, from which the exports take titles, filters and messages.
// Several tests change state of the whole process, such as signal handlers, HOME or the current
// directory, so the order of saving, changing and restoring matters.
class MiscExportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dialogs_ = std::make_shared<SystemDialogs::RecordingProvider>();
        scope_ = std::make_unique<SystemDialogs::ScopedProvider>(dialogs_);
        dir_ = FreshDir("misc");
    }
    void TearDown() override {
        // Without a matching init this just answers -1, so it can follow a test that never
        // initialised the module.
        doneMiscDLL();
        scope_.reset();
        // The path belongs to the process, not the fixture. Left set, it would break the check
        // that expects -1 while no path is known.
        Startup::SetDeviceInfoFilePath("");
    }
    // Shared with the installed scope, so that tests can queue answers and read the records while
    // the exports use the same provider.
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_;
    std::unique_ptr<SystemDialogs::ScopedProvider> scope_;
    fs::path dir_;
};

// Does nothing; only its address matters, to recognise the handler later.
void Marker(int) {}

TEST_F(MiscExportsTest, InitTwiceAndDoneGivesBackTheOldHandlers) {
    struct sigaction mine {
    }, before{}, seen{};
    mine.sa_handler = Marker;
    // Installed before the init, so that this is the old handler the module has to save.
    sigaction(SIGSEGV, &mine, &before);
    EXPECT_EQ(doneMiscDLL(), -1);
    EXPECT_EQ(initMiscDLL(), 0);
    // The refused second init must not save the module's own handler as the old one; if it did,
    // the check for Marker after done would fail.
    EXPECT_EQ(initMiscDLL(), -1);
    // A null new action only reads the current handler.
    sigaction(SIGSEGV, nullptr, &seen);
    EXPECT_NE(seen.sa_handler, &Marker);
    EXPECT_EQ(doneMiscDLL(), 0);
    sigaction(SIGSEGV, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, &Marker);
    // Puts back what was installed before the test, so that a later crash is not handled by
    // Marker.
    sigaction(SIGSEGV, &before, nullptr);
}

// The source is 1 for com or no option, 2 for simulate and 0 for an unknown word; logging is 1
// when -log is present.
struct SourceCase {
    std::vector<const char*> args;
    int source;
    int logging;
};

TEST_F(MiscExportsTest, CommandLineOptions) {
    // Without the module or a command line both answer 0.
    EXPECT_EQ(mscGetSerialItfSource(), 0);
    const char* none[] = {"vq4_hmi"};
    EXPECT_EQ(mscAnalyzeCommandline(1, none), -1);
    ASSERT_EQ(initMiscDLL(), 0);
    // An initialised module still answers 0 until a command line has been analysed; a bare program
    // name then makes it 1.
    EXPECT_EQ(mscGetSerialItfSource(), 0);
    EXPECT_EQ(mscGetLockLogging(), 0);

    // "sim" is not taken as short for simulate, and -log works on either side of -source.
    const SourceCase cases[] = {
        {{"vq4_hmi"}, 1, 0},
        {{"vq4_hmi", "-source", "simulate"}, 2, 0},
        {{"vq4_hmi", "-source", "sim"}, 0, 0},
        {{"vq4_hmi", "-source", "com", "-log"}, 1, 1},
        {{"vq4_hmi", "-log", "-source", "simulate"}, 2, 1},
    };
    // No new init is needed between command lines; each analysis replaces the source found by the
    // one before.
    for (const auto& c : cases) {
        // The module keeps its own copy of the arguments.
        std::vector<std::string> copies(c.args.begin(), c.args.end());
        std::vector<const char*> argv;
        // The pointers stay valid because copies is not resized after this.
        for (auto& s : copies) argv.push_back(s.c_str());
        EXPECT_EQ(mscAnalyzeCommandline(static_cast<int>(argv.size()), argv.data()), 0);
        // Overwrites the strings in place, so a module that had kept the pointers would now read
        // only # characters.
        for (auto& s : copies) s.assign(s.size(), '#');
        EXPECT_EQ(mscGetSerialItfSource(), c.source) << c.args.size();
        EXPECT_EQ(mscGetLockLogging(), c.logging) << c.args.size();
    }
    EXPECT_EQ(doneMiscDLL(), 0);
    EXPECT_EQ(mscGetSerialItfSource(), 0);
}

TEST_F(MiscExportsTest, HelpPrintsTheUsageAndEndsTheProgram) {
    // The threadsafe style runs the test binary again for the child instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const char* argv[] = {"vq4_hmi", "-help"};
    // A death test matches its pattern against the error stream, so the usage text has to be
    // written there, and the exit code must be 1.
    EXPECT_EXIT(
        {
            initMiscDLL();
            mscAnalyzeCommandline(2, argv);
        },
        ::testing::ExitedWithCode(1), "the source of the serial-interface");
}

TEST_F(MiscExportsTest, ConfirmDialogAsksYesOrNo) {
    // Each null argument has its own code, and neither call may open a box.
    EXPECT_EQ(mscConfirmDialog(nullptr, "t"), -2);
    EXPECT_EQ(mscConfirmDialog("c", nullptr), -3);
    EXPECT_TRUE(dialogs_->Messages().empty());
    // Answers are used in the order queued: Yes gives 1, then No gives 0.
    dialogs_->QueueAnswer(Answer::Yes);
    dialogs_->QueueAnswer(Answer::No);
    EXPECT_EQ(mscConfirmDialog("Caption", "Really?"), 1);
    EXPECT_EQ(mscConfirmDialog("Caption", "Really?"), 0);
    auto asked = dialogs_->Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Caption");
    EXPECT_EQ(asked[0].text, "Really?");
    EXPECT_EQ(asked[0].buttons, SystemDialogs::Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, SystemDialogs::Icon::Question);
    // Return takes No: every question asked this way gives up work on Yes.
    EXPECT_EQ(SystemDialogs::DefaultAnswer(asked[0]), Answer::No);
    // The queue is used up, and the call gives the same 0 as No.
    EXPECT_EQ(mscConfirmDialog("Caption", "Really?"), 0);
}

class MiscWithLanguageTest : public MiscExportsTest {
  protected:
    void SetUp() override {
        // Must run first, because it creates the folder the language file is written to.
        MiscExportsTest::SetUp();
        // Some entries are chosen for the checks: there is no file_save_title, so the save dialog
        // has to fall back to the identifier, and the message for a failed document holds a %d and
        // a second %s to show that it is not used as a format string.
        WriteContainer(
            dir_ / "lang.cfg",
            "\"E\" 1\n"
            "{ \"file-extentions\" \"\" \"configfiles\" \"*.vq4\" \"Configuration files\" 0 }\n"
            "{ \"MAIN_PANEL\" \"\" \"file_open_title\" \"Open file\" \"\" 0 }\n"
            "{ \"vqstatusinfodialog\" \"\" \"dust_hint_1\" \"Dust one.\" \"\" 0\n"
            "  \"dust_hint_2\" \"Dust two.\" \"\" 0 }\n"
            "{ \"MESSAGE_MAINPANEL\" \"\" \"MSG_ERROR_SHOW_PDF_FILE\" "
            "\"Cannot open %s (100%d sure) %s\" \"Document\" 0\n"
            "  \"MSG_ERROR_NO_PDF_VIEWER\" \"No program shows %s\" \"No viewer\" 0 }\n");
        reader_ = std::make_unique<LangReader>((dir_ / "lang.cfg").string());
    }
    void TearDown() override {
        // The reader goes before the base fixture is taken down, the reverse of the set-up.
        reader_.reset();
        MiscExportsTest::TearDown();
    }
    std::unique_ptr<LangReader> reader_;
};

TEST_F(MiscWithLanguageTest, FileDialogsTakeTitleAndFilterFromTheLanguage) {
    dialogs_->QueueFile(std::string("/data/a.vq4"));
    const char* chosen = mscOpenFileDialog("file_open_title", "configfiles", "/data/");
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "/data/a.vq4");
    auto req = dialogs_->Files().at(0);
    EXPECT_EQ(req.kind, SystemDialogs::FileRequest::Kind::Open);
    EXPECT_EQ(req.title, "Open file");
    ASSERT_EQ(req.filters.size(), 1u);
    // The item's description and text are joined: "Configuration files" and "*.vq4" give the name,
    // and the text alone is the pattern.
    EXPECT_EQ(req.filters[0].name, "Configuration files (*.vq4)");
    EXPECT_EQ(req.filters[0].pattern, "*.vq4");
    // The pattern without its leading "*.".
    EXPECT_EQ(req.defaultExtension, "vq4");
    EXPECT_EQ(req.initialDirectory, "/data/");

    // Cancelled: null, and the last name stays in the module's storage.
    EXPECT_EQ(mscOpenFileDialog("file_open_title", "configfiles", ""), nullptr);
    // The pointer leads into the module's storage, so a caller who needs the name beyond the next
    // successful dialog must copy it.
    EXPECT_STREQ(chosen, "/data/a.vq4");
    dialogs_->QueueFile(std::string(1024, 'x'));  // does not fit the dialog's buffer
    // A name that is too long is handled like a cancel and is not cut short.
    EXPECT_EQ(mscOpenFileDialog("file_open_title", "configfiles", ""), nullptr);

    dialogs_->QueueFile(std::string("/data/b.vq4"));
    EXPECT_STREQ(mscSaveFileDialog("file_save_title", "configfiles", ""), "/data/b.vq4");
    auto save = dialogs_->Files().back();
    EXPECT_EQ(save.kind, SystemDialogs::FileRequest::Kind::Save);
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_EQ(save.title, "file_save_title");  // missing text: the identifier
}

TEST_F(MiscWithLanguageTest, EchoWarningJoinsTheTwoHints) {
    // The two texts come from separate items of one panel and are joined by a line end.
    EXPECT_STREQ(mscGetEchoTZWarning(), "Dust one.\nDust two.");
}

TEST_F(MiscWithLanguageTest, LaunchingAMissingFileShowsTheErrorLiterally) {
    // A missing file answers 2 and is noticed before the desktop is asked.
    EXPECT_EQ(mscLaunchFile("missing.pdf", "-p", dir_.c_str()), 2);
    EXPECT_TRUE(dialogs_->Documents().empty());  // nothing handed to the desktop
    auto box = dialogs_->Messages().at(0);
    EXPECT_EQ(box.caption, "Document");
    // Only the first %s is replaced, and nothing in the text acts as a format.
    EXPECT_EQ(box.text, "Cannot open " + (dir_ / "missing.pdf").string() + " -p (100%d sure) %s");
    EXPECT_EQ(box.icon, SystemDialogs::Icon::Error);
    EXPECT_EQ(box.modality, SystemDialogs::Modality::System);
}

TEST_F(MiscWithLanguageTest, LaunchingAnExistingFileHandsItsPathToTheDesktop) {
    WriteFile(dir_ / "manual.pdf", "%PDF-1.4");
    EXPECT_EQ(mscLaunchFile("manual.pdf", "", dir_.c_str()), 0);
    ASSERT_EQ(dialogs_->Documents().size(), 1u);
    EXPECT_EQ(dialogs_->Documents()[0].path, (dir_ / "manual.pdf").string());
    dialogs_->QueueDocumentResult(SystemDialogs::kDocNoAssociation);
    // The desktop's result is passed on unchanged as 31. A full path needs no folder, so null
    // arguments and a null folder are accepted.
    EXPECT_EQ(mscLaunchFile((dir_ / "manual.pdf").c_str(), nullptr, nullptr), 31);
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    // A name with shell characters stays one argument.
    WriteFile(dir_ / "a;b $(x).pdf", "%PDF");
    EXPECT_EQ(mscLaunchFile("a;b $(x).pdf", "", dir_.c_str()), 0);
    EXPECT_EQ(dialogs_->Documents().back().path, (dir_ / "a;b $(x).pdf").string());
}

// A missing document is named by its full path, without blanks around it, so that the operator
// can look for it: a name of the program's own (a manual) below the program's folder, one in a
// given folder below that folder, whatever the current directory is.
TEST_F(MiscWithLanguageTest, AMissingDocumentIsNamedByItsFullPath) {
    const fs::path program = Startup::ProgramDirectory();
    const std::string relativeDir = fs::relative(dir_).string();
    ASSERT_TRUE(fs::path(relativeDir).is_relative());
    struct Case {
        const char* file;
        std::string directory;
        fs::path named;
    };
    // An empty folder means the program's own, a relative folder is taken from the current
    // directory, backslashes count as separators, and ".." is resolved before the name is shown.
    const Case cases[] = {
        {"missing.pdf", "", program / "missing.pdf"},
        {"manuals/vq4_hardware_en.pdf", "", program / "manuals" / "vq4_hardware_en.pdf"},
        {"manuals\\vq4_hardware_de.pdf", "", program / "manuals" / "vq4_hardware_de.pdf"},
        {"missing.pdf", relativeDir, fs::absolute(dir_) / "missing.pdf"},
        {"../gone/missing.pdf", dir_.string(), dir_.parent_path() / "gone" / "missing.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Drops the box of the previous case, so that index 0 below is this case's own.
        dialogs_->Clear();
        // A missing folder on the way is the other code of the same refusal.
        const int code = fs::is_directory(c.named.parent_path()) ? 2 : 3;
        EXPECT_EQ(mscLaunchFile(c.file, "", c.directory.c_str()), code);
        ASSERT_EQ(dialogs_->Messages().size(), 1u);
        // With empty arguments no extra blank follows the path, whereas "-p" above was added after
        // one.
        EXPECT_EQ(dialogs_->Messages()[0].text,
                  "Cannot open " + c.named.lexically_normal().string() + " (100%d sure) %s");
    }
}

// When no viewer can be started the box says so and names the file's full path, so that the
// operator can open it by hand.
TEST_F(MiscWithLanguageTest, WithoutAViewerTheBoxNamesTheDocumentsFullPath) {
    WriteFile(dir_ / "manual.pdf", "%PDF-1.4");
    const fs::path relative = fs::relative(dir_);
    ASSERT_TRUE(relative.is_relative());
    // The file exists, so the refusal can come only from this queued result.
    dialogs_->QueueDocumentResult(SystemDialogs::kDocNoAssociation);
    EXPECT_EQ(mscLaunchFile("manual.pdf", "", relative.c_str()), SystemDialogs::kDocNoAssociation);
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    const auto box = dialogs_->Messages()[0];
    EXPECT_EQ(box.caption, "No viewer");
    // The folder was given relative, yet the box must show the absolute path.
    EXPECT_EQ(box.text, "No program shows " + fs::absolute(dir_ / "manual.pdf").string());
    EXPECT_EQ(box.icon, SystemDialogs::Icon::Error);
}

// A save dialog starts in the remembered folder while it exists, else in the user's documents
// folder (home without one); never in the program's folder, which an installation keeps
// read-only.
TEST_F(MiscWithLanguageTest, SaveDialogsStartInTheRememberedFolderElseInTheDocuments) {
    const char* saved = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer; afterwards saved only tells whether HOME
    // was set at all.
    const std::string savedHome = saved ? saved : "";
    const fs::path home = dir_ / "home";
    const fs::path documents = home / "Documents";
    const fs::path remembered = dir_ / "service";
    fs::create_directories(documents);
    fs::create_directories(remembered);
    ::setenv("HOME", home.c_str(), 1);
    const std::string program = Startup::ProgramDirectory().string();
    // The program's folder is refused with and without a trailing slash and also for a folder
    // below it. A folder that no longer exists falls back in the same way, while an existing one
    // is used as given.
    const struct {
        std::string remembered;
        fs::path start;
    } cases[] = {
        {"", documents},
        {program, documents},
        {program + "/", documents},
        {(Startup::ProgramDirectory() / "config_files").string(), documents},
        {(dir_ / "gone").string() + "/", documents},
        {remembered.string() + "/", remembered},
        {remembered.string(), remembered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        // An empty optional stands for a cancelled dialog; the request, with its start folder, is
        // recorded all the same.
        dialogs_->QueueFile(std::nullopt);
        EXPECT_EQ(mscSaveFileDialog("file_save_title", "configfiles", c.remembered.c_str()),
                  nullptr);
        const std::string start = dialogs_->Files().back().initialDirectory;
        // Compares the folders themselves rather than their spelling, so a trailing slash makes no
        // difference. The test for empty comes first because equivalent needs paths that exist.
        EXPECT_TRUE(!start.empty() && fs::equivalent(start, c.start)) << start;
    }
    // Without a documents folder: home.
    fs::remove(documents);
    EXPECT_EQ(mscSaveFileDialog("file_save_title", "configfiles", ""), nullptr);
    const std::string start = dialogs_->Files().back().initialDirectory;
    EXPECT_TRUE(!start.empty() && fs::equivalent(start, home)) << start;
    // A variable that was not set is removed again, since an empty HOME is not the same as none.
    if (saved)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// The line goes into the file as it stands, quotes included; -1 means that no usable distance was
// found.
struct InfoCase {
    const char* line9;
    int expected;
};

TEST_F(MiscExportsTest, InfoFileDistancesFromLinesNineAndTen) {
    EXPECT_EQ(mscGetMaxPsfDistanceFromInfoFile(), -1);  // no path yet
    auto info = dir_ / "vq4info_test.dat";
    Startup::SetDeviceInfoFilePath(info.string());
    EXPECT_EQ(mscGetMaxPsfDistanceFromInfoFile(), -1);  // no file

    // The number follows the opening quote. Blanks and a plus sign before it are accepted and
    // reading ends at the first other character, so " +250mm" gives 250; a missing closing quote
    // does not matter. Zero, negative and too large values all answer -1.
    const InfoCase cases[] = {
        {"\"4000\" 0 0 0 0 0 0", 4000},
        {"\"0\"", -1},
        {"\"abc\"", -1},
        {"\" +250mm\" 1", 250},
        {"\"-4000\"", -1},
        {"no quote 4000", -1},
        {"\"4000", 4000},
        {"\"99999999999\"", -1},
    };
    for (const auto& c : cases) {
        std::string data;
        // Eight filler lines put the tested line ninth and the 15000 tenth.
        for (int i = 1; i <= 8; ++i) data += "\"line " + std::to_string(i) + "\" 0 0 8 0 0 0\n";
        data += std::string(c.line9) + "\n\"15000\" 0 0 0 0 0 0\n";
        WriteContainer(info, data);
        EXPECT_EQ(mscGetMaxPsfDistanceFromInfoFile(), c.expected) << c.line9;
        // The tenth line is read on its own, so a bad ninth line does not spoil it.
        EXPECT_EQ(mscGetMaxOsfDistanceFromInfoFile(), 15000);
    }
    // Too few lines, a damaged container and an overlong line all answer -1.
    WriteContainer(info, "\"1\"\n\"2\"\n");
    EXPECT_EQ(mscGetMaxPsfDistanceFromInfoFile(), -1);
    std::string data;
    // Line i holds i times 1000, so the 10000 read next shows which line was used, and that the
    // file was good before it is damaged.
    for (int i = 1; i <= 10; ++i) data += "\"" + std::to_string(i * 1000) + "\"\n";
    WriteContainer(info, data);
    EXPECT_EQ(mscGetMaxOsfDistanceFromInfoFile(), 10000);
    std::string bytes = ReadFile(info);
    // Changes the second byte after the seven-character marker.
    bytes[bytes.find("<data> ") + 8] ^= 0x20;
    WriteFile(info, bytes);
    EXPECT_EQ(mscGetMaxOsfDistanceFromInfoFile(), -1);
    // Ten good lines follow the overlong one, yet reading stops at it and gives no lines at all.
    WriteContainer(info, std::string(999, 'x') + "\n" + data);
    EXPECT_EQ(MscInfoFile::ReadLines(info.string()).size(), 0u);
    EXPECT_EQ(mscGetMaxPsfDistanceFromInfoFile(), -1);
}

TEST_F(MiscExportsTest, VersionTextAndLeakCheck) {
    // The pattern has the form of __DATE__ and __TIME__, where a one-digit day is padded with a
    // blank.
    EXPECT_TRUE(std::regex_match(mscGetDLLVersionNumber(),
                                 std::regex(R"(DLL: [A-Z][a-z]{2} [ 0-9]\d \d{4} \d\d:\d\d:\d\d)")))
        << mscGetDLLVersionNumber();
    EXPECT_LE(std::string(mscGetDLLVersionNumber()).size(), 100u);

    // Stores the current count as the reference; the test answers 1 while the count equals it. One
    // extra MscBase makes it 0, and its end brings back 1.
    mscStoreNumberOfObjects();
    EXPECT_EQ(mscTestNumberOfObjects(), 1);
    {
        auto extra = std::make_unique<MscBase>();
        EXPECT_EQ(mscTestNumberOfObjects(), 0);
    }
    EXPECT_EQ(mscTestNumberOfObjects(), 1);
}

TEST_F(MiscExportsTest, InstanceReportOnlyWithDebug) {
    auto cwd = fs::current_path();
    fs::current_path(dir_);
    // A fresh log directory: earlier runs leave their reports in the shared one.
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    // Switched off explicitly, so that the result does not depend on what ran earlier in the
    // process.
    EXPECT_EQ(mscDisableDebug(), 0);
    // Answers 0 although nothing is written, so the return value does not tell whether a report
    // exists.
    EXPECT_EQ(mscPrintAllExistingInstances(), 0);
    // Asked for only after XDG_STATE_HOME was set, as the log directory depends on it.
    const fs::path report = MscLogDirectory::Path() / "instances.log";
    EXPECT_FALSE(fs::exists(report));
    EXPECT_EQ(mscEnableDebug(), 0);
    EXPECT_EQ(mscPrintAllExistingInstances(), 0);
    mscDisableDebug();
    auto lines = ReadLines(report);
    // Done before the assertions, because a failing ASSERT leaves the test at once and later tests
    // would run in the wrong folder.
    fs::current_path(cwd);
    // Time, two line ends, the heading, then the dashes; no line per object.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "undeleted instances:");
    EXPECT_EQ(lines[3], std::string(64, '-'));
}

TEST_F(MiscExportsTest, SleepAndLockLogging) {
    EXPECT_EQ(mscSleep(1), 0);
    // Lock logging stays on for good: switch it on in a child process only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the call succeeded and the trace reports itself enabled; the
    // empty pattern accepts whatever is printed.
    EXPECT_EXIT(std::exit(mscEnableLockLogging() == 0 && MscLockTrace::IsEnabled() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
