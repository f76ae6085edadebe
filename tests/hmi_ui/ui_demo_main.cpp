// A small demo panel of the panel layer: menu bar, tab sheets with a toolbar, status fields, a
// table and a popup. With --screenshot FILE it saves a picture of the screen and ends.

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstring>
#include <string>

#include "ui/ui.h"

namespace {

// Builds one window through the panel layer's calls, fills it with fixed sample data and hands
// control to the event loop. The parts are created in order of need: panel, menu bar, tab pages, a
// toolbar whose buttons refer to menu items, then table, fields and timer, with the panel
// displayed last. From then on callbacks and timers do the work: ticks rewrite the status line,
// and closing the window or a commit on Exit ends the loop. Ids count per handle they are passed
// with, so MENU_FILE on the bar and TAB on the panel can both be 2.
enum {
    MENU_FILE = 2,
    ITEM_EXIT = 9,
    MENU_VIEW = 10,
    ITEM_ZOOM = 11,
    ITEM_UNZOOM = 12,
    ITEM_COLOR = 29,
    TAB = 2,
    STATUS_CONNECT = 20,
    STATUS_MODE = 21,
    STATUS_LINE = 22,
    TABLE = 30,
    TIMER = 40
};

// Only a commit ends the loop; other events are answered with 0, which lets the layer go on
// handling them.
int quitCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) uiQuitUserInterface(0);
    return 0;
}

// The layer leaves a panel open when its close box is used and only reports the event, so without
// this the loop would go on running.
int panelCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_CLOSE) uiQuitUserInterface(0);
    return 0;
}

// The count is raised before it is printed, so the first tick replaces the initial text with "tick
// 1".
int tickCallback(int panel, int, int event, void*, int, int) {
    static int ticks = 0;
    if (event == UI_EVENT_TIMER_TICK)
        uiSetCtrlVal(panel, STATUS_LINE, ("tick " + std::to_string(++ticks)).c_str());
    return 0;
}

