// The cut and the define dialog of a protective field's contour, driven with keys and the
// mouse: entry checks and limits, the coupling of boxes and edits, Enter and Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "contour_test_util.h"
#include "dialogs/contour/vclcutcontourdialog.h"
#include "dialogs/contour/vcldefcontourdialog.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"

namespace {

using contour_test::Type;

// These three texts are compared character for character with the recorded boxes, so they must
// stay equal to the shipped English language file that RecordedTexts loads.
const char* const kTooLarge = "The value is too large. The largest value is 65000 mm.";
const char* const kNotInteger = "The entry is not a whole number.";
const char* const kNotGiven = "Please enter a value.";

// RecordedTexts is a base class, so the English texts and the recording message box provider are
// in place before form_ is built, and form_ is destroyed before they go.
template <class Form>
class ContourFormTest : public ::testing::Test, public contour_test::RecordedTexts {
  protected:
    void SetUp() override {
        form_ = std::make_unique<Form>(nullptr);
        form_->show();
        form_->activateWindow();
        // Key clicks and the focusWidget() checks need an active window. If activation does not
        // come within the wait, the assertion fails here and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), vq4test::kWaitMs));
    }

    std::unique_ptr<Form> form_;
};

using CutContourTest = ContourFormTest<TCutContourDialog>;
using DefContourTest = ContourFormTest<TDefContourDialog>;

// The on flags and distances are filled by the dialog's getter in the order front, left, right,
// while accepted holds its return value.
struct CutValues {
    uint8_t accepted, frontOn, leftOn, rightOn;
    uint16_t front, left, right;
};

// The getter writes through references straight into v and returns the accepted flag. The
// distances are filled for an unaccepted dialog too, which the tests of failed entries rely on.
CutValues Values(const TCutContourDialog& f) {
    CutValues v{};
    v.accepted = f.GetCutValues(v.frontOn, v.front, v.leftOn, v.left, v.rightOn, v.right);
    return v;
}

}  // namespace

// One row's entry through OK: what is stored, what the edit shows afterwards and which box
// was shown.
TEST_F(CutContourTest, EntryChecksOfEachRow) {
    // The row number indexes the edits, checks, distances and on arrays in the loop below, so all
    // four must keep the order front, left, right.
    struct Case {
        int row;  // 0 front, 1 left, 2 right
        const char* typed;
        bool accepted;
        uint16_t distance;  // of the row when accepted or reset to the maximum
        const char* shownAfter;
        const char* message;  // nullptr: none
    };
    // 65000 passes and 65001 is too large. A minus sign is taken in the left row alone: "-1500" is
    // stored as 1500 while the edit keeps "-1500", but "-5" in front or right is not a whole
    // number. A value too large is replaced by 65000 in the edit; text that is no number stays as
    // typed. Both failures leave 65000 as the stored distance.
    const Case cases[] = {
        {0, "65000", true, 65000, "65000", nullptr},
        {0, "65001", false, 65000, "65000", kTooLarge},
        {1, "65001", false, 65000, "65000", kTooLarge},
        {1, "-65001", false, 65000, "65000", kTooLarge},
        {2, "99999", false, 65000, "65000", kTooLarge},
        {1, "-1500", true, 1500, "-1500", nullptr},
        {1, "1500", true, 1500, "1500", nullptr},
        {0, "0", true, 0, "0", nullptr},
        {0, "-5", false, 65000, "-5", kNotInteger},
        {2, "-5", false, 65000, "-5", kNotInteger},
        {1, "abc", false, 65000, "abc", kNotInteger},
        {2, "12x", false, 65000, "12x", kNotInteger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " '" << c.typed << "'");
        // A new dialog for each case keeps ticks, texts and stored distances of the previous case
        // out of this one.
        form_ = std::make_unique<TCutContourDialog>(nullptr);
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), vq4test::kWaitMs));
        // Recorded boxes pile up across the cases, and the check below reads the first one, so the
        // list must be empty before the entry starts.
        boxes_->Clear();
        QLineEdit* edits[] = {form_->front_edit_, form_->left_edit_, form_->right_edit_};
        QCheckBox* checks[] = {form_->front_check_, form_->left_check_, form_->right_check_};
        QLineEdit* edit = edits[c.row];
        QTest::mouseClick(edit, Qt::LeftButton);
        Type(edit, c.typed);
        EXPECT_TRUE(checks[c.row]->isChecked()) << "clicking into the edit ticks its box";
        QTest::mouseClick(form_->ok_button_, Qt::LeftButton);
        // An accepted entry closes the dialog; a refused one keeps it open for correction.
        EXPECT_EQ(form_->isVisible(), !c.accepted);
        const CutValues v = Values(*form_);
        EXPECT_EQ(v.accepted, c.accepted ? 1 : 0);
        const uint16_t distances[] = {v.front, v.left, v.right};
        const uint8_t on[] = {v.frontOn, v.leftOn, v.rightOn};
        EXPECT_EQ(distances[c.row], c.distance);
        // The stored flag is not simply the tick: the box was seen ticked before OK, yet a refused
        // entry such as "abc" still reads 0 here.
        EXPECT_EQ(on[c.row], c.accepted ? 1 : 0) << "a failed entry switches nothing on";
        EXPECT_EQ(edit->text().toStdString(), c.shownAfter);
        if (c.message) {
            // This has to be an ASSERT, since front() on an empty vector is undefined. A failure
            // ends the whole test, with the remaining cases.
            ASSERT_FALSE(Texts().empty());
            EXPECT_EQ(Texts().front(), c.message);
            EXPECT_EQ(boxes_->Messages().front().icon, SystemDialogs::Icon::Error);
            EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus goes back to the edit";
        } else {
            EXPECT_TRUE(Texts().empty());
        }
    }
}

// The steps build on each other: every one starts from the focus, ticks and texts the previous one
// left, so they cannot be reordered freely.
TEST_F(CutContourTest, BoxesAndEditsStayInStep) {
    // The left extent is the negative x of the contour; it shows as a distance.
    form_->SetStartValues(3000, -1500, 1200);
    EXPECT_EQ(form_->left_edit_->text(), "1500");
    EXPECT_FALSE(form_->left_check_->isChecked()) << "start values tick nothing";
    // Clicking into an edit ticks its box.
    QTest::mouseClick(form_->left_edit_, Qt::LeftButton);
    EXPECT_TRUE(form_->left_check_->isChecked());
    // Unticking a box empties its edit.
    form_->left_check_->setFocus();
    // Space toggles a focused check box as an operator would. Setting the focus beforehand does
    // not change the tick.
    QTest::keyClick(form_->left_check_, Qt::Key_Space);
    EXPECT_FALSE(form_->left_check_->isChecked());
    EXPECT_TRUE(form_->left_edit_->text().isEmpty());
    // Ticking a box moves into its edit.
    QTest::keyClick(form_->left_check_, Qt::Key_Space);
    EXPECT_TRUE(form_->left_check_->isChecked());
    // The edit was emptied by the unticking above, so the focus now stands in an empty edit, which
    // is the state the Tab below needs.
    EXPECT_EQ(QApplication::focusWidget(), form_->left_edit_);
    // Tabbing out of an emptied edit unticks its box, without an error box.
    QTest::keyClick(form_->left_edit_, Qt::Key_Tab);
    EXPECT_FALSE(form_->left_check_->isChecked());
    EXPECT_TRUE(Texts().empty());
    // Tabbing out of a filled edit checks it at once.
    Type(form_->right_edit_, "x");
    QTest::keyClick(form_->right_edit_, Qt::Key_Tab);
    // Comparing the whole list also proves that leaving the edit raised one box and not two.
    EXPECT_EQ(Texts(), std::vector<std::string>{kNotInteger});
    EXPECT_EQ(QApplication::focusWidget(), form_->right_edit_);
}

