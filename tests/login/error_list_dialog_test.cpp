// The program error list: the errors the error handler keeps, one line each; closing it with
// its button or Escape clears the error flag of the status model, the close box does not.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "dialogs/system/vclerrorhandlerdialog.h"
#include "foundation/err_handling.h"
#include "login_test_util.h"
#include "status/sts_vq4_info.h"
#include "vq4/errinterface.h"

using namespace login_test;

namespace {

// Each test gets its own error handler with a fresh log folder, reports errors straight to it and
// opens the list through the error interface.
class ErrorListDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        log_ = (FreshDir("errors") / "error.log").string();
        // Report() works on the handler made here, so a failed init ends the test before its body
        // runs. The path is kept in log_, which keeps the pointer valid for the whole test.
        ASSERT_EQ(initErrHandlerDLL(log_.c_str(), "", nullptr), 0);
    }
    void TearDown() override {
        EXPECT_EQ(doneErrHandlerDLL(), 0);
        // errShowErrorHandlerDialog has to free its window itself; no test calls a separate done
        // for it.
        EXPECT_TRUE(TopLevels<TErrorHandlerDialog>().empty());
    }

    static void Report(uint16_t number, const std::string& text) {
        // Reported without a source, which is why the lines of the list show <not given> in the
        // third place.
        MscSingleInstance<ErrHandling>::GetUser()->ReportNoSource(number, text);
    }

    // Opens the list through the error interface and lets act() work on the shown window.
    static int Show(const std::function<void(TErrorHandlerDialog&)>& act) {
        // Registered first, because the call below returns after the window is closed; act()
        // therefore has to close it.
        WhenShown<TErrorHandlerDialog>(act);
        return errShowErrorHandlerDialog();
    }

    std::unique_ptr<ScopedLanguage> language_ = ScopedLanguage::Shipped("vq4language_english.cfg");
    StsVQ4Info status_;
    std::string log_;
};

}  // namespace

TEST_F(ErrorListDialogTest, ListsTheKeptErrorsOneLineEachWithItsTexts) {
    // The numbers go down, 3 and then 1, so the checks below also show that the list keeps the
    // order of the reports and does not sort by number.
    Report(3, "scanner says no");
    Report(1, "line broken");
    QStringList lines;
    QString caption, close;
    bool readOnly = false;
    EXPECT_EQ(Show([&](TErrorHandlerDialog& f) {
                  lines = f.error_list_->toPlainText().split('\n');
                  caption = f.windowTitle();
                  close = f.close_button_->text();
                  readOnly = f.error_list_->isReadOnly();
                  Screenshot(f, "error_list_english.png");
                  QTest::mouseClick(f.close_button_, Qt::LeftButton);
              }),
              0);
    // Two pieces also mean that no line break follows the last entry, which would give a third,
    // empty piece. The check guards the two index accesses below.
    ASSERT_EQ(lines.size(), 2);
    // The time is that of the test run, so just its form at the end of the line is checked.
    const QRegularExpression time(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d;$)");
    EXPECT_TRUE(lines[0].startsWith("3,scanner says no,<not given>,")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("1,line broken,<not given>,")) << lines[1].toStdString();
    EXPECT_TRUE(time.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(caption, "Error handler");
    EXPECT_EQ(close, "Close");
    EXPECT_TRUE(readOnly);
}

TEST_F(ErrorListDialogTest, ButtonAndEscapeClearTheErrorFlagTheCloseBoxDoesNot) {
    struct Way {
        const char* name;
        std::function<void(TErrorHandlerDialog&)> close;
        bool flagAfter;
    };
    // The close box stands last because it leaves the flag set; a round after it could not tell
    // whether its own report had set the flag.
    const Way ways[] = {
        {"button",
         [](TErrorHandlerDialog& f) { QTest::mouseClick(f.close_button_, Qt::LeftButton); }, false},
        {"escape", [](TErrorHandlerDialog& f) { QTest::keyClick(f.error_list_, Qt::Key_Escape); },
         false},
        {"close box", [](TErrorHandlerDialog& f) { f.close(); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The round before may have cleared the flag, so every round reports a new error, and the
        // next line makes sure that there is something to clear.
        Report(2, "library fault");
        ASSERT_TRUE(status_.HasError());
        EXPECT_EQ(Show(way.close), 0);
        EXPECT_EQ(status_.HasError(), way.flagAfter);
    }
}

TEST_F(ErrorListDialogTest, ShowsWhatWasKeptWhenItWasBuilt) {
    // Nothing kept: empty.
    QString text = "x";
    Show([&](TErrorHandlerDialog& f) {
        text = f.error_list_->toPlainText();
        f.close();
    });
    EXPECT_EQ(text, "");
    // A report after the window was built waits for the next opening.
    Report(3, "first");
    int linesSeen = 0;
    Show([&](TErrorHandlerDialog& f) {
        // Reported while the window is open. The list was filled when the window was built, so it
        // still shows one line, and the next opening shows two.
        Report(3, "second");
        linesSeen = static_cast<int>(f.error_list_->toPlainText().split('\n').size());
        f.close();
    });
    EXPECT_EQ(linesSeen, 1);
    Show([&](TErrorHandlerDialog& f) {
        linesSeen = static_cast<int>(f.error_list_->toPlainText().split('\n').size());
        f.close();
    });
    EXPECT_EQ(linesSeen, 2);
}

TEST_F(ErrorListDialogTest, GermanTexts) {
    // The English texts are given up before the German ones are loaded, which a plain assignment
    // would do the other way round.
    language_.reset();
    language_ = ScopedLanguage::Shipped("vq4language_german.cfg");
    Report(3, "Fehlermeldung des Scanners");
    QString caption, close;
    Show([&](TErrorHandlerDialog& f) {
        caption = f.windowTitle();
        close = f.close_button_->text();
        Screenshot(f, "error_list_german.png");
        f.close();
    });
    EXPECT_EQ(caption, "Fehlerbehandlung");
    // The literal is split because the e of the next letters is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(close, QString::fromUtf8("Schlie\xC3\x9F"
                                       "en"));
}

// Without an error handler the window still opens, empty; without a status model the button
// still closes it.
TEST(ErrorListWithoutHandlerTest, OpensEmptyAndClosesWithoutAStatusModel) {
    TErrorHandlerDialog dialog(nullptr);
    EXPECT_EQ(dialog.error_list_->toPlainText(), "");
    // exec() blocks, so the click is queued beforehand and runs once the event loop of the dialog
    // has started.
    QTimer::singleShot(0, [&] { QTest::mouseClick(dialog.close_button_, Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(errShowErrorHandlerDialog(), -2);  // the error interface is not initialised
}
