// The configuration assistant on a configuration manager with the shipped layout and language:
// pages and navigation, loading, field checks, storing and the start and switch definitions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "cfgmanager/cfg_test_util.h"
#include "cfgmanager/vq_cfg_manager_services.h"
#include "contour/con_vq4_areas.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/system/vcltext.h"
#include "dialogs_test_util.h"
#include "foundation/lang_miss_observer.h"
#include "foundation/msc_thread.h"
#include "platform/system_dialogs.h"
#include "support/drawn_texts.h"

namespace {

using Dialog = TAssistConfigDialog;
// Number of the temporary configuration in calls such as SetParameter and GetContour. The dialog
// loads from this set and stores into it. Number 0 is the actual configuration, from which
// PrepareTemporaryData makes the temporary one.
constexpr uint8_t kTemp = 1;

// Feature bits of the scanner: 3 four couples, 9 no application 13, 10 no dust vehicle speed,
// 11 no dust rod objects.
constexpr int32_t kFourCouples = 1 << 3;
// A set bit takes something away, so features 0 means seven couples with everything on offer. The
// values are masks and may be joined with |, as the "no dust features" row of the sequence test
// does.
constexpr int32_t kNoApp13 = 1 << 9;
constexpr int32_t kNoDustSpeed = 1 << 10;
constexpr int32_t kNoRodObject = 1 << 11;

// Common ground of the tests: a language, a recorder in place of the message boxes, and a manager
// holding a plausible configuration. A test writes its starting values with Set, opens the dialog,
// works its widgets, and then reads the temporary configuration back with Get and the recorded
// boxes with MessageTexts.
class AssistTest : public ::testing::Test {
  protected:
    // The order matters: the temporary set is made from set 0, so set 0 has to be filled first.
    // One test calls SetUp again midway to get back to this state.
    void SetUp() override {
        manager_.Fill(0, cfgtest::PlausibleImage());
        manager_.PrepareTemporaryData();
    }

    // A value of the configuration before the assistant opens.
    void Set(const std::string& name, const std::string& value) {
        // ASSERT_TRUE returns from this helper alone, so after a refused value the test is marked
        // as failed but still runs on.
        ASSERT_TRUE(manager_.SetParameter(name, value, kTemp)) << name;
    }
    // A function that returns a value cannot use ASSERT_TRUE, hence the EXPECT_TRUE. After a
    // failed read the result is whatever GetParameter left in the string, which starts out empty.
    std::string Get(const std::string& name) {
        std::string out;
        EXPECT_TRUE(manager_.GetParameter(name, out, kTemp)) << name;
        return out;
    }
    // Asks for the change mark, not the value. This tells a parameter the dialog wrote from one
    // that already held the expected value. The name has to exist in the layout, because the
    // result of FindParameter is used at once.
    bool ChangedInTemporary(const std::string& name) {
        return manager_.GetLayout().FindParameter(name)->IsChangedInTemporary();
    }

    // The constructor already loads the pages, so starting values and scanner features must be set
    // before this call. With show = false the widgets can still be read and set. Tests that need
    // focus, key presses or mouse clicks have to show the window.
    std::unique_ptr<Dialog> Open(bool show = true) {
        auto dialog = std::make_unique<Dialog>(nullptr, &manager_, nullptr);
        if (show) {
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            // Activation arrives through the event loop, so the helper waits for it. Focus changes
            // and the checks tied to them depend on the window being active.
            EXPECT_TRUE(dialogs_test::WaitFor([&] { return dialog->isActiveWindow(); }));
        }
        return dialog;
    }

    // Opens the dialog anew on one page, as the viewer does, and shows it.
    // Messages of the load are cleared.
    void Reopen(Dialog& dialog, unsigned tab) {
        // OpenOnPage loads the pages again from the manager, which drops text typed before and its
        // modified mark. Edits that are to be stored together must therefore be typed after the
        // last Reopen. Pages are counted from 1.
        dialog.hide();
        dialog.OpenOnPage(tab);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(dialogs_test::WaitFor([&] { return dialog.isActiveWindow(); }));
        boxes_->Clear();
    }

    // Keeps the order in which the boxes appeared. Comparing the whole vector therefore checks the
    // number of boxes and their sequence along with the wording.
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& m : boxes_->Messages()) texts.push_back(m.text);
        return texts;
    }
    // Returns the text in code page 1252, the encoding the recorded boxes use too. Widget texts
    // are Unicode: the toStdString comparisons work for plain ASCII, other texts go through
    // vclFromCp1252 or vclToCp1252.
    std::string Text(const char* section, const char* id) {
        return LangReader::GetText(section, id);
    }
    // For tests in which other boxes may appear beside the one of interest, where comparing the
    // whole list would be too strict.
    size_t CountMessages(const std::string& text) {
        const auto texts = MessageTexts();
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
    }

    // Chooses the combo box entry with the language text of the item, as the operator does.
    static void Choose(QComboBox* box, const std::string& itemFullName) {
        // findText gives -1 for an entry the scanner does not offer. The assertion then leaves
        // this helper without touching the box, and the test goes on marked as failed.
        const int index =
            box->findText(vclFromCp1252(LangReader::GetText("CONFIGURATION", itemFullName)));
        ASSERT_GE(index, 0) << itemFullName;
        // Setting the index in code does not emit activated, which Qt reserves for a choice by the
        // user. It is emitted by hand so that whatever the dialog ties to an operator's choice
        // runs as well.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Types into an edit and leaves it with Tab, as the operator does.
    static void TypeAndLeave(QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        // Selecting everything lets the first key replace the old text instead of adding to it.
        // Real key presses also set the edit's modified flag, which setText would clear. That flag
        // decides whether the edit is checked on leaving and stored on ok.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Losing the focus starts the exit check. It happens only if the edit really had the
        // focus, so the dialog must be shown, with the edit's page in front.
        edit->clearFocus();
    }

    // A pointer, so that a test can change the language midway. Such tests call reset first: a
    // plain assignment would build the new scope before the old one ended, and the old one's
    // clean-up would then run last.
    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    // Shared between the fixture, which reads the messages and queues answers, and the provider
    // scope below. A question without a queued answer gets its preselected button.
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    // Must stay below boxes_, because members are initialised in the order of their declaration
    // and this one takes boxes_ as its argument.
    SystemDialogs::ScopedProvider provider_{boxes_};
    cfgtest::World world_{6};
    cfgtest::TestManager manager_{cfgtest::ShippedLayout(), nullptr, 3};
};

// --- pages and navigation ------------------------------------------------------------------

struct SequenceCase {
    const char* name;
    const char* application;
    int32_t features;
    // Position in the on/off selection, the reverse of the stored value: 0 is stored as "1" (on)
    // and 1 as "0" (off).
    int dustEnableIndex;
    // Page numbers in the order expected when moving forward, beginning with page 7, on which the
    // dialog opens.
    std::vector<int> forward;
};