TEST_F(CutContourTest, TabWalksTheRowsAndReturnPressesOkFromAnyOfThem) {
    form_->SetStartValues(3000, -1500, 1200);
    form_->front_check_->setFocus();
    // The walk starts in the front box, which is therefore not listed; the five controls after it
    // follow row by row, box before edit.
    QWidget* const walk[] = {form_->front_edit_, form_->left_check_, form_->left_edit_,
                             form_->right_check_, form_->right_edit_};
    for (QWidget* next : walk) {
        // The key goes to whatever has the focus now, so after one wrong step the later
        // expectations can fail as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    ASSERT_TRUE(form_->isVisible());
    QTest::keyClick(form_->right_edit_, Qt::Key_Return);
    EXPECT_FALSE(form_->isVisible());
    // Entering the edits on the way ticked their boxes.
    CutValues v = Values(*form_);
    EXPECT_EQ(v.accepted, 1);
    // The values are widened to int because a uint8_t would be printed as a character in a failure
    // message.
    EXPECT_EQ((std::vector<int>{v.frontOn, v.front, v.leftOn, v.left, v.rightOn, v.right}),
              (std::vector<int>{1, 3000, 1, 1500, 1, 1200}));
    // Return in the first box, where each showing starts, is OK at once.
    for (QCheckBox* box : {form_->front_check_, form_->left_check_, form_->right_check_})
        box->setChecked(false);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), vq4test::kWaitMs));
    // The same form is shown a second time after its last use ended in the right edit, so this
    // proves that a new showing puts the focus back to the first box.
    ASSERT_EQ(QApplication::focusWidget(), form_->front_check_);
    QTest::keyClick(form_->front_check_, Qt::Key_Return);
    EXPECT_FALSE(form_->isVisible());
    v = Values(*form_);
    EXPECT_EQ(v.accepted, 1);
    EXPECT_EQ((std::vector<int>{v.frontOn, v.leftOn, v.rightOn}), (std::vector<int>{0, 0, 0}));
}

TEST_F(CutContourTest, OkWithoutLimitsAndEscapeAnywhere) {
    QTest::mouseClick(form_->ok_button_, Qt::LeftButton);
    CutValues v = Values(*form_);
    EXPECT_EQ(v.accepted, 1);
    // With no box ticked the flags are 0 and the distances stay at the maximum, so a distance of
    // 65000 does not by itself mean that a limit was set.
    EXPECT_EQ((std::vector<int>{v.frontOn, v.front, v.leftOn, v.left, v.rightOn, v.right}),
              (std::vector<int>{0, 65000, 0, 65000, 0, 65000}));
    for (QWidget* w :
         std::vector<QWidget*>{form_->front_check_, form_->left_edit_, form_->ok_button_}) {
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), vq4test::kWaitMs));
        // The first pass is the telling one: OK had just set the flag to 1, and showing the form
        // must reset it. Later passes follow an Escape, which left it at 0 already.
        EXPECT_EQ(Values(*form_).accepted, 0) << "each showing starts unaccepted";
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(form_->isVisible());
        EXPECT_EQ(Values(*form_).accepted, 0);
    }
}

TEST_F(CutContourTest, FailedFrontEntryStopsOkBeforeTheOtherRows) {
    // The left row has to be typed first. Moving on to the front edit takes the focus away from
    // it, which checks and stores 800, while "-1" is still unchecked when OK is pressed.
    Type(form_->left_edit_, "800");
    Type(form_->front_edit_, "-1");
    boxes_->Clear();
    QTest::mouseClick(form_->ok_button_, Qt::LeftButton);
    EXPECT_TRUE(form_->isVisible());
    // One box for the whole click: OK stops at the front row.
    EXPECT_EQ(Texts(), std::vector<std::string>{kNotInteger});
    const CutValues v = Values(*form_);
    // The left row was checked when its edit was left, but OK did not reach it.
    EXPECT_EQ(v.leftOn, 1);
    EXPECT_EQ(v.left, 800);
    EXPECT_EQ(v.rightOn, 0);
    EXPECT_EQ(v.right, 65000);
    EXPECT_EQ(v.accepted, 0);
}

TEST_F(DefContourTest, MissingValuesAreAskedForRowByRow) {
    // All edits are still empty, and OK asks for the first missing row. A missing value shows a
    // warning, unlike the error icon of a wrong entry in the cut dialog.
    QTest::mouseClick(form_->ok_button_, Qt::LeftButton);
    EXPECT_EQ(Texts(), std::vector<std::string>{kNotGiven});
    EXPECT_EQ(boxes_->Messages().front().icon, SystemDialogs::Icon::Warning);
    EXPECT_EQ(QApplication::focusWidget(), form_->front_edit_);
    boxes_->Clear();
    Type(form_->front_edit_, "2000");
    QTest::mouseClick(form_->ok_button_, Qt::LeftButton);
    EXPECT_EQ(Texts(), std::vector<std::string>{kNotGiven});
    EXPECT_EQ(QApplication::focusWidget(), form_->left_edit_);
    uint16_t front = 0, left = 0, right = 0;
    // The getter returns 0 for not accepted but still fills in what was stored so far.
    EXPECT_EQ(form_->GetDefineValues(front, left, right), 0);
    EXPECT_EQ(front, 2000) << "the front row was stored before the left one was found empty";
    EXPECT_EQ(left, 65000);
}

