// The service collection file: its store from the scanner (golden text) and its division into
// a configuration file and a text file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cfg_link_rig.h"
#include "cfg_test_util.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"
#include "vq4/serviceinterface.h"
#include "vq4/vqcfginterface.h"

using namespace cfgtest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Runs the service file functions from end to end: storing collects configuration, error list and
// diagnosis report from an emulated scanner into one container, and dividing splits such a
// container again. The payload is the configuration block up to its first closing brace, followed
// by the marked lists. ServiceTest needs the link started and the scanner image set before the
// configuration is loaded, while DivideTest writes its own containers and needs no scanner.
// Results are checked through return codes, the files written and the recorded message boxes.
const char* kPanels = R"(
{ "file-extentions" "File types"
  "configfiles"  "*.vq4" "Configuration files" 0
  "textfiles"    "*.txt" "Text files" 0
}
{ "MESSAGE_MAINPANEL" "Messages"
  "MSG_ERROR_FILE_ACCESS" "The file cannot be opened:" "File access" 0
}
)";

// Replaces the first occurrence only. The text is changed in place because ASSERT_ macros need a
// function returning void; a failed one leaves this function, not the calling test.
void Replace(std::string& text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(rig.Start(), "");
        rig.Scanner().SetImage(PlausibleImage());
        // The total is given apart from the entries: two entries here, but a total of 5, which the
        // error list text must show in its first line.
        rig.Diagnosis().SetErrorList({{12, 3, 4, 0}, {7, 0, 2, 90}}, 5);
        ASSERT_EQ(initVqCfgManagerDLL(ShippedLayout().c_str(), nullptr, 3), 0);
        // Loads from the emulated scanner, so the image must be in place before this call.
        ASSERT_EQ(vqCfgLoad(), 0);
        dir = FreshDir("files");
    }
    void TearDown() override { EXPECT_EQ(doneVqCfgManagerDLL(), 0); }

    // What the diagnosis side writes into a service file at this moment.
    std::string ErrorListText() {
        DgnVQ4ErrorList list;
        list.SetWithTimestamp(1);
        list.Read();
        std::ostringstream os;
        list.WriteToStream(os);
        return os.str();
    }
    std::string DiagnosisText() {
        std::ostringstream os;
        // The report is written between BeforeLoading and AfterLoading; keep the three calls
        // together and in this order.
        diagnosisManager.BeforeLoading();
        diagnosisManager.WriteReport(os);
        diagnosisManager.AfterLoading();
        return os.str();
    }

    FastTiming timing;
    // Below every level: making a service file asks none (dividing it needs level 3).
    World world{0};
    LinkRig rig;
    ScopedLanguage language{kPanels};
    DgnVQ4Diagnosis diagnosis;
    DgnVQ4Manager diagnosisManager;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs{dialogs};
    fs::path dir;
};

// The golden file holds the marks @ERRORLIST@ and @DIAGNOSIS@ where the diagnosis side writes.
// Those two texts are produced afresh and put in for the comparison, so the golden file pins down
// only what surrounds them.
TEST_F(ServiceTest, GoldenServiceFileAndItsDivision) {
    const fs::path file = dir / "service.vqs";
    ASSERT_EQ(serviceStoreCoDiCollectionToFile(file.string().c_str()), 0);
    const std::string payload = ReadContainer(file);

    const fs::path golden = TestDataDir() / "golden" / "service_file.txt";
    const std::string errors = ErrorListText();
    const std::string report = DiagnosisText();
    // Stops here if the error list was not read; otherwise a wrong or empty text would be searched
    // for in the payload.
    ASSERT_THAT(errors, StartsWith("total number: 5\n\n"));
    // Update mode goes the opposite way: the live texts in the payload are turned back into marks
    // before the file is written.
    if (std::getenv("VQ4_UPDATE_GOLDEN")) {
        std::string generic = payload;
        Replace(generic, errors, "@ERRORLIST@");
        Replace(generic, report, "@DIAGNOSIS@");
        WriteFile(golden, generic);
    }
    std::string expected = ReadFile(golden);
    Replace(expected, "@ERRORLIST@", errors);
    Replace(expected, "@DIAGNOSIS@", report);
    EXPECT_EQ(payload, expected);

    // The store above ran at level 0; dividing needs level 3.
    world.control.SetCurrentLevel(3);
    ASSERT_EQ(serviceDivideCoDiCollectionFile(file.string().c_str()), 0);
    const std::string config = ReadContainer(dir / "service.vq4");
    const std::string text = ReadFile(dir / "service.txt");
    // The first closing brace belongs to the configuration and everything after it to the text. In
    // "{ 1 }\nrest" it is at index 4, so the configuration is the first 5 characters and the text
    // starts with the line break.
    const size_t close = payload.find('}');
    EXPECT_EQ(config, payload.substr(0, close + 1));
    EXPECT_EQ(config.back(), '}');
    EXPECT_THAT(text, StartsWith("\n[ERRLIST_BEG]\n"));
    EXPECT_EQ(text, payload.substr(close + 1));

    // The configuration file of the division loads as any configuration file (from level 2).
    world.control.SetCurrentLevel(2);
    EXPECT_EQ(vqCfgLoadConfigDataFromFile((dir / "service.vq4").string().c_str()), 0);
    EXPECT_TRUE(dialogs->Messages().empty());
}

