// Language file grammar, the reader's look-ups and the language file collector.
#include "foundation/lang_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/pccfg_manager.h"
#include "platform/registry.h"
#include "texts_test_util.h"

using namespace texts_test;

namespace {

// Feeds language texts to the parser as strings and as files, and checks the faults, the look-ups
// and the choice among several language files. The format tests call LangReader::Parse on raw text
// with a panel map of their own, so no reader is registered; DetailOf turns a format fault into
// its detail text for the table of bad inputs. The reader and collector tests first write
// containers into a fresh folder. The look-ups are static and answer through the one registered
// reader, so it matters whether a test asks before or after building it.
std::string DetailOf(const std::string& data) {
    LangReader::PanelMap panels;
    try {
        LangReader::Parse(data, panels);
    } catch (const LangReader::EX_BadInputFormat& ex) {
        return ex.GetDetail();
    }
    // A bad input that parses after all then fails with a readable mismatch instead of an empty
    // detail.
    return "<parsed>";
}

// The data is plain grammar text without a container around it, and the detail must match to the
// last blank.
struct BadCase {
    const char* data;
    const char* detail;
};

TEST(LangFormatTest, EachFaultNamesWhereItHappened) {
    // The cases follow the grammar in reading order: language id, number, locale, panel name,
    // headline, then id, text, description and array. A brace inside a quoted string is a fault,
    // and for the header and panel names the detail carries what was read up to it, so "EN{"
    // reports EN. The number 70000 is refused just like a letter. Panel names are compared trimmed
    // and in capitals, so "p" and " P " collide as P. Array elements count from 1 here: size 2
    // with only "a" given reports element 2.
    const BadCase cases[] = {
        {"", "search for text-start-character of the lang-id"},
        {"  no quote at all", "search for text-start-character of the lang-id"},
        {"\"EN{\" 1", "read lang-id: EN"},
        {"\"ENGL", "read lang-id: ENGL"},
        {"\"EN\" x", "read lang-number "},
        {"\"EN\" 70000", "read lang-number "},
        {"\"EN\" 1", "search for text-start-character of the lang-id"},
        {"\"EN\" 1 \"en_G", "read lang-id: en_G"},
        {"\"EN\" 1 {", "search for text-start-character of the panel-name"},
        {"\"EN\" 1 { \"Pan}\"", "read panel-name: Pan"},
        {"\"EN\" 1 { \"p\" \"h\" } { \" P \" \"h2\" }", "panel-name P is already defined."},
        {"\"EN\" 1 { \"P\" x \"h\" }",
         "search for text-start-character for the headline of the panel P"},
        {"\"EN\" 1 { \"P\" \"he}ad\" }", "read headline from panel P"},
        {"\"EN\" 1 { \"P\" \"h\" ",
         "search for text-start-character of the language-part of panel P"},
        {"\"EN\" 1 { \"P\" \"h\" \"id", "read id from panel P"},
        {"\"EN\" 1 { \"P\" \"h\" \"i}d\" }", "read id from panel P"},
        {"\"EN\" 1 { \"P\" \"h\" \" id \" x", "search text-start-character for text of the id: id"},
        {"\"EN\" 1 { \"P\" \"h\" \"id\" \"a\\}\" \"d\" 0 }", "read text of id id"},
        {"\"EN\" 1 { \"P\" \"h\" \"id\" \"t\" 0 }",
         "search text-start-character for description of id id"},
        {"\"EN\" 1 { \"P\" \"h\" \"id\" \"t\" \"d", "read description of id id"},
        {"\"EN\" 1 { \"P\" \"h\" \"id\" \"t\" \"d\" x }", "read array-size of id id"},
        {"\"EN\" 1 { \"P\" \"h\" \"id\" \"t\" \"d\" 2 \"a\" x }",
         "search for text-start-character for the array-element 2 of the id id"},
        {"\"EN\" 1 { \"P\" \"h\" \"id\" \"t\" \"d\" 1 \"a}\" }",
         "read array-element 1 of the id id"},
    };
    // The input goes into the failure message because a detail alone does not identify its case;
    // three inputs share the one about the lang-id.
    for (const auto& c : cases) EXPECT_EQ(DetailOf(c.data), c.detail) << c.data;
}

TEST(LangFormatTest, TheFaultTextFollowsTheFixedForm) {
    try {
        LangReader::PanelMap panels;
        LangReader::Parse("\"EN\" x", panels);
        // Reached only when Parse did not throw.
        FAIL();
    } catch (const LangReader::EX_BadInputFormat& ex) {
        // The detail stands between "Error: " and a full stop, so the blank that ends "read
        // lang-number " shows up before the stop.
        EXPECT_EQ(ex.GetMessage(),
                  "<LangReader::EX_BadInputFormat> this is not the right input-format for the "
                  "class LangReader\nError: read lang-number .");
    }
}

// The locale may end the text, although an end right after the number is a fault. Behind a closed
// panel, text that opens no new brace is skipped.
TEST(LangFormatTest, EndsAfterLocaleOrLastPanelAreNormal) {
    LangReader::PanelMap panels;
    EXPECT_NO_THROW(LangReader::Parse("\"EN\" 1 \"en_GB\"", panels));
    EXPECT_TRUE(panels.empty());
    EXPECT_NO_THROW(LangReader::Parse("\"EN\" 1 {\"A\" \"\"} stray text\n", panels));
    // The first parse left the map empty, so this one panel, with an empty headline and no items,
    // comes from the second.
    EXPECT_EQ(panels.size(), 1u);
}

TEST(LangFormatTest, EscapesNamesAndSkippedText) {
    LangReader::PanelMap panels;
    LangReader::Parse(
        "\"ENGLISH\" 2 \"en\"\n"
        "comment between header and panel\n"
        "{ \"Main_Panel \" \"  Title \"\n"
        "   notes without quotes or braces\n"
        "  \"esc\" \"a\\nb\\tc\\\\d\\\" \"desc\" 0\n"
        "  \"other\" \"x\\qy\" \"\" 2 \" first \" \"second\"\n"
        "}\n"
        "between panels\n"
        "{ \"SECOND\" \"\" \"esc\" \"again\" \"\" 0 }",
        panels);
    // This has to stop the test first: the index operator below would insert an empty entry for a
    // missing panel, which is then dereferenced.
    ASSERT_EQ(panels.count("MAIN_PANEL"), 1u);
    const LangContainer& main = *panels["MAIN_PANEL"];
    EXPECT_EQ(main.GetHeadline(), "Title");
    // \n, \t, \\ and the quote after a backslash, which ends the text.
    EXPECT_EQ(main.GetItem("ESC")->GetText(), "a\nb\tc\\d");
    // Shows that the quote after the backslash really closed the text; otherwise the description
    // would have been swallowed by it.
    EXPECT_EQ(main.GetItem("esc")->GetDescription(), "desc");
    const auto* other = main.GetItem("Other");
    // An unknown escape loses only its backslash: x\qy becomes xqy.
    EXPECT_EQ(other->GetText(), "xqy");
    ASSERT_EQ(other->GetNumberOfElements(), 2);
    EXPECT_EQ(*other->GetElement(0), "first");  // elements are trimmed
    EXPECT_EQ(*other->GetElement(1), "second");
    EXPECT_EQ(other->GetElement(2), nullptr);
    // The same identifier in another panel is fine.
    EXPECT_EQ(panels["SECOND"]->GetItem("esc")->GetText(), "again");
}

// Parse fills the caller's map as it goes and does not roll back. A caller that must keep its old
// texts on a fault therefore has to parse into a separate map first.
TEST(LangFormatTest, SameIdentifierTwiceInOnePanelIsRefusedInAnyCase) {
    LangReader::PanelMap panels;
    EXPECT_THROW(
        LangReader::Parse("\"E\" 1 { \"P\" \"\" \"id\" \"1\" \"\" 0 \"ID\" \"2\" \"\" 0 }", panels),
        LangContainer::EX_SameID);
    // What was read before the fault stays, the failing panel included.
    ASSERT_EQ(panels.count("P"), 1u);
    EXPECT_EQ(panels["P"]->GetItem("id")->GetText(), "1");
}

TEST(LangFormatTest, HeaderGivesLangIdAndNumberOnly) {
    auto h = LangReader::ParseHeader("  \"German \" 2 { this is never looked at");
    // The id comes back as written, with its trailing blank; the collector's GetLangID answers in
    // capitals instead. The open brace without an end does no harm because reading stops after the
    // number.
    EXPECT_EQ(h.langId, "German ");
    EXPECT_EQ(h.number, 2);
}

// No reader is built here, since one test first asks without any and only one may exist at a time.
// Each test makes its own as a local, whose end frees the registration for the next test.
class LangReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshDir("lang-reader");
        file_ = (dir_ / "vq4language_test.cfg").string();
        // The blanks and mixed case in the panel name and headline are deliberate: the look-ups
        // must find the panel without them.
        WriteContainer(file_,
                       "\"TEST\" 7\n{ \"Main_Panel \" \"  Title \"\n"
                       "  \"hello\" \"Hello\" \"Greeting\" 1 \"e0\"\n"
                       "  \"empty\" \"\" \"\" 0\n}\n");
    }
    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(LangReaderTest, LookUpsAnswerTheKeyForAnythingMissing) {
    // Without a reader every look-up answers its key.
    EXPECT_EQ(LangReader::GetText("MAIN_PANEL", "hello"), "hello");
    // A count has no key to fall back on, so a missing entry answers 0.
    EXPECT_EQ(LangReader::GetNumberOfElements("MAIN_PANEL", "hello"), 0);
    // The key is given back in the caller's spelling, not in the capitals used for the search.
    EXPECT_EQ(LangReader::GetHeadline("Main_Panel"), "Main_Panel");

    // From here to the end of the test the static look-ups go through this object.
    LangReader reader(file_);
    for (const char* panel : {"MAIN_PANEL", "main_panel", "Main_Panel"}) {
        EXPECT_EQ(LangReader::GetText(panel, "HeLLo"), "Hello");
        EXPECT_EQ(LangReader::GetHeadline(panel), "Title");
    }
    EXPECT_EQ(LangReader::GetDescription("main_panel", "hello"), "Greeting");
    EXPECT_EQ(LangReader::GetElement("main_panel", "hello", 0), "e0");
    EXPECT_EQ(LangReader::GetElement("main_panel", "hello", 1), "hello");  // index == count
    EXPECT_EQ(LangReader::GetNumberOfElements("main_panel", "hello"), 1);
    EXPECT_EQ(LangReader::GetText("main_panel", "empty"), "");  // present but empty
    EXPECT_EQ(LangReader::GetText("main_panel", "missing-id"), "missing-id");
    EXPECT_EQ(LangReader::GetText("NO_PANEL", "hello"), "hello");
    EXPECT_EQ(LangReader::GetHeadline("NO_PANEL"), "NO_PANEL");
}

