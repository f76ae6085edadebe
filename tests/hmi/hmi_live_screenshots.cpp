// Pictures of the operator program at work (not a test), to be looked at under xvfb-run:
//   xvfb-run -a -s "-screen 0 1280x1024x24" hmi_live_screenshots <output directory> simulate
//   xvfb-run -a -s "-screen 0 1280x1024x24" hmi_live_screenshots <output directory> emulator
// "simulate" runs on the simulated scanner: the live contour, then zoom in, a pan step, the
// automatic fit and the default section. "emulator" starts the scanner emulator (vq4_emulator
// beside this program) on a pseudo terminal as serial port 9 and runs the program against it:
// the loaded configuration's fields on the measure sheet, then on the protected-areas sheet.
// The settings of the run are kept in <output directory>/xdg.

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_seams.h"
#include "app/load_toolbar.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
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
    std::fflush(stdout);
}

// Lets the program run (status ticks, frames) until pred() holds or the time is up.
bool runUntil(const std::function<bool()>& pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        uiDelay(0.1);
    }
    return true;
}

void command(UiCallbackFn callback, int item) {
    callback(session().panelMain, item, UI_EVENT_COMMIT, nullptr, 0, 0);
    uiDelay(0.6);  // the next frames are drawn in the new section
}

// The user level (which may zoom) is entered directly, without the login window.
void logIn() {
    const int r = uiRunLongCall([] { return athSetNewAuthorityLevel(1, ""); });
    std::printf("level 1: %d, now %d\n", r, athGetCurrentLevel());
    funcSetMenu(-1);
    enableTabPanel(-1);
}

// The windows the program opens at the connection wait for the operator: the login (the run
// enters its level directly), the status information and the messages it gives on the simulated
// scanner, which answers no request. The run keeps a picture of each and closes it.
void closeStartupWindows(const QString& prefix) {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [prefix] {
        static const std::pair<const char*, const char*> windows[] = {
            {"TAuthorityDialog", "login"},
            {"QMessageBox", "status_info_message"},
            {"TVQ4StatusInfoDialog", "status_info"}};
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            for (const auto& [type, picture] : windows) {
                if (std::strcmp(w->metaObject()->className(), type) != 0) continue;
                save((prefix + picture).toLocal8Bit().constData());
                w->close();
                return;
            }
        }
    });
    timer->start(200);
}

void simulated() {
    closeStartupWindows("sim_");
    const bool ready = runUntil(
        [] { return funcGetStartFlag() == 0 && measurePeer().measure_plot_handles[0] != 0; }, 120);
    std::printf("start-up %s\n", ready ? "done" : "NOT done");
    save("sim_live");
    logIn();
    command(ZoomCallback, MENU_MAIN_VIEW_ZOOM);
    command(ZoomCallback, MENU_MAIN_VIEW_ZOOM);
    save("sim_zoom");
    command(ButtonLeftCallback, PANEL_MAIN_BUTTON_LEFT);
    command(ButtonUpCallback, PANEL_MAIN_BUTTON_UP);
    save("sim_pan");
    command(ButtonRoseCallback, PANEL_MAIN_BUTTON_ROSE);
    save("sim_fit");
    command(DefaultZoomCallback, MENU_MAIN_VIEW_ALL);
    save("sim_default");
    uiQuitUserInterface(0);
}

void emulated() {
    closeStartupWindows("emu_");
    const bool ready = runUntil(
        [] {
            return stsConfigSource() == 1 &&
                   framePages().protect->field(framePages().protect->activeFieldIndex()).plot !=
                       0 &&
                   measurePeer().measure_plot_handles[0] != 0;
        },
        120);
    std::printf("configuration %s\n", ready ? "loaded" : "NOT loaded");
    std::fflush(stdout);
    runUntil([] { return false; }, 2.0);
    save("emu_measure");
    // The scanner switches its couple: the display follows.
    const int before = framePages().protect->activeFieldIndex();
    runUntil([before] { return framePages().protect->activeFieldIndex() != before; }, 20);
    runUntil([] { return false; }, 1.0);
    save("emu_measure_next_couple");
    command(ModeProtectedCallback, MENU_MAIN_OPTIONS_MODE_PROTECTED);
    runUntil([] { return false; }, 2.0);
    save("emu_protect");
    uiQuitUserInterface(0);
}

}  // namespace

int main(int argc, char** argv) {
    hmiInstallProgramParts(hmiProgramPages());
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    const std::string mode = argc > 2 ? argv[2] : "simulate";
    QDir().mkpath(g_dir);
    const std::string xdg = QDir(g_dir).filePath("xdg").toStdString();
    std::filesystem::create_directories(xdg);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    hmiHooks().instanceName = "vq4_hmi_live_screenshots";

    char name[] = "hmi_live_screenshots";
    char source[] = "-source";
    char simulate[] = "simulate";
    if (mode != "emulator") {
        hmiHooks().mainPanelShown = simulated;
        char* args[] = {name, source, simulate, nullptr};
        return hmiMain(3, args);
    }

    const std::string emulator =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vq4_emulator").string();
    QProcess scanner;
    scanner.start(QString::fromStdString(emulator), {"--port", "9", "--switch", "6", "--motion"});
    if (!scanner.waitForStarted(10000) || !scanner.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the emulator did not start: %s\n", emulator.c_str());
        return 1;
    }
    // Serial port 9 reaches the emulator; the status information is read without its window.
    const std::string layout =
        (std::filesystem::path(emulator).parent_path() / "config_files/vq4_pccfglayout.cfg")
            .string();
    initPcCfgManagerDLL("VQ4-configprogram", layout.c_str());
    pcCfgWriteIntParameter("COM", 9);
    donePcCfgManagerDLL();
    hmiLibrary().dialogs.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF, int) {
        vqDgnStoreVQID();
        return vqReadSFDistanceValues(minSF, maxPSF);
    };
    hmiHooks().mainPanelShown = emulated;
    char* args[] = {name, nullptr};
    const int rc = hmiMain(1, args);
    scanner.terminate();
    scanner.waitForFinished(10000);
    return rc;
}
