// The echo panel: what the scanner holds after a write, shown field by field for the
// operator's confirmation. Everything on it comes from the echo data set, never from the
// configuration being edited.

#include "pages/configuration/hmi_echo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/graph_view.h"
#include "app/hmi_echo_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "library/library.h"
#include "pages/configuration/configuration_controller.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

constexpr int kRecords = 530;  // the area's 529 points and one zeroed record behind them
constexpr int kPoints = 529;
constexpr int kTextSize = 200;
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kBlue = 0x0000FF;

// Null when the control is missing or its widget is of another type; callers have to test the
// result.
vq4::plot::PlotWidget* echoGraph(int panel) {
    return dynamic_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(panel, ECHOPA_GRAPH));
}

// Index i means the same point in all four arrays. Everything starts at zero, so a short read
// leaves zeros and no random values.
struct EchoPoints {
    std::array<ConPointRecord, kRecords> records{};
    std::array<double, kRecords> x{};
    std::array<double, kRecords> y{};
    std::array<std::uint8_t, kRecords> flags{};
};

// Reads the area's polar records and turns them into x, y and flags in one go. A negative result
// of either library call is passed on, and any other becomes 0, so callers need to test only for
// below zero.
int readEchoPoints(const ConfigurationLibrary& lib, std::uint32_t area, double startAngle,
                   double stopAngle, EchoPoints& p) {
    int r = lib.contour.readAreaValues(area, p.records.data(), kRecords);
    if (r < 0) return r;
    r = lib.contour.convertArrayToXY(p.records.data(), p.x.data(), p.y.data(), p.flags.data(),
                                     kRecords, startAngle, stopAngle);
    return r < 0 ? r : 0;
}

// origin - points[first, first + count) - origin, filled and framed in the colour.
int plotFan(vq4::plot::PlotWidget* graph, const EchoPoints& p, int first, int count,
            unsigned colour) {
    // Two corners more than points: the first and last stay at 0,0, the scanner's place, and the
    // points are copied in from index 1. With count 3 the polygon has five corners.
    std::vector<double> x(static_cast<size_t>(count) + 2, 0.0);
    std::vector<double> y(static_cast<size_t>(count) + 2, 0.0);
    std::copy_n(p.x.begin() + first, count, x.begin() + 1);
    std::copy_n(p.y.begin() + first, count, y.begin() + 1);
    const auto rgb = static_cast<vq4::plot::Rgb>(colour);
    return graph->addPolygon(x, y, rgb, rgb);
}

// The flag is only ever cleared, never set, so one flag can collect the result of several reads.
// The text comes back in either case and is empty when the reader wrote nothing.
std::string readText(const std::function<int(char*, int)>& get, bool* ok) {
    char buffer[kTextSize] = "";
    if (get(buffer, sizeof buffer) != 1) *ok = false;
    return buffer;
}

void setText(int panel, int ctrl, const char* text) {
    uiSetCtrlVal(panel, ctrl, text);
}

void showDistances(const ConfigurationLibrary& lib, int panel, std::uint32_t area) {
    double front = 0;
    double left = 0;
    double right = 0;
    if (lib.contour.getMaxDistances(area, &front, &left, &right) < 0) return;
    // The library answers in metres and the panel shows whole millimetres: 1.234 becomes "  1234",
    // padded to six places.
    const auto put = [panel](int ctrl, double metres) {
        char text[32];
        std::snprintf(text, sizeof text, "%6.0f", metres * 1000.0);
        setText(panel, ctrl, text);
    };
    put(ECHOPA_MAX_FRONT, front);
    put(ECHOPA_MAX_LEFT, std::fabs(left));  // a distance, though left of the scanner is -x
    put(ECHOPA_MAX_RIGHT, right);
}