// Clicks forward until the button is disabled, then backward in the same way. The way back must be
// the exact reverse of the way there, so each case checks both directions with one list.
TEST_F(AssistTest, ForwardAndBackwardWalkTheSequenceOfTheApplication) {
    // The rows differ in few places. Application 13 has pages 11 to 15 where the others have 4, 5
    // and 6. Page 17 comes after page 4 for application 2 even with dust off, while application 1
    // gets page 18 there only with dust on. The two dust bits remove that extra page, and the bit
    // for application 13 removes page 16.
    const SequenceCase cases[] = {
        {"vehicle speed", "13", 0, 1, {7, 1, 3, 11, 12, 13, 14, 15, 9, 8, 16, 10}},
        {"vehicle with dust speed page", "2", 0, 1, {7, 1, 3, 4, 17, 5, 6, 9, 8, 16, 10}},
        {"rod-object page when dust is on", "1", 0, 0, {7, 1, 3, 4, 18, 5, 6, 9, 8, 16, 10}},
        {"no dust page when dust is off", "1", 0, 1, {7, 1, 3, 4, 5, 6, 9, 8, 16, 10}},
        {"no dust features", "2", kNoDustSpeed | kNoRodObject, 0, {7, 1, 3, 4, 5, 6, 9, 8, 16, 10}},
        {"without application 13 on offer", "1", kNoApp13, 1, {7, 1, 3, 4, 5, 6, 9, 8, 10}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The features have to be in place before the dialog is built, since it takes its pages
        // and grid sizes from them.
        world_.status.SetAdditionalFeature(c.features);
        Set("sk-data.application", c.application);
        Set("sk-data.dust_enable", c.dustEnableIndex == 0 ? "1" : "0");
        auto dialog = Open();
        ASSERT_EQ(dialog->CurrentTab(), 7);
        EXPECT_FALSE(dialog->backward_button_->isEnabled());
        std::vector<int> walked{dialog->CurrentTab()};
        // The limit of 20 only ends a walk that runs in circles. The longest expected list has 12
        // pages, and a walk cut off at the limit fails the comparison below.
        while (dialog->forward_button_->isEnabled() && walked.size() < 20) {
            QTest::mouseClick(dialog->forward_button_, Qt::LeftButton);
            walked.push_back(dialog->CurrentTab());
        }
        EXPECT_EQ(walked, c.forward);
        std::vector<int> back{dialog->CurrentTab()};
        while (dialog->backward_button_->isEnabled() && back.size() < 20) {
            QTest::mouseClick(dialog->backward_button_, Qt::LeftButton);
            back.push_back(dialog->CurrentTab());
        }
        EXPECT_EQ(back, std::vector<int>(c.forward.rbegin(), c.forward.rend()));
        dialog->cancel_button_Click();
    }
}

TEST_F(AssistTest, ChangingTheApplicationChangesTheOrderFromTheNextClick) {
    // Application 1 is chosen because its sequence contains page 4, which the vehicle sequence
    // lacks. The dialog can then stand on a page that the new order does not know.
    Set("sk-data.application", "1");
    auto dialog = Open();
    QTest::mouseClick(dialog->forward_button_, Qt::LeftButton);  // Tab1
    QTest::mouseClick(dialog->forward_button_, Qt::LeftButton);  // Tab3
    QTest::mouseClick(dialog->forward_button_, Qt::LeftButton);  // Tab4
    ASSERT_EQ(dialog->CurrentTab(), 4);
    Choose(dialog->sk_application_, "SK-DATA.APPLICATION.VEHICLE_SPEED");
    // Tab4 is not in the vehicle sequence: either button leads to Tab1.
    QTest::mouseClick(dialog->forward_button_, Qt::LeftButton);
    EXPECT_EQ(dialog->CurrentTab(), 1);
    // From page 1 the five clicks pass 3, 11, 12 and 13 and end on 14, the page with the speed
    // table.
    for (int step = 0; step < 5; ++step) QTest::mouseClick(dialog->forward_button_, Qt::LeftButton);
    ASSERT_EQ(dialog->CurrentTab(), 14);
    // Columns 3 and 4 hold calculated results. The test writes into them directly, so that there
    // is something to lose when the page is left, without running a calculation.
    dialog->speed_grid_->item(1, 3)->setText("123");
    dialog->speed_grid_->item(2, 4)->setText("4.5");
    QTest::mouseClick(dialog->backward_button_, Qt::LeftButton);
    EXPECT_EQ(dialog->CurrentTab(), 13);
    // Leaving the page empties the calculated columns, so old results cannot be shown beside
    // inputs that may have changed since.
    EXPECT_EQ(dialog->speed_grid_->item(1, 3)->text(), "");
    EXPECT_EQ(dialog->speed_grid_->item(2, 4)->text(), "");
}

// The grid layout depends on the number of field couples, read when the dialog is built. A new
// dialog is therefore opened for each case, and it need not be shown.
TEST_F(AssistTest, GridsAreSizedForTheFieldCouplesOfTheScanner) {
    struct Case {
        int32_t features;
        // The switch grid has one row more than couples, for the headings. Its columns are a
        // heading column, one column per couple and, with seven couples only, one for target 8: 1
        // + 7 + 1 = 9 against 1 + 4 = 5.
        int pairs, switchRows, switchColumns, startColumns;
        QSize switchSize, startSize;
    };
    // The expected sizes come to 22 pixels a cell plus 3. Nine columns give 9 * 22 + 3 = 201,
    // eight rows 8 * 22 + 3 = 179, and the two rows of the start grid 2 * 22 + 3 = 47. A change of
    // the cell size has to be carried through all of these numbers.
    const Case cases[] = {{0, 7, 8, 9, 7, {201, 179}, {157, 47}},
                          {kFourCouples, 4, 5, 5, 4, {113, 113}, {91, 47}}};
    for (const Case& c : cases) {
        world_.status.SetAdditionalFeature(c.features);
        auto dialog = Open(false);
        EXPECT_EQ(dialog->FieldPairs(), c.pairs);
        EXPECT_EQ(dialog->switch_def_grid_->rowCount(), c.switchRows);
        EXPECT_EQ(dialog->switch_def_grid_->columnCount(), c.switchColumns);
        EXPECT_EQ(dialog->start_def_grid_->columnCount(), c.startColumns);
        EXPECT_EQ(dialog->switch_def_grid_->size(), c.switchSize);
        EXPECT_EQ(dialog->start_def_grid_->size(), c.startSize);
        // The last column heading is the column's own number, so it reads 8 on a scanner with
        // seven couples. The last row label below ends at the number of couples.
        EXPECT_EQ(dialog->switch_def_grid_->item(0, c.switchColumns - 1)->text(),
                  QString::number(c.switchColumns - 1));
        EXPECT_EQ(dialog->switch_def_grid_->item(c.switchRows - 1, 0)->text(),
                  QString::number(c.pairs));
    }
}

TEST_F(AssistTest, TabsRefuseToChangeThePageAndEscapeClosesTheWindow) {
    // One dialog goes through its whole life here: refused page change, closing by Escape, ok
    // while closing, and opening again. Each part relies on the state the part before it left.
    auto dialog = Open();
    QTest::mouseClick(dialog->PageControl_->tabBar(), Qt::LeftButton, {},
                      dialog->PageControl_->tabBar()->tabRect(2).center());
    EXPECT_EQ(dialog->CurrentTab(), 7);
    EXPECT_EQ(dialog->BeepCount(), 1);
    EXPECT_TRUE(dialog->isVisible());

    // The key goes to an edit rather than to the dialog, which shows that Escape works while the
    // operator is in a field. Nothing has been changed yet, so no question comes up.
    QTest::keyClick(dialog->nsk_name_, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_TRUE(dialog->IsClosing());

    // Once closing, ok stores again but neither closes nor changes the result.
    dialog->nsk_name_->setText("SECOND");
    // setText clears the modified flag of a QLineEdit. Without setting it again the dialog would
    // take the text for a loaded value and would not store it.
    dialog->nsk_name_->setModified(true);
    // The handler is called directly because the window is hidden by now and cannot take a mouse
    // click.
    dialog->ok_button_Click();
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_STREQ(Get("nsk-data.name").c_str(), "SECOND");

    // Opened again on one page: buttons hidden, ok ends with 1.
    dialog->OpenOnPage(19);
    // The pages run from 1 to 18, so 19 names none of them and page 1 is opened instead.
    EXPECT_EQ(dialog->CurrentTab(), 1);
    // isVisible would be false for each child while the dialog itself is hidden. isVisibleTo asks
    // whether the button would appear once the dialog is shown.
    EXPECT_FALSE(dialog->forward_button_->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->backward_button_->isVisibleTo(dialog.get()));
    dialog->show();
    QTest::mouseClick(dialog->ok_button_, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The result 1 shows that OpenOnPage also ended the closing state, in which ok had left the
    // result at 0 above.
    EXPECT_EQ(dialog->GetResult(), 1);
}

// --- loading and presets -------------------------------------------------------------------

TEST_F(AssistTest, RestartValueAndTimesAreShownInMilliseconds) {
    struct Case {
        const char* restart;
        bool manual;
        const char* shown;
    };
    // The restart value counts steps of 40 ms: 50 * 40 = 2000 and 1 * 40 = 40. The value 255 is no
    // time but stands for manual restart. The edit then shows 2000 and is disabled.
    const Case cases[] = {{"255", true, "2000"}, {"50", false, "2000"}, {"1", false, "40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restart);
        Set("sk-data.application", "10");  // no restrictions of its own
        Set("sk-data.psf_wa_time", c.restart);
        Set("sk-data.starting_type", "1");
        Set("sk-data.psf_min_violations", "4");
        auto dialog = Open(false);
        EXPECT_EQ(dialog->wa_manu_->isChecked(), c.manual);
        EXPECT_EQ(dialog->wa_auto_->isChecked(), !c.manual);
        EXPECT_EQ(dialog->sk_psf_wa_time_->text(), c.shown);
        EXPECT_EQ(dialog->sk_psf_wa_time_->isEnabled(), !c.manual);
        EXPECT_EQ(dialog->sk_psf_min_violations_->text(), "160");
        // Loading must not leave the modified flag set, or ok would store a value the operator
        // never touched.
        EXPECT_FALSE(dialog->sk_psf_min_violations_->isModified());
    }
}

// The angles of the measurement output and of the motion output are numbers of steps: each page
// paints beside each edit what one step is, right of the edit on its line, and its hints say it
// too, in both languages.
TEST_F(AssistTest, TheOutputAnglesShowTheirStep) {
    // Holds the object names of the edits. The test finds the label beside an edit and its hint by
    // adding "unit_" and "hint_" to that name, so renaming an edit in the dialog means renaming
    // these two with it.
    const struct {
        unsigned page;
        std::vector<const char*> edits;
    } pages[] = {
        {8, {"nsk_output_start_", "nsk_output_stop_", "nsk_output_resolution_"}},
        {16, {"nsk_output_motion_2_", "nsk_output_motion_3_"}},
    };
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        // The same step is written with a decimal comma in German and with a point in English.
        const QString step =
            std::string(file).find("german") != std::string::npos ? "0,36" : "0.36";
        // Opened anew for each language, because the dialog takes its texts from the language that
        // is active when it is built.
        auto dialog = Open();
        for (const auto& page : pages) {
            SCOPED_TRACE(page.page);
            Reopen(*dialog, page.page);
            for (const char* name : page.edits) {
                SCOPED_TRACE(name);
                auto* edit = dialog->findChild<QLineEdit*>(name);
                ASSERT_NE(edit, nullptr);
                QWidget* shown = edit->parentWidget();
                // Stands in for a screen and keeps the texts drawn on it. A label can count as
                // visible and still not be painted, so the test looks at both.
                vq4test::DrawnTexts painted(shown->width(), shown->height());
                shown->render(&painted);
                auto* unit = dialog->findChild<QLabel*>(QString(name) + "unit_");
                ASSERT_NE(unit, nullptr) << "no unit beside the edit";
                EXPECT_TRUE(unit->isVisible());
                EXPECT_TRUE(unit->text().contains(step)) << unit->text().toStdString();
                EXPECT_TRUE(painted.texts().contains(unit->text()))
                    << painted.texts().join(" | ").toStdString();
                // Both rectangles are compared as positions within the page, which works because
                // edit and label lie on the same parent.
                const QRect field = edit->geometry();
                const QRect beside = unit->geometry();
                EXPECT_GE(beside.left(), field.right());
                // Overlap in height is enough to count as being on the same line. The label need
                // not have the height of the edit.
                EXPECT_TRUE(beside.top() < field.bottom() && beside.bottom() > field.top());
                // Measures the text in the label's own font instead of taking the label's width,
                // so words running past the edge of the page are noticed even if the label itself
                // ends earlier.
                EXPECT_LE(beside.left() + unit->fontMetrics().horizontalAdvance(unit->text()),
                          shown->width());
                auto* hint = dialog->findChild<QLabel*>(QString(name) + "hint_");
                ASSERT_NE(hint, nullptr);
                EXPECT_TRUE(hint->text().contains(step)) << hint->text().toStdString();
            }
        }
    }
}

// Some applications fix the restart or the minimum violations, and the presets must already hold
// after loading, without a choice by the operator. Each block closes its dialog before the next
// application is set.
TEST_F(AssistTest, ApplicationPresetsOfTheLoadedApplication) {
    {
        // Application 1 allows manual restart only: no time is shown, and neither the edit nor the
        // option can be changed. Application 2 below is the opposite, automatic restart with a
        // fixed 2000 ms.
        Set("sk-data.application", "1");
        auto dialog = Open(false);
        EXPECT_EQ(dialog->sk_psf_wa_time_->text(), "");
        EXPECT_FALSE(dialog->sk_psf_wa_time_->isEnabled());
        EXPECT_TRUE(dialog->wa_manu_->isChecked());
        EXPECT_FALSE(dialog->wa_manu_->isEnabled());
    }
    {
        Set("sk-data.application", "2");
        auto dialog = Open(false);
        EXPECT_EQ(dialog->sk_psf_wa_time_->text(), "2000");
        EXPECT_FALSE(dialog->sk_psf_wa_time_->isEnabled());
        EXPECT_TRUE(dialog->wa_auto_->isChecked());
    }
    {
        Set("sk-data.application", "8");
        // Two steps of 40 ms are shown as 80. Application 8 fixes this value, so the edit is
        // disabled.
        Set("sk-data.psf_min_violations", "2");
        auto dialog = Open(false);
        EXPECT_EQ(dialog->sk_psf_min_violations_->text(), "80");
        EXPECT_FALSE(dialog->sk_psf_min_violations_->isEnabled());
    }
    // Manual restart with another starting type: told once, entry 1 forced.
    Set("sk-data.application", "10");
    Set("sk-data.psf_wa_time", "255");
    Set("sk-data.starting_type", "0");
    // Drops whatever the three dialogs above reported, so that the count at the end covers this
    // load alone.
    boxes_->Clear();
    auto dialog = Open(false);
    EXPECT_EQ(dialog->sk_starting_type_->currentIndex(), 1);
    EXPECT_FALSE(dialog->sk_starting_type_->isEnabled());
    ASSERT_EQ(MessageTexts().size(), 1u);
}

// The correction of a loaded start-up names the parameter, its old and its new value, and is a
// change that OK stores like the operator's own; Cancel keeps the old value.
TEST_F(AssistTest, ACorrectedStartUpNamesParameterOldAndNewValueAndIsStoredAsAChange) {
    Set("sk-data.application", "10");
    Set("sk-data.psf_wa_time", "255");
    Set("sk-data.starting_type", "0");
    {
        boxes_->Clear();
        auto dialog = Open(false);
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(texts.size(), 1u);
        // \x93 and \x94 are the quotation marks of code page 1252. The literal is split after the
        // second \x93 because a hex escape takes in as many hex digits as follow, and the A of
        // "Automatic" would be read as one of them. Joining the two parts changes the string or
        // stops it from compiling.
        EXPECT_NE(texts[0].find("\x93Start-up\x94 from \x93"
                                "Automatic start\x94 to \x93Start with restart interlock\x94"),
                  std::string::npos)
            << texts[0];
        dialog->cancel_button_->click();
        // The correction was made on the page only. The stored value stays 0 until ok, so the next
        // dialog finds the same configuration and corrects it again.
        EXPECT_EQ(Get("sk-data.starting_type"), "0");
    }
    boxes_->Clear();
    auto dialog = Open(false);
    dialog->ok_button_Click();
    ASSERT_EQ(dialog->GetResult(), 1);
    EXPECT_EQ(Get("sk-data.starting_type"), "1");
    // The change mark matters as much as the value: it shows that the correction was stored as a
    // change and did not just alter the number.
    EXPECT_TRUE(ChangedInTemporary("sk-data.starting_type"));
}

// The box of a corrected start-up offers OK alone: where it speaks of Cancel, it says that the
// assistant's Cancel keeps the old value, in both languages.
TEST_F(AssistTest, TheCorrectedStartUpBoxSaysWhoseCancelKeepsTheOldValue) {
    const struct {
        const char* file;
        const char* assistant;
    } cases[] = {{"vq4language_english.cfg", "assistant"}, {"vq4language_german.cfg", "Assistent"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(c.file);
        Set("sk-data.application", "10");
        Set("sk-data.psf_wa_time", "255");
        Set("sk-data.starting_type", "0");
        boxes_->Clear();
        auto dialog = Open(false);
        const auto boxes = boxes_->Messages();
        ASSERT_EQ(boxes.size(), 1u);
        // With OK as the only button, the word for Cancel in the text cannot mean a button of this
        // box, so the text has to say whose Cancel it is.
        EXPECT_EQ(boxes[0].buttons, SystemDialogs::Buttons::Ok);
        const std::string& text = boxes[0].text;
        const std::string cancel = Text("BUTTONS", "cancel");
        const size_t at = text.find(cancel);
        ASSERT_NE(at, std::string::npos) << text;
        // Cuts out the sentence around the first mention of Cancel, from the full stop or
        // semicolon before it to the next one after it. If there is none on a side, the start or
        // the end of the whole text takes its place. The word for the assistant must stand in this
        // same sentence, not just somewhere in the text.
        const size_t begin = text.find_last_of(".;", at);
        const size_t end = text.find_first_of(".;", at);
        const std::string sentence =
            text.substr(begin == std::string::npos ? 0 : begin + 1,
                        end == std::string::npos ? std::string::npos : end - begin - 1);
        EXPECT_NE(sentence.find(c.assistant), std::string::npos) << sentence;
        dialog->cancel_button_->click();
    }
}

// The stored application is missing from the selection, so no entry is chosen and one error box
// names it. The values that depend on the application are then left alone.
TEST_F(AssistTest, StoredApplicationThatTheScannerDoesNotOfferIsReportedAndShownAsNothing) {
    world_.status.SetAdditionalFeature(kNoApp13);
    Set("sk-data.application", "13");
    Set("sk-data.psf_wa_time", "50");
    auto dialog = Open(false);
    EXPECT_EQ(dialog->sk_application_->currentIndex(), -1);
    EXPECT_EQ(dialog->sk_application_->findText(
                  vclFromCp1252(Text("CONFIGURATION", "SK-DATA.APPLICATION.VEHICLE_SPEED"))),
              -1);
    const auto messages = boxes_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string label = Text("CONFIGURATION", "SK-DATA.APPLICATION.VEHICLE_SPEED");
    // Compares only the end of the message, where the name of the application stands. The words
    // before it may change in the language file without breaking the test.
    EXPECT_EQ(messages[0].text.substr(messages[0].text.size() - label.size()), label);
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);
    // The restart controls were not touched.
    EXPECT_EQ(dialog->sk_psf_wa_time_->text(), "");
}

// --- field checks --------------------------------------------------------------------------

TEST_F(AssistTest, ExitChecksClampRoundAndReportByTheLayoutBounds) {
    // Each row is one typed text with what the exit check makes of it. Out-of-range numbers are
    // set to the nearer bound and reported. A text that cannot be read as a number is reported but
    // left as typed, so the operator can correct it.
    struct Case {
        const char* edit;
        const char* typed;
        const char* result;   // text after the check
        const char* message;  // identifier of "CONFIGURATIONS_DIALOG" or "DIALOGS", or ""
    };
    // nsk_output_start_ 0..528; sk_psf_min_violations_ 2..25 steps of 40 ms.
    const Case cases[] = {
        {"nsk_output_start_", "12.9", "12", ""},
        {"nsk_output_start_", "-3", "0", "msg_value_to_small"},
        {"nsk_output_start_", "1e3", "528", "msg_value_to_large"},
        {"nsk_output_start_", "1e12", "528", "msg_value_to_large"},
        {"nsk_output_start_", "12a", "12a", "msg_int_convert_error"},
        {"sk_psf_min_violations_", "100", "120", "msg_value_not_exact"},
        {"sk_psf_min_violations_", "1100", "1000", "msg_value_to_large"},
        {"sk_psf_min_violations_", "80", "80", ""},
        {"sk_psf_min_violations_", "40", "80", "msg_value_to_small"},
        {"sk_psf_min_violations_", "100.5", "100.5", "msg_int_convert_error"},
        {"sk_dust_rod_object_speed_", "70000", "4000", "msg_value_to_large"},
    };
    // Application 10 puts no presets on these fields. Applications that do would disable some of
    // the edits tested here.
    Set("sk-data.application", "10");
    auto dialog = Open();
    // For the times, 100 / 40 = 2.5 steps becomes 3 steps or 120, 1100 exceeds 25 * 40 = 1000, and
    // 40 lies below 2 * 40 = 80. The plain number 12.9 loses its fraction without a message,
    // whereas 100.5 as a time is refused. 1e12 would not fit into 32 bits and must still end at
    // the upper bound.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        boxes_->Clear();
        auto* edit = dialog->findChild<QLineEdit*>(c.edit);
        ASSERT_NE(edit, nullptr);
        // Brings up the page on which the edit lies, since only an edit on the page in front can
        // take the focus. indexOf counts from 0 and the pages from 1, hence the + 1. The reload
        // also removes what the case before has typed.
        Reopen(*dialog,
               static_cast<unsigned>(dialog->PageControl_->indexOf(edit->parentWidget()) + 1));
        TypeAndLeave(edit, c.typed);
        EXPECT_EQ(edit->text(), c.result);
        // The check may replace the text, and setText clears the modified flag. The flag must be
        // set all the same, or ok would pass over the corrected value.
        EXPECT_TRUE(edit->isModified());
        const auto messages = MessageTexts();
        if (*c.message == 0) {
            EXPECT_TRUE(messages.empty());
        } else {
            // The message for unreadable numbers stands in another section of the language file
            // than the range messages, so the section follows from the identifier.
            const char* section = std::string(c.message) == "msg_int_convert_error"
                                      ? "DIALOGS"
                                      : "CONFIGURATIONS_DIALOG";
            EXPECT_EQ(messages, std::vector<std::string>{Text(section, c.message)});
        }
    }
}

// A typed number may carry a decimal comma as well as a point, whatever the machine's locale.
TEST_F(AssistTest, ATypedNumberMayCarryADecimalCommaOrPoint) {
    auto dialog = Open();
    Reopen(*dialog, 8);
    for (const char* typed : {"12,9", "12.9"}) {
        SCOPED_TRACE(typed);
        boxes_->Clear();
        TypeAndLeave(dialog->nsk_output_start_, typed);
        EXPECT_EQ(dialog->nsk_output_start_->text(), "12");
        EXPECT_TRUE(MessageTexts().empty());
    }
}

// The exit check goes by the modified flag. A loaded value outside the bounds, here 600 where 528
// is the most, must neither be changed nor reported just because the focus passed through the
// field.
TEST_F(AssistTest, LeavingAnEditThatWasNotTypedIntoChecksNothing) {
    Set("nsk-data.output_start", "600");  // out of bounds, as a file may hold it
    auto dialog = Open();
    Reopen(*dialog, 8);
    // Moving the focus to the next edit leaves the first one, which is the moment its check would
    // run.
    dialog->nsk_output_start_->setFocus();
    dialog->nsk_output_stop_->setFocus();
    EXPECT_EQ(dialog->nsk_output_start_->text(), "600");
    EXPECT_TRUE(boxes_->Messages().empty());
}

// Ok checks the edits before it stores anything. One unreadable field therefore holds back the
// valid one too, the dialog stays open, and the focus goes to the field to correct.
TEST_F(AssistTest, OkWithAnEditThatHoldsNoNumberReportsItAndStoresNothing) {
    auto dialog = Open();
    Reopen(*dialog, 8);
    dialog->nsk_output_start_->setText("abc");
    dialog->nsk_output_start_->setModified(true);
    dialog->nsk_output_stop_->setText("30");
    dialog->nsk_output_stop_->setModified(true);
    // Kept to show that the valid 30 in the other edit was not stored either.
    const std::string before = Get("nsk-data.output_stop");
    dialog->ok_button_Click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_EQ(Get("nsk-data.output_stop"), before);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Text("DIALOGS", "msg_int_convert_error")});
    EXPECT_EQ(QApplication::focusWidget(), dialog->nsk_output_start_);

    // Corrected, ok stores and closes.
    dialog->nsk_output_start_->setText("10");
    dialog->nsk_output_start_->setModified(true);
    dialog->ok_button_Click();
    EXPECT_EQ(dialog->GetResult(), 1);
    EXPECT_EQ(Get("nsk-data.output_start"), "10");
    EXPECT_EQ(Get("nsk-data.output_stop"), "30");
}

