// The not-saved question through its exported functions: which boxes and buttons it offers for
// each combination of differences and connection, the answers of its buttons and keys, and the
// do-not-ask-again box that appears only after the operator declined a possible action.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "dialogs/system/vclnotsaveddialog.h"
#include "dialogs_test_util.h"
#include "vq4/vclnotsaved_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

// Puts the not-saved question on the screen with different flags, works its boxes and buttons, and
// compares the returned number with what was ticked. Ask queues a callback, makes the call, and
// the callback reaches the form through Form, which gives null unless exactly one form exists. The
// fixture brings the module up and down around each test, while the frame test does this by hand
// to see the states before init and after done. Within a test the questions share one form, so
// several tests check that nothing is left over from the question before.
TNotSavedDialog* Form() {
    auto forms = TopLevels<TNotSavedDialog>();
    return forms.size() == 1 ? forms.front() : nullptr;
}

// Asks the question and lets answer() act on the shown form.
int Ask(unsigned char transfer, unsigned char save, int connected,
        const std::function<void(TNotSavedDialog&)>& answer) {
    // This must be queued before the call at the end, which returns only once the question is
    // closed. The answer is captured by copy, so the callback does not depend on the caller's
    // reference.
    WhenIdle([answer] {
        TNotSavedDialog* form = Form();
        if (!form || !form->isVisible()) {
            ADD_FAILURE() << "the question is not shown";
            return;
        }
        answer(*form);
        // A failed assertion inside answer() must not leave the question open.
        if (form->isVisible()) form->reject();
    });
    return callNotSavedDialog("message_config", transfer, save, connected);
}

// Uses the Space key instead of setChecked, so the box changes the way it does under the
// operator's hand.
void Toggle(QCheckBox* box) {
    QTest::keyClick(box, Qt::Key_Space);
}

void Ok(TNotSavedDialog& f) {
    QTest::mouseClick(f.ok_button_, Qt::LeftButton);
}

// Tests the widget's own hidden flag. isVisible() would also be false for a box that is offered
// while its window is not on the screen.
bool Shown(QWidget* w) {
    return !w->isHidden();
}

class NotSavedTest : public ::testing::Test {
  protected:
    // A failed init ends the test before its body runs, so the bodies can count on a form.
    void SetUp() override { ASSERT_EQ(initNotSavedDialogDLL(), 0); }
    void TearDown() override { EXPECT_EQ(doneNotSavedDialogDLL(), 0); }

    // As a member it is built before SetUp and destroyed after TearDown, so the language is loaded
    // during both init and done.
    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
};

}  // namespace

TEST(NotSavedFrameTest, CallBeforeInitAndSecondInit) {
    // All arguments are valid here, so the -2 comes from the missing init and not from a refused
    // argument.
    EXPECT_EQ(callNotSavedDialog("message_config", 1, 1, 1), -2);
    EXPECT_TRUE(TopLevels<TNotSavedDialog>().empty());
    EXPECT_EQ(doneNotSavedDialogDLL(), 0);
    ASSERT_EQ(initNotSavedDialogDLL(), 0);
    TNotSavedDialog* first = Form();
    ASSERT_EQ(initNotSavedDialogDLL(), 0);
    EXPECT_EQ(Form(), first);
    // A null message is refused with the same -2 even after init. The call is made directly,
    // because Ask would report the form that is rightly not shown as a failure.
    EXPECT_EQ(callNotSavedDialog(nullptr, 1, 1, 1), -2);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(doneNotSavedDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TNotSavedDialog>().empty());
}

TEST_F(NotSavedTest, OffersWhatDiffersAndRejectWhereItMakesSense) {
    struct Case {
        unsigned char transfer, save;
        int connected;
        // With a connection, reject is offered only when both transfer and save differ. Without
        // one, a single difference is enough: 1, 0 hides the button when connected and shows it
        // when not.
        bool rejectShown;
    } cases[] = {
        {1, 0, 1, false}, {0, 1, 1, false}, {1, 1, 1, true},  {1, 1, 0, true},
        {0, 1, 0, true},  {1, 0, 0, true},  {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transfer " << int(c.transfer) << " save " << int(c.save)
                                        << " connected " << c.connected);
        const int result = Ask(c.transfer, c.save, c.connected, [&](TNotSavedDialog& f) {
            // A box is enabled and ticked exactly when its flag is set, so something that does not
            // differ can be neither chosen nor ticked.
            EXPECT_EQ(f.transfer_checkBox_->isEnabled(), c.transfer != 0);
            EXPECT_EQ(f.transfer_checkBox_->isChecked(), c.transfer != 0);
            EXPECT_EQ(f.save_checkBox_->isEnabled(), c.save != 0);
            EXPECT_EQ(f.save_checkBox_->isChecked(), c.save != 0);
            EXPECT_EQ(Shown(f.reject_button_), c.rejectShown);
            EXPECT_FALSE(Shown(f.voteOut_checkBox_));
            EXPECT_FALSE(f.voteOut_checkBox_->isChecked());
            Ok(f);
        });
        // OK as offered: the boxes' ticks decide.
        const int expected = c.transfer && c.save ? 4 : c.transfer ? 3 : c.save ? 2 : 1;
        // The answer is 1 for no tick, 2 for save, 3 for transfer and 4 for both. The row 1, 0, 1
        // is confirmed with only the transfer box ticked and gives 3; the row 0, 0, 1 gives 1.
        EXPECT_EQ(result, expected);
    }
}