TEST_F(LangReaderTest, OnlyOneReaderAndAFailedOneLeavesNoneRegistered) {
    // A constructor that throws must leave the registration free, or the valid reader below could
    // not be built.
    EXPECT_ANY_THROW(LangReader bad((dir_ / "missing.cfg").string()));
    EXPECT_FALSE(MscSingleInstance<LangReader>::Exists());
    LangReader reader(file_);
    // The refused second reader must not take the first one's registration with it, which the
    // look-up after it confirms.
    EXPECT_THROW(LangReader second(file_), MscSingleInstanceExceptions::EX_InstanceExists);
    EXPECT_EQ(LangReader::GetText("main_panel", "hello"), "Hello");
}

// A re-read that fails anywhere leaves the texts read before whole: a half-read file never
// turns the program's texts into their keys. A complete re-read replaces them all.
TEST_F(LangReaderTest, AFailedReReadKeepsTheTextsReadBefore) {
    LangReader reader(file_);
    std::string damaged = ReadFile(file_);
    // The marker is seven characters long, so offset 9 is the third byte of the data. Flipping one
    // bit damages the content and keeps the length.
    damaged[damaged.find("<data> ") + 9] ^= 0x01;
    WriteFile(dir_ / "damaged.cfg", damaged);
    WriteFile(dir_ / "empty.cfg", "");
    // Panel A is complete and B has one good item before the brace in "3}" breaks the parse, so
    // there is plenty that could leak into the live texts.
    WriteContainer(dir_ / "half.cfg",
                   "\"X\" 1 { \"A\" \"\" \"a\" \"1\" \"\" 0 } { \"B\" \"\" \"b\" \"2\" \"\" 0 "
                   "\"c\" \"3}\" \"\" 0 }");
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"a fault after two panels", [&] { reader.ReadFromFile((dir_ / "half.cfg").string()); }},
        {"the same data given directly",
         [&] { reader.ReadFromData(LangReader::ReadContainer((dir_ / "half.cfg").string())); }},
        {"a damaged container", [&] { reader.ReadFromFile((dir_ / "damaged.cfg").string()); }},
        {"an empty file", [&] { reader.ReadFromFile((dir_ / "empty.cfg").string()); }},
        {"a missing file", [&] { reader.ReadFromFile((dir_ / "missing.cfg").string()); }},
        {"a folder", [&] { reader.ReadFromFile(dir_.string()); }},
    };
    // The cases share one reader, so each also relies on the failed read before it having left the
    // texts whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANY_THROW(c.read());
        EXPECT_EQ(reader.GetPanelNames(), std::vector<std::string>{"MAIN_PANEL"});
        EXPECT_EQ(LangReader::GetText("MAIN_PANEL", "hello"), "Hello");
        // If panel A of the half-read file had got through, this would answer 1 instead of the
        // key.
        EXPECT_EQ(LangReader::GetText("A", "a"), "a");
    }
    WriteContainer(dir_ / "whole.cfg", "\"X\" 1 { \"A\" \"\" \"a\" \"1\" \"\" 0 }");
    reader.ReadFromFile((dir_ / "whole.cfg").string());
    EXPECT_EQ(reader.GetPanelNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(LangReader::GetText("A", "a"), "1");
    // The replaced texts are gone, not merged: the old panel answers its key again.
    EXPECT_EQ(LangReader::GetText("MAIN_PANEL", "hello"), "hello");
}

