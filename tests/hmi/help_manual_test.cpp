// The manuals of the help menu when no viewer shows them: the box names the manual's full path,
// so that the operator can open it by hand; a manual that is not shipped is named where it was
// looked for.

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/language.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "support/box_text.h"

using namespace hmitest;
namespace fs = std::filesystem;

namespace {

// A desktop where no opener can show a document: here none is found at all, which fails the
// same way as an opener that ends with "no method available" (how the opener's end is judged is
// tested with the system dialogs), and never depends on how busy the machine is.
class NoViewer {
  public:
    NoViewer() {
        const fs::path dir = fs::current_path() / "no-viewer";
        fs::create_directories(dir);
        const char* path = std::getenv("PATH");
        saved_ = path != nullptr ? path : "";
        setenv("PATH", dir.c_str(), 1);
    }
    ~NoViewer() { setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

// The texts of every box the library shows, each closed once read; with VQ4_SCREENSHOT_DIR set
// the first is saved there under the picture name.
class Boxes {
  public:
    explicit Boxes(const std::string& picture) {
        QObject::connect(&poll_, &QTimer::timeout, [this, picture] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible()) continue;
                texts.push_back(vq4test::BoxText(*box).toStdString());
                if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
                    dir != nullptr && texts.size() == 1)
                    box->grab().save(QString::fromStdString(std::string(dir) + "/" + picture));
                box->buttons().value(0)->click();
            }
        });
        poll_.start(10);
    }
    std::vector<std::string> texts;

  private:
    QTimer poll_;
};

// A message of the language file (code page 1252) as the box shows it; its umlauts are the
// same in Latin-1.
std::string message(const char* id) {
    return QString::fromLatin1(langGetTextFromID("MESSAGE_MAINPANEL", id)).toStdString();
}

std::string withPath(const std::string& text, const fs::path& path) {
    const size_t at = text.find("%s");
    return at == std::string::npos ? text
                                   : text.substr(0, at) + path.string() + text.substr(at + 2);
}

}  // namespace

TEST_F(MainPanelTest, AManualThatNoViewerShowsIsNamedByItsFullPath) {
    grant({"VIEW_HELP"});
    endStartPhase();
    NoViewer noViewer;
    const fs::path program = programDirectory();
    struct Case {
        const char* what;
        UiCallbackFn command;
        const char* id;      // of the manual's name in the language file
        const char* answer;  // the message
    };
    const Case cases[] = {
        {"quick guide", ShowShortManualCallback, "PDF_SHORT", "MSG_ERROR_NO_PDF_VIEWER"},
        {"software manual", ShowSoftwareManualCallback, "PDF_SOFTWARE", "MSG_ERROR_NO_PDF_VIEWER"},
        {"error codes", ShowErrorManualCallback, "PDF_ERRORCODE", "MSG_ERROR_NO_PDF_VIEWER"},
        // Not shipped: the box names where it was looked for.
        {"hardware manual", ShowHardwareManualCallback, "PDF_HARDWARE", "MSG_ERROR_SHOW_PDF_FILE"},
    };
    // The manuals follow the language: each language's boxes name its own manuals.
    for (const char* language : {"english", "german"}) {
        ASSERT_EQ(0, langReadFromFile((program / "config_files" /
                                       (std::string("vq4language_") + language + ".cfg"))
                                          .c_str()));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.what);
            const fs::path manual = program / langGetTextFromID("MANUAL", c.id);
            Boxes boxes(std::string("manual_") + c.id + "_" + language + ".png");
            c.command(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
            ASSERT_TRUE(waitFor([&] { return !boxes.texts.empty(); }));
            EXPECT_EQ(boxes.texts, std::vector<std::string>{withPath(message(c.answer), manual)});
            EXPECT_TRUE(manual.is_absolute());
        }
    }
}

// The help menu offers the manuals that are shipped and no item that could only fail: the
// hardware manual, which the program does not ship, is not among the items the menu shows.
TEST_F(MainPanelTest, TheHelpMenuShowsOnlyTheManualsThatAreShipped) {
    grant({"VIEW_HELP"});
    endStartPhase();
    const fs::path program = programDirectory();
    auto* window = qobject_cast<QMainWindow*>(uiGetPanelWidget(session().panelMain));
    ASSERT_NE(nullptr, window);
    for (const char* language : {"english", "german"}) {
        SCOPED_TRACE(language);
        ASSERT_EQ(0, langReadFromFile((program / "config_files" /
                                       (std::string("vq4language_") + language + ".cfg"))
                                          .c_str()));
        funcInitLanguageMenu();
        const QString help = QString::fromLatin1(langGetTextFromID("MENU_MAIN", "MENU_MAIN_HELP"));
        QMenu* menu = nullptr;
        for (QAction* a : window->menuBar()->actions())
            if (a->menu() != nullptr && QString(a->text()).remove('&') == help) menu = a->menu();
        ASSERT_NE(nullptr, menu) << help.toStdString();
        std::vector<std::string> shown;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                shown.push_back(QString(a->text()).remove('&').toStdString());
        const auto item = [](const char* id) {
            return QString::fromLatin1(langGetTextFromID("MENU_MAIN", id)).toStdString();
        };
        const std::pair<const char*, const char*> shipped[] = {
            {"MENU_MAIN_HELP_PDFSHORT", "PDF_SHORT"},
            {"MENU_MAIN_HELP_PDFSOFT", "PDF_SOFTWARE"},
            {"MENU_MAIN_HELP_PDFERR", "PDF_ERRORCODE"}};
        for (const auto& [id, manual] : shipped) {
            ASSERT_TRUE(fs::exists(program / langGetTextFromID("MANUAL", manual))) << manual;
            EXPECT_NE(std::find(shown.begin(), shown.end(), item(id)), shown.end()) << item(id);
        }
        EXPECT_EQ(std::find(shown.begin(), shown.end(), item("MENU_MAIN_HELP_PDFHARD")),
                  shown.end());
    }
    const std::string english = (program / "config_files" / "vq4language_english.cfg").string();
    ASSERT_EQ(0, langReadFromFile(english.c_str()));
    funcInitLanguageMenu();
}