// The main graph's colours, plain or inverted as the operator chose.
void setGraphLook(const ConfigurationLibrary& lib, int panel) {
    vq4::plot::PlotWidget* graph = echoGraph(panel);
    if (graph == nullptr) return;
    int inverted = 0;
    // A setting that cannot be read counts as not inverted, whatever was left in the variable.
    if (lib.settings.readInt("graphcolor", &inverted) < 0) inverted = 0;
    graph->setPlotAreaColor(static_cast<vq4::plot::Rgb>(
        inverted != 0 ? kGraphBackgroundColourInverted : kGraphBackgroundColour));
    graph->setGridColor(
        static_cast<vq4::plot::Rgb>(inverted != 0 ? kGraphGridColourInverted : kGraphGridColour));
    int distance = lib.link.maxPSFDistance();
    // Without a usable range from the library the axes fall back to 4000 mm; a zero range would
    // leave them without extent.
    if (distance <= 0) distance = 4000;
    const double r = distance / 1000.0;
    // The x axis is symmetric, while y reaches only slightly below the scanner, by the sine of
    // 5.04 degrees. For 4000 mm r is 4.0, so x runs from -4 to 4 and y from about -0.35 to 4.
    graph->setAxisRanges(-r, r, -r * std::sin(5.04 * std::numbers::pi / 180.0), r);
}

}  // namespace

// Builds, fills and runs the panel on the user-interface thread; the answer, or -3 when the
// panel could not be built (nothing could then end its wait).
int ConfigurationController::runEchoPanel(std::uint32_t area, unsigned short index) {
    // The answer starts as a refusal, so a window closed without a button, or an answer left from
    // the field before, cannot count as acceptance.
    cfg_confirm = 0;
    const int panel = uiLoadPanel(frame_.mainPanel(), kHmiEchoUir, PANEL_ECHO);
    // A panel without its graph is given up here because the drawing functions below return 0 when
    // there is no graph; the operator could otherwise accept an outline that was never drawn.
    if (panel < 0 || echoGraph(panel) == nullptr) {
        if (panel >= 0) uiDiscardPanel(panel);
        return -3;
    }
    for (int ctrl : {ECHOPA_NAME, ECHOPA_T_ZONE, ECHOPA_DATE, ECHOPA_SWITCH, ECHOPA_WARNING,
                     ECHOPA_TZ_WARNING})
        uiSetCtrlAttribute(panel, ctrl, UI_ATTR_VISIBLE, 1);
    uiSetCtrlAttribute(panel, ECHOPA_WARNING, UI_ATTR_TEXT_COLOR, static_cast<int>(kRed));
    uiSetCtrlAttribute(panel, ECHOPA_TZ_WARNING, UI_ATTR_TEXT_COLOR, static_cast<int>(kRed));
    // The answer goes to the page that asked.
    uiInstallPanelCallback(panel, cmdOnPage<&ConfigurationController::EchoPaCallback>, this);
    uiInstallCtrlCallback(panel, ECHOPA_ACCEPT,
                          cmdOnPage<&ConfigurationController::OkEchoPaCallback>, this);
    uiInstallCtrlCallback(panel, ECHOPA_CANCEL,
                          cmdOnPage<&ConfigurationController::CancelEchoPaCallback>, this);
    funcInitLanguageEchoPanel(panel);

    // What could not be shown cannot be accepted: the operator can only refuse it.
    bool complete = true;
    // A fault does not end the build. The remaining parts are still filled in and the panel still
    // opens, so the operator sees what there is and has to refuse.
    if (funcGetVQ4CfgSfParameter(lib_, panel, index) < 0) {
        funcCallMessagePopup("MSG_ERROR_SHOW_ECHO_PARAM");
        complete = false;
    }
    setGraphLook(lib_, panel);
    showDistances(lib_, panel, area);
    // Zero tells the drawing function that there is no earlier plot to remove.
    int outline = 0;
    const int red = static_cast<int>(kRed);
    if (funcDrawGivenContourToEcho(lib_, panel, area, red, 0.0, 0.0, &outline) < 0) {
        funcCallMessagePopup("MSG_ERROR_DRAW_ECHO_PA");
        complete = false;
    }
    if (funcDrawRefcontContourToEcho(lib_, panel, area, 0.0, 0.0) < 0) {
        funcCallMessagePopup("MSG_ERROR_DRAW_ECHO_PA");
        complete = false;
    }
    if (!complete) {
        uiSetCtrlAttribute(panel, ECHOPA_ACCEPT, UI_ATTR_DIMMED, 1);
        // The dimmed button says why, where the mouse rests on it.
        if (const char* why = lib_.texts.textFromID("ECHO_PANEL", "ECHOPA_ACCEPT_DIMMED"))
            uiSetCtrlAttribute(panel, ECHOPA_ACCEPT, UI_ATTR_STATUS_TIP, why);
    }

    confirm_exit = 0;
    // Nothing the operator reads can take the focus: the refusal has it, so that a key
    // pressed by chance never accepts.
    if (QWidget* cancel = uiGetCtrlWidget(panel, ECHOPA_CANCEL)) cancel->setFocus();
    // Waits until one of the callbacks calls uiEndPopup. The answer is read from cfg_confirm and
    // not from the popup's own result, which is 0 on every path.
    uiRunPopup(panel);
    funcDeleteEchoPlot(panel);
    uiDiscardPanel(panel);
    return cfg_confirm == 1 ? 1 : 0;
}

