// The not-identical question through its exported functions: the answer of each button and
// key, and the frame of its module.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "dialogs/system/vclnotidenticdialog.h"
#include "dialogs_test_util.h"
#include "vq4/vclnotidentic_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

// Drives the not-identical question as an operator would and checks the number its call returns.
// Each test follows the module's order of init, call and done. Ask queues a callback before it
// makes the call, since the call holds the test until the question is closed; the callback then
// finds the single visible form and acts on it. The form is shared by the questions of a test, so
// an old answer could show up in a later one.
int Ask(const std::function<void(TNotIdenticDialog&)>& answer) {
    WhenIdle([answer] {
        auto forms = TopLevels<TNotIdenticDialog>();
        if (forms.size() != 1 || !forms[0]->isVisible()) {
            ADD_FAILURE() << "the question is not shown";
            return;
        }
        answer(*forms[0]);
        // An answer that leaves the form open would keep the call below from returning, so the
        // form is rejected here.
        if (forms[0]->isVisible()) forms[0]->reject();
    });
    return callNotIdenticDialog();
}

}  // namespace

TEST(NotIdenticFrameTest, CallBeforeInitAndSecondInit) {
    EXPECT_EQ(callNotIdenticDialog(), -2);
    EXPECT_EQ(doneNotIdenticDialogDLL(), 0);
    ASSERT_EQ(initNotIdenticDialogDLL(), 0);
    TNotIdenticDialog* first = TopLevels<TNotIdenticDialog>().at(0);
    // The second init reports success and keeps the same form. Inits are not counted: the one done
    // below removes the form.
    ASSERT_EQ(initNotIdenticDialogDLL(), 0);
    ASSERT_EQ(TopLevels<TNotIdenticDialog>().size(), 1u);
    EXPECT_EQ(TopLevels<TNotIdenticDialog>().at(0), first);
    EXPECT_EQ(doneNotIdenticDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TNotIdenticDialog>().empty());
}

TEST(NotIdenticTest, AnswersOfButtonsKeysAndCloseBox) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    ASSERT_EQ(initNotIdenticDialogDLL(), 0);
    using Act = std::function<void(TNotIdenticDialog&)>;
    // The button is named by a pointer to member and looked up in the form only when the act runs,
    // so the table needs no form.
    const auto click = [](QPushButton* TNotIdenticDialog::*button) {
        return Act(
            [button](TNotIdenticDialog& f) { QTest::mouseClick(f.*button, Qt::LeftButton); });
    };
    // The order matters, because all rows use one form: escape follows an answer of 1 and the
    // close box an answer of 2, and both must still give 0.
    struct Case {
        const char* what;
        Act act;
        int result;
    } cases[] = {
        {"reload", click(&TNotIdenticDialog::reload_button_), 1},
        {"escape", [](TNotIdenticDialog& f) { QTest::keyClick(f.reload_button_, Qt::Key_Escape); },
         0},
        {"transfer", click(&TNotIdenticDialog::transfer_button_), 2},
        // The close box after an answer gives cancel, not the answer before.
        {"close box", [](TNotIdenticDialog& f) { f.close(); }, 0},
        {"reload again", click(&TNotIdenticDialog::reload_button_), 1},
        {"cancel", click(&TNotIdenticDialog::cancel_button_), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.act), c.result) << c.what;

    Ask([](TNotIdenticDialog& f) {
        EXPECT_EQ(f.windowTitle(), "Configuration differs from the scanner");
        EXPECT_EQ(f.reload_button_->text(), "Reload");
        EXPECT_EQ(f.transfer_button_->text(), "Transfer");
        EXPECT_EQ(f.cancel_button_->text(), "Cancel");
        f.reject();
    });
    EXPECT_EQ(doneNotIdenticDialogDLL(), 0);
}
