// Helpers on top of the panel layer.

#include "app/hmi_panel_util.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/hmi_main_uir.h"
#include "app/program_session.h"
#include "library/library.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

void hmiFitCaption(int panel, int ctrl) {
    QWidget* w = uiGetCtrlWidget(panel, ctrl);
    if (w == nullptr) return;
    const int width = hmiTextWidth(panel, ctrl);
    if (width > 0) uiSetCtrlAttribute(panel, ctrl, UI_ATTR_WIDTH, width);
}

int hmiTextWidth(int panel, int ctrl) {
    auto* label = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, ctrl));
    if (label == nullptr) return 0;
    return label->sizeHint().width();
}

namespace {

int ctrlAttribute(int ctrl, int attribute) {
    int value = 0;
    uiGetCtrlAttribute(session().panelMain, ctrl, attribute, &value);
    return value;
}

}  // namespace

// An action's text is shown while the window takes no input, so its tip cannot be read then:
// a text too long for the status line takes the room of the fields to its left, whole fields
// from the right, as far as it needs; those fields keep their places and texts, hidden until
// the line gives their room back.
void placeStatusLine() {
    const int panel = session().panelMain;
    if (panel == 0) return;
    const int level = PANEL_MAIN_STATUS_LEVEL;
    const int ownLeft = ctrlAttribute(level, UI_ATTR_LEFT) + ctrlAttribute(level, UI_ATTR_WIDTH);
    const int right = ctrlAttribute(PANEL_MAIN_STATUS_LINE, UI_ATTR_LEFT) +
                      ctrlAttribute(PANEL_MAIN_STATUS_LINE, UI_ATTR_WIDTH);
    std::string text;
    uiGetCtrlVal(panel, PANEL_MAIN_STATUS_LINE, &text);
    int textWidth = 0;
    if (!text.empty())
        uiGetTextDisplayWidth(panel, PANEL_MAIN_STATUS_LINE, text.c_str(), &textWidth);
    // The frame and the indent of the field around its text.
    const int needed = text.empty() ? 0 : textWidth + 16;
    int left = ownLeft;
    for (auto field = std::rbegin(kStatusBarFields); field != std::rend(kStatusBarFields);
         ++field) {
        const bool covered = right - left < needed;
        if (covered) left = ctrlAttribute(*field, UI_ATTR_LEFT);
        uiSetCtrlAttribute(panel, *field, UI_ATTR_VISIBLE, covered ? 0 : 1);
    }
    uiSetCtrlAttribute(panel, PANEL_MAIN_STATUS_LINE, UI_ATTR_LEFT, left);
    uiSetCtrlAttribute(panel, PANEL_MAIN_STATUS_LINE, UI_ATTR_WIDTH, std::max(right - left, 0));
}

void placeHintLine() {
    const int panel = session().panelMain;
    auto* hint = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, PANEL_MAIN_HINT));
    if (hint == nullptr) return;
    int graphLeft = 0, graphTop = 0, graphWidth = 0;
    uiGetCtrlAttribute(panel, PANEL_MAIN_GRAPH, UI_ATTR_LEFT, &graphLeft);
    uiGetCtrlAttribute(panel, PANEL_MAIN_GRAPH, UI_ATTR_TOP, &graphTop);
    uiGetCtrlAttribute(panel, PANEL_MAIN_GRAPH, UI_ATTR_WIDTH, &graphWidth);
    // A few pixels of graph stay visible at either side.
    const int room = std::max(graphWidth - 30, 100);
    hint->setWordWrap(false);
    const int natural = hint->sizeHint().width();
    const int width = std::min(natural, room);
    hint->setWordWrap(width < natural);
    const int height = width < natural ? hint->heightForWidth(width) : hint->sizeHint().height();
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_TOP, graphTop + 12);
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_LEFT, graphLeft + (graphWidth - width) / 2);
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_WIDTH, width);
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_HEIGHT, std::max(height, 18));
}

void funcFormatFilePath(char* path) {
    if (path == nullptr) return;
    char* last = std::strrchr(path, '/');
    char* back = std::strrchr(path, '\\');
    if (back != nullptr && (last == nullptr || back > last)) last = back;
    if (last != nullptr) last[1] = 0;
}

int hmiActiveTabPage() {
    int page = 0;
    if (session().panelMain == 0 || session().mainTabCtrl <= 0) return 0;
    return uiTabGetActivePage(session().panelMain, session().mainTabCtrl, &page) == UI_OK ? page
                                                                                          : 0;
}

int hmiActivePanel() {
    const int active = uiGetActivePanel();
    return active != 0 && active == session().panelMain ? hmiActiveTabPage() : active;
}

int centerPanel(int panel) {
    int zoom = UI_WINDOW_NORMAL;
    uiGetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, &zoom);
    if (zoom == UI_WINDOW_MINIMIZE) return 0;
    int mainWidth = 0;
    int mainHeight = 0;
    int width = 0;
    int height = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &mainWidth);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &mainHeight);
    uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &height);
    uiSetPanelPos(panel, std::abs((mainHeight - height) / 2), std::abs((mainWidth - width) / 2));
    return 0;
}

std::string hmiResolvePath(const std::string& relative) {
    std::error_code error;
    if (session().application_path[0] != 0) {
        const fs::path beside = fs::path(session().application_path) / relative;
        if (fs::exists(beside, error)) return beside.string();
    }
    return (fs::path(".") / relative).string();
}

void funcStatusMsg(const char* text) {
    // The status viewer calls under its own lock, on whichever thread begins or ends an action:
    // take a copy and leave the panel and the message log to the user-interface thread.
    std::string copy = text != nullptr ? text : "";
    auto show = [copy] {
        // Posted: the pass that asked may have ended meanwhile.
        const ProgramSession* pass = ProgramSession::current();
        if (pass != nullptr && pass->panelMain != 0) {
            uiSetCtrlVal(pass->panelMain, PANEL_MAIN_STATUS_LINE, copy.c_str());
            placeStatusLine();
        }
        if (!copy.empty()) hmiLibrary().link.printMessage(copy.c_str());
    };
    uiPostToGui(show);
}