// Copies the echoed outline into a temporary area, lets the panel show it and deletes the area
// again. The scanner's echo thus never touches the area of an edited field.
int ConfigurationController::funcShowVQ4EchoPanel(unsigned short areaIndex) {
    std::uint32_t area = 0;
    if (lib_.contour.createConfigArea(&area, 1) < 0) return -1;
    // Stands for an echo that could not be read; it is overwritten only once the panel has run or
    // could not be started.
    int result = -2;
    if (lib_.configuration.echoContour(areaIndex, area) == 1) {
        // The lambda holds references to locals of this function, so the call must not return
        // before the panel has ended. A negative result means that it did not run on the
        // user-interface thread, and -3 reports that like a panel that could not be built.
        if (uiCallOnGui([&] { result = runEchoPanel(area, areaIndex); }) < 0) result = -3;
    }
    // Reached on all paths after the area was created, whether the panel ran or not; an early
    // return added above would leak the handle.
    lib_.contour.deleteArea(&area);
    return result;
}

// Draws all 529 points as one filled fan. A non-zero plotHandle names the plot to replace and
// receives the new one; null is allowed when the caller does not need the handle.
int funcDrawGivenContourToEcho(const ConfigurationLibrary& lib, int panel, std::uint32_t area,
                               int colour, double startAngle, double stopAngle, int* plotHandle) {
    vq4::plot::PlotWidget* graph = echoGraph(panel);
    // The old plot goes before the new data are read. If that read fails, the handle is already 0
    // and no stale outline remains on the graph.
    if (plotHandle != nullptr && *plotHandle != 0) {
        if (graph != nullptr) graph->deletePlot(*plotHandle);
        *plotHandle = 0;
    }
    EchoPoints points;
    if (const int r = readEchoPoints(lib, area, startAngle, stopAngle, points); r < 0) return r;
    const int handle =
        graph != nullptr ? plotFan(graph, points, 0, kPoints, static_cast<unsigned>(colour)) : 0;
    if (plotHandle != nullptr) *plotHandle = handle;
    return 0;
}

// Fills each unbroken run of reference-contour points as its own blue fan, so separate stretches
// are not joined across the gap between them.
int funcDrawRefcontContourToEcho(const ConfigurationLibrary& lib, int panel, std::uint32_t area,
                                 double startAngle, double stopAngle) {
    EchoPoints points;
    if (const int r = readEchoPoints(lib, area, startAngle, stopAngle, points); r < 0) return r;
    vq4::plot::PlotWidget* graph = echoGraph(panel);
    if (graph == nullptr) return 0;
    int i = 0;
    while (i < kPoints) {
        // With the flag on points 10, 11 and 12, first is 10 and the inner loop stops at 13,
        // giving a fan of 3 points. Its bound check comes before the array access, so a run that
        // reaches the last point ends at 529.
        if (points.flags[i] == CON_POINT_REFCONT) {
            const int first = i;
            while (i < kPoints && points.flags[i] == CON_POINT_REFCONT) ++i;
            plotFan(graph, points, first, i - first, kBlue);
        }
        ++i;  // the point that ended the run starts no other
    }
    return 0;
}