// Escape, Cancel and the close box throw away the assistant's changes only when the operator says
// so: No (the preselected answer) goes back to the page; an assistant without a change closes at
// once. While the program ends the close box closes it without the question.
TEST_F(AssistTest, EscapeCancelAndTheCloseBoxAskBeforeTheChangesAreThrownAway) {
    const std::string question = Text("CONFIGURATIONS_DIALOG", "ask_discard_changes");
    const std::string before = Get("nsk-data.output_start");
    struct Change {
        const char* name;
        std::function<void(Dialog&)> make;
    };
    // Two kinds of change, a typed value and a chosen entry, because each has to be noticed by its
    // own means before the question can be asked.
    const Change changes[] = {
        {"edit", [](Dialog& d) { TypeAndLeave(d.nsk_output_start_, "12"); }},
        {"selection",
         [](Dialog& d) {
             // Takes an entry other than the present one. Choosing the current entry again would
             // not be a clear change, and the test should not depend on which rate the
             // configuration holds.
             Choose(d.nsk_baudrate_, d.nsk_baudrate_->currentIndex() == 0
                                         ? "NSK-DATA.BAUDRATE.38400"
                                         : "NSK-DATA.BAUDRATE.9600");
         }},
    };
    for (const std::string way : {"Escape", "Cancel", "close box"}) {
        SCOPED_TRACE(way);
        // The three ways of leaving must act alike, so the same checks run for each. Closing the
        // window handle sends the dialog a close event, as the close box does.
        const auto leave = [way](Dialog& d) {
            if (way == "Escape")
                QTest::keyClick(d.nsk_name_, Qt::Key_Escape);
            else if (way == "Cancel")
                QTest::mouseClick(d.cancel_button_, Qt::LeftButton);
            else
                d.windowHandle()->close();
        };
        {
            // Without a change the dialog must go at once. A box recorded here would mean that
            // opening or loading alone counts as a change.
            auto dialog = Open();
            Reopen(*dialog, 8);
            leave(*dialog);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_TRUE(boxes_->Messages().empty());
        }
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            auto dialog = Open();
            Reopen(*dialog, 8);
            change.make(*dialog);
            // Only the boxes of the two attempts to leave may remain for the count below. The
            // answers are used in the order of queueing: No for the first attempt, Yes for the
            // second.
            boxes_->Clear();
            boxes_->QueueAnswer(SystemDialogs::Answer::No);
            boxes_->QueueAnswer(SystemDialogs::Answer::Yes);
            leave(*dialog);
            EXPECT_TRUE(dialog->isVisible()) << "No closed the assistant";
            leave(*dialog);
            EXPECT_FALSE(dialog->isVisible()) << "Yes kept the assistant open";
            EXPECT_EQ(dialog->GetResult(), 0);
            EXPECT_EQ(Get("nsk-data.output_start"), before);
            const auto asked = boxes_->Messages();
            ASSERT_EQ(asked.size(), 2u);
            for (const auto& m : asked) {
                EXPECT_EQ(m.text, question);
                EXPECT_FALSE(m.caption.empty());
                // The preselected answer has to be the harmless one, so that a hasty Return does
                // not throw the changes away.
                EXPECT_EQ(SystemDialogs::DefaultAnswer(m), SystemDialogs::Answer::No);
            }
        }
    }
    auto dialog = Open();
    Reopen(*dialog, 8);
    changes[0].make(*dialog);
    boxes_->Clear();
    // Puts the program into its ending state just for this close. Resume must follow straight
    // after it, since the state is not tied to this dialog and would otherwise reach the tests
    // that run later.
    MscCallWaits::End();
    dialog->windowHandle()->close();
    MscCallWaits::Resume();
    EXPECT_FALSE(dialog->isVisible()) << "the end left the assistant open";
    EXPECT_TRUE(boxes_->Messages().empty());
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_EQ(Get("nsk-data.output_start"), before);
}

