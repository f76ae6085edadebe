// The platform message boxes in the program's language: the standard buttons carry the texts of
// the language file, Return takes the default button and Escape the answer that gives up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "dialogs/system/vclguiservices.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"

using namespace SystemDialogs;

namespace {

// Opens a real modal message box in German for each case in a table and answers it with one key
// press. The test builds a request from the case, starts a timer and calls ShowMessage, which
// returns only when the box is closed, so everything done to the open box happens in the timer's
// callback. The callback records the button texts and presses the key; afterwards the texts, the
// key's effect and the returned answer are compared with the case.
struct KeyCase {
    const char* name;
    Buttons buttons;
    int defaultButton;
    Qt::Key key;
    Answer answer;
    QStringList texts;  // sorted
};

class MessageBoxButtonsTest : public ::testing::TestWithParam<KeyCase> {};

}  // namespace

TEST_P(MessageBoxButtonsTest, GermanTextsAndTheKeyAnswers) {
    const KeyCase& c = GetParam();
    VclGuiServices::Install();
    auto german = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    MessageRequest request;
    request.caption = "Frage";
    request.text = "Weiter?";
    request.buttons = c.buttons;
    request.defaultButton = c.defaultButton;

    QStringList texts;
    bool keyTaken = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick can come before the box is up or after it was handled; recorded texts mark it as
        // handled, so the key is sent once.
        if (box == nullptr || !texts.isEmpty()) return;
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        // Sorted like the expected list, so the order in which the box returns its buttons does
        // not matter.
        texts.sort();
        QTest::keyClick(box, c.key);
        // An accepted key closes the box before keyClick returns, so a box still visible has
        // ignored it.
        keyTaken = !box->isVisible();
        // A key the box ignored must not leave the test waiting.
        if (!keyTaken) box->done(0);
    });
    watch.start();
    const Answer answer = ShowMessage(request);
    watch.stop();

    EXPECT_EQ(c.texts, texts);
    EXPECT_TRUE(keyTaken) << "the box ignored the key";
    EXPECT_EQ(static_cast<int>(c.answer), static_cast<int>(answer));
}

// The default button counts from 0: with YesNo and index 1, Return must answer No.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxButtonsTest,
    ::testing::Values(
        KeyCase{"YesNoEscape", Buttons::YesNo, 0, Qt::Key_Escape, Answer::No, {"Ja", "Nein"}},
        KeyCase{
            "YesNoReturnOnSecond", Buttons::YesNo, 1, Qt::Key_Return, Answer::No, {"Ja", "Nein"}},
        KeyCase{"YesNoCancelReturn",
                Buttons::YesNoCancel,
                0,
                Qt::Key_Return,
                Answer::Yes,
                {"Abbrechen", "Ja", "Nein"}},
        KeyCase{"OkCancelEscape",
                Buttons::OkCancel,
                0,
                Qt::Key_Escape,
                Answer::Cancel,
                {"Abbrechen", "OK"}},
        KeyCase{"OkReturn", Buttons::Ok, 0, Qt::Key_Return, Answer::Ok, {"OK"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });
