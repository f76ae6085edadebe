// The Qt side of the system dialogs: every request runs on the GUI thread, whichever thread
// asks, and the answer returns to the asking thread.
#include "platform/system_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclqttranslation.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "foundation/msc_deferred_notice.h"
#include "support/box_text.h"
#include "support/number_texts.h"
#include "text_room.h"
#include "vq4/mscinterface.h"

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
                                                           text = vq4test::BoxText(box);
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
                                               text = vq4test::BoxText(box);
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

namespace {

// The lines of a label as it lays its text out for painting: a rich text's document, or the
// plain text wrapped at the label's width as a word-wrapped label paints it.
QStringList LaidOutLines(const QLabel& label) {
    QStringList lines;
    if (const auto* document = label.findChild<QTextDocument*>()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i)
                lines << block.text().mid(layout->lineAt(i).textStart(),
                                          layout->lineAt(i).textLength());
        }
        return lines;
    }
    QTextOption wrap;
    wrap.setWrapMode(label.wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::ManualWrap);
    for (const QString& paragraph : label.text().split('\n')) {
        QTextLayout layout(paragraph, label.font());
        layout.setTextOption(wrap);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(label.contentsRect().width());
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i)
            lines << paragraph.mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    }
    return lines;
}

}  // namespace

// A file name in a box is read and copied whole: the settings file set aside at the start names
// its new name on a line of its own, and no hyphen, slash or blank in it breaks that line, in
// either language. The box stays on the screen.
TEST_F(SystemDialogsTest, AFileNameInABoxIsNeverBrokenAcrossLines) {
    const std::string paths[] = {
        "/home/schichtleitung-halle-3/.config/Tarvo/settings.reg.too-large-20260314-101522",
        "/home/Max Mustermann-Schulze/.config/Tarvo/settings.reg.too-large-20260314-101522-2",
    };
    for (const char* lang : {"english", "german"}) {
        const auto language =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        for (const std::string& path : paths) {
            SCOPED_TRACE(std::string(lang) + ": " + path);
            QStringList lines;
            QRect box;
            AskFromWorker<QMessageBox, int>(
                [&] {
                    MscDeferredNotice::Add("MESSAGE_MAINPANEL", "MSG_SETTINGS_FILE_SET_ASIDE",
                                           path);
                    return 0;
                },
                [&](QMessageBox& shown) {
                    if (auto* label = shown.findChild<QLabel*>("qt_msgbox_label"))
                        lines = LaidOutLines(*label);
                    box = shown.frameGeometry();
                    // Kept for a look by eye when VQ4_SCREENSHOT_DIR names a folder.
                    if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"); dir && &path == paths)
                        shown.grab().save(
                            QString("%1/settings_set_aside_box_%2.png").arg(dir, lang));
                    shown.button(QMessageBox::Ok)->click();
                });
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines.contains(QString::fromStdString(path)))
                << "laid out as:\n"
                << lines.join("|\n").toStdString();
            EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(box));
        }
    }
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

// The file list's date column follows the program's language, not the system's locale.
TEST_F(SystemDialogsTest, TheFileListWritesDatesInTheProgramsLanguage) {
    auto dir = dialogs_test::FreshDir("dates");
    std::ofstream(dir / "report.txt") << "x";
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FileRequest r;
    r.kind = FileRequest::Kind::Open;
    r.title = "Open";
    r.initialDirectory = dir.string();
    QString shown, wanted;
    AskFromWorker<QFileDialog, std::optional<std::string>>(
        [&] { return AskFile(r); },
        [&](QFileDialog& d) {
            QAbstractItemModel* model = d.proxyModel();
            auto* files = d.findChild<QFileSystemModel*>();
            if (!model) model = files;
            ASSERT_NE(files, nullptr);
            const QString path = QString::fromStdString((dir / "report.txt").string());
            const QModelIndex source = files->index(path, 3);
            const QModelIndex row = d.proxyModel() ? d.proxyModel()->mapFromSource(source) : source;
            wanted = QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            shown = model->data(row).toString();
            d.reject();
        });
    QLocale::setDefault(saved);
    EXPECT_FALSE(wanted.isEmpty());
    EXPECT_EQ(shown.toStdString(), wanted.toStdString());
}

