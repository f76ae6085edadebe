// Pictures of the message a refused area file gives, with the library's reason on its second
// line, in English and German (not a test). Runs the program on the simulated scanner with
// settings of its own in the output directory; the file is a damaged one, an empty one or a
// folder:
//   xvfb-run -a -s "-screen 0 1280x1024x24" load_failure_screenshots <output directory>
//       [1|2] [damaged|empty|folder]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/hmi_main.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "library/dll_exports.h"
#include "program_pages.h"
#include "ui/ui.h"

namespace {

QString g_dir;
std::string g_name;
std::string g_kind;

void run() {
    // A file that is no area file: the library refuses it and logs why.
    const std::string junk = (QDir(g_dir).filePath("junk.are")).toStdString();
    QDir(g_dir).rmdir("junk.are");
    QFile::remove(QString::fromStdString(junk));
    if (g_kind == "folder")
        QDir(g_dir).mkpath("junk.are");
    else
        std::ofstream(junk) << (g_kind == "empty" ? "" : "not an area\n");
    std::uint32_t area = 0;
    createConConfigArea(&area, 0);
    mscTakeLastErrorReason();
    conLoadArea(area, junk.c_str());
    funcCallLoadFailurePopup("MSG_ERROR_LOAD_CONTOUR_FROM_FILE");
    deleteConArea(&area);
    uiQuitUserInterface(0);
}

void grab(int panel) {
    uiProcessDrawEvents();
    uiDelay(0.3);
    const QString path = QDir(g_dir).filePath(QString::fromStdString(g_name) + ".png");
    QPixmap picture;
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen != nullptr && QGuiApplication::platformName() != "offscreen")
        picture = screen->grabWindow(0);
    if (picture.isNull())
        if (QWidget* w = uiGetPanelWidget(panel)) picture = w->grab();
    std::printf("%s %s\n", picture.save(path) ? "saved" : "FAILED", path.toLocal8Bit().constData());
    uiEndPopup(panel, 0);
}

}  // namespace

int main(int argc, char** argv) {
    hmiInstallProgramParts(hmiProgramPages());
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    const int language = argc > 2 ? std::atoi(argv[2]) : 1;
    g_kind = argc > 3 ? argv[3] : "damaged";
    g_name = std::string(language == 2 ? "load_failure_german" : "load_failure_english") +
             (g_kind == "damaged" ? "" : "_" + g_kind);
    QDir().mkpath(g_dir);
    // Settings of this run only: the language chosen, nothing of the user's touched.
    const QString config = QDir(g_dir).filePath("config");
    QDir().mkpath(config + "/Tarvo");
    std::ofstream((config + "/Tarvo/settings.reg").toStdString())
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\n"
        << "\"LANGUAGE\"=dword:0000000" << language << "\n";
    setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    hmiHooks().instanceName = "vq4_hmi_load_failure_screenshots";
    hmiHooks().mainPanelShown = run;
    hmiHooks().messagePanelShown = grab;
    char name[] = "load_failure_screenshots";
    char source[] = "-source";
    char simulate[] = "simulate";
    char* args[] = {name, source, simulate, nullptr};
    return hmiMain(3, args);
}
