// The OK/Cancel question through its exported functions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "dialogs/system/vclokcanceldialog.h"
#include "dialogs_test_util.h"
#include "vq4/vclokcancel_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

// Asks the OK/Cancel question with given text identifiers and checks the returned number and the
// texts on the form. The fixture loads a language, then brings the module up before each test and
// down after it; Ask queues a callback and makes the call, which waits until that callback has
// closed the form. Tests of the module's frame and of other languages do without the fixture,
// because they need their own state before init. OK answers 1, every way of cancelling 0, and a
// refused call -2.
class OkCancelTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(initOkCancelDialogDLL(), 0); }
    void TearDown() override { EXPECT_EQ(doneOkCancelDialogDLL(), 0); }

    // Gives null for no form as well as for more than one, so a duplicate form makes Ask fail
    // instead of being used by chance.
    static TOkCancelDialog* Form() {
        auto forms = TopLevels<TOkCancelDialog>();
        return forms.size() == 1 ? forms.front() : nullptr;
    }

    // Asks the question and lets answer() act on the shown form.
    static int Ask(const std::function<void(TOkCancelDialog&)>& answer,
                   const char* message = "msg_overwrite", const char* question = "ask_continue") {
        WhenIdle([answer] {
            TOkCancelDialog* form = Form();
            if (!form || !form->isVisible()) {
                ADD_FAILURE() << "the question is not shown";
                return;
            }
            // Nothing closes the form after this, so each answer must do it itself through a
            // button, Escape, close() or reject(). An answer that only reads texts would leave the
            // call waiting.
            answer(*form);
        });
        return callOkCancelDialog(message, question);
    }

    // Built before SetUp and destroyed after TearDown, so the texts are there for the whole life
    // of the form.
    dialogs_test::ScopedLanguage language_{dialogs_test::StandardPanels()};
};

}  // namespace

TEST(OkCancelFrameTest, CallsBeforeInitAnswerMinusTwoAndShowNothing) {
    // Both identifiers are non-null, so the -2 can only stem from the missing init.
    EXPECT_EQ(callOkCancelDialog("a", "b"), -2);
    EXPECT_TRUE(TopLevels<TOkCancelDialog>().empty());
    // Done without an init has nothing to free and still reports 0.
    EXPECT_EQ(doneOkCancelDialogDLL(), 0);
}

TEST(OkCancelFrameTest, InitTwiceKeepsOneFormAndOneDoneFreesIt) {
    ASSERT_EQ(initOkCancelDialogDLL(), 0);
    TOkCancelDialog* first = TopLevels<TOkCancelDialog>().at(0);
    ASSERT_EQ(initOkCancelDialogDLL(), 0);
    auto forms = TopLevels<TOkCancelDialog>();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms.front(), first);
    // One done is enough after two inits, since the second init neither built a form nor raised a
    // count.
    EXPECT_EQ(doneOkCancelDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TOkCancelDialog>().empty());
    // A module can be initialised again after its done.
    EXPECT_EQ(initOkCancelDialogDLL(), 0);
    EXPECT_EQ(TopLevels<TOkCancelDialog>().size(), 1u);
    EXPECT_EQ(doneOkCancelDialogDLL(), 0);
}

TEST_F(OkCancelTest, AnswersOfButtonsKeysAndCloseBox) {
    EXPECT_EQ(Ask([](TOkCancelDialog& f) { QTest::mouseClick(f.ok_button_, Qt::LeftButton); }), 1);
    EXPECT_EQ(Ask([](TOkCancelDialog& f) { QTest::mouseClick(f.cancel_button_, Qt::LeftButton); }),
              0);
    // Escape cancels wherever the focus is; the answer before does not carry over.
    EXPECT_EQ(Ask([](TOkCancelDialog& f) { QTest::mouseClick(f.ok_button_, Qt::LeftButton); }), 1);
    EXPECT_EQ(Ask([](TOkCancelDialog& f) {
                  // The focus is put on the button that would answer 1, to show that Escape does
                  // not trigger the focused button.
                  f.ok_button_->setFocus();
                  QTest::keyClick(f.ok_button_, Qt::Key_Escape);
              }),
              0);
    EXPECT_EQ(Ask([](TOkCancelDialog& f) { QTest::mouseClick(f.ok_button_, Qt::LeftButton); }), 1);
    // This follows an answer of 1 on the same form, so a result left standing would come back here
    // as 1 and not 0.
    EXPECT_EQ(Ask([](TOkCancelDialog& f) { f.close(); }), 0);
}