// The vote-out box adds 0x80 to the answer of OK. In the second row t unticks transfer, which
// leaves nothing ticked and the answer 1, and v makes it 0x81. In the third row save stays ticked,
// so 2 becomes 0x82. Escape and reject return plain 0 and 5.
TEST_F(NotSavedTest, DecliningOffersTheVoteOutBoxWhoseBitTravelsOnlyWithOk) {
    // The operator's keys in order: t / s toggle the transfer / save box, v the vote-out box,
    // then o OK, e Escape, r reject.
    struct Case {
        unsigned char transfer, save;
        int connected;
        const char* keys;
        int result;
    } cases[] = {
        {1, 0, 1, "to", 1},      // declined, but asked again
        {1, 0, 1, "tvo", 0x81},  // declined, never ask again
        {1, 1, 1, "tvo", 0x82},  // save only, never ask again
        {0, 1, 0, "svo", 0x81},  // neither, never ask again
        {1, 0, 1, "tve", 0},     // Escape drops the bit
        {1, 1, 0, "svr", 5},     // reject drops the bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const int result = Ask(c.transfer, c.save, c.connected, [&](TNotSavedDialog& f) {
            for (const char* k = c.keys; *k; ++k) {
                switch (*k) {
                    case 't':
                        Toggle(f.transfer_checkBox_);
                        break;
                    case 's':
                        Toggle(f.save_checkBox_);
                        break;
                    case 'v':
                        // The vote-out box must have appeared through an earlier t or s. If it has
                        // not, the assertion leaves only this lambda, and Ask closes the question.
                        ASSERT_TRUE(Shown(f.voteOut_checkBox_));
                        Toggle(f.voteOut_checkBox_);
                        break;
                    case 'o':
                        Ok(f);
                        break;
                    case 'e':
                        // The key is sent to the OK button, which has no use for Escape, so it
                        // passes on to the form and cancels.
                        QTest::keyClick(f.ok_button_, Qt::Key_Escape);
                        break;
                    case 'r':
                        QTest::mouseClick(f.reject_button_, Qt::LeftButton);
                        break;
                }
            }
        });
        EXPECT_EQ(result, c.result);
    }
}

// Unticking save brings up the vote-out box; ticking save again must hide it and also clear its
// tick. Otherwise OK would return 4 with 0x80 added, although nothing is declined any more.
TEST_F(NotSavedTest, RetickingHidesAndClearsTheVoteOutBox) {
    EXPECT_EQ(Ask(1, 1, 1,
                  [](TNotSavedDialog& f) {
                      Toggle(f.save_checkBox_);
                      ASSERT_TRUE(Shown(f.voteOut_checkBox_));
                      Toggle(f.voteOut_checkBox_);
                      Toggle(f.save_checkBox_);
                      EXPECT_FALSE(Shown(f.voteOut_checkBox_));
                      EXPECT_FALSE(f.voteOut_checkBox_->isChecked());
                      Ok(f);
                  }),
              4);
    // The box of the next question starts hidden and unticked again.
    EXPECT_EQ(Ask(1, 0, 1,
                  [](TNotSavedDialog& f) {
                      Toggle(f.transfer_checkBox_);
                      Toggle(f.voteOut_checkBox_);
                      // The question is left with the vote-out box shown and ticked, the state
                      // that the next question must not take over.
                      f.reject();
                  }),
              0);
    EXPECT_EQ(Ask(1, 0, 1,
                  [](TNotSavedDialog& f) {
                      EXPECT_FALSE(Shown(f.voteOut_checkBox_));
                      EXPECT_FALSE(f.voteOut_checkBox_->isChecked());
                      Ok(f);
                  }),
              3);
}

// Each close follows a real answer, first 4 and then 5, on the same form. A result kept from the
// question before would show here in place of 0.
TEST_F(NotSavedTest, CloseBoxNeverRepeatsAnEarlierAnswer) {
    EXPECT_EQ(Ask(1, 1, 1, [](TNotSavedDialog& f) { Ok(f); }), 4);
    EXPECT_EQ(Ask(1, 1, 1, [](TNotSavedDialog& f) { f.close(); }), 0);
    EXPECT_EQ(Ask(1, 1, 1,
                  [](TNotSavedDialog& f) { QTest::mouseClick(f.reject_button_, Qt::LeftButton); }),
              5);
    EXPECT_EQ(Ask(1, 1, 1, [](TNotSavedDialog& f) { f.close(); }), 0);
}

TEST_F(NotSavedTest, TextsComeFromTheLanguageFile) {
    // Both differences without a connection make the form offer the reject button as well, so its
    // text is checked in a state where the operator sees it.
    Ask(1, 1, 0, [](TNotSavedDialog& f) {
        EXPECT_EQ(f.windowTitle(), "Configuration not saved");
        // Only the opening sentence is compared; the rest of the message may change without
        // failing the test.
        EXPECT_TRUE(f.message_label_->text().startsWith("The configuration has been changed."));
        EXPECT_EQ(f.transfer_checkBox_->text(), "Transfer the configuration to the scanner");
        EXPECT_EQ(f.save_checkBox_->text(), "Save the configuration to a file");
        EXPECT_EQ(f.voteOut_checkBox_->text(), "Do not ask again");
        EXPECT_EQ(f.reject_button_->text(), "Reject");
        // The form has a label for a separate question, but this dialog keeps it hidden.
        EXPECT_FALSE(Shown(f.question_label_));
        f.reject();
    });
}