// Return inside an edit moves to the next field and must not set off ok. Escape from the second
// edit closes without a question, because nothing was typed.
TEST_F(AssistTest, EnterMovesOnAndEscapeCancelsFromAnEdit) {
    auto dialog = Open();
    Reopen(*dialog, 8);
    dialog->nsk_output_start_->setFocus();
    QTest::keyClick(dialog->nsk_output_start_, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->nsk_output_stop_);
    QTest::keyClick(dialog->nsk_output_stop_, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetResult(), 0);
}

// --- storing -------------------------------------------------------------------------------

TEST_F(AssistTest, StoreWritesOnlyWhatChangedAndTimesInStepsOf40Ms) {
    // Values of the actual configuration: loaded, not changed.
    for (auto& [name, value] :
         std::map<std::string, std::string>{{"sk-data.application", "10"},
                                            {"sk-data.psf_wa_time", "50"},
                                            {"sk-data.psf_min_violations", "4"}})
        manager_.SetParameter(name, value, 0);
    // The values above went into set 0, and the temporary set is made anew from it. They are thus
    // present without a change mark. Writing them with Set would have put them straight into the
    // temporary set, and the checks for unchanged parameters below would mean nothing.
    manager_.PrepareTemporaryData();
    auto dialog = Open();
    dialog->ok_button_Click();
    EXPECT_EQ(dialog->GetResult(), 1);
    // Nothing edited: not even the restart value, which already says 50.
    EXPECT_FALSE(ChangedInTemporary("sk-data.psf_wa_time"));
    // The parameters with DUMMY in their name show through their change mark that a whole group
    // was edited: the minimum violations here, and the start and switch definitions in later
    // tests. An ok without edits must leave them unmarked.
    EXPECT_FALSE(ChangedInTemporary("SK-DATA.DUMMY_MIN_VIOLATIONS"));
    EXPECT_FALSE(ChangedInTemporary("sf#0.psf.switch_definition"));

    auto second = Open();
    Reopen(*second, 3);
    // These two values are meant to get lost: the Reopen on page 1 that follows loads the pages
    // again.
    TypeAndLeave(second->sk_psf_min_violations_, "200");
    TypeAndLeave(second->sk_osf_min_violations_, "120");
    Reopen(*second, 1);
    // Clicks near the left end, where the round mark sits. A radio button does not react to a
    // click in the empty area beyond its text, so the centre of a wide one could miss.
    QTest::mouseClick(second->wa_manu_, Qt::LeftButton, {},
                      QPoint(8, second->wa_manu_->height() / 2));
    EXPECT_EQ(second->sk_starting_type_->currentIndex(), 1);
    EXPECT_FALSE(second->sk_psf_wa_time_->isEnabled());
    second->ok_button_Click();
    // Manual restart is stored as 255, whatever time the disabled edit shows, and it brings
    // starting type 1 with it.
    EXPECT_EQ(Get("sk-data.psf_wa_time"), "255");
    EXPECT_EQ(Get("sk-data.starting_type"), "1");
    // OpenOnPage reloaded the pages: the minimum violations are no longer marked.
    EXPECT_EQ(Get("sk-data.psf_min_violations"), "4");
}

// Typed in milliseconds and stored in steps: 160 / 40 = 4 and 120 / 40 = 3. Storing them also
// marks the DUMMY parameter of the group.
TEST_F(AssistTest, MinimumViolationsAreStoredAsStepsWithTheirPlaceholder) {
    auto dialog = Open();
    Reopen(*dialog, 3);
    TypeAndLeave(dialog->sk_psf_min_violations_, "160");
    TypeAndLeave(dialog->sk_osf_min_violations_, "120");
    QTest::mouseClick(dialog->ok_button_, Qt::LeftButton);
    EXPECT_EQ(dialog->GetResult(), 1);
    EXPECT_EQ(Get("sk-data.psf_min_violations"), "4");
    EXPECT_EQ(Get("sk-data.osf_min_violations"), "3");
    EXPECT_TRUE(ChangedInTemporary("SK-DATA.DUMMY_MIN_VIOLATIONS"));
}