// Making a service file says so from its first step: the progress window never speaks of
// saving a configuration file, which the operator did not ask for.
std::vector<std::string> g_progressActions;

TEST_F(ServiceTest, TheProgressWindowSpeaksOfTheServiceFileFromItsFirstStep) {
    g_progressActions.clear();
    VclWindowHooks hooks{};
    // The lambda captures nothing, so what it records has to live outside the test, in
    // g_progressActions.
    hooks.initProgressDialog = [](const char* action) {
        g_progressActions.push_back(action != nullptr ? action : "");
        return 0;
    };
    VclWindows::Install(&hooks);
    const int result = serviceStoreCoDiCollectionToFile((dir / "service.vqs").string().c_str());
    // Removed before the first ASSERT, which may leave the test: `hooks` is a local variable and
    // must not stay installed after it is gone.
    VclWindows::Install(nullptr);
    ASSERT_EQ(result, 0);
    ASSERT_FALSE(g_progressActions.empty());
    EXPECT_EQ(g_progressActions.front(), "STORE_SERVICE_FILE");
    EXPECT_EQ(std::count(g_progressActions.begin(), g_progressActions.end(),
                         std::string("STORE_CONFIG_TO_FILE")),
              0);
}

TEST_F(ServiceTest, EmptyErrorListLeavesOnlyItsMarks) {
    // Replaces the list from SetUp. With no entries and a total of 0, even the line with the total
    // number is missing between the two marks.
    rig.Diagnosis().SetErrorList({}, 0);
    const fs::path file = dir / "service.vqs";
    ASSERT_EQ(serviceStoreCoDiCollectionToFile(file.string().c_str()), 0);
    EXPECT_THAT(ReadContainer(file),
                HasSubstr("}\n[ERRLIST_BEG]\n[ERRLIST_END]\n\n[DGNLIST_BEG]\n"));
}

TEST_F(ServiceTest, FileThatCannotBeCreatedGivesItsBox) {
    // The directory "missing" is never created, so opening the file fails. The box joins the
    // panel's text and the path with a line break.
    const fs::path file = dir / "missing" / "service.vqs";
    EXPECT_EQ(serviceStoreCoDiCollectionToFile(file.string().c_str()), -10);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].caption, "File access");
    EXPECT_EQ(dialogs->Messages()[0].text, "The file cannot be opened:\n" + file.string());
    EXPECT_EQ(dialogs->Messages()[0].icon, SystemDialogs::Icon::Error);
}

TEST_F(ServiceTest, ScannerThatDoesNotAnswerEndsTheStore) {
    // Set only after SetUp has loaded the configuration, so it is the store that meets the
    // silence, not the load.
    rig.Diagnosis().SetNoAnswer(0x55, true);
    rig.Diagnosis().SetNoAnswer(0x50, true);
    EXPECT_EQ(serviceStoreCoDiCollectionToFile((dir / "service.vqs").string().c_str()), -1);
}

// With neither manager present the result is -2. Creating a configuration manager alone moves it
// on to -3, as the diagnosis objects are still lacking. Neither attempt leaves a file behind.
TEST(ServiceStoreTest, MissingObjectsAreNamedByTheirResults) {
    World world;
    const fs::path file = FreshDir("files") / "service.vqs";
    EXPECT_EQ(serviceStoreCoDiCollectionToFile(file.string().c_str()), -2);
    TestManager manager(ShippedLayout(), nullptr, 3);
    EXPECT_EQ(serviceStoreCoDiCollectionToFile(file.string().c_str()), -3);
    EXPECT_FALSE(fs::exists(file));
}

// A manager without an actual data set writes no configuration block.
TEST(ServiceStoreTest, WithoutActualDataThePayloadStartsWithTheErrorList) {
    FastTiming timing;
    World world;
    LinkRig rig;
    ASSERT_EQ(rig.Start(), "");
    DgnVQ4Diagnosis diagnosis;
    DgnVQ4Manager diagnosisManager;
    TestManager manager(ShippedLayout(), nullptr, 3);
    manager.ReleaseDataSets();
    const fs::path file = FreshDir("files") / "service.vqs";
    ASSERT_EQ(serviceStoreCoDiCollectionToFile(file.string().c_str()), 0);
    // The payload begins directly with the mark; the line break that otherwise precedes it comes
    // only after a configuration block.
    EXPECT_THAT(ReadContainer(file), StartsWith("[ERRLIST_BEG]\n"));
}

