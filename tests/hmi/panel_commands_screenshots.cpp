// Pictures of the main window's menus opened, with their Alt+letters and shortcuts (not a
// test). Runs the program on the simulated scanner with every right granted and saves one
// picture of the screen per menu of the menu bar:
//   xvfb-run -a -s "-screen 0 1280x1024x24" panel_commands_screenshots <output directory>

#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

#include "app/authority.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_seams.h"
#include "app/load_toolbar.h"
#include "program_pages.h"
#include "ui/ui.h"

namespace {

QString g_dir;

void save(const QString& name) {
    uiProcessDrawEvents();
    uiDelay(0.3);
    QPixmap picture;
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
        picture = screen->grabWindow(0);
    const QString path = QDir(g_dir).filePath(name + ".png");
    std::printf("%s %s\n", picture.save(path) ? "saved" : "FAILED", path.toLocal8Bit().constData());
}

void run() {
    // The status processing would ask its own questions meanwhile.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
    hmiLibrary().authority.checkAction = [](const char*) { return 1; };
    funcResetStartFlag();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
    funcSetMenu(-1);
    enableTabPanel(-1);
    auto* window = qobject_cast<QMainWindow*>(uiGetPanelWidget(session().panelMain));
    QMenuBar* bar = window != nullptr ? window->menuBar() : nullptr;
    if (bar == nullptr) {
        uiQuitUserInterface(1);
        return;
    }
    int n = 0;
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (menu == nullptr) continue;
        menu->popup(bar->mapToGlobal(bar->actionGeometry(title).bottomLeft()));
        // The sub-menus of the options and protective-field menus open beside it.
        for (QAction* item : menu->actions())
            if (item->menu() != nullptr && item->isEnabled())
                item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
        save(QString("menu_%1").arg(++n));
        for (QAction* item : menu->actions())
            if (item->menu() != nullptr) item->menu()->hide();
        menu->hide();
    }
    uiQuitUserInterface(0);
}

}  // namespace

int main(int argc, char** argv) {
    hmiInstallProgramParts(hmiProgramPages());
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    QDir().mkpath(g_dir);
    hmiHooks().instanceName = "vq4_panel_commands_screenshots";
    hmiHooks().mainPanelShown = run;
    char name[] = "panel_commands_screenshots";
    char source[] = "-source";
    char simulate[] = "simulate";
    char* args[] = {name, source, simulate, nullptr};
    return hmiMain(3, args);
}