TEST_F(AssistTest, ChoosingTheVehicleApplicationPresetsTheVehiclePagesAndStoresThem) {
    // The starting values differ from the presets, as with output_motion, which goes from 0 to 1.
    // A preset that was only shown and not stored would be noticed.
    Set("sk-data.application", "1");
    Set("nsk-data.output_motion", "0");
    auto dialog = Open();
    Choose(dialog->sk_application_, "SK-DATA.APPLICATION.VEHICLE_SPEED");
    EXPECT_TRUE(dialog->wa_auto_->isChecked());
    EXPECT_EQ(dialog->sk_psf_wa_time_->text(), "2000");
    EXPECT_EQ(dialog->sk_ftsgeo_instpos_->currentIndex(), 2);
    EXPECT_EQ(dialog->nsk_output_motion_2_->text(), "14");
    EXPECT_EQ(dialog->nsk_output_motion_3_->text(), "514");
    EXPECT_EQ(dialog->speed_grid_->item(1, 1)->text(), "200");
    boxes_->QueueAnswer(SystemDialogs::Answer::No);  // no field couples built
    dialog->ok_button_Click();
    EXPECT_EQ(dialog->GetResult(), 1);
    // None of these values was typed. They reach the configuration because choosing the
    // application sets the fields and counts them as changed. Times appear in steps here, so the
    // 2000 shown for the restart is stored as 50.
    const std::map<std::string, std::string> expected = {
        {"sk-data.application", "13"},         {"sk-data.psf_wa_time", "50"},
        {"sk-data.starting_type", "0"},        {"sk-data.psf_min_violations", "4"},
        {"sk-data.osf_min_violations", "5"},   {"sk-data.m.ftsgeo_left", "100"},
        {"sk-data.m.ftsgeo_right", "100"},     {"sk-data.m.ftsgeo_addition", "200"},
        {"sk-data.m.ftsgeo_instpos", "2"},     {"sk-data.m.fts_response_time", "300"},
        {"sk-data.m.fts_brakewear_add", "10"}, {"sk-data.m.fts_brakedist_add", "10"},
        {"sk-data.dust_enable", "1"},          {"sk-data.m.sf7_stop_monitoring", "0"},
        {"sk-data.m.sf8_creeping_drive", "0"}, {"sk-data.m.osf_lead_time", "1500"},
        {"nsk-data.output_motion", "1"},       {"nsk-data.output_motion_2", "14"},
        {"nsk-data.output_motion_3", "514"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(Get(name), value) << name;
}

// Storing a new application also limits the protective fields to its greatest distance and sets
// the reference contour where it calls for one. The warning fields must stay as they are. The last
// row repeats an application at level 3, exactly the level the right demands.
TEST_F(AssistTest, ApplicationChangeAdaptsTheProtectiveFieldsWhenTheRightAllowsIt) {
    struct Case {
        const char* item;
        uint16_t level;
        double maxRadius;  // of every PSF after the store
        bool refcont;
        bool refused;
    };
    const Case cases[] = {
        {"SK-DATA.APPLICATION.LEG_2800", 6, 2800, false, false},
        {"SK-DATA.APPLICATION.ACCESS_REFCONT", 6, 3000, true, false},
        {"SK-DATA.APPLICATION.BODY_2200", 6, 2200, true, false},
        {"SK-DATA.APPLICATION.HAZARD_AREA_AUTO", 6, 3000, false, false},
        {"SK-DATA.APPLICATION.BODY_2200", 3, 2200, true, false},
    };
    world_.authority.RegisterAction("CHANGE_PSF", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Starts each case with all distances at 3000, above the limits of 2800 and 2200. A field
        // already limited by the case before could not show whether this one works.
        manager_.Fill(0, cfgtest::PlausibleImage(3000));
        manager_.PrepareTemporaryData();
        world_.control.SetCurrentLevel(c.level);
        auto dialog = Open(false);
        Choose(dialog->sk_application_, c.item);
        dialog->ok_button_Click();
        ASSERT_EQ(dialog->GetResult(), 1);
        // Seven couples make 14 fields. Even numbers are protective fields and odd ones warning
        // fields, and the area object is built to match.
        for (uint16_t field = 0; field < 14; ++field) {
            ConVQ4ConfigArea area(field % 2 == 0 ? 1 : 0);
            ASSERT_TRUE(manager_.GetContour(field, area, kTemp));
            const bool psf = field % 2 == 0;
            // A contour has 529 distances, so index 264 is the middle one. The tolerance of 1
            // leaves room for rounding in the stored distances.
            EXPECT_NEAR(area.GetDistance(264).GetPoint().radius, psf ? c.maxRadius : 3000, 1)
                << field;
            // The reference contour covers either all 529 distances or none of them.
            EXPECT_EQ(area.CountRefcontDistances(), psf && c.refcont ? 529 : 0) << field;
        }
    }
}

TEST_F(AssistTest, WithoutTheRightToChangeProtectiveFieldsTheFieldsStayAndTheOperatorIsTold) {
    manager_.Fill(0, cfgtest::PlausibleImage(3000));
    manager_.PrepareTemporaryData();
    // The right demands level 4 while the operator has 3, just one short of it.
    world_.authority.RegisterAction("CHANGE_PSF", 4);
    world_.control.SetCurrentLevel(3);
    // A copy of the raw bytes, so that the comparison below does not go through the contour
    // functions.
    const cfgtest::Bytes before = manager_.Bytes_(kTemp);
    auto dialog = Open(false);
    boxes_->Clear();
    Choose(dialog->sk_application_, "SK-DATA.APPLICATION.LEG_2800");
    dialog->ok_button_Click();
    // The application itself is stored even though the fields may not be changed. Only the
    // adaptation of the fields is left out, and the message says so.
    EXPECT_EQ(Get("sk-data.application"), "32");
    // The stored distances are those of before, not limited.
    const cfgtest::Bytes after = manager_.Bytes_(kTemp);
    for (uint32_t field = 0; field < 14; ++field) {
        // Each field has a block of fixed length. The comparison covers its first 2 * 529 bytes,
        // that is two bytes for each distance, and leaves out the rest of the block.
        const uint32_t block = cfgtest::kFieldStart + cfgtest::kFieldBlock * field;
        EXPECT_TRUE(std::equal(before.begin() + block, before.begin() + block + 2 * 529,
                               after.begin() + block))
            << field;
    }
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{Text("CONFIGURATIONS_DIALOG", "msg_no_right_change_psf")});
}

TEST_F(AssistTest, ReadOnlyParametersAreDisabledAndNeverStored) {
    Set("sk-data.application", "10");
    world_.control.SetCurrentLevel(2);  // safety data need level 3
    auto dialog = Open(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             dialog->sk_application_, dialog->sk_psf_min_violations_, dialog->wa_manu_,
             dialog->wa_auto_, dialog->switch_def_grid_, dialog->speed_grid_})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // A parameter outside the safety data stays open at level 2, which shows that the right is
    // looked up for each parameter and not for the whole dialog.
    EXPECT_TRUE(dialog->nsk_output_start_->isEnabled());
    // A change that slipped through (a preset) is not stored.
    Choose(dialog->sk_application_, "SK-DATA.APPLICATION.VEHICLE");
    // The preset of an application may change fields and enable them. It must not open a field
    // that the operator's level forbids.
    EXPECT_FALSE(dialog->sk_psf_min_violations_->isEnabled());
    dialog->nsk_output_start_->setText("7");
    dialog->nsk_output_start_->setModified(true);
    dialog->ok_button_Click();
    EXPECT_EQ(Get("sk-data.application"), "10");
    EXPECT_FALSE(ChangedInTemporary("sk-data.psf_wa_time"));
    EXPECT_EQ(Get("nsk-data.output_start"), "7");
}

TEST_F(AssistTest, OkAfterTheLevelFellStoresWhatItAllowsAndNamesTheRest) {
    // Typed at level 3; the level falls to 2 before ok (another scanner on the line set it
    // back): the name (level 2) is stored, the restart delay (level 3) is not, and the
    // operator learns which value was not taken and why.
    Set("sk-data.application", "10");
    Set("sk-data.psf_wa_time", "50");
    Set("sk-data.starting_type", "1");
    // Makes the values the actual configuration and starts a fresh temporary one, so that the
    // restart delay carries no change mark from the preparation. The check for an unchanged
    // parameter at the end relies on this.
    manager_.AcceptTemporaryData();
    manager_.PrepareTemporaryData();
    world_.control.SetCurrentLevel(3);
    auto dialog = Open();
    ASSERT_EQ(dialog->CurrentTab(), 7);
    TypeAndLeave(dialog->nsk_name_, "HALL 3");
    dialog->forward_button_Click();
    ASSERT_EQ(dialog->CurrentTab(), 1);
    ASSERT_TRUE(dialog->sk_psf_wa_time_->isEnabled());
    // 280 is a whole number of steps (7 * 40), so leaving the field raises no message and the
    // level is what keeps it from being stored.
    TypeAndLeave(dialog->sk_psf_wa_time_, "280");
    boxes_->Clear();
    // The level falls after typing and before ok. The fields were enabled when the page was
    // loaded, so the right has to be checked again when storing.
    world_.control.SetCurrentLevel(2);
    dialog->ok_button_Click();
    EXPECT_EQ(dialog->GetResult(), 1);
    // Compares only the six typed characters, so anything that follows them in the stored name
    // does not matter.
    EXPECT_EQ(Get("nsk-data.name").substr(0, 6), "HALL 3");
    EXPECT_EQ(Get("sk-data.psf_wa_time"), "50");
    EXPECT_FALSE(ChangedInTemporary("sk-data.psf_wa_time"));
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{Text("CONFIGURATIONS_DIALOG", "msg_not_taken_level") +
                                       "\n\nSafety configuration\\Restart delay"});
}

// --- start and switch definitions ----------------------------------------------------------