// The file list's name, size, type and date are read whole in both languages once the dialog
// has listed its folder: no cell and no heading is cut; sizes are written as the language does.
// The folder lies deep below a long path, as a test's or an operator's may: the list of folders
// to look in shows it shortened in the middle, the whole path in its tip.
TEST_F(SystemDialogsTest, TheFileListShowsSizeTypeAndDateWhole) {
    const auto dir = dialogs_test::FreshDir("columns") /
                     "a folder whose name is longer than the list of folders is wide" /
                     "and another one below it";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "service_record_of_the_scanner.txt") << std::string(49000, 'x');
    std::ofstream(dir / "vq4_configuration.cfg") << std::string(1200, 'x');
    const QLocale saved;
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        auto language = dialogs_test::ScopedLanguage::Shipped(file);
        // Qt's own texts ("Gr\xC3\xB6\xC3\x9Fe", "Typ") in the language, as the program sets them.
        VclQtTranslation::Apply(
            (std::filesystem::path(std::getenv("VQ4_CONFIG_FILES")) / file).string());
        QLocale::setDefault(std::string(file).find("german") != std::string::npos
                                ? QLocale(QLocale::German, QLocale::Germany)
                                : QLocale(QLocale::English, QLocale::UnitedKingdom));
        FileRequest r;
        r.kind = FileRequest::Kind::Open;
        r.title = "Open";
        r.initialDirectory = dir.string();
        std::vector<textroom::Cut> cuts;
        std::string sizes;
        int rows = 0;
        QString shownFolder, folderTip;
        AskFromWorker<QFileDialog, std::optional<std::string>>(
            [&] { return AskFile(r); },
            [&](QFileDialog& d) {
                auto* view = d.findChild<QTreeView*>("treeView");
                ASSERT_NE(view, nullptr);
                const QModelIndex root = view->rootIndex();
                // The dialog fits its list once the folder is read: wait for that, then look.
                WaitFor([&] {
                    return view->model()->rowCount(root) >= 2 && textroom::CutTexts(&d).empty();
                });
                rows = view->model()->rowCount(root);
                cuts = textroom::CutTexts(&d);
                auto* folders = d.findChild<QComboBox*>("lookInCombo");
                ASSERT_NE(folders, nullptr);
                shownFolder = textroom::PaintedText(folders);
                folderTip = folders->toolTip();
                for (int r = 0; r < rows; ++r)
                    sizes += view->model()->index(r, 1, root).data().toString().toStdString() + "\n";
                d.reject();
            });
        EXPECT_GE(rows, 2);
        EXPECT_TRUE(cuts.empty()) << textroom::Describe(cuts);
        EXPECT_TRUE(shownFolder.contains(QChar(0x2026)) &&
                    shownFolder.endsWith("and another one below it"))
            << shownFolder.toStdString();
        EXPECT_EQ(folderTip.toStdString(), dir.string());
        const bool german = std::string(file).find("german") != std::string::npos;
        EXPECT_TRUE(vq4test::NumberFaults(sizes, german).empty()) << sizes;
    }
    QLocale::setDefault(saved);
    VclQtTranslation::Apply(
        (std::filesystem::path(std::getenv("VQ4_CONFIG_FILES")) / "vq4language_english.cfg")
            .string());
}

TEST_F(SystemDialogsTest, MissingDocumentIsReportedWithoutOpeningAnything) {
    DocumentRequest r;
    r.path = (dialogs_test::FreshDir("documents") / "missing.pdf").string();
    EXPECT_EQ(OpenDocument(r), kDocFileNotFound);
    r.path = "/no/such/folder/manual.pdf";
    EXPECT_EQ(OpenDocument(r), kDocPathNotFound);
}

namespace {

// A stand-in for the desktop's opener, first on the PATH of this test process: it notes its
// arguments, one per line, then does what the case asks.
class FakeOpener {
  public:
    explicit FakeOpener(const std::string& body) : dir_(dialogs_test::FreshDir("opener")) {
        const std::filesystem::path script = dir_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << (dir_ / "arguments").string() << "'\n"
                              << body << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeOpener() { ::setenv("PATH", savedPath_.c_str(), 1); }
    const std::filesystem::path& Dir() const { return dir_; }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / "arguments");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

  private:
    std::filesystem::path dir_;
    std::string savedPath_;
};

}  // namespace