class DivideTest : public ::testing::Test {
  protected:
    // Writes the payload as a container, creating the directories above it, and returns the path
    // for use in the call under test.
    fs::path Service(const fs::path& path, const std::string& payload) {
        fs::create_directories(path.parent_path());
        WriteContainer(path, payload);
        return path;
    }
    World world{3};
    ScopedLanguage language{kPanels};
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs{dialogs};
    fs::path dir = FreshDir("files");
};

TEST_F(DivideTest, OutputNamesReplaceTheExtensionOfTheLastComponentOnly) {
    struct Case {
        fs::path service, config, text;
    };
    const Case cases[] = {
        {dir / "service.dat", dir / "service.vq4", dir / "service.txt"},
        {dir / "service", dir / "service.vq4", dir / "service.txt"},
        {dir / "a.b" / "service", dir / "a.b" / "service.vq4", dir / "a.b" / "service.txt"},
        {dir / "x.y.vqs", dir / "x.y.vq4", dir / "x.y.txt"},
    };
    for (const auto& c : cases) {
        Service(c.service, "{ 1 }\nrest");
        ASSERT_EQ(serviceDivideCoDiCollectionFile(c.service.string().c_str()), 0) << c.service;
        EXPECT_EQ(ReadContainer(c.config), "{ 1 }") << c.service;
        EXPECT_EQ(ReadFile(c.text), "\nrest") << c.service;
    }
    // This file would appear if the dot in the directory name a.b were taken for the start of an
    // extension.
    EXPECT_FALSE(fs::exists(dir / "a.vq4"));
}

TEST_F(DivideTest, TextLeavesOutBytesFF) {
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \xff escape. The length 24 is 4 for the brace line, 14 for the mark line and 6 for the
    // rest, three of them FF bytes.
    const auto file = Service(dir / "s.vqs", std::string("{ }\n[ERRLIST_BEG]\n\xff"
                                                         "a\xff\xff"
                                                         "b\n",
                                                         24));
    ASSERT_EQ(serviceDivideCoDiCollectionFile(file.string().c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "s.txt"), "\n[ERRLIST_BEG]\nab\n");
}

TEST_F(DivideTest, PayloadWithoutClosingBraceIsAllConfiguration) {
    const auto file = Service(dir / "s.vqs", "no brace at all");
    ASSERT_EQ(serviceDivideCoDiCollectionFile(file.string().c_str()), 0);
    EXPECT_EQ(ReadContainer(dir / "s.vq4"), "no brace at all");
    EXPECT_EQ(ReadFile(dir / "s.txt"), "");
}

// A missing file and one that is no container give the same result, without a box. The input is
// checked before either output is created.
TEST_F(DivideTest, MissingOrDamagedServiceFileWritesNothing) {
    EXPECT_EQ(serviceDivideCoDiCollectionFile((dir / "none.vqs").string().c_str()), -1);
    WriteFile(dir / "damaged.vqs", "not a container");
    EXPECT_EQ(serviceDivideCoDiCollectionFile((dir / "damaged.vqs").string().c_str()), -1);
    EXPECT_FALSE(fs::exists(dir / "damaged.vq4"));
    EXPECT_FALSE(fs::exists(dir / "damaged.txt"));
    EXPECT_TRUE(dialogs->Messages().empty());
}

// Each output has its own result: -12 for the configuration file, -14 for the text file. The
// configuration is written first, so it remains complete when the text file then fails.
TEST_F(DivideTest, OutputsThatCannotBeOpenedGiveTheirBoxes) {
    const auto file = Service(dir / "s.vqs", "{ }\nrest");
    fs::create_directories(dir / "s.vq4");  // a directory where the configuration file goes
    EXPECT_EQ(serviceDivideCoDiCollectionFile(file.string().c_str()), -12);
    // The directory is empty, so remove() can delete it and the second run gets past the
    // configuration file.
    fs::remove(dir / "s.vq4");
    fs::create_directories(dir / "s.txt");
    EXPECT_EQ(serviceDivideCoDiCollectionFile(file.string().c_str()), -14);
    EXPECT_EQ(ReadContainer(dir / "s.vq4"), "{ }");
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[1].text,
              "The file cannot be opened:\n" + (dir / "s.txt").string());
}

// An output that carries the service file's own name cannot destroy it while it is read.
TEST_F(DivideTest, ServiceFileNamedLikeItsTextOutputIsReadWhole) {
    // Here s.txt is both input and text output, so the payload must be in memory before the output
    // is opened. Afterwards the container is gone and s.txt holds plain text.
    const std::string payload = "{ 1 2 3 }\n[ERRLIST_BEG]\nentries\n";
    const auto file = Service(dir / "s.txt", payload);
    ASSERT_EQ(serviceDivideCoDiCollectionFile(file.string().c_str()), 0);
    EXPECT_EQ(ReadContainer(dir / "s.vq4"), "{ 1 2 3 }");
    EXPECT_EQ(ReadFile(dir / "s.txt"), "\n[ERRLIST_BEG]\nentries\n");
}

}  // namespace