TEST_F(AssistTest, DefinitionsAreDecodedShownAndStoredOnBothFieldsOfACouple) {
    Set("sf#0.psf.switch_definition", "5");  // start with 1, switch to 2
    Set("sf#1.psf.switch_definition", "4");  // only its own bit
    Set("sf#2.psf.switch_definition", "0");  // nothing
    Set("sf#3.psf.switch_definition", "3");  // an odd bit is dropped
    auto dialog = Open();
    // A definition word uses the even bits, one per target couple, and the row packs them
    // together. 5 has bits 0 and 2, which become row bits 0 and 1, so 0x3. 4 has bit 2 alone and
    // gives 0x2. 3 has bits 0 and 1; bit 1 is odd and is dropped, which leaves 0x1.
    EXPECT_EQ(dialog->DefinitionRow(0), 0x3);
    EXPECT_EQ(dialog->DefinitionRow(1), 0x2);
    EXPECT_EQ(dialog->DefinitionRow(3), 0x1);
    const std::string fp = Text("VQ4_SWITCH_DEF_DIALOG", "fp");
    EXPECT_EQ(dialog->switch_allowed_fp_labels_[0]->text().toStdString(),
              Text("VQ4_SWITCH_DEF_DIALOG", "switch_allowed_from") + " " + fp + "1 " +
                  Text("VQ4_SWITCH_DEF_DIALOG", "switch_allowed_to") + " " + fp + "2");
    EXPECT_EQ(dialog->switch_allowed_fp_labels_[1]->text().toStdString(),
              Text("VQ4_SWITCH_DEF_DIALOG", "switch_not_allowed"));
    // Row and column 0 hold the headings, so cell (2, 2) is couple 2 switching to itself. The
    // diagonal shows a dash whatever the bit says, because a couple's own bit means that it may be
    // started with.
    EXPECT_EQ(dialog->switch_def_grid_->item(2, 2)->text(), "-");
    EXPECT_EQ(dialog->switch_def_grid_->item(1, 2)->text(), "x");
    EXPECT_EQ(dialog->start_def_grid_->item(1, 0)->text(), "x");
    // Couple 3 has no bits at all and couple 4 lacks its own, so both are missing from the list of
    // couples to start with.
    EXPECT_EQ(dialog->start_allowed_label_->text().toStdString(),
              Text("VQ4_SWITCH_DEF_DIALOG", "start_allowed_with") + " " + fp + "1, " + fp + "2, " +
                  fp + "5, " + fp + "6, " + fp + "7");

    // Clicks: the diagonal toggles nothing but counts as a change of the switching.
    Reopen(*dialog, 6);
    // The click goes to the viewport, the part of a table that receives the mouse. visualItemRect
    // gives its rectangle in the same coordinates.
    auto click = [&](QTableWidget* grid, int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, column)).center());
    };
    click(dialog->switch_def_grid_, 2, 2);
    EXPECT_EQ(dialog->DefinitionRow(1), 0x2);
    click(dialog->switch_def_grid_, 3, 1);  // couple 3 may switch to 1
    EXPECT_EQ(dialog->DefinitionRow(2), 0x1);
    dialog->ok_button_Click();
    ASSERT_EQ(dialog->GetResult(), 1);
    // The words expected after storing. The third comes from the click above and the fourth has
    // lost its odd bit. The last three carry only their own bit: 1 << 8 = 256, 1 << 10 = 1024 and
    // 1 << 12 = 4096.
    const char* words[] = {"5", "4", "1", "1", "256", "1024", "4096"};
    for (int couple = 0; couple < 7; ++couple) {
        // Both fields of a couple must hold the same word, although only the protective fields
        // were prepared above. Field numbers 2 * couple and 2 * couple + 1 lead back to the couple
        // through field / 2.
        for (int field : {2 * couple, 2 * couple + 1}) {
            const std::string name = "sf#" + std::to_string(field / 2) +
                                     (field % 2 ? ".osf" : ".psf") + ".switch_definition";
            EXPECT_EQ(Get(name), words[couple]) << name;
        }
    }
    EXPECT_TRUE(ChangedInTemporary("SK-DATA.DUMMY_SWITCH_DEF"));
    // The start and switch definitions share one word but are marked separately. Only the
    // switching was clicked, so the start definition must not count as changed.
    EXPECT_FALSE(ChangedInTemporary("SK-DATA.DUMMY_START_DEF"));
}

// Moving the cell by key and selecting it by mouse both change the current cell, yet only the
// mouse and the space key may toggle it. Otherwise walking through the grid with the arrows would
// alter definitions unseen.
TEST_F(AssistTest, KeysInTheStartGridMoveWithoutTogglingAndSpaceToggles) {
    auto dialog = Open();
    Reopen(*dialog, 5);
    QTableWidget* grid = dialog->start_def_grid_;
    const uint16_t before = dialog->DefinitionRow(1);
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(dialog->DefinitionRow(1), before);
    QTest::keyClick(grid, Qt::Key_Space);
    // Column 1 is the second couple, whose own bit in its row is 0x2. Using exclusive or keeps the
    // test independent of the bit's value at the start.
    EXPECT_EQ(dialog->DefinitionRow(1), before ^ 0x2);
    // The next mouse click toggles again.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(1, 1)).center());
    EXPECT_EQ(dialog->DefinitionRow(1), before);
    // Enter confirms the assistant from the start grid.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(dialog->GetResult(), 1);
    // The two toggles cancel each other out, and the definition is marked as changed all the same.
    // The mark follows the operator's action, not a comparison of values.
    EXPECT_TRUE(ChangedInTemporary("SK-DATA.DUMMY_START_DEF"));
}

TEST_F(AssistTest, TargetEightIsShownWithItsHintOnSevenCouplesAndIgnoredOnFour) {
    struct Case {
        int32_t features;
        bool target8;
    };
    for (const Case& c : {Case{0, true}, Case{kFourCouples, false}}) {
        world_.status.SetAdditionalFeature(c.features);
        // Bit 14 is the even bit of target 8, since 14 / 2 = 7 is the eighth row bit. With bit 0
        // the row becomes 0x80 + 0x01 = 0x81. On four couples the high bit is ignored and 0x01
        // remains.
        Set("sf#0.psf.switch_definition", std::to_string(1 | (1 << 14)));
        boxes_->Clear();
        auto dialog = Open(false);
        EXPECT_EQ(dialog->DefinitionRow(0), c.target8 ? 0x81 : 0x01);
        // The window is never shown in this test, so isVisible would always be false. isHidden
        // tells whether the dialog hid the label itself.
        EXPECT_EQ(!dialog->switch_allowed_to_fp8_label_->isHidden(), c.target8);
        const std::string hint = Text("CONFIG_HINT", "sf.switch_to_fp8");
        EXPECT_EQ(CountMessages(hint), c.target8 ? 1u : 0u);
        if (!c.target8) {
            // With four couples the labels 0 to 3 are in use, so the fifth has to be empty.
            EXPECT_EQ(dialog->switch_allowed_fp_labels_[4]->text(), "");
            continue;
        }
        EXPECT_EQ(dialog->switch_def_grid_->item(1, 8)->text(), "x");
        // Shown once while the label stays visible.
        dialog->clear_button_switch_def_Click();
        // The clearing was not stored, so the reload brings target 8 back. The label appears again
        // and with it a second hint.
        dialog->OpenOnPage(6);
        EXPECT_EQ(CountMessages(hint), 2u);
        // 0x4001 is bit 14 plus bit 0, the word that was set at the start. This shows the way back
        // from row bits to word bits.
        EXPECT_EQ(dialog->GetSwitchWord(0), 0x4001);
    }
}

// The switching page of a seven-couple scanner has a column more than couples: the eighth is
// target 8, and the page says so in its hint and on the column's heading; four couples have no
// such column and no such words.
TEST_F(AssistTest, TheEighthSwitchColumnIsExplainedWhereItExists) {
    const std::string target8 = Text("CONFIG_HINT", "sf.switch_def_target8");
    for (const bool seven : {true, false}) {
        SCOPED_TRACE(seven ? "seven couples" : "four couples");
        world_.status.SetAdditionalFeature(seven ? 0 : kFourCouples);
        auto dialog = Open(false);
        // Page 6 is the switching page. It is only loaded and not shown, which is enough to read
        // its texts.
        dialog->OpenOnPage(6);
        const std::string hint =
            vclToCp1252(dialog->findChild<QLabel*>("switch_def_hint_")->text());
        EXPECT_EQ(hint.find(target8) != std::string::npos, seven) << hint;
        EXPECT_EQ(dialog->switch_def_grid_->columnCount(), seven ? 9 : 5);
        if (seven) {
            EXPECT_EQ(vclToCp1252(dialog->switch_def_grid_->item(0, 8)->toolTip()), target8);
        }
    }
}

// The opposite direction of DefinitionRow: row bit n becomes word bit 2 * n. Couple 1 has just its
// own bit here, so both forms are 1.
TEST_F(AssistTest, SwitchWordSpreadsTheRowBitsOverTheEvenBits) {
    auto dialog = Open(false);
    EXPECT_EQ(dialog->GetSwitchWord(0), 0x0001);  // seven couples of the world
    EXPECT_EQ(dialog->FieldPairs(), 7);
}

// --- speed table ---------------------------------------------------------------------------

class AssistSpeedTest : public AssistTest {
  protected:
    // The base must run first, because it fills the configuration that these values then change.
    // The vehicle has three speed sets, and the second has no brake distance, which leaves the
    // dialog one to work out.
    void SetUp() override {
        AssistTest::SetUp();
        const std::map<std::string, std::string> vehicle = {
            {"sk-data.application", "13"},          {"sk-data.psf_min_violations", "2"},
            {"sk-data.osf_min_violations", "4"},    {"sk-data.m.ftsgeo_left", "400"},
            {"sk-data.m.ftsgeo_right", "300"},      {"sk-data.m.ftsgeo_addition", "50"},
            {"sk-data.m.ftsgeo_instpos", "0"},      {"sk-data.m.osf_lead_time", "200"},
            {"sk-data.m.fts_response_time", "200"}, {"sk-data.m.fts_brakewear_add", "10"},
            {"sk-data.m.fts_brakedist_add", "10"},  {"sk-data.m.speed_sf1", "1000"},
            {"sk-data.m.speed_sf2", "1500"},        {"sk-data.m.speed_sf3", "2000"},
            {"sk-data.m.brakedist_sf1", "100"},     {"sk-data.m.brakedist_sf3", "201"},
        };
        for (const auto& [name, value] : vehicle) Set(name, value);
    }
    // Takes the column first and then the row, the reverse of QTableWidget::item. Cell(d, 2, 1) is
    // the brake distance of the first speed set. Swapping the two numbers still compiles.
    static QString Cell(Dialog& d, int column, int row) {
        return d.speed_grid_->item(row, column)->text();
    }
};

