// The offline device-type choice: the lines of the device-type list, the type chosen when the
// dialog opens, what it writes into the status model and shows, its keys, the read-error and
// data boxes, and the module's states.

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "config/vq_cfg_config_layout.h"
#include "dialogs/configuration/vclpreselectofflinedialog.h"
#include "foundation/exception_report.h"
#include "foundation/msc_save_stream.h"
#include "pcconfig_test_util.h"
#include "status/sts_vq4_info.h"
#include "vq4/vclpreselectoffline_itf.h"

using namespace pcconfig_test;
namespace fs = std::filesystem;

namespace {

// Fixture for the dialog tests. A dialog gets just layout_ as a raw pointer, so layout_ must
// outlive it; what the dialog writes is read back from status_, which is not passed to it. Both
// are new for each test.
class PreselectOfflineTest : public PcConfigTest {
  protected:
    void SetUp() override {
        PcConfigTest::SetUp();
        UseLanguage("vq4language_english.cfg");
        const char* source = std::getenv("VQ4_SOURCE_DIR");
        ASSERT_NE(nullptr, source);
        std::ifstream text(fs::path(source) / "config_files" / "vq4cfglayout.cfg");
        layout_ = std::make_unique<VqCfgConfigLayout>(text);
        status_ = std::make_unique<StsVQ4Info>();
    }
    // The device-type file is set through a static function and would outlast the test. The empty
    // path replaces the one under dir_ before the base class deletes that directory.
    void TearDown() override {
        TPreselectOfflineDialog::SetDeviceTypeFile({});
        status_.reset();
        layout_.reset();
        PcConfigTest::TearDown();
    }

    // Packs the lines as the build packs the shipped list and points the dialog at them.
    void WriteList(const std::string& lines) {
        const fs::path path = dir_ / "vq4offlineDevType.cfg";
        {
            // The inner block destroys the stream, and so finishes the file, before the dialog is
            // pointed at it. A dialog built straight after WriteList then finds the complete list.
            MscSaveOFStream out(path, std::ios::binary | std::ios::trunc, true);
            out << lines;
        }
        TPreselectOfflineDialog::SetDeviceTypeFile(path);
    }

    std::unique_ptr<VqCfgConfigLayout> layout_;
    // A test may reset this to build a dialog while no status model exists.
    std::unique_ptr<StsVQ4Info> status_;
};

// Returns the texts in row order, so comparing the result checks the order of the applications as
// well as their presence.
QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

}  // namespace

