// Popups: scripted answers, popup panels with their own loop, the standard message box.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogs/text_room.h"
#include "support/number_texts.h"
#include "ui_test_support.h"

using namespace uitest;

namespace {

class PopupTest : public UiTest {};

TEST_F(PopupTest, AHookAnswersEveryPopupAndSeesWhatWasAsked) {
    std::vector<UiPopupRequest> asked;
    uiSetPopupHook([&](const UiPopupRequest& r, std::string* path) {
        asked.push_back(r);
        if (r.kind == UI_POPUP_FILE_SELECT) {
            *path = "/tmp/x.cfg";
            return static_cast<int>(UI_FILE_NEW);
        }
        return r.kind == UI_POPUP_CONFIRM ? 1 : 0;
    });
    EXPECT_EQ(UI_OK, uiMessagePopup("Error load language-text", "text"));
    EXPECT_EQ(1, uiConfirmPopup("End", "End the program?"));
    std::string path;
    EXPECT_EQ(UI_FILE_NEW,
              uiFileSelectPopup("/tmp", "a.cfg", "*.cfg;*.txt", "Save", UI_FILE_SAVE, &path));
    EXPECT_EQ("/tmp/x.cfg", path);
    ASSERT_EQ(3u, asked.size());
    EXPECT_EQ(UI_POPUP_MESSAGE, asked[0].kind);
    EXPECT_EQ("Error load language-text", asked[0].title);
    EXPECT_EQ(UI_POPUP_CONFIRM, asked[1].kind);
    EXPECT_EQ("*.cfg;*.txt", asked[2].filter);
    EXPECT_EQ(UI_FILE_SAVE, asked[2].mode);

    // A hook that gives no path counts as cancelled.
    uiSetPopupHook([](const UiPopupRequest&, std::string*) { return 1; });
    EXPECT_EQ(UI_FILE_NONE, uiFileSelectPopup("", "", "", "Open", UI_FILE_LOAD, &path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(UI_ERR_ARGUMENT, uiFileSelectPopup("", "", "", "Open", 7, &path));
}

TEST_F(PopupTest, TheMessageBoxWaitsForTheOperator) {
    bool closed = false;
    QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(QString::fromUtf8("Gr\u00FC\u00DFe"), box->windowTitle());
        closed = true;
        box->accept();
    });
    EXPECT_EQ(UI_OK, uiMessagePopup("Gr\xFC\xDF"
                                    "e",
                                    "body"));
    EXPECT_TRUE(closed);
}

// Qt's own texts and numbers in a language, as the program sets them when the operator picks one.
class QtLanguage {
  public:
    explicit QtLanguage(const QLocale& locale) {
        QLocale::setDefault(locale);
        if (translator_.load(locale, "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&translator_);
    }
    ~QtLanguage() {
        QCoreApplication::removeTranslator(&translator_);
        QLocale::setDefault(saved_);
    }
    QtLanguage(const QtLanguage&) = delete;
    QtLanguage& operator=(const QtLanguage&) = delete;

  private:
    QLocale saved_;
    QTranslator translator_;
};

// Runs `look` on the file dialog once it is open, then closes it.
void WhenTheFileDialogOpens(const std::function<void(QFileDialog&)>& look) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        look(*dialog);
        dialog->reject();
    });
    poll->start(5);
}

// The file list at the dialog's first size: name, size, type and date of every file, and every
// heading, are read whole in both languages; numbers and dates as the language writes them. The
// folder lies deep below a long path, as a test's or an operator's may: the list of folders to
// look in shows it shortened in the middle, the whole path in its tip.
// With VQ4_SCREENSHOT_DIR set, a picture of the dialog in each language is saved there.
TEST_F(PopupTest, TheFileListShowsEveryColumnWholeInBothLanguages) {
    const auto dir = std::filesystem::current_path() / "file-list" /
                     "a folder whose name is longer than the list of folders is wide" /
                     "and another one below it";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "service_record_of_the_scanner.txt") << std::string(49000, 'x');
    std::ofstream(dir / "vq4_configuration.cfg") << std::string(1200, 'x');
    const struct {
        QLocale locale;
        bool decimalComma;
    } languages[] = {{QLocale(QLocale::English, QLocale::UnitedKingdom), false},
                     {QLocale(QLocale::German, QLocale::Germany), true}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale.name().toStdString());
        QtLanguage qt(language.locale);
        std::vector<textroom::Cut> cuts;
        std::string cells;
        int rows = 0;
        QString shownFolder, folderTip;
        WhenTheFileDialogOpens([&](QFileDialog& d) {
            auto* view = d.findChild<QTreeView*>("treeView");
            ASSERT_NE(view, nullptr);
            const QModelIndex root = view->rootIndex();
            // The dialog fits its list once the folder is read: wait for that, then look.
            EXPECT_TRUE(waitFor([&] {
                return view->model()->rowCount(root) >= 2 && textroom::CutTexts(&d).empty();
            }));
            rows = view->model()->rowCount(root);
            for (int r = 0; r < rows; ++r)
                for (int c = 1; c < view->model()->columnCount(root); ++c)
                    cells += view->model()->index(r, c, root).data().toString().toStdString() + "\n";
            EXPECT_TRUE(view->isVisible());
            cuts = textroom::CutTexts(&d);
            auto* folders = d.findChild<QComboBox*>("lookInCombo");
            ASSERT_NE(folders, nullptr);
            shownFolder = textroom::PaintedText(folders);
            folderTip = folders->toolTip();
            if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR"))
                d.grab().save(QString::fromLocal8Bit(look) + "/file_dialog_" +
                              language.locale.name() + ".png");
        });
        std::string path;
        EXPECT_EQ(UI_FILE_NONE, uiFileSelectPopup(dir.c_str(), "", "*.cfg;*.txt", "Load",
                                                  UI_FILE_LOAD, &path));
        EXPECT_GE(rows, 2);
        EXPECT_TRUE(cuts.empty()) << textroom::Describe(cuts);
        EXPECT_TRUE(shownFolder.contains(QChar(0x2026)) &&
                    shownFolder.endsWith("and another one below it"))
            << shownFolder.toStdString();
        EXPECT_EQ(folderTip.toStdString(), dir.string());
        for (const auto& fault : vq4test::NumberFaults(cells, language.decimalComma))
            ADD_FAILURE() << fault.what << ": " << fault.at;
    }
}