TEST_F(DefContourTest, EntryLimitsAndEnterPressesOkInTheLastRow) {
    struct Case {
        // A pointer to member lets the table name an edit without needing a form instance.
        QLineEdit* TDefContourDialog::*edit;
        const char* typed;
        const char* shownAfter;
        const char* message;
    };
    // Six digits typed as "650011" arrive as 65001, just above the limit. "-70000" keeps its five
    // digits beside the sign, since "-7000" would have passed. As in the cut dialog, the minus is
    // refused in front and taken in left.
    const Case cases[] = {
        {&TDefContourDialog::front_edit_, "-1500", "-1500", kNotInteger},
        {&TDefContourDialog::front_edit_, "650011", "65000", kTooLarge},  // "65001": five digits
        {&TDefContourDialog::right_edit_, "70000", "65000", kTooLarge},
        {&TDefContourDialog::left_edit_, "70000", "65000", kTooLarge},
        {&TDefContourDialog::left_edit_, "-70000", "65000", kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_->Clear();
        // unique_ptr has no ->* operator, so the form is dereferenced first.
        QLineEdit* edit = (*form_).*c.edit;
        Type(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(edit->text().toStdString(), c.shownAfter);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // The next Type may move the focus to another edit, which leaves this one. Empty, it
        // raises no box there; text still in it would be checked once more and could spoil the
        // exact list of the next case.
        edit->clear();
    }
    boxes_->Clear();
    Type(form_->front_edit_, "0");
    // Return moves on to the next row's edit until the last row, where it acts as OK.
    QTest::keyClick(form_->front_edit_, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->left_edit_);
    // The loop left the edits empty and Return brought the focus, so plain typing is enough here.
    QTest::keyClicks(form_->left_edit_, "-1500");
    QTest::keyClick(form_->left_edit_, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form_->right_edit_);
    QTest::keyClicks(form_->right_edit_, "2645");
    QTest::keyClick(form_->right_edit_, Qt::Key_Return);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(form_->isVisible());
    // front starts at 1 because 0 is the value expected; a getter that wrote nothing would
    // otherwise go unnoticed. The other two expect values above 0 and can start at 0.
    uint16_t front = 1, left = 0, right = 0;
    EXPECT_EQ(form_->GetDefineValues(front, left, right), 1);
    EXPECT_EQ((std::vector<int>{front, left, right}), (std::vector<int>{0, 1500, 2645}));
    // Escape closes a new showing unaccepted; the values typed stay in the edits.
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), vq4test::kWaitMs));
    EXPECT_EQ(form_->right_edit_->text(), "2645");
    QTest::keyClick(form_->left_edit_, Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->GetDefineValues(front, left, right), 0);
}

// Pictures of both windows for a look by eye, into the folder VQ4_SCREENSHOT_DIR names (not a
// test: suites named ...Pictures are left out of the test run).
TEST(ContourPictures, CutAndDefineWindows) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    // There is no fixture here, so the test loads the English texts itself and holds them until
    // both windows are gone.
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    TCutContourDialog cut(nullptr);
    cut.SetStartValues(3000, -1500, 1500);
    cut.show();
    // Being exposed is enough for a picture; no keys are sent, so the window need not be active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cut, vq4test::kWaitMs));
    // Front and left are ticked and right is not, so the picture shows both states of a row.
    cut.front_check_->setChecked(true);
    cut.left_check_->setChecked(true);
    // Pending layout and paint events are handled before the window is grabbed.
    QApplication::processEvents();
    cut.grab().save(QString::fromLocal8Bit(dir) + "/cut_contour_dialog.png");
    TDefContourDialog def(nullptr);
    def.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&def, vq4test::kWaitMs));
    // setText fills the edits without key events or a change of focus.
    def.front_edit_->setText("3000");
    def.left_edit_->setText("-2000");
    def.right_edit_->setText("2645");
    QApplication::processEvents();
    def.grab().save(QString::fromLocal8Bit(dir) + "/def_contour_dialog.png");
}
