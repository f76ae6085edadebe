// Pictures of the operator program's main window on each tab page (not a test). Runs the
// program on the simulated scanner, ends the start phase as the status processing would, shows
// each page and saves a picture of the window:
//   xvfb-run -a -s "-screen 0 1280x1024x24" hmi_screenshots <output directory>
// Also saves the protected-areas page with every right granted, to see all buttons enabled.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/authority.h"
#include "app/hmi_main.h"
#include "app/hmi_seams.h"
#include "app/load_toolbar.h"
#include "program_pages.h"
#include "ui/ui.h"

namespace {

QString g_dir;

void save(const char* name) {
    uiProcessDrawEvents();
    uiDelay(0.3);
    QWidget* window = uiGetPanelWidget(session().panelMain);
    const QString path = QDir(g_dir).filePath(QString::fromLatin1(name) + ".png");
    QPixmap picture;
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen != nullptr && QGuiApplication::platformName() != "offscreen")
        picture = screen->grabWindow(0);
    if (picture.isNull() && window != nullptr) picture = window->grab();
    std::printf("%s %s\n", picture.save(path) ? "saved" : "FAILED", path.toLocal8Bit().constData());
}

void showPage(int page) {
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, page, 1);
}

void run() {
    save("main_startup");
    // The start phase ends with the first status ticks; here at once.
    funcResetStartFlag();
    funcSetMenu(-1);
    enableTabPanel(-1);
    const struct {
        int page;
        const char* name;
    } pages[] = {{session().handleMeasure, "main_measure"},
                 {session().handleConfig, "main_config"},
                 {session().handleProtect, "main_protect"},
                 {session().handleDiagnosis, "main_diagnosis"}};
    for (const auto& p : pages) {
        showPage(p.page);
        save(p.name);
    }
    hmiLibrary().authority.checkAction = [](const char*) { return 1; };
    showPage(session().handleMeasure);
    showPage(session().handleProtect);
    save("main_protect_all_rights");
    showPage(session().handleConfig);
    save("main_config_all_rights");
    uiQuitUserInterface(0);
}

}  // namespace

int main(int argc, char** argv) {
    hmiInstallProgramParts(hmiProgramPages());
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    QDir().mkpath(g_dir);
    hmiHooks().instanceName = "vq4_hmi_screenshots";
    hmiHooks().mainPanelShown = run;
    char name[] = "hmi_screenshots";
    char source[] = "-source";
    char simulate[] = "simulate";
    char* args[] = {name, source, simulate, nullptr};
    return hmiMain(3, args);
}
