// The language exports of the interface module.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/pccfg_manager.h"
#include "platform/system_dialogs.h"
#include "texts_test_util.h"
#include "vq4/langinterface.h"

using namespace texts_test;
namespace fs = std::filesystem;

namespace {

class LangExportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshDir("lang-exports");
        WriteContainer(dir_ / "vq4language_one.cfg",
                       "\"ONE\" 1 { \"MAIN_PANEL\" \"Main window\" \"id\" \"Text\" \"Desc\" 2 "
                       "\"e0\" \"e1\" }");
        WriteContainer(dir_ / "vq4language_two.cfg",
                       "\"TWO\" 2 { \"MAIN_PANEL\" \"Hauptfenster\" \"id\" \"Text 2\" \"\" 0 }");
    }
    void TearDown() override { doneLanguageDLL(); }
    std::filesystem::path dir_;
};

TEST_F(LangExportsTest, LookUpsBeforeInitAnswerTheirKeyInModuleStorage) {
    const char* first = langGetTextFromID("MAIN_PANEL", "first-id");
    EXPECT_STREQ(first, "first-id");
    langGetTextFromID("MAIN_PANEL", "second-id");
    EXPECT_STREQ(first, "second-id");  // one result string per export
    EXPECT_STREQ(langGetHeadlineFromName("MAIN_PANEL"), "MAIN_PANEL");
    EXPECT_STREQ(langGetDescriptionFromID("P", "d"), "d");
    EXPECT_STREQ(langGetElementFromID("P", "e", 0), "e");
    EXPECT_EQ(langGetNumberOfElement("P", "e"), 0);
    EXPECT_EQ(langReadFromFile("x"), -2);
    EXPECT_STREQ(langGetTextFromID(nullptr, nullptr), "");
}

TEST_F(LangExportsTest, InitReadsTheSmallestNumberWithoutSettings) {
    EXPECT_EQ(initLanguageDLL(nullptr, "x"), -2);
    ASSERT_EQ(initLanguageDLL(dir_.c_str(), "vq4language_*.cfg"), 0);
    EXPECT_STREQ(langGetTextFromID("main_panel", "ID"), "Text");
    EXPECT_STREQ(langGetDescriptionFromID("main_panel", "ID"), "Desc");
    EXPECT_STREQ(langGetHeadlineFromName("Main_Panel"), "Main window");
    EXPECT_EQ(langGetNumberOfElement("MAIN_PANEL", "id"), 2);
    EXPECT_STREQ(langGetElementFromID("MAIN_PANEL", "id", 1), "e1");
    EXPECT_STREQ(langGetElementFromID("MAIN_PANEL", "id", 2), "id");

    // A second init keeps the first reader.
    EXPECT_EQ(initLanguageDLL((dir_ / "none").c_str(), "*.cfg"), 0);
    EXPECT_STREQ(langGetTextFromID("main_panel", "ID"), "Text");

    EXPECT_EQ(langReadFromFile((dir_ / "vq4language_two.cfg").c_str()), 0);
    EXPECT_STREQ(langGetTextFromID("main_panel", "ID"), "Text 2");
    // A file that cannot be read leaves the texts read before.
    EXPECT_EQ(langReadFromFile((dir_ / "missing.cfg").c_str()), -1);
    EXPECT_STREQ(langGetTextFromID("main_panel", "ID"), "Text 2");

    EXPECT_EQ(doneLanguageDLL(), 0);
    EXPECT_FALSE(MscSingleInstance<LangReader>::Exists());
    EXPECT_FALSE(MscSingleInstance<LangFileCollector>::Exists());
    EXPECT_EQ(doneLanguageDLL(), 0);
}

TEST_F(LangExportsTest, NoLanguageFileMeansNothingIsCreated) {
    EXPECT_EQ(initLanguageDLL((dir_ / "empty").c_str(), "vq4language_*.cfg"), -1);
    EXPECT_FALSE(MscSingleInstance<LangReader>::Exists());
    EXPECT_FALSE(MscSingleInstance<LangFileCollector>::Exists());
    EXPECT_STREQ(langGetTextFromID("MAIN_PANEL", "id"), "id");
}

// A text of a shipped language file, read without registering a reader.
std::string ShippedText(const std::string& file, const std::string& panel, const std::string& id) {
    LangReader::PanelMap panels;
    LangReader::Parse(LangReader::ReadContainer((fs::path(TEXTS_CONFIG_FILES) / file).string()),
                      panels);
    const auto* item = panels.at(panel)->GetItem(id);
    return item ? item->GetText() : id;
}

std::string ShippedDescription(const std::string& file, const std::string& panel,
                               const std::string& id) {
    LangReader::PanelMap panels;
    LangReader::Parse(LangReader::ReadContainer((fs::path(TEXTS_CONFIG_FILES) / file).string()),
                      panels);
    const auto* item = panels.at(panel)->GetItem(id);
    return item ? item->GetDescription() : id;
}