// Fields are split at semicolons. The feature word is hexadecimal with or without a prefix, the
// distance decimal: "1F" gives 31, "0X0a" gives 10 and "5500" gives 5500. The limits are 32 and 16
// bits: FFFFFFFF passes while 100000000 needs a 33rd bit, and 70000 cut to 16 bits would read as
// 4464. The mark is case-sensitive, and "preselected" counts as well as "sel". The line with an
// embedded null is built with its length, 18, because a plain literal would end at "Binary".
TEST(DeviceTypeLineTest, FieldsSeparatorsAndThePreselectionMark) {
    struct Case {
        std::string line;
        bool taken;
        std::string name;
        uint32_t feature;
        uint16_t distance;
        bool preselected;
    } cases[] = {
        {"Standard;0x00000008;4000;sel", true, "Standard", 8, 4000, true},
        {"Plain;1F;5500", true, "Plain", 0x1F, 5500, false},
        {"Blanks;  0X0a ;  3000 ;", true, "Blanks", 10, 3000, false},
        {"Word;0;4000;preselected", true, "Word", 0, 4000, true},
        {"Upper case is no mark;0;4000;SEL", true, "Upper case is no mark", 0, 4000, false},
        {"Mark in the name sel;0;4000", true, "Mark in the name sel", 0, 4000, false},
        {"Largest;FFFFFFFF;65535", true, "Largest", 0xFFFFFFFFu, 65535, false},
        {"Smallest;0x0;0", true, "Smallest", 0, 0, false},
        {"Umlaut \xC4\xD6\xDC;0;4000", true, "Umlaut \xC4\xD6\xDC", 0, 4000, false},
        // A field that is not whole makes no type: no name, no digits, digits and more.
        {";0;1", false, "", 0, 0, false},
        {";;;;", false, "", 0, 0, false},
        {"   ;0;4000", false, "", 0, 0, false},
        {"No digits;xyz;abc", false, "", 0, 0, false},
        {"X;0xZZZZ;abc", false, "", 0, 0, false},
        {"Hex prefix only;0x;4000", false, "", 0, 0, false},
        {"Empty feature;;4000", false, "", 0, 0, false},
        {"Digits and more;12G;4000", false, "", 0, 0, false},
        {"Two numbers;0;40 00", false, "", 0, 0, false},
        {"Unit behind;0;4000mm", false, "", 0, 0, false},
        {"Negative;0;-1", false, "", 0, 0, false},
        {"No distance;0;", false, "", 0, 0, false},
        {std::string("Binary\0name;0;4000", 18), false, "", 0, 0, false},
        {"Control\x01;0;4000", false, "", 0, 0, false},
        {"Binary mark;0;4000;sel\x02", false, "", 0, 0, false},
        // A distance above 16 bits would come out as another distance.
        {"Too far;0;70000;sel", false, "", 0, 0, false},
        {"Too many features;100000000;4000", false, "", 0, 0, false},
        {"One separator;0", false, "", 0, 0, false},
        {"", false, "", 0, 0, false},
        {"comment line without separators", false, "", 0, 0, false},
    };
    for (const Case& c : cases) {
        TPreselectOfflineDialog::DeviceTypeLine out;
        ASSERT_EQ(c.taken, TPreselectOfflineDialog::ParseDeviceTypeLine(c.line, out)) << c.line;
        // For a refused line the return value is the whole contract; what is left in out is not
        // checked.
        if (!c.taken) continue;
        EXPECT_EQ(c.name, out.name) << c.line;
        EXPECT_EQ(c.feature, out.data.feature_word) << c.line;
        EXPECT_EQ(c.distance, out.data.max_psf_distance) << c.line;
        EXPECT_EQ(c.preselected, out.preselected) << c.line;
    }
}

// A list with bad lines among good ones: each bad line is logged once with its number and
// reason, and the good lines are the list.
TEST_F(PreselectOfflineTest, BadLinesAreSkippedWithALogLineEachAndTheRestWorks) {
    const fs::path log = dir_ / "exception.log";
    // The list is read while the dialog is being built, so the log path must be set before that.
    // It is emptied straight afterwards, so that later entries do not go into this test's file.
    mscSetExceptionLogPath(log.string());
    WriteList(
        "Good one;8;3000\n"
        ";;;;\n"
        "X;0xZZZZ;abc\n"
        "\n"
        "Bin\x01\x02\xFF;0;4000\n"
        "Good two;6;2500;sel\n"
        "Nameless;0;4000 metres\n");
    TPreselectOfflineDialog dialog(nullptr, layout_.get());
    mscSetExceptionLogPath("");
    ASSERT_EQ(2, dialog.devtype_combo_->count());
    EXPECT_EQ("Good one", dialog.devtype_combo_->itemText(0));
    EXPECT_EQ("Good two", dialog.devtype_combo_->itemText(1));
    EXPECT_EQ(1, dialog.devtype_combo_->currentIndex());
    EXPECT_EQ(6, status_->GetAdditionalFeature());
    EXPECT_EQ(2500, status_->GetMaxPSFDistance());
    // Bad lines go to the log alone; the operator sees no box as long as the list itself can be
    // read and a type applied.
    EXPECT_TRUE(boxes_->Messages().empty());

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const char* expected[] = {"line 2 skipped (no name)",
                              "line 3 skipped (feature word is no hexadecimal number",
                              "line 5 skipped (bytes that are no text)",
                              "line 7 skipped (maximum PSF distance is no number"};
    // Seven lines less two good ones and one empty one leave four entries. The assertion also
    // guards the loop below, which indexes expected by the number of logged lines.
    ASSERT_EQ(std::size(expected), lines.size()) << "the empty line 4 is no fault";
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
}