// Fills the text fields from the echo: name, tolerance zone, date and switching condition. Returns
// -1 for an odd index, -2 when a text could not be read, -3 for the date and -4 for the switching
// texts. After -3 or -4 some fields are already filled, which does no harm because the caller
// blocks acceptance on each negative result.
int funcGetVQ4CfgSfParameter(const ConfigurationLibrary& lib, int panel, unsigned short areaIndex) {
    if (areaIndex % 2 != 0) return -1;
    const std::string base = lib.configuration.sfName(areaIndex);
    // Builds the full parameter name from the field's name and the suffix, then reads its echoed
    // value.
    const auto parameter = [&](const char* suffix, bool* ok) {
        const std::string name = base + suffix;
        return readText(
            [&](char* b, int n) { return lib.configuration.echoParameter(name.c_str(), b, n); },
            ok);
    };
    // An empty field name already counts as failure. The reads that follow can only confirm it,
    // and the check after them returns before a control is written.
    bool ok = !base.empty();
    const std::string name = parameter(".NAME", &ok);
    const std::string zone = readText(
        [&](char* b, int n) { return lib.configuration.echoToleranceZone(areaIndex, b, n); }, &ok);
    const std::string date = parameter(".DATE", &ok);
    const std::string time = parameter(".TIME", &ok);
    const std::string switching = parameter(".SWITCH_DEFINITION", &ok);
    if (!ok) return -2;
    setText(panel, ECHOPA_NAME, name.c_str());
    setText(panel, ECHOPA_T_ZONE, zone.c_str());

    char text[kTextSize] = "";
    if (lib.configuration.dateText(date.c_str(), time.c_str(), text, sizeof text) < 0) return -3;
    setText(panel, ECHOPA_DATE, text);

    char start[kTextSize] = "";
    char to[kTextSize] = "";
    if (lib.configuration.switchStartText(switching.c_str(), areaIndex, start, sizeof start) < 0 ||
        lib.configuration.switchToText(switching.c_str(), areaIndex, to, sizeof to) < 0)
        return -4;
    // The start text is optional: when present it stands on a line above the target text,
    // otherwise the target stands alone without an empty first line.
    const std::string shown = start[0] != 0 ? std::string(start) + "\n" + to : std::string(to);
    setText(panel, ECHOPA_SWITCH, shown.c_str());
    return 0;
}

void ConfigurationController::funcDeleteEchoPlot(int panel) {
    if (echo_plot == 0) return;
    if (vq4::plot::PlotWidget* graph = echoGraph(panel)) graph->deletePlot(echo_plot);
    echo_plot = 0;
}

// The one place that ends the popup; both buttons come here as a close event. Closing leaves
// cfg_confirm alone, so the answer a button has just set survives, and the window's own close
// keeps the refusal set at the start.
int ConfigurationController::EchoPaCallback(int panel, int, int event, void*, int eventData1, int) {
    // Escape refuses, and so does Return: its default is the refusal, accepting stays a click.
    if (event == UI_EVENT_KEYPRESS && (eventData1 == UI_KEY_ESC || eventData1 == UI_KEY_ENTER)) {
        cfg_confirm = 0;
        confirm_exit = 1;
        uiEndPopup(panel, 0);
        return 1;
    }
    if (event == UI_EVENT_CLOSE) {
        confirm_exit = 1;
        uiEndPopup(panel, 0);
    }
    return 0;
}

int ConfigurationController::OkEchoPaCallback(int panel, int control, int event, void* callbackData,
                                              int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // Must be set before the call below, which ends the popup. This is the only line that turns
    // the answer into an acceptance.
    cfg_confirm = 1;
    return EchoPaCallback(panel, control, UI_EVENT_CLOSE, callbackData, 0, 0);
}

// Other events of the button, such as gaining the focus it is given at the start, are ignored;
// only a commit refuses.
int ConfigurationController::CancelEchoPaCallback(int panel, int control, int event,
                                                  void* callbackData, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    cfg_confirm = 0;
    return EchoPaCallback(panel, control, UI_EVENT_CLOSE, callbackData, 0, 0);
}