int endWithCode(int panel, int, int event, void* data, int, int) {
    if (event == UI_EVENT_COMMIT) uiEndPopup(panel, *static_cast<int*>(data));
    return 0;
}

TEST_F(PopupTest, APopupPanelRunsUntilItsCallbackEndsIt) {
    const int main = uiNewPanel(0, "main", 50, 50, 200, 300);
    uiDisplayPanel(main);
    const int popup = uiNewPanel(main, "message", 20, 20, 100, 200);
    int code = 4;
    uiNewCtrl(popup, UI_CTRL_COMMAND_BUTTON, 2, "OK", 60, 60, 80, 26);
    uiInstallCtrlCallback(popup, 2, endWithCode, &code);
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(uiGetPanelWidget(popup)->isVisible());
        EXPECT_TRUE(uiGetPanelWidget(popup)->isModal());
        QTest::mouseClick(uiGetCtrlWidget(popup, 2), Qt::LeftButton);
    });
    EXPECT_EQ(4, uiRunPopup(popup));
    EXPECT_FALSE(uiGetPanelWidget(popup)->isVisible());
    EXPECT_EQ(UI_ERR_ARGUMENT, uiEndPopup(popup, 1));  // not running any more
}

TEST_F(PopupTest, NestedPopupsEndInnerFirstAndDiscardEndsALoop) {
    const int main = uiNewPanel(0, "main", 50, 50, 200, 300);
    const int outer = uiNewPanel(main, "outer", 10, 10, 100, 150);
    const int inner = uiNewPanel(main, "inner", 30, 30, 100, 150);
    int innerResult = -1;
    QTimer::singleShot(5, [&] {
        // The outer popup is asked to end while the inner one still runs: the inner returns
        // first, then the outer.
        QTimer::singleShot(5, [&] {
            uiEndPopup(outer, 8);
            QTimer::singleShot(5, [&] { uiDiscardPanel(inner); });
        });
        innerResult = uiRunPopup(inner);
    });
    EXPECT_EQ(8, uiRunPopup(outer));
    EXPECT_EQ(0, innerResult);
    EXPECT_EQ(nullptr, uiGetPanelWidget(inner));
}

}  // namespace

namespace {

class InstanceTest : public UiTest {};

TEST_F(InstanceTest, ASecondStartBringsTheFirstToTheFront) {
    const std::string name = "hmi-ui-test-" + std::to_string(QCoreApplication::applicationPid());
    ASSERT_EQ(0, uiCheckForDuplicateInstance(name.c_str()));
    const int main = uiNewPanel(0, "main", 50, 50, 200, 300);
    uiDisplayPanel(main);
    uiSetPanelAttribute(main, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MINIMIZE);
    // The second start (here from this process once more) finds the first and asks it.
    EXPECT_EQ(1, uiCheckForDuplicateInstance(name.c_str()));
    EXPECT_TRUE(waitFor([&] {
        int zoom = -1;
        uiGetPanelAttribute(main, UI_ATTR_WINDOW_ZOOM, &zoom);
        return zoom == UI_WINDOW_NORMAL;
    }));
    // Another program's name is no instance of this one.
    EXPECT_EQ(0, uiCheckForDuplicateInstance((name + "-other").c_str()));
    EXPECT_EQ(UI_ERR_ARGUMENT, uiCheckForDuplicateInstance(""));
}

}  // namespace