void writeIcon(const char* path, QColor color) {
    QImage image(24, 24, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the area around the disc has to be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::black);
    p.drawEllipse(3, 3, 18, 18);
    image.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    uiInitRunTime(argc, argv);
    const char* shot = nullptr;
    // Stops one short of the end so that argv[i + 1] is a real argument: a trailing --screenshot
    // without a file name is ignored. If the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0) shot = argv[i + 1];

    // The toolbar items below are given these paths, so the files are written before the toolbar
    // is built.
    writeIcon("/tmp/hmi_ui_demo_zoom_in.png", QColor(0x30, 0x90, 0xF0));
    writeIcon("/tmp/hmi_ui_demo_zoom_out.png", QColor(0xF0, 0x90, 0x30));
    writeIcon("/tmp/hmi_ui_demo_exit.png", QColor(0xE0, 0x30, 0x30));

    const int panel = uiNewPanel(0, "VQ4 panel layer demo", 40, 40, 420, 720);
    uiInstallPanelCallback(panel, panelCallback, nullptr);
    const int bar = uiNewMenuBar(panel);
    uiNewMenu(bar, 0, MENU_FILE, "File");
    uiNewMenuItem(bar, MENU_FILE, ITEM_EXIT, "Exit", quitCallback, nullptr);
    uiNewMenu(bar, 0, MENU_VIEW, "View");
    uiNewMenuItem(bar, MENU_VIEW, ITEM_ZOOM, "Zoom", nullptr, nullptr);
    uiNewMenuItem(bar, MENU_VIEW, ITEM_UNZOOM, "Unzoom", nullptr, nullptr);
    uiNewMenuSeparator(bar, MENU_VIEW);
    uiNewMenuItem(bar, MENU_VIEW, ITEM_COLOR, "Inverted colours", nullptr, nullptr);
    uiSetMenuBarAttribute(bar, ITEM_COLOR, UI_ATTR_CHECKED, 1);
    uiSetMenuBarAttribute(bar, ITEM_UNZOOM, UI_ATTR_DIMMED, 1);

    uiNewTabCtrl(panel, TAB, 25, 15, 80, 690);
    // The page handle also serves as a panel handle: the toolbar and its ring are addressed
    // through measure, not through panel.
    const int measure = uiTabAddPage(panel, TAB, "MEASURE");
    const int config = uiTabAddPage(panel, TAB, "CONFIGURATION");
    const int protect = uiTabAddPage(panel, TAB, "PROTECTION");
    uiTabAddPage(panel, TAB, "DIAGNOSIS");
    uiTabSetPageColor(panel, TAB, measure, 0xFFFF00);
    uiTabSetPageColor(panel, TAB, config, 0x00FF00);
    uiTabSetPageColor(panel, TAB, protect, 0x00FF00);

    const int tb = uiToolbarNew(measure, bar, 0, 0);
    // Bound to a menu item by id, so no callback is passed here; the menu bar has to exist first.
    uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 1, "Zoom out", UI_TB_BIND_MENU_ITEM,
                        ITEM_UNZOOM, nullptr, nullptr, "/tmp/hmi_ui_demo_zoom_out.png");
    uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 1, "Zoom in", UI_TB_BIND_MENU_ITEM,
                        ITEM_ZOOM, nullptr, nullptr, "/tmp/hmi_ui_demo_zoom_in.png");
    uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_SEPARATOR, 1, "", UI_TB_BIND_NONE, 0, nullptr,
                        nullptr, "");
    // The result is the item's position, which the width call takes. The list calls need a control
    // id instead, so that is looked up by the description, which must match the text given here.
    const int ringPos = uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_RING, 1, "Select area",
                                            UI_TB_BIND_NONE, 0, nullptr, nullptr, "");
    uiToolbarSetItemWidth(tb, ringPos, 160);
    int ring = 0;
    uiToolbarGetCtrlFromDescription(tb, "Select area", &ring);
    // Even i gives PSF and odd i gives OSF, numbered i / 2 + 1: 0 is PSF 1, 1 is OSF 1, 2 is PSF
    // 2, 13 is OSF 7. The value stored with an entry is i.
    for (int i = 0; i < 14; ++i) {
        const std::string name = std::string(i % 2 ? "OSF " : "PSF ") + std::to_string(i / 2 + 1);
        uiInsertListItem(measure, ring, UI_LIST_END, name.c_str(), i);
    }
    uiSetCtrlIndex(measure, ring, 2);
    uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_SEPARATOR, 1, "", UI_TB_BIND_NONE, 0, nullptr,
                        nullptr, "");
    const int exitPos =
        uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 1, "Exit", UI_TB_BIND_MENU_ITEM,
                            ITEM_EXIT, nullptr, nullptr, "/tmp/hmi_ui_demo_exit.png");
    uiToolbarDimItem(tb, exitPos, 1);
    uiToolbarDisplay(tb);

    uiNewCtrl(panel, UI_CTRL_TABLE, TABLE, "Motion", 150, 62, 384, 100);
    uiSetTableSize(panel, TABLE, 3, 4);
    for (int c = 1; c <= 4; ++c) {
        uiSetTableColumnLabel(panel, TABLE, c, ("Col " + std::to_string(c)).c_str());
        uiSetTableColumnWidth(panel, TABLE, c, 70);
    }
    // Rows and columns count from 1. A cell shows its own place: row 2, column 3 holds 2003.
    for (int r = 1; r <= 3; ++r) {
        uiSetTableRowLabel(panel, TABLE, r,
                           ("12.24\xB0  [" + std::to_string(r * 34) + "]").c_str());
        for (int c = 1; c <= 4; ++c)
            uiSetTableCellVal(panel, TABLE, r, c, static_cast<unsigned>(r * 1000 + c));
    }
    uiSetCtrlAttribute(panel, TABLE, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);

    uiNewCtrl(panel, UI_CTRL_STRING, 10, "X start", 150, 520, 80, 22);
    uiSetCtrlVal(panel, 10, "1.250 m");
    uiSetCtrlAttribute(panel, 10, UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT);
    uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, 11, "Up", 200, 620, 40, 26);
    uiSetCtrlAttribute(panel, 11, UI_ATTR_CMD_BUTTON_COLOR, 0xC0C0C0);

    // The strip takes the last 20 of the panel's height of 420 and spans its width with gaps of 2:
    // 0 + 110, 112 + 130, 244 + 476 = 720. A bg of -1 leaves the background unset, since 0 would
    // be a valid colour.
    const struct {
        int id;
        const char* text;
        int left;
        int width;
        int bg;
    } status[] = {{STATUS_CONNECT, "connected", 0, 110, 0xC0C0C0},
                  {STATUS_MODE, "operation mode", 112, 130, 0x0000FF},
                  {STATUS_LINE, "WAIT_FOR_CONNECTION", 244, 476, -1}};
    for (const auto& s : status) {
        uiNewCtrl(panel, UI_CTRL_TEXT_MSG, s.id, s.text, 400, s.left, s.width, 20);
        uiSetCtrlAttribute(panel, s.id, UI_ATTR_FRAME_COLOR, 0xC0C0C0);
        if (s.bg >= 0) uiSetCtrlAttribute(panel, s.id, UI_ATTR_TEXT_BGCOLOR, s.bg);
    }
    uiSetCtrlAttribute(panel, STATUS_MODE, UI_ATTR_TEXT_COLOR, 0xFFFFFF);

    uiNewTimer(panel, TIMER, 0.5, 1);
    uiInstallCtrlCallback(panel, TIMER, tickCallback, nullptr);

    uiDisplayPanel(panel);
    // Armed before the loop starts, because uiRunUserInterface blocks until a quit call. The delay
    // gives the window time to appear; window id 0 grabs the whole screen, not just the panel.
    if (shot != nullptr) {
        QTimer::singleShot(800, [shot] {
            QScreen* screen = QGuiApplication::primaryScreen();
            screen->grabWindow(0).save(shot);
            uiQuitUserInterface(0);
        });
    }
    uiRunUserInterface();
    uiCloseRunTime();
    return 0;
}