// Traces the choice through the status model and the distance field. With two marks, A and C, the
// later one wins: index 2, feature 6, distance 2500. In the third case the line without
// separators, the one with the 300-character name and the one with distance 70000 drop out, though
// the last two are marked; A and B remain, so B has index 1. B's line ends in a carriage return
// and line feed, and its mark must still be recognised.
TEST_F(PreselectOfflineTest, TheMarkedTypeIsChosenAndAppliedWhenTheDialogIsBuilt) {
    struct Case {
        const char* name;
        std::string lines;
        int chosen;
        uint32_t feature;
        uint16_t distance;
        int types;
    } cases[] = {
        {"no mark: the first", "A;8;3000\nB;0;5000\n", 0, 8, 3000, 2},
        {"two marks: the later", "A;0;4000;sel\nB;8;3500\nC;6;2500;sel\n", 2, 6, 2500, 3},
        {"skipped lines do not count",
         "first line\nA;0;4000\n" + std::string(300, 'x') +
             ";0;1;sel\nB;8;3000;sel\r\nC;0;70000;sel\n",
         1, 8, 3000, 2},
        {"last line without line end", "A;0;4000\nB;2;4100;sel", 1, 2, 4100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so a feature word left over from the case before cannot pass for a
        // fresh one.
        status_->SetAdditionalFeature(-1);
        WriteList(c.lines);
        TPreselectOfflineDialog dialog(nullptr, layout_.get());
        EXPECT_EQ(c.types, dialog.devtype_combo_->count());
        EXPECT_EQ(c.chosen, dialog.devtype_combo_->currentIndex());
        // The model hands the word back as a signed number, so the expected value is cast to the
        // same type before comparing.
        EXPECT_EQ(static_cast<int32_t>(c.feature), status_->GetAdditionalFeature());
        EXPECT_EQ(c.distance, status_->GetMaxPSFDistance());
        EXPECT_EQ(QString::number(c.distance), dialog.max_psf_dist_edit_->text());
        EXPECT_TRUE(boxes_->Messages().empty());
    }
}

// Feature word 8 leaves four couples, and 6 takes the leg and body entries out of the
// applications. F8F contains the bits of both, and its row shows both effects: four couples and no
// leg or body entry, with further applications gone too. The field shows 8 for seven couples,
// while the model keeps 7, so the two are checked separately.
TEST_F(PreselectOfflineTest, TheChosenTypesFieldsAndApplicationsAreShown) {
    WriteList("Full;0;4000\nFour couples;8;4000\nNo body or leg;6;4000\nFew;F8F;3000\n");
    TPreselectOfflineDialog dialog(nullptr, layout_.get());
    const QStringList all = {"Hazardous area protection (manual restart)",
                             "Vehicle protection (automatic restart)",
                             "Access protection (reference contour)",
                             "Hazardous area protection (automatic restart)",
                             "Vehicle protection (speed-dependent fields)",
                             "Hazardous point protection (hand)",
                             "Leg detection (up to 2.8 m)",
                             "Body detection with reference contour (up to 2.2 m)",
                             "Body detection with reference contour (up to 1.6 m)",
                             "Hazardous area protection (quick restart)"};
    struct Case {
        int index;
        QString fields;
        QString distance;
        QStringList applications;
        int couples;
    } cases[] = {
        // Seven couples are shown as eight protective fields.
        {0, "8", "4000", all, 7},
        {1, "4", "4000", all, 4},
        {2, "8", "4000", {all[0], all[1], all[2], all[3], all[4], all[5], all[9]}, 7},
        {3, "4", "3000", {all[0], all[1], all[5]}, 4},
    };
    // The window has to be shown before the combo box can hold the focus and take keys. Home then
    // puts the choice on row 0, where the cases begin.
    dialog.show();
    dialog.devtype_combo_->setFocus();
    QTest::keyClick(dialog.devtype_combo_, Qt::Key_Home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Stops at the first mismatch, since the cases depend on one key press per step; one
        // missed step would make the following comparisons meaningless.
        ASSERT_EQ(c.index, dialog.devtype_combo_->currentIndex());
        EXPECT_EQ(c.fields, dialog.sf_number_edit_->text());
        EXPECT_EQ(c.distance, dialog.max_psf_dist_edit_->text());
        EXPECT_EQ(c.applications, Items(dialog.available_app_ListBox_));
        EXPECT_EQ(c.couples, status_->GetNrOfProtectedAreaCouples());
        // Moves to the row of the next case by keyboard, so the fields and the model must follow a
        // key press and not just a call from code. After the last case there is no further row and
        // the result is not looked at.
        QTest::keyClick(dialog.devtype_combo_, Qt::Key_Down);
    }
    EXPECT_TRUE(boxes_->Messages().empty());
}

TEST_F(PreselectOfflineTest, ThroughTheModuleKeysMoveOnAndClosingKeepsTheLastChoice) {
    // Before the manager below is built, init answers -3 and call answers -2, while done is
    // harmless and answers 0. After a successful init, a second one answers 0 again.
    EXPECT_EQ(-3, initPreselectOfflineDialogDLL());
    EXPECT_EQ(-2, callPreselectOfflineDialog());
    EXPECT_EQ(0, donePreselectOfflineDialogDLL());

    const char* files = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(nullptr, files);
    VqCfgVq4ConfigManager manager((fs::path(files) / "vq4cfglayout.cfg").string(), nullptr, 3);
    WriteList("A;0;4000;sel\nB;8;3500\nC;6;2500\n");
    ASSERT_EQ(0, initPreselectOfflineDialogDLL());
    EXPECT_EQ(0, initPreselectOfflineDialogDLL());
    // Init alone already applies the marked type: A's 4000 is in the model although no window has
    // been shown.
    EXPECT_EQ(4000, status_->GetMaxPSFDistance());

    bool sawFocusMove = false;
    // The action has to be registered before the call below, which does not return until the
    // dialog is closed. The lambda may hold references to local variables because it runs inside
    // that call.
    WhenShown<TPreselectOfflineDialog>([&](TPreselectOfflineDialog& d) {
        d.devtype_combo_->setFocus();
        QTest::keyClick(d.devtype_combo_, Qt::Key_Down);
        EXPECT_EQ(3500, status_->GetMaxPSFDistance());
        // Enter gives the focus to the next control; Escape closes as the close button does,
        // the chosen type staying in force.
        QTest::keyClick(d.devtype_combo_, Qt::Key_Return);
        // Enter must leave the window open and move the focus, so both are recorded here before
        // Escape closes it. The flag also proves that the action ran at all: without it, checks
        // inside a lambda that was not called would go unnoticed.
        sawFocusMove = d.isVisible() && !d.devtype_combo_->hasFocus();
        QTest::keyClick(d.devtype_combo_, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(0, callPreselectOfflineDialog());
    EXPECT_TRUE(sawFocusMove);
    EXPECT_EQ(0, donePreselectOfflineDialogDLL());
    // B, chosen with the Down key, stays in force after the module is done: its feature word 8 and
    // distance 3500 are still in the model. A further call answers -2 again, as before init.
    EXPECT_EQ(8, status_->GetAdditionalFeature());
    EXPECT_EQ(3500, status_->GetMaxPSFDistance());
    EXPECT_EQ(-2, callPreselectOfflineDialog());
}

TEST_F(PreselectOfflineTest, AListThatCannotBeReadIsNamedInTheErrorBox) {
    const fs::path damaged = dir_ / "damaged.cfg";
    WriteList("A;0;4000\n");
    {
        // One byte of the data changed: the checksum no longer fits.
        std::fstream f(dir_ / "vq4offlineDevType.cfg",
                       std::ios::in | std::ios::out | std::ios::binary);
        std::stringstream all;
        all << f.rdbuf();
        std::string bytes = all.str();
        // The marker "<data> " is seven characters long, so this is the position of the first data
        // byte. Flipping its lowest bit changes the content but not the length, which leaves the
        // checksum as the thing that fails.
        const size_t data = bytes.find("<data> ") + 7;
        bytes[data] = static_cast<char>(bytes[data] ^ 1);
        // The unnamed stream is closed at the end of this statement, so the damaged copy is
        // complete before a dialog reads it.
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    for (const fs::path& path : {damaged, dir_ / "missing.cfg"}) {
        SCOPED_TRACE(path.string());
        boxes_->Clear();
        // 1234 occurs in no list here. If it is still in the model afterwards, a failed read has
        // written nothing there.
        status_->SetMaxPSFDistance(1234);
        TPreselectOfflineDialog::SetDeviceTypeFile(path);
        TPreselectOfflineDialog dialog(nullptr, layout_.get());
        EXPECT_EQ(0, dialog.devtype_combo_->count());
        EXPECT_EQ(1234, status_->GetMaxPSFDistance());
        const auto messages = boxes_->Messages();
        // One box is expected per failed read: the error about the missing data must not be
        // followed by a second one about a type that cannot be applied.
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("Error", messages[0].caption);
        EXPECT_EQ("Error during supplying the dialog data.\n(Perhaps could not find file '" +
                      path.string() + "' or file is corrupt)",
                  messages[0].text);
        EXPECT_EQ(SystemDialogs::Icon::Error, messages[0].icon);
        EXPECT_EQ(SystemDialogs::Modality::System, messages[0].modality);
    }
}

// Two causes lead to the same box. "no types here" has no separators, so the file can be read but
// yields no type; in the other case the type is good but there is no model to take it. The second
// case must stay last, because status_ is not built again after the reset.
TEST_F(PreselectOfflineTest, ATypeThatCannotBeAppliedIsReported) {
    struct Case {
        const char* name;
        std::string lines;
        bool withStatusModel;
    } cases[] = {
        {"an empty list", "no types here\n", true},
        {"no status model", "A;0;4000\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_->Clear();
        if (!c.withStatusModel) status_.reset();
        WriteList(c.lines);
        TPreselectOfflineDialog dialog(nullptr, layout_.get());
        // The number field stays empty, so the window shows no value that was not applied.
        EXPECT_TRUE(dialog.sf_number_edit_->text().isEmpty());
        const auto messages = boxes_->Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("The data of the chosen device type cannot be applied.", messages[0].text);
        EXPECT_EQ("Device type", messages[0].caption);
        EXPECT_EQ(SystemDialogs::Icon::Error, messages[0].icon);
    }
}

// Builds one dialog per language from the shipped list. The first type must be the chosen one and
// show 8 protective fields.
TEST_F(PreselectOfflineTest, TheShippedListIsReadWithoutComplaint) {
    const char* files = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(nullptr, files);
    TPreselectOfflineDialog::SetDeviceTypeFile(fs::path(files) / "vq4offlineDevType.cfg");
    for (const char* language : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        UseLanguage(language);
        TPreselectOfflineDialog dialog(nullptr, layout_.get());
        EXPECT_GE(dialog.devtype_combo_->count(), 4);
        EXPECT_EQ(0, dialog.devtype_combo_->currentIndex());
        EXPECT_EQ("8", dialog.sf_number_edit_->text());
        EXPECT_FALSE(dialog.windowTitle().isEmpty());
        // These strings look like text keys; a title, hint or button that still equals its key
        // would mean that the language file gave no text for it.
        EXPECT_NE("PRESELECT_OFFLINE_DIALOG", dialog.windowTitle());
        EXPECT_NE("preselect_hint_", dialog.preselect_hint_->text());
        EXPECT_NE("close", dialog.ok_button_->text());
    }
    EXPECT_TRUE(boxes_->Messages().empty());
}

// The shipped types are named in the language of the program, with its decimal mark, and the
// number beside them says what it counts; a name the language file does not know (a list of
// the operator's own) is shown as written.
TEST_F(PreselectOfflineTest, TheShippedTypesAreNamedInTheProgramsLanguage) {
    const char* files = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(nullptr, files);
    const struct {
        const char* language;
        const char* first;      // the preselected type
        const char* longRange;  // a part of the long-range type's name
        const char* foreign;    // a word of the other language
        const char* count;      // the number's label
    } cases[] = {
        {"vq4language_english.cfg", "VQ4 standard (7 field couples, 4 m)", "5.5 m", "Feldpaar",
         "Switching targets"},
        {"vq4language_german.cfg", "VQ4 Standard (7 Feldpaare, 4 m)", "5,5 m", "field",
         "Umschaltziele"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UseLanguage(c.language);
        TPreselectOfflineDialog::SetDeviceTypeFile(fs::path(files) / "vq4offlineDevType.cfg");
        TPreselectOfflineDialog dialog(nullptr, layout_.get());
        // The item checks below need a filled list; with an empty one the loop would pass without
        // looking at a name.
        ASSERT_GE(dialog.devtype_combo_->count(), 6);
        EXPECT_EQ(c.first, dialog.devtype_combo_->itemText(0).toStdString());
        bool longRange = false;
        for (int i = 0; i < dialog.devtype_combo_->count(); ++i) {
            const QString name = dialog.devtype_combo_->itemText(i);
            // One match anywhere in the list is enough, whereas the two checks below must hold for
            // each name.
            longRange = longRange || name.contains(c.longRange);
            EXPECT_FALSE(name.contains(c.foreign, Qt::CaseInsensitive)) << name.toStdString();
            // An unknown name is shown as written, so a shipped type without a translation would
            // appear here with its raw "devtype" key.
            EXPECT_FALSE(name.startsWith("devtype")) << name.toStdString();
        }
        EXPECT_TRUE(longRange);
        // Compares just the start of the label, so text after the expected words does not matter.
        EXPECT_TRUE(dialog.sf_number_label_->text().startsWith(c.count))
            << dialog.sf_number_label_->text().toStdString();
    }
    // The German reader from the last pass is still loaded here. WriteList replaces the shipped
    // list with a single type, which has to come through untranslated.
    WriteList("My own type;0;4000\n");
    TPreselectOfflineDialog dialog(nullptr, layout_.get());
    ASSERT_EQ(1, dialog.devtype_combo_->count());
    EXPECT_EQ("My own type", dialog.devtype_combo_->itemText(0).toStdString());
}

// Pictures of the device-type window with its list open, in both languages, into the folder
// VQ4_SCREENSHOT_DIR names (not a test: suites named ...Pictures are left out of the test run;
// scripts/pictures.sh runs them).
class PreselectOfflinePictures : public PreselectOfflineTest {};

TEST_F(PreselectOfflinePictures, TheDeviceTypeWindowInBothLanguages) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    const char* files = std::getenv("VQ4_CONFIG_FILES");
    // The folder is checked before the data files, so a run without it is skipped instead of
    // failing. The folder must already exist, as saving a pixmap does not create it.
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    ASSERT_NE(nullptr, files);
    TPreselectOfflineDialog::SetDeviceTypeFile(fs::path(files) / "vq4offlineDevType.cfg");
    for (const char* language : {"english", "german"}) {
        UseLanguage(std::string("vq4language_") + language + ".cfg");
        TPreselectOfflineDialog dialog(nullptr, layout_.get());
        dialog.devtype_combo_->setCurrentIndex(2);
        dialog.show();
        // Lets the shown window lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        // With the folder "shots" the first picture becomes shots/device_type_english.png.
        dialog.grab().save(QString("%1/device_type_%2.png").arg(dir, language));
    }
}