TEST_F(AssistSpeedTest, CalculationCompletesBrakeDistancesAndShowsLengthsAndDecelerations) {
    auto dialog = Open();
    Reopen(*dialog, 14);
    QTest::mouseClick(dialog->speed_grid_calculate_button_, Qt::LeftButton);
    // 100 + 500 / 1000 * 101 = 150.5 -> 151; lengths 1000 * 0.28 + 1.2 * 100 = 400,
    // 1500 * 0.28 + 1.2 * 151 = 601.2 -> 602, 2000 * 0.28 + 1.2 * 201 = 801.2 -> 802.
    EXPECT_EQ(Cell(*dialog, 2, 2), "151");
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{Text("CONFIGURATIONS_DIALOG", "msg_brd_col_auto_calc")});
    // The deceleration is the square of the speed divided by twice the brake distance, without the
    // fraction. 1000 * 1000 / 200 = 5000, 1500 * 1500 / 302 = 7450.3 and 2000 * 2000 / 402 =
    // 9950.2. The second value uses the completed 151.
    const char* lengths[] = {"400", "602", "802"};
    const char* decelerations[] = {"5000", "7450", "9950"};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Cell(*dialog, 3, r), lengths[r - 1]);
        EXPECT_EQ(Cell(*dialog, 4, r), decelerations[r - 1]);
    }
    // The fourth speed set is unused, so the calculation leaves its results empty instead of
    // writing zeros.
    EXPECT_EQ(Cell(*dialog, 3, 4), "");
    dialog->ok_button_Click();
    ASSERT_EQ(dialog->GetResult(), 1);
    // The completed brake distance is stored like a typed one.
    EXPECT_EQ(Get("sk-data.m.brakedist_sf2"), "151");
    EXPECT_EQ(Get("sk-data.m.speed_sf3"), "2000");
}

TEST_F(AssistSpeedTest, ATableThatBreaksARuleNamesItsSpeedSet) {
    // Puts the second speed only 50 above the first, which is less than the table demands. The
    // message has to name both sets.
    Set("sk-data.m.speed_sf2", "1050");
    auto dialog = Open();
    Reopen(*dialog, 14);
    QTest::mouseClick(dialog->speed_grid_calculate_button_, Qt::LeftButton);
    const std::string pf = Text("CONFIGURATION", "sk-data.m.speed_set_short");
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{Text("CONFIGURATIONS_DIALOG", "msg_spd_col_difference") +
                                       " (" + pf + " 1->" + pf + " 2)"});
    // A table that breaks a rule gets no results at all, not even for the sets that would be valid
    // on their own.
    EXPECT_EQ(Cell(*dialog, 3, 1), "");
    // One cell of an otherwise valid table.
    struct Case {
        const char* name;
        int column, row;
        const char* text;
        std::string message;  // the start of the one message
    };
    const Case cases[] = {
        // Reported with its place.
        {"no number", 1, 2, "-5", Text("DIALOGS", "msg_int_convert_error")},
        // Beyond 16 bits a cell is too large, never wrapped round to 1500 or 201.
        {"speed beyond 16 bits", 1, 2, "67036",
         Text("CONFIGURATIONS_DIALOG", "msg_spd_col_value_range_u") + " (" + pf + " 2)"},
        {"brake distance beyond 16 bits", 2, 3, "65737",
         Text("CONFIGURATIONS_DIALOG", "msg_brd_col_value_range_u") + " (" + pf + " 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All six input cells are written again for each case, so that an error from the case
        // before cannot remain. The 0 stands for a brake distance the dialog completes itself.
        const char* valid[][2] = {{"1000", "100"}, {"1500", "0"}, {"2000", "201"}};
        for (int r = 1; r <= 3; ++r)
            for (int col = 1; col <= 2; ++col)
                dialog->speed_grid_->item(r, col)->setText(valid[r - 1][col - 1]);
        // 67036 - 65536 = 1500 and 65737 - 65536 = 201 are exactly the valid values of these two
        // cells. If the number were cut to 16 bits, the table would pass without a message.
        dialog->speed_grid_->item(c.row, c.column)->setText(c.text);
        boxes_->Clear();
        QTest::mouseClick(dialog->speed_grid_calculate_button_, Qt::LeftButton);
        ASSERT_EQ(boxes_->Messages().size(), 1u);
        // Only the beginning is compared, since further text may follow, such as the place of the
        // unreadable number.
        EXPECT_EQ(boxes_->Messages()[0].text.substr(0, c.message.size()), c.message);
        if (std::string(c.name) == "no number") {
            EXPECT_NE(boxes_->Messages()[0].text.find("'-5'"), std::string::npos);
        }
        EXPECT_EQ(Cell(*dialog, 3, 1), "");
    }
}

TEST_F(AssistSpeedTest, KeysOfTheSpeedTableAndItsClearButton) {
    auto dialog = Open();
    Reopen(*dialog, 14);
    // Fills the calculated columns first, so that the key press below has something to empty.
    QTest::mouseClick(dialog->speed_grid_calculate_button_, Qt::LeftButton);
    QTableWidget* grid = dialog->speed_grid_;
    grid->setFocus();
    grid->setCurrentCell(1, 2);
    // Tab visits only the two input columns. From the brake distance it goes to the speed of the
    // next row and passes over the calculated cells.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 1);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 2);
    // A digit empties the calculated columns and starts the edit with it.
    ASSERT_EQ(Cell(*dialog, 3, 1), "400");
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_EQ(Cell(*dialog, 3, 1), "");
    EXPECT_EQ(Cell(*dialog, 4, 2), "");
    // While a cell is being edited, the table puts a line edit into its viewport. Finding one
    // proves that the digit opened the editor.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "5");
    QTest::keyClick(editor, Qt::Key_Return);
    // The item view commits the editor's text from its event loop.
    EXPECT_TRUE(dialogs_test::WaitFor([&] { return Cell(*dialog, 2, 1) == "5"; }));
    // Tab from the last brake cell leaves the table.
    grid->setFocus();
    grid->setCurrentCell(6, 2);
    // Row 6 is the last speed set and column 2 its last input. Tab must lead out of the table
    // here, or the operator could not leave it by keyboard.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
    // Clear: 200 in the first speed, 0 elsewhere, empty results; stored as changed.
    QTest::mouseClick(dialog->speed_grid_clear_button_, Qt::LeftButton);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(Cell(*dialog, 1, r), r == 1 ? "200" : "0");
        EXPECT_EQ(Cell(*dialog, 2, r), "0");
        EXPECT_EQ(Cell(*dialog, 3, r), "");
    }
    dialog->ok_button_Click();
    // Only the ok after clearing writes the new table. The third speed, 2000 before, is now stored
    // as 0.
    EXPECT_EQ(Get("sk-data.m.speed_sf1"), "200");
    EXPECT_EQ(Get("sk-data.m.speed_sf3"), "0");
}

// --- automatic field couples ----------------------------------------------------------------

class AssistCouplesTest : public AssistSpeedTest {
  protected:
    // The area has to be built for the kind of field it receives, 1 for protective and 0 for
    // warning fields, so the argument follows from the field number.
    double Front(uint16_t field) {
        ConVQ4ConfigArea area(field % 2 == 0 ? 1 : 0);
        EXPECT_TRUE(manager_.GetContour(field, area, kTemp));
        return area.GetDistance(264).GetPoint().radius;  // straight ahead, 90 degrees
    }
    // Couples are counted from 0 here, while the messages and labels count them from 1.
    std::string Word(int couple, bool osf = false) {
        return Get("sf#" + std::to_string(couple) + (osf ? ".osf" : ".psf") + ".switch_definition");
    }
};

TEST_F(AssistCouplesTest, StoringAVehicleBuildsTheCouplesOfTheUsedSpeedSets) {
    world_.authority.RegisterAction("CHANGE_PSF", 3);
    auto dialog = Open(false);
    // Stop monitoring takes up the seventh couple, the fields 12 and 13, in addition to the three
    // couples of the speed sets.
    Choose(dialog->sk_sf7_stop_monitoring_, "SK-DATA.M.SF7_STOP_MONITORING.ON");
    boxes_->QueueAnswer(SystemDialogs::Answer::Yes);
    dialog->ok_button_Click();
    ASSERT_EQ(dialog->GetResult(), 1);
    const auto messages = boxes_->Messages();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Text("CONFIGURATIONS_DIALOG", "msg_question_create_fp"));
    // PSF lengths 400, 602, 802; warning fields add speed * 280 ms: 680, 1022, 1362.
    const double fronts[] = {400, 680, 602, 1022, 802, 1362};
    // The warning field adds the way covered in 280 ms to the length of its protective field: 400
    // + 280 = 680, 602 + 420 = 1022 and 802 + 560 = 1362.
    for (uint16_t field = 0; field < 6; ++field)
        EXPECT_NEAR(Front(field), fronts[field], 0.5) << field;
    // Fields of unused couples and the warning field of couple 7 keep their old 2000. Field 12 is
    // missing from the list because it is checked separately below.
    for (uint16_t field : {6, 7, 8, 9, 10, 11, 13}) EXPECT_NEAR(Front(field), 2000, 0.5) << field;
    // Field 12 watches the standing vehicle: a full circle of the maximum distance, all of it
    // reference contour.
    ConVQ4ConfigArea stop(1);
    ASSERT_TRUE(manager_.GetContour(12, stop, kTemp));
    for (uint32_t i : {0u, 264u, 528u})
        EXPECT_NEAR(stop.GetDistance(i).GetPoint().radius, 4000, 0.5);
    EXPECT_EQ(stop.CountRefcontDistances(), 529);
    // Couples 1 to 3 and 7 may start and switch among each other: bits 0, 2, 4 and 12.
    for (int couple = 0; couple < 7; ++couple) {
        // The four bits add up to 1 + 4 + 16 + 4096 = 4117. Unused couples get 0, so they can be
        // neither started with nor switched to.
        const bool used = couple < 3 || couple == 6;
        EXPECT_EQ(Word(couple), used ? "4117" : "0") << couple;
        EXPECT_EQ(Word(couple, true), Word(couple)) << couple;
    }
    EXPECT_TRUE(ChangedInTemporary("SK-DATA.DUMMY_SWITCH_DEF"));
    EXPECT_TRUE(ChangedInTemporary("SK-DATA.DUMMY_START_DEF"));
    EXPECT_EQ(Get("sk-data.m.brakedist_sf2"), "151");
}