// --------------------------------------------------------------------------- collector

std::string App() {
    // SetUp deletes the registry key of this name and the managers in the tests open it, so both
    // must use the same one.
    return TestKeyName("VQ4-texts-collector");
}

class LangCollectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshDir("lang-collector");
        // The stored language outlives a test run; without this a number left by an earlier run
        // would decide the selection.
        RegistryStore::CurrentUser().DeleteKey(std::string("Software\\Tarvo\\") + App());
        layout_ = (dir_ / "layout.cfg").string();
        WriteContainer(layout_, "2 \"LANGUAGE\" 0\n");
    }
    // The languageDialog text goes into the panel unchanged, so it must consist of whole items:
    // id, text, description and array size, as in "GERMAN" "German" "" 0.
    void Lang(const std::string& name, const std::string& id, int number,
              const std::string& languageDialog = "") {
        WriteContainer(dir_ / name, "\"" + id + "\" " + std::to_string(number) +
                                        "\n{ \"LANGUAGE_DIALOG\" \"\" " + languageDialog + " }\n");
    }
    std::filesystem::path dir_;
    std::string layout_;
};

TEST_F(LangCollectorTest, FilesAreIndexedByNumberAndTheFirstListedWins) {
    // Written before vq4language_a.cfg on purpose: a still wins number 2, so the order of creation
    // does not decide.
    Lang("vq4language_b.cfg", "Second", 2);
    Lang("vq4language_a.cfg", "First", 2);
    Lang("vq4language_c.cfg", "Third", 5);
    // An unreadable file is passed over and does not make the collector fail.
    WriteFile(dir_ / "vq4language_broken.cfg", "not a container");
    Lang("other.cfg", "Other", 1);  // does not match the pattern
    LangFileCollector collector(dir_.string(), "vq4language_*.cfg");
    auto files = collector.GetFiles();
    // Of five files two remain: b loses number 2 to a, one is broken and one has another name.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].GetLanguageNumber(), 2);
    EXPECT_EQ(files[0].GetLangID(), "FIRST");
    EXPECT_EQ(files[1].GetLanguageNumber(), 5);
    // No settings manager: no stored language, the smallest number is selected.
    EXPECT_EQ(collector.GetSelectedLanguage(), 2);
    EXPECT_EQ(collector.GetSelectedFileName(), (dir_ / "vq4language_a.cfg").string());
}