TEST_F(OkCancelTest, TextsComeFromTheLanguageFile) {
    QString caption, message, question, ok, cancel;
    // The callback only copies the texts and then closes the form. The comparisons run after the
    // call has returned, where a failure cannot hold the question open.
    Ask([&](TOkCancelDialog& f) {
        caption = f.windowTitle();
        message = f.message_label_->text();
        question = f.question_label_->text();
        ok = f.ok_button_->text();
        cancel = f.cancel_button_->text();
        f.reject();
    });
    EXPECT_EQ(caption, "Question");
    EXPECT_EQ(message, "The configuration will be overwritten.");
    EXPECT_EQ(question, "Do you want to continue?");
    // The question is answered with yes or no.
    EXPECT_EQ(ok, "Yes");
    EXPECT_EQ(cancel, "No");
}

// An identifier that the language file lacks is shown as it is, so the operator sees a name and
// not an empty label.
TEST_F(OkCancelTest, MissingIdentifiersShowThemselves) {
    QString message, question;
    Ask(
        [&](TOkCancelDialog& f) {
            message = f.message_label_->text();
            question = f.question_label_->text();
            f.reject();
        },
        "no_such_message", "no_such_question");
    EXPECT_EQ(message, "no_such_message");
    EXPECT_EQ(question, "no_such_question");
}

TEST_F(OkCancelTest, NullIdentifierIsRefusedWithoutAWindow) {
    // Each of the two identifiers is tested as null on its own. The calls bypass Ask, whose
    // callback expects a visible form.
    EXPECT_EQ(callOkCancelDialog(nullptr, "ask_continue"), -2);
    EXPECT_EQ(callOkCancelDialog("msg_overwrite", nullptr), -2);
    // The form exists since SetUp, so at(0) finds it; it must merely not have been shown.
    EXPECT_FALSE(TopLevels<TOkCancelDialog>().at(0)->isVisible());
}

// A language file without the form's section: the caption is the section name, every text
// its key.
TEST(OkCancelLanguageTest, WithoutTheSectionKeysShow) {
    dialogs_test::ScopedLanguage language(R"({ "OTHER" "Other" "x" "y" "" 0 })");
    ASSERT_EQ(initOkCancelDialogDLL(), 0);
    // The texts are read without asking the question, so init alone must have set them.
    TOkCancelDialog* form = TopLevels<TOkCancelDialog>().at(0);
    EXPECT_EQ(form->windowTitle(), "OK_CANCEL_DIALOG");
    // These are the bare keys in lower case; with the section present the same buttons read "Yes"
    // and "No".
    EXPECT_EQ(form->ok_button_->text(), "yes");
    EXPECT_EQ(form->cancel_button_->text(), "no");
    EXPECT_EQ(doneOkCancelDialogDLL(), 0);
}

// The shipped German texts arrive with their umlauts (code page 1252 in the file).
TEST(OkCancelLanguageTest, ShippedGermanTexts) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    ASSERT_EQ(initOkCancelDialogDLL(), 0);
    QString question;
    QString cancel;
    // The fixture's Ask is not available here, since the fixture would load its own language.
    // Capturing by reference is fine, because the locals outlive the call that runs this callback.
    WhenIdle([&] {
        TOkCancelDialog* form = TopLevels<TOkCancelDialog>().at(0);
        question = form->question_label_->text();
        cancel = form->cancel_button_->text();
        form->reject();
    });
    // The 0 is the answer of the reject() in the callback above.
    EXPECT_EQ(callOkCancelDialog("message_transfer_config", "question_transfer_config"), 0);
    // The expected text is UTF-8: C3 B6 is the o and C3 BC the u with umlaut, which code page 1252
    // holds as the single bytes F6 and FC. The literal is split after each escape because a hex
    // escape takes in all hex digits that follow, and the c of "chten" and the b of "bertragen"
    // are such digits.
    EXPECT_EQ(question, QString::fromUtf8("M\xC3\xB6"
                                          "chten Sie die Konfiguration jetzt "
                                          "\xC3\xBC"
                                          "bertragen?"));
    EXPECT_EQ(cancel, "Nein");
    EXPECT_EQ(doneOkCancelDialogDLL(), 0);
}