// A start with a chosen language in the settings and some of the shipped language files in a
// folder of its own; the boxes are recorded and the log is written beside the files.
struct FallbackStart {
    FallbackStart(const std::string& name, int chosen, std::vector<std::string> files)
        : dir(FreshDir("fallback-" + name)) {
        for (const std::string& file : files)
            fs::copy_file(fs::path(TEXTS_CONFIG_FILES) / file, dir / file);
        WriteContainer(dir / "layout.cfg", "2 \"LANGUAGE\" 1\n");
        settings = std::make_unique<PcCfgManager>(TestKeyName("VQ4-fallback-" + name),
                                                  (dir / "layout.cfg").string());
        settings->WriteRegistryInteger("Language", chosen);
        mscSetExceptionLogPath((dir / "exception.log").string());
    }
    ~FallbackStart() { mscSetExceptionLogPath(""); }
    // The lines of the log that name the text.
    int Logged(const std::string& text) const {
        int lines = 0;
        for (const std::string& line : ReadLines(dir / "exception.log"))
            lines += line.find(text) != std::string::npos;
        return lines;
    }

    fs::path dir;
    std::unique_ptr<PcCfgManager> settings;
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scoped{boxes};
};

// English chosen, and its file cannot be read: the program starts in German, says in German
// which file it could not read and why, and logs it; the choice stays for the next start.
TEST(LangFallbackTest, AChosenLanguageThatCannotBeReadFallsBackAndSaysWhichFileAndWhy) {
    const std::string german = "vq4language_german.cfg";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* reason;  // its identifier in MESSAGE_MAINPANEL
    };
    const Case cases[] = {
        {"a damaged container",
         [](const fs::path& f) {
             std::string data = ReadFile(f);
             data[data.find("<data> ") + 20] ^= 0x01;
             WriteFile(f, data);
         },
         "msg-reason-damaged-file"},
        {"an empty file", [](const fs::path& f) { WriteFile(f, ""); }, "msg-reason-empty-file"},
        {"a text that breaks the format",
         [](const fs::path& f) {
             WriteContainer(f, "\"ENGLISH\" 1 { \"MAIN_PANEL\" \"\" \"a\" \"b}\" \"\" 0 }");
         },
         "msg-reason-bad-content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FallbackStart start(c.reason, 1, {"vq4language_english.cfg", german});
        const fs::path english = start.dir / "vq4language_english.cfg";
        c.damage(english);

        EXPECT_EQ(initLanguageDLL(start.dir.c_str(), "vq4language_*.cfg"), 0);
        EXPECT_EQ(langGetTextFromID("MESSAGE_MAINPANEL", "msg-reason"),
                  ShippedText(german, "MESSAGE_MAINPANEL", "msg-reason"));
        const auto messages = start.boxes->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption,
                  ShippedDescription(german, "MESSAGE_MAINPANEL", "MSG_LANGUAGE_FILE_UNREADABLE"));
        EXPECT_NE(messages[0].text.find(english.string()), std::string::npos) << messages[0].text;
        EXPECT_NE(messages[0].text.find(ShippedText(german, "MESSAGE_MAINPANEL", c.reason)),
                  std::string::npos)
            << messages[0].text;
        EXPECT_EQ(doneLanguageDLL(), 0);
        EXPECT_EQ(start.Logged(english.string()), 1);
        EXPECT_EQ(start.settings->ReadRegistryInteger("Language", 0), 1);
    }
}

// German chosen and its file gone (deleted, moved): as with a damaged file, the program starts
// in the language it can read, says so in a box naming the language and the folder where its
// file was looked for, and logs it; the choice stays for the next start.
TEST(LangFallbackTest, AChosenLanguageWhoseFileIsMissingFallsBackAndSaysSo) {
    const std::string english = "vq4language_english.cfg";
    FallbackStart start("missing", 2, {english});

    EXPECT_EQ(initLanguageDLL(start.dir.c_str(), "vq4language_*.cfg"), 0);
    EXPECT_EQ(langGetTextFromID("MESSAGE_MAINPANEL", "msg-reason"),
              ShippedText(english, "MESSAGE_MAINPANEL", "msg-reason"));
    const auto messages = start.boxes->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption,
              ShippedDescription(english, "MESSAGE_MAINPANEL", "MSG_LANGUAGE_FILE_MISSING"));
    // The box names the language and the folder, in words the operator knows.
    EXPECT_NE(messages[0].text.find("German"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find(start.dir.string()), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].text.find('*'), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].text.find("number"), std::string::npos) << messages[0].text;
    const std::string where = (start.dir / "vq4language_*.cfg").string();
    EXPECT_EQ(doneLanguageDLL(), 0);
    EXPECT_EQ(start.Logged(where), 1);
    EXPECT_EQ(start.settings->ReadRegistryInteger("Language", 0), 2);
}

}  // namespace
