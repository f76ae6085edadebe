// The Qt side of the system dialogs: every request runs on the GUI thread, whichever thread
// asks, and the answer returns to the asking thread.
#include "platform/system_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"

using dialogs_test::WaitFor;
using namespace SystemDialogs;

namespace {

class SystemDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VclGuiServices::Install();
        ASSERT_NE(dynamic_cast<VclSystemDialogs*>(Current().get()), nullptr);
    }

    // Asks on a worker while the GUI thread serves; onShown acts on the box once it shows
    // (from a timer, since the box runs its own event loop on the GUI thread).
    template <class T, class R>
    R AskFromWorker(const std::function<R()>& ask, const std::function<void(T&)>& onShown) {
        std::atomic<bool> done{false};
        bool seen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!box || seen) return;
            seen = true;
            boxThreadIsGui_ = box->thread() == qApp->thread();
            onShown(*box);
        });
        watch.start();
        R result{};
        std::thread worker([&] {
            result = ask();
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done.load(); }));
        if (!done) {
            // Do not leave the worker waiting for ever.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            WaitFor([&] { return done.load(); });
        }
        worker.join();
        EXPECT_TRUE(seen);
        return result;
    }

    bool boxThreadIsGui_ = false;
};

MessageRequest question() {
    MessageRequest r;
    r.caption = "Question";
    r.text = "Overwrite the file?";
    r.buttons = Buttons::YesNo;
    r.icon = Icon::Question;
    return r;
}

}  // namespace

TEST_F(SystemDialogsTest, MessageBoxFromAWorkerAnswersTheWorker) {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Answer answer = AskFromWorker<QMessageBox, Answer>([] { return ShowMessage(question()); },
                                                       [&](QMessageBox& box) {
                                                           text = box.text();
                                                           icon = box.icon();
                                                           box.button(QMessageBox::No)->click();
                                                       });
    EXPECT_TRUE(boxThreadIsGui_);
    EXPECT_EQ(answer, Answer::No);
    EXPECT_EQ(text, "Overwrite the file?");
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST_F(SystemDialogsTest, BoxesOfTheSystemStayOnTopAndTextsAreCodePage1252) {
    MessageRequest error;
    error.caption = "Fehler";
    error.text = "Datei \xE4nderbar? \x80";  // a-umlaut and the euro sign in code page 1252
    error.icon = Icon::Error;
    error.modality = Modality::System;
    bool onTop = false;
    QString text;
    Answer answer =
        AskFromWorker<QMessageBox, Answer>([&] { return ShowMessage(error); },
                                           [&](QMessageBox& box) {
                                               onTop = box.windowFlags() & Qt::WindowStaysOnTopHint;
                                               text = box.text();
                                               box.button(QMessageBox::Ok)->click();
                                           });
    EXPECT_EQ(answer, Answer::Ok);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(text, QString::fromUtf8("Datei \xC3\xA4nderbar? \xE2\x82\xAC"));
}

TEST_F(SystemDialogsTest, EscapeAnswersCancelOrTheOnlyButton) {
    MessageRequest r = question();
    r.buttons = Buttons::YesNoCancel;
    Answer answer = AskFromWorker<QMessageBox, Answer>([&] { return ShowMessage(r); },
                                                       [](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(answer, Answer::Cancel);
    r.buttons = Buttons::Ok;
    answer = AskFromWorker<QMessageBox, Answer>([&] { return ShowMessage(r); },
                                                [](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(answer, Answer::Ok);
}

TEST_F(SystemDialogsTest, SaveDialogFromAWorkerReturnsThePath) {
    auto dir = dialogs_test::FreshDir("save-dialog");
    FileRequest r;
    r.kind = FileRequest::Kind::Save;
    r.title = "Save";
    r.filters = {{"Text files", "*.txt"}};
    r.defaultExtension = "txt";
    r.initialDirectory = dir.string();
    r.fileName = "report";
    std::optional<std::string> chosen = AskFromWorker<QFileDialog, std::optional<std::string>>(
        [&] { return AskFile(r); },
        [](QFileDialog& d) { QMetaObject::invokeMethod(&d, "accept"); });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (dir / "report.txt").string());

    chosen = AskFromWorker<QFileDialog, std::optional<std::string>>(
        [&] { return AskFile(r); }, [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(chosen.has_value());
}

TEST_F(SystemDialogsTest, MissingDocumentIsReportedWithoutOpeningAnything) {
    DocumentRequest r;
    r.path = (dialogs_test::FreshDir("documents") / "missing.pdf").string();
    EXPECT_EQ(OpenDocument(r), kDocFileNotFound);
    r.path = "/no/such/folder/manual.pdf";
    EXPECT_EQ(OpenDocument(r), kDocPathNotFound);
}