TEST_F(LangCollectorTest, StoredLanguageIsSelectedAndAChoiceIsStored) {
    Lang("vq4language_english.cfg", "ENGLISH", 1,
         "\"ENGLISH\" \"English\" \"\" 0 \"GERMAN\" \"German\" \"\" 0");
    Lang("vq4language_german.cfg", "GERMAN", 2);
    PcCfgManager manager(App(), layout_);
    // Stored before the collector is built, so that the collector finds it.
    manager.WriteRegistryInteger("Language", 2);
    {
        LangFileCollector collector(dir_.string(), "vq4language_*.cfg");
        EXPECT_EQ(collector.GetSelectedLanguage(), 2);
        collector.SelectLanguage(1);
        EXPECT_EQ(collector.GetSelectedFileName(), (dir_ / "vq4language_english.cfg").string());
    }
    // The registry value and the declared parameter LANGUAGE are one value.
    EXPECT_EQ(manager.ReadRegistryInteger("language", 0), 1);
    // The cast is unchecked and relies on the layout file declaring LANGUAGE as an integer
    // parameter.
    EXPECT_EQ(static_cast<PcCfgContainer::IntegerParameter*>(manager.GetParameter("Language"))
                  ->GetValue(),
              1);
    // The first collector ended with its block, so the 1 found here can only come from the
    // settings.
    LangFileCollector again(dir_.string(), "vq4language_*.cfg");
    EXPECT_EQ(again.GetSelectedLanguage(), 1);

    // Display names come from the current language file's LANGUAGE_DIALOG panel.
    LangReader reader(again.GetSelectedFileName());
    auto files = again.GetFiles();
    EXPECT_EQ(files[0].GetLanguageName(), "English");
    // The file's language id serves as the item id: GERMAN is looked up in the English file and
    // gives "German".
    EXPECT_EQ(files[1].GetLanguageName(), "German");
}

TEST_F(LangCollectorTest, AStoredNumberWithoutFileSelectsTheSmallestAndStaysStored) {
    Lang("vq4language_x.cfg", "X", 3);
    Lang("vq4language_y.cfg", "Y", 4);
    PcCfgManager manager(App(), layout_);
    manager.WriteRegistryInteger("Language", 9);
    LangFileCollector collector(dir_.string(), "vq4language_*.cfg");
    EXPECT_EQ(collector.GetSelectedLanguage(), 3);
    // The fallback to 3 is not written back; the stored 9 survives.
    EXPECT_EQ(manager.ReadRegistryInteger("Language", 0), 9);
}

TEST_F(LangCollectorTest, NoFilesGiveNoSelection) {
    LangFileCollector collector(dir_.string(), "vq4language_*.cfg");
    // 0 stands for no selection, and the file name is then the literal text "<null>", which
    // callers must not open.
    EXPECT_EQ(collector.GetSelectedLanguage(), 0);
    EXPECT_EQ(collector.GetSelectedFileName(), "<null>");
    collector.SelectLanguage(4);  // without a settings manager: kept for this run only
    // The number is accepted although no file carries it.
    EXPECT_EQ(collector.GetSelectedLanguage(), 4);
}

}  // namespace