// The desktop's opener is judged by how it ends: "no method available" (its status 3) and
// every other failure mean that no viewer shows the document; an opener still running after a
// short wait is a viewer it waits on. The GUI thread keeps painting meanwhile.
TEST_F(SystemDialogsTest, TheDocumentsOpenerIsJudgedByItsExitStatus) {
    const std::filesystem::path docs = dialogs_test::FreshDir("docs");
    const std::filesystem::path pdf = docs / "a manual; $(x).pdf";
    std::ofstream(pdf) << "%PDF-1.4";
    struct Case {
        const char* what;
        std::string body;
        int result;
        bool waits;  // the opener outlives the wait
    };
    const std::string release = (docs / "release").string();
    const std::filesystem::path released = docs / "released";
    const Case cases[] = {
        {"opened", "exit 0", 0, false},
        {"no method available", "exit 3", kDocNoAssociation, false},
        {"the opener failed", "exit 4", kDocNoAssociation, false},
        {"killed", "kill -9 $$", kDocNoAssociation, false},
        {"a viewer it waits on",
         "while [ ! -e '" + release + "' ]; do sleep 0.05; done; : > '" + released.string() + "'",
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The release of the case before must not end this case's viewer before it waits.
        std::filesystem::remove(release);
        FakeOpener opener(c.body);
        // An opener that ends is waited for as long as any wait of the tests: a busy machine
        // never makes it one that outlives the wait.
        SetOpenerWaitMs(c.waits ? 2000 : vq4test::kWaitMs);
        bool served = false;
        QObject scope;  // the check goes with this case
        QTimer::singleShot(0, &scope, [&] { served = true; });
        EXPECT_EQ(OpenDocument({pdf.string(), "", ""}), c.result);
        if (c.waits) {
            EXPECT_TRUE(served) << "the GUI thread served its events while it waited";
        }
        // The path reaches the opener as one argument, untouched by any shell.
        EXPECT_TRUE(WaitFor([&] { return !opener.Arguments().empty(); }));
        EXPECT_EQ(opener.Arguments(), std::vector<std::string>{pdf.string()});
        // Only the viewer that waits is released (made earlier, it would not wait at all), and
        // it has ended before the test goes on: left running, it would outlive the test's folder.
        if (c.waits) {
            std::ofstream(release) << "";
            EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(released); }));
        }
    }
    SetOpenerWaitMs(0);
    // Without any opener on the path.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ::setenv("PATH", dialogs_test::FreshDir("empty-path").c_str(), 1);
    EXPECT_EQ(OpenDocument({pdf.string(), "", ""}), kDocNoAssociation);
    ::setenv("PATH", saved.c_str(), 1);
}

// The stock opener tries its fallbacks one after the other and may fail long after the wait;
// taken for a viewer then, it is watched on without holding the windows, and its failure brings
// the box with the document's full path however late. An opener that runs as a viewer does and
// then ends well brings none. The test says when each opener ends.
TEST_F(SystemDialogsTest, AnOpenerThatFailsAfterTheWaitStillBringsTheBoxWithTheFullPath) {
    const auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    const std::filesystem::path docs = dialogs_test::FreshDir("late-docs");
    const std::filesystem::path pdf = docs / "manual.pdf";
    std::ofstream(pdf) << "%PDF-1.4";
    const std::string end = (docs / "end").string();
    struct Case {
        const char* what;
        int status;
        bool box;
    } cases[] = {{"no viewer after all its fallbacks", 3, true}, {"a viewer closed", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOpener opener("while [ ! -e '" + end + "' ]; do sleep 0.05; done\nexit " +
                          std::to_string(c.status));
        SetOpenerWaitMs(50);
        std::vector<std::string> boxes;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&boxes] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible()) continue;
                boxes.push_back(vq4test::BoxText(*box).toStdString());
                box->buttons().value(0)->click();
            }
        });
        poll.start(10);
        EXPECT_EQ(mscLaunchFile(pdf.c_str(), "", ""), 0);
        EXPECT_EQ(1, VclSystemDialogs::OpenersWatched());
        EXPECT_TRUE(boxes.empty());
        std::ofstream(end) << "";
        EXPECT_TRUE(WaitFor([] { return VclSystemDialogs::OpenersWatched() == 0; }));
        poll.stop();
        if (c.box) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::string::npos, boxes[0].find(pdf.string())) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        std::filesystem::remove(end);
    }
    SetOpenerWaitMs(0);
}