// Return on the question takes No: the fields the operator has stay.
TEST_F(AssistCouplesTest, ReturnOnTheBuildQuestionKeepsTheFields) {
    world_.authority.RegisterAction("CHANGE_PSF", 3);
    std::vector<double> fronts;
    // The distances are read before the dialog exists and compared after ok, so the test does not
    // depend on what the image contains.
    for (uint16_t field = 0; field < 14; ++field) fronts.push_back(Front(field));
    auto dialog = Open(false);
    Choose(dialog->sk_sf7_stop_monitoring_, "SK-DATA.M.SF7_STOP_MONITORING.ON");
    dialog->ok_button_Click();  // the question answered with its preselected button
    const auto messages = boxes_->Messages();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Text("CONFIGURATIONS_DIALOG", "msg_question_create_fp"));
    EXPECT_EQ(SystemDialogs::DefaultAnswer(messages[0]), SystemDialogs::Answer::No);
    for (uint16_t field = 0; field < 14; ++field)
        EXPECT_NEAR(Front(field), fronts[field], 0.5) << field;
}

TEST_F(AssistCouplesTest, DeclinedOrFailedBuildsKeepTheFields) {
    world_.authority.RegisterAction("CHANGE_PSF", 3);
    {
        SCOPED_TRACE("declined: contours stay, the definitions follow the speed table");
        auto dialog = Open(false);
        // The creeping drive adds target 8, which appears as bit 14 in the expected word below.
        Choose(dialog->sk_sf8_creeping_drive_, "SK-DATA.M.SF8_CREEPING_DRIVE.ON");
        dialog->speed_grid_->item(3, 2)->setText("300");
        // Called directly because the window is not shown and the table cannot lose the focus by
        // itself. It stands for the moment the operator leaves the table.
        dialog->speed_grid_Exit();
        boxes_->QueueAnswer(SystemDialogs::Answer::No);
        dialog->ok_button_Click();
        EXPECT_NEAR(Front(0), 2000, 0.5);
        // The three speed sets give the bits 0, 2 and 4, and target 8 gives bit 14. The fourth
        // couple has no speed set, and its word becomes 0.
        EXPECT_EQ(Word(0), std::to_string(1 | 4 | 16 | (1 << 14)));
        EXPECT_EQ(Word(3), "0");
    }
    {
        SCOPED_TRACE("a gap in the table");
        manager_.Fill(0, cfgtest::PlausibleImage());
        manager_.PrepareTemporaryData();
        // Runs the whole preparation again, vehicle values included, so that nothing stored by the
        // first block carries over.
        SetUp();
        // Speed set 2 is now empty while set 3 still has a speed. The used sets have to follow one
        // another from the first, so this is a gap.
        Set("sk-data.m.speed_sf2", "0");
        boxes_->Clear();
        auto dialog = Open(false);
        dialog->speed_grid_->item(1, 1)->setText("1100");
        dialog->speed_grid_Exit();
        boxes_->QueueAnswer(SystemDialogs::Answer::Yes);
        dialog->ok_button_Click();
        const std::string pf = Text("CONFIGURATION", "sk-data.m.speed_set_short");
        // The order is part of the check: the question first, then the reason, then one message
        // each for the fields and the definitions that were not built.
        EXPECT_EQ(MessageTexts(),
                  (std::vector<std::string>{
                      Text("CONFIGURATIONS_DIALOG", "msg_question_create_fp"),
                      Text("CONFIGURATIONS_DIALOG", "msg_spd_col_gap") + " (" + pf + " 2)",
                      Text("CONFIGURATIONS_DIALOG", "msg_error_create_fp"),
                      Text("CONFIGURATIONS_DIALOG", "msg_error_switch_fp")}));
        EXPECT_NEAR(Front(0), 2000, 0.5);
        // The definitions stay too. The word is still the one from the configuration, and not a
        // half-built one.
        EXPECT_EQ(Word(0), "1");
    }
}

TEST_F(AssistCouplesTest, WithoutTheRightNoFieldIsBuiltAndNoQuestionAsked) {
    world_.authority.RegisterAction("CHANGE_PSF", 4);
    world_.control.SetCurrentLevel(3);
    auto dialog = Open(false);
    Choose(dialog->sk_sf7_stop_monitoring_, "SK-DATA.M.SF7_STOP_MONITORING.ON");
    dialog->ok_button_Click();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{Text("CONFIGURATIONS_DIALOG", "msg_no_right_change_psf")});
    // A built field 12 would measure 4000 here, so 2000 shows that even the standing-vehicle field
    // was left alone.
    EXPECT_NEAR(Front(12), 2000, 0.5);
    EXPECT_NEAR(Front(0), 2000, 0.5);
}

// --- texts ---------------------------------------------------------------------------------

TEST_F(AssistTest, TextsComeFromTheLanguageFileAndMissingOnesShowTheirIdentifier) {
    auto dialog = Open(false);
    EXPECT_EQ(dialog->windowTitle().toStdString(),
              Text("CONFIGURATIONS_DIALOG", "configurations_assist"));
    EXPECT_EQ(dialog->structure_panel_->text().toStdString(), Text("CONFIGURATION", "nsk-data"));
    dialog->SetStructureCaption(2);
    EXPECT_EQ(dialog->structure_panel_->text().toStdString(), Text("CONFIGURATION", "sk-data"));
    // A number without a caption of its own empties the panel, so the caption shown before does
    // not remain.
    dialog->SetStructureCaption(19);
    EXPECT_EQ(dialog->structure_panel_->text(), "");
    auto unit = [&](const char* name) { return dialog->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(unit("sk_psf_min_violations_unit_"), unit("sk_osf_min_violations_unit_"));
    EXPECT_EQ(dialog->sk_zsm_hint_label_->text().toStdString(),
              Text("CONFIG_HINT", "sk-data.zsm_offline"));
    // The speed page says that fields computed offline carry no dust supplement.
    EXPECT_TRUE(dialog->speed_grid_hint_->text().endsWith(
        vclFromCp1252(Text("CONFIG_HINT", "sk-data.zsm_offline"))));

    // Ends the English scope before the bare one begins. The new language has a single section
    // with one text, so nearly all look-ups miss and show their identifier.
    language_.reset();
    dialogs_test::ScopedLanguage bare(R"({ "BUTTONS" "Buttons"
    "ok" "OK" "" 0
})");
    auto plain = Open(false);
    EXPECT_EQ(plain->findChild<QLabel*>("sk_application_hint_")->text(), "sk-data.application");
    boxes_->Clear();
    // Can be called without a running check because it only needs a parent window and the text.
    // The rejected input is added after the message, here after its bare identifier.
    TAssistConfigDialog::showIntConvertValueError(plain.get(), "12a");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"msg_int_convert_error  >> 12a <<"});
}

// Every identifier the assistant looks up, also those it builds at run time from the layout (field
// names, application entries, parameter captions), is in both language files: on no page of any
// application does a look-up miss.
TEST_F(AssistTest, EveryIdentifierItLooksUpIsInBothLanguages) {
    // Guards the set of misses, since a look-up need not come from the thread that runs the test.
    // Both the observer and the evaluation take the lock.
    std::mutex mutex;
    std::set<std::string> missed;
    // The observer holds references to local variables of this test. It has to be removed at the
    // end, before they are gone, or a later miss would write into dead memory.
    LangSetMissObserver([&](const std::string& panel, const std::string& id) {
        std::lock_guard<std::mutex> lk(mutex);
        missed.insert(panel + " " + id);
    });
    for (const char* lang : {"english", "german"}) {
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        // Applications with different pages and presets, so that the identifiers put together for
        // each of them are looked up as well.
        for (const char* application : {"1", "2", "8", "10", "13", "160"}) {
            Set("sk-data.application", application);
            auto dialog = Open(false);
            for (unsigned tab = 1; tab <= 18; ++tab) dialog->OpenOnPage(tab);
        }
        std::lock_guard<std::mutex> lk(mutex);
        // The text after the check is only evaluated when it fails. The set then has at least one
        // entry, so reading its first element and subtracting 1 are both valid.
        EXPECT_TRUE(missed.empty())
            << lang << ": " << *missed.begin() << " and " << missed.size() - 1 << " more";
        // Emptied for the next language, so that misses in English are not reported again as
        // misses in German.
        missed.clear();
    }
    LangSetMissObserver(nullptr);
}

// Pictures of every page in both languages, for looking at, into the folder VQ4_ASSIST_PICTURES
// names (not a test: suites named ...Pictures are left out of the test run).
class AssistPictures : public AssistTest {};

TEST_F(AssistPictures, EveryPageInBothLanguages) {
    const char* dir = std::getenv("VQ4_ASSIST_PICTURES");
    // Without the variable the test counts as skipped and writes nothing.
    if (!dir) GTEST_SKIP() << "set VQ4_ASSIST_PICTURES to a folder to get the pictures";
    for (const char* lang : {"english", "german"}) {
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        Set("sf#0.psf.switch_definition", "5");
        // 20 is bits 2 and 4, so couple 2 may be started with and may switch to couple 3. This
        // gives the definition pages something to show.
        Set("sf#1.psf.switch_definition", "20");
        Set("sk-data.application", "13");
        auto dialog = Open();
        for (int tab = 1; tab <= 18; ++tab) {
            dialog->OpenOnPage(static_cast<unsigned>(tab));
            // OpenOnPage hides the two navigation buttons. They are shown again so that the
            // pictures match the assistant as the operator walks through it.
            dialog->forward_button_->setVisible(true);
            dialog->backward_button_->setVisible(true);
            // Lets pending layout and paint events finish, so that the picture does not show a
            // half-built page.
            QApplication::processEvents();
            // Names look like assist_english_tab1.png, and pictures from an earlier run are
            // overwritten. The folder has to exist already, because saving a picture does not
            // create one.
            dialog->grab().save(QString("%1/assist_%2_tab%3.png").arg(dir, lang).arg(tab));
        }
    }
}

}  // namespace
