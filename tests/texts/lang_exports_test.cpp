// The language exports of the interface module.
#include <gtest/gtest.h>

#include "foundation/lang_reader.h"
#include "texts_test_util.h"
#include "vq4/langinterface.h"

using namespace texts_test;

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
    EXPECT_EQ(langReadFromFile((dir_ / "missing.cfg").c_str()), -1);
    EXPECT_STREQ(langGetTextFromID("main_panel", "ID"), "ID");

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

}  // namespace
