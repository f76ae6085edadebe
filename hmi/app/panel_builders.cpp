// The panels of "hmi_main.uir", "hmi_message.uir" and "hmi_echo.uir", built in code.

#include "app/panel_builders.h"

#include <QLabel>
#include <vector>

#include "app/command_table.h"
#include "app/hmi_echo_uir.h"
#include "app/hmi_main_uir.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

int textField(int panel, int id, const char* text, int top, int left, int width) {
    const int r = uiNewCtrl(panel, UI_CTRL_TEXT_MSG, id, text, top, left, width, 18);
    return r < 0 ? r : 0;
}

int statusField(int panel, int id, int left, int width) {
    const int r = uiNewCtrl(panel, UI_CTRL_TEXT_MSG, id, "", 748, left, width, 20);
    if (r < 0) return r;
    uiSetCtrlAttribute(panel, id, UI_ATTR_FRAME_COLOR, 0xC0C0C0);
    return 0;
}

// A cursor read-out: an indicator with its label on the left.
int readOut(int panel, int id, const char* label, int top, int left) {
    const int r = uiNewCtrl(panel, UI_CTRL_STRING, id, label, top, left, 50, 20);
    if (r < 0) return r;
    uiSetCtrlAttribute(panel, id, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT);
    return 0;
}

int panButton(int panel, int id, const char* label, const char* callback) {
    const int r = uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, id, label, 0, 0, 26, 26);
    if (r < 0) return r;
    uiSetCtrlAttribute(panel, id, UI_ATTR_CMD_BUTTON_COLOR, 0xC0C0C0);
    // Its colour and frame paint all of it: the graph it lies on need not repaint under it, so
    // a live frame passing below leaves the button as it is.
    if (QWidget* button = uiGetCtrlWidget(panel, id)) button->setAttribute(Qt::WA_OpaquePaintEvent);
    uiInstallCtrlCallbackByName(panel, id, callback, nullptr);
    return 0;
}

int timer(int panel, int id, double interval, int enabled, const char* callback) {
    const int r = uiNewTimer(panel, id, interval, enabled);
    if (r < 0) return r;
    uiInstallCtrlCallbackByName(panel, id, callback, nullptr);
    return 0;
}

// The main graph reports its cursor like the graph control of the panel file: a left or right
// press, every move of cursor 1 while it is dragged (value changed) and its release (commit).
// The jump of the cursor to a left press counts as a move, so that a plain click is a press, a
// move and a release at one point (polygon corners are clicked one by one).
void connectGraphEvents(int panel, vq4::plot::PlotWidget* graph) {
    vq4::plot::CursorStyle cursor;
    cursor.color = 0x0000FF;
    cursor.crossHair = vq4::plot::CrossHair::None;
    cursor.pointStyle = vq4::plot::PointStyle::EmptySquare;
    graph->addCursor(cursor);
    graph->setInteraction(vq4::plot::Interaction::DragCursor);
    uiSetCtrlAttribute(panel, PANEL_MAIN_GRAPH, UI_ATTR_REPORT_MOUSE, 0);
    auto report = [panel](int event, const QPointF& pixel) {
        uiCallCtrlCallback(panel, PANEL_MAIN_GRAPH, event, static_cast<int>(pixel.x()),
                           static_cast<int>(pixel.y()));
    };
    QObject::connect(graph, &vq4::plot::PlotWidget::mousePressed, graph,
                     [report, graph](const vq4::plot::PlotMouseEvent& e) {
                         if (e.button == Qt::LeftButton) {
                             report(UI_EVENT_LEFT_CLICK, e.pixel);
                             // The press callback may have ended a drag or moved the cursor.
                             if (e.inPlotArea && graph->activeCursor() == 1)
                                 report(UI_EVENT_VAL_CHANGED, e.pixel);
                         }
                         if (e.button == Qt::RightButton) report(UI_EVENT_RIGHT_CLICK, e.pixel);
                     });
    QObject::connect(graph, &vq4::plot::PlotWidget::cursorMoved, graph,
                     [report, graph](int index, QPointF position) {
                         if (index == 1)
                             report(UI_EVENT_VAL_CHANGED, graph->graphToPixel(position));
                     });
    QObject::connect(graph, &vq4::plot::PlotWidget::cursorReleased, graph,
                     [report, graph](int index, QPointF position) {
                         if (index == 1) report(UI_EVENT_COMMIT, graph->graphToPixel(position));
                     });
}

int buildMainPanel(int panel) {
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "VQ4");
    uiSetPanelSize(panel, 768, 1024);
    // The layout keeps its margins down to this size.
    uiSetPanelAttribute(panel, UI_ATTR_MIN_WIDTH, 800);
    uiSetPanelAttribute(panel, UI_ATTR_MIN_HEIGHT, 500);
    // The menu bar and the window's keys are the command table's rows.
    if (const int r = cmdBuildMenuBar(panel); r < 0) return r;
    cmdAddWindowKeys(panel);

    // The tab sheets take this place (createEasyTab).
    if (uiNewCtrl(panel, UI_CTRL_DECORATION, PANEL_MAIN_CANVAS, "", 25, 15, 994, 70) < 0) return -1;

    auto* graph = new vq4::plot::PlotWidget;
    // A plan view: one scale for both axes whatever the window's shape.
    graph->setEqualScale(true);
    graph->setAxisRanges(-4.0, 4.0, -0.5, 4.5);
    graph->setTickLabelDecimals(1);
    if (uiRegisterCtrl(panel, PANEL_MAIN_GRAPH, graph, 120, 15, 994, 548) < 0) return -1;
    uiInstallCtrlCallbackByName(panel, PANEL_MAIN_GRAPH, "GraphCallback", nullptr);
    connectGraphEvents(panel, graph);
    int r = textField(panel, PANEL_MAIN_GRAPH_UNIT, "[m]", 124, 20, 40);
    uiSetCtrlAttribute(panel, PANEL_MAIN_GRAPH_UNIT, UI_ATTR_TEXT_COLOR, 0xA0A0A0);

    r |= textField(panel, PANEL_MAIN_HINT, "", 132, 400, 200);
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_TEXT_BGCOLOR, 0xFFFFE0);
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, 0);

    if (uiNewCtrl(panel, UI_CTRL_TABLE, PANEL_MAIN_MOTION_TABLE, "", 129, 62,
                  4 * kMotionColumnWidth + kMotionLabelWidth + 4, kMotionTableHeight) < 0)
        return -1;
    uiSetTableSize(panel, PANEL_MAIN_MOTION_TABLE, 3, 4);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_TABLE, UI_ATTR_LABEL_VISIBLE, 0);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_TABLE, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_TABLE, UI_ATTR_VISIBLE, 0);
    r |= textField(panel, PANEL_MAIN_MOTION_STATE, "", 210, 150, 300);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_STATE, UI_ATTR_TEXT_BGCOLOR, 0xFFFFFF);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_STATE, UI_ATTR_VISIBLE, 0);

    r |= panButton(panel, PANEL_MAIN_BUTTON_UP, "\x5E", "ButtonUpCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_LEFT, "<", "ButtonLeftCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_ROSE, "+", "ButtonRoseCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_RIGHT, ">", "ButtonRightCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_DOWN, "v", "ButtonDownCallback");

    r |= textField(panel, PANEL_MAIN_TXT_POINTPOS, "Point", 672, 500, 60);
    r |= textField(panel, PANEL_MAIN_TXT_START, "Start", 672, 560, 40);
    r |= textField(panel, PANEL_MAIN_TXT_END, "End", 696, 560, 40);
    r |= readOut(panel, PANEL_MAIN_X_START, "X", 672, 620);
    r |= readOut(panel, PANEL_MAIN_Y_START, "Y", 672, 700);
    r |= readOut(panel, PANEL_MAIN_ANG_START, "Angle", 672, 780);
    r |= readOut(panel, PANEL_MAIN_RAD_START, "Radius", 672, 880);
    r |= readOut(panel, PANEL_MAIN_X_END, "X", 696, 620);
    r |= readOut(panel, PANEL_MAIN_Y_END, "Y", 696, 700);
    r |= readOut(panel, PANEL_MAIN_ANG_END, "Angle", 696, 780);
    r |= readOut(panel, PANEL_MAIN_RAD_END, "Radius", 696, 880);

    // Status bar: connection, operation mode, PC mode, field status, level, status line.
    r |= statusField(panel, PANEL_MAIN_STATUS_CONNECT, 0, 150);
    r |= statusField(panel, PANEL_MAIN_STATUS_OPMODE, 150, 150);
    r |= statusField(panel, PANEL_MAIN_STATUS_PCMODE, 300, 140);
    r |= statusField(panel, PANEL_MAIN_STATUS_SFSTATUS, 440, 120);
    r |= statusField(panel, PANEL_MAIN_STATUS_LEVEL, 560, 120);
    r |= statusField(panel, PANEL_MAIN_STATUS_LINE, 680, 344);

    r |= textField(panel, PANEL_MAIN_SOURCE_LABEL, "Source", 719, 15, 80);
    uiSetCtrlAttribute(panel, PANEL_MAIN_SOURCE_LABEL, UI_ATTR_HEIGHT, 20);
    r |= textField(panel, PANEL_MAIN_SOURCE_VQ, "Scanner", 720, 100, 80);
    r |= textField(panel, PANEL_MAIN_SOURCE_FILE, "File", 720, 182, 80);
    for (int id : {PANEL_MAIN_SOURCE_VQ, PANEL_MAIN_SOURCE_FILE}) {
        uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_BGCOLOR, 0xC0C0C0);
        uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_CENTER);
    }
    r |= textField(panel, PANEL_MAIN_COUPLES_LABEL, "Couples", 697, 15, 80);
    r |= textField(panel, PANEL_MAIN_COUPLES, "", 697, 100, 200);
    r |= textField(panel, PANEL_MAIN_ACTIVE_SF_LABEL, "Active", 675, 15, 80);
    r |= textField(panel, PANEL_MAIN_ACTIVE_SF, "", 675, 100, 200);
    if (r != 0) return -1;

    if (timer(panel, PANEL_MAIN_TIMER_STATUS, 0.5, 0, "TimerStatusCallback") < 0 ||
        timer(panel, PANEL_MAIN_TIMER_MEASURE, kMeasureTimerInterval, 0, "MeasureTimerCallback") <
            0 ||
        timer(panel, PANEL_MAIN_TIMER_CONNECTION, 0.5, 0, "TimerConnectionCallback") < 0)
        return -1;
    // A box or question that holds the status pass must not hold a connection shown true.
    uiSetCtrlAttribute(panel, PANEL_MAIN_TIMER_CONNECTION, UI_ATTR_TICKS_WHILE_SUSPENDED, 1);
    uiInstallPanelCallbackByName(panel, "PanelMainCallback", nullptr);
    return 0;
}

// The four tab sheets are empty panels: their toolbars are built when they are activated.
int buildSheet(int) {
    return 0;
}

int buildPaSelectPanel(int panel) {
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "Protected area");
    uiSetPanelSize(panel, 120, 280);
    if (uiNewCtrl(panel, UI_CTRL_RING, PANEL_PA_RING, "Protected area", 30, 20, 240, 24) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, PANEL_PA_OK, "OK", 76, 40, 90, 28) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, PANEL_PA_CANCEL, "Cancel", 76, 150, 90, 28) < 0)
        return -1;
    cmdInstallPopup(panel, PANEL_PA_SELECT);
    return 0;
}

}  // namespace

int hmiBuildEchoPanel(int panel) {
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "Echo");
    uiSetPanelSize(panel, 520, 900);
    // Wider than high like the field it shows (8 m across, 4.4 m in depth at the default
    // range), drawn at one scale for both axes so that the operator compares true shapes.
    auto* graph = new vq4::plot::PlotWidget;
    graph->setEqualScale(true);
    if (uiRegisterCtrl(panel, ECHOPA_GRAPH, graph, 12, 12, 600, 440) < 0) return -1;
    // The switching text has two lines: the start and the switch-to part.
    const struct {
        int id;
        const char* label;
        int top;
        int kind;
        int height;
    } fields[] = {{ECHOPA_NAME, "Name", 30, UI_CTRL_STRING, 22},
                  {ECHOPA_DATE, "Date", 80, UI_CTRL_STRING, 22},
                  {ECHOPA_T_ZONE, "Zone", 130, UI_CTRL_STRING, 22},
                  {ECHOPA_SWITCH, "Switch", 180, UI_CTRL_TEXT_BOX, 40},
                  {ECHOPA_MAX_FRONT, "Front", 248, UI_CTRL_STRING, 22},
                  {ECHOPA_MAX_RIGHT, "Right", 298, UI_CTRL_STRING, 22},
                  {ECHOPA_MAX_LEFT, "Left", 348, UI_CTRL_STRING, 22}};
    for (const auto& f : fields) {
        if (uiNewCtrl(panel, f.kind, f.id, f.label, f.top, 630, 258, f.height) < 0) return -1;
        uiSetCtrlAttribute(panel, f.id, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    }
    if (uiNewCtrl(panel, UI_CTRL_TEXT_MSG, ECHOPA_TEXTMSG, "", 460, 12, 600, 20) < 0 ||
        uiNewCtrl(panel, UI_CTRL_TEXT_MSG, ECHOPA_WARNING, "", 380, 630, 258, 36) < 0 ||
        uiNewCtrl(panel, UI_CTRL_TEXT_MSG, ECHOPA_TZ_WARNING, "", 418, 630, 258, 40) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, ECHOPA_ACCEPT, "Accept", 480, 630, 120, 28) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, ECHOPA_CANCEL, "Cancel", 480, 768, 120, 28) < 0)
        return -1;
    // The warnings wrap inside their column.
    for (int id : {ECHOPA_WARNING, ECHOPA_TZ_WARNING})
        if (auto* label = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, id)))
            label->setWordWrap(true);
    return 0;
}

void hmiRegisterPanelBuilders() {
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_MAIN, buildMainPanel);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_MEASURE, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_CONFIG, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_PROTECT, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_DIAGNOSIS, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_PA_SELECT, buildPaSelectPanel);
    uiRegisterPanelBuilder(kHmiMessageUir, PANEL_MESSAGE, hmiBuildMessagePanel);
    uiRegisterPanelBuilder(kHmiEchoUir, PANEL_ECHO, hmiBuildEchoPanel);
}

int hmiBuildMessagePanel(int panel) {
    uiSetPanelSize(panel, 150, 420);
    if (uiNewCtrl(panel, UI_CTRL_TEXT_BOX, PANEL_MESSAGE_TEXT, "", 12, 12, 396, 84) < 0) return -1;
    uiSetCtrlAttribute(panel, PANEL_MESSAGE_TEXT, UI_ATTR_LABEL_VISIBLE, 0);
    if (uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, PANEL_MESSAGE_OK, "OK", 108, 170, 80, 28) < 0)
        return -1;
    uiInstallPanelCallbackByName(panel, "MessageCallback", nullptr);
    uiInstallCtrlCallbackByName(panel, PANEL_MESSAGE_OK, "OkMessageCallback", nullptr);
    return 0;
}
