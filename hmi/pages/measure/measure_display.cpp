// The measure page's drawing: the live measurement and the motion table, the cursor read-outs,
// the drag-pan request, the graph background and the main panel's timer callbacks.

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "app/authority.h"
#include "app/cyclic.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/language.h"
#include "app/page_work.h"
#include "library/library.h"
#include "pages/measure/measure_controller.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

constexpr int kRunColour = 0xFFFF00;
constexpr int kRunColourInverted = 0xFFDD00;
constexpr int kMarkedColour = 0xFF0000;
constexpr int kRunLineWidth = 4;

// Returns an owned copy, with an empty string in place of a null result, so setPointValues can
// hold four units at once whatever a later look-up does with the returned pointer.
std::string description(library::Texts& texts, const char* id) {
    const char* text = texts.descriptionFromID("MAIN_PANEL", id);
    return text != nullptr ? text : "";
}

// The number and, one blank after it, its unit.
std::string withUnit(double value, int decimals, const std::string& unit) {
    return hmiShownNumber(value, decimals) + (unit.empty() ? "" : " " + unit);
}

// Pairs a control with the text ID under which its unit is looked up.
struct ReadOut {
    int ctrl;
    const char* id;
};

// The four fields are addressed by position and must come as x, y, angle, radius: units[i],
// texts[i] and fields[i] belong together. x and y are metres, while the converted radius is in
// millimetres and is divided by 1000, so 1500 is shown as 1.5 with three decimals.
void setPointValues(const FrameServices& frame, const MeasureLibrary& lib,
                    const ReadOut (&fields)[4], double x, double y, int blankPolar, int blankAll) {
    std::string units[4];
    for (int i = 0; i < 4; ++i) units[i] = description(lib.texts, fields[i].id);
    double angle = 0.0;
    double radius = 0.0;
    // The origin has no direction, so it is not converted. There, and where the conversion returns
    // something other than 0, angle and radius are shown as 0.
    if (x != 0.0 || y != 0.0) {
        ConPointRecord record{};
        if (lib.contour.convertToAngleRadius(x, y, &record) == 0) {
            angle = record.angle;
            radius = record.radius;
        }
    }
    std::string texts[4] = {withUnit(x, 3, units[0]), withUnit(y, 3, units[1]),
                            withUnit(angle, 2, units[2]), withUnit(radius / 1000.0, 3, units[3])};
    // The comma joins both clears into one statement under the if. Clearing the finished text
    // takes the unit away together with the number.
    if (blankPolar != 0) texts[2].clear(), texts[3].clear();
    if (blankAll != 0)
        for (std::string& t : texts) t.clear();
    for (int i = 0; i < 4; ++i) uiSetCtrlVal(frame.mainPanel(), fields[i].ctrl, texts[i].c_str());
}

// Reads the attribute first and writes it only on a change, since updateMotionData asks for the
// same state again on each call.
void setVisible(const FrameServices& frame, int ctrl, int visible) {
    int shown = 0;
    uiGetCtrlAttribute(frame.mainPanel(), ctrl, UI_ATTR_VISIBLE, &shown);
    if (shown != visible) uiSetCtrlAttribute(frame.mainPanel(), ctrl, UI_ATTR_VISIBLE, visible);
}

}  // namespace

// While measure is 1, measure_frame is not overwritten. The graph and the motion table therefore
// show the same frame whichever of them asks first, and a newer frame stays in the mailbox until
// measure is back at 0.
bool MeasureController::hmiTakeMeasurement() {
    if (measure == 1) return true;
    if (!measurement.take(measure_frame)) return false;
    measure = 1;
    return true;
}

// The frame is taken only after the active field and the graph are known to exist. Leaving early
// for want of either consumes nothing from the mailbox.
void MeasureController::updateMeasureDisplay() {
    const int runColour = frame_.graphColoursInverted() ? kRunColourInverted : kRunColour;
    const ProtectedAreaRecord* const active = activeField_ ? activeField_() : nullptr;
    if (active == nullptr) return;
    vq4::plot::PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr) return;
    if (!hmiTakeMeasurement()) return;

    std::array<double, kMeasureSlots> x{};
    std::array<double, kMeasureSlots> y{};
    std::array<std::uint8_t, kMeasureSlots> flags{};
    // A point that does not convert keeps what the conversion left; the drawing goes on.
    lib_.contour.convertArrayToXY(measure_frame.measure_area_array, x.data(), y.data(),
                                  flags.data(), kMeasureSlots, active->startAngle,
                                  active->stopAngle);
    // The old runs go and the new ones come in one change: the graph works out once where the
    // frame repaints.
    vq4::plot::PlotWidget::Batch batch(*graph);
    // Has to run before new handles are stored, because the old plots can be reached only through
    // measure_plot_handles. It also runs before the range test, so a frame with an empty range
    // clears the graph.
    deleteMeasureDisplay();

    // The indices come with the frame. Clamping them to 0 .. kMeasureSlots - 1 keeps the accesses
    // to flags, x, y and the handle table within bounds.
    const int start = std::clamp(measure_frame.measure_start_index, 0, kMeasureSlots - 1);
    const int stop = std::clamp(measure_frame.measure_stop_index, 0, kMeasureSlots - 1);
    if (start > stop) return;
    // Both ends are included: first 10 and last 14 give 5 points. Only CON_POINT_MARKED changes
    // the colour, but any other change of flag still begins a new plot.
    auto plotRun = [&](int first, int last, std::uint8_t flag) {
        vq4::plot::PlotStyle style;
        style.color =
            static_cast<vq4::plot::Rgb>(flag == CON_POINT_MARKED ? kMarkedColour : runColour);
        style.lineWidth = kRunLineWidth;
        // Redrawn with every frame: over the graph's cached picture of the fields and grid.
        style.live = true;
        const int count = last - first + 1;
        return graph->addXY(std::span<const double>(x.data() + first, count),
                            std::span<const double>(y.data() + first, count), style);
    };
    // Adjacent runs share their boundary point, so the line has no gap.
    int first = start;
    std::uint8_t flag = flags[start];
    // With start 0, stop 5 and a flag change at 3, the loop plots points 0 to 3 in the old run's
    // colour, keeps the handle in slot 3 and goes on from point 3. At i == start the flag is equal
    // by definition, so a plot is stored only at i >= 1 and slot 0 stays free.
    for (int i = start; i <= stop; ++i) {
        if (flags[i] == flag) continue;
        measure_plot_handles[i] = plotRun(first, i, flag);
        first = i;
        flag = flags[i];
    }
    // The last run ends without a flag change and is plotted here, into the free slot 0. When all
    // flags are equal this is the frame's only plot.
    measure_plot_handles[0] = plotRun(first, stop, flag);
}

// A handle of 0 means no plot, so a second call does nothing. The handles are forgotten even when
// there is no graph to delete them from.
void MeasureController::deleteMeasureDisplay() {
    vq4::plot::PlotWidget* graph = frame_.mainGraph();
    for (int& handle : measure_plot_handles) {
        if (handle == 0) continue;
        if (graph != nullptr) graph->deletePlot(handle);
        handle = 0;
    }
}

void MeasureController::updateMotionData() {
    const auto hide = [this] {
        setVisible(frame_, PANEL_MAIN_MOTION_TABLE, 0);
        setVisible(frame_, PANEL_MAIN_MOTION_STATE, 0);
    };
    // The test for 0 is needed on its own: if measureTab() and activeTab() were both 0, the
    // comparison alone would take the page for the active one.
    if (frame_.measureTab() == 0 || frame_.activeTab() != frame_.measureTab()) {
        hide();
        return;
    }
    // Without a frame the table is left as it stands; it is hidden only when the tab is not active
    // or the frame carries no motion values.
    if (!hmiTakeMeasurement()) return;
    const vq4hmi::MeasurementFrame& frame = measure_frame;
    if (frame.motion_value_available == 0) {
        hide();
        return;
    }
    const std::string unit = lib_.texts.textFromID("MAIN_PANEL", "MOTION_DATA_TABLE_DEGREE");
    for (int row = 0; row < 3; ++row) {
        // The array holds three rows of five values: an index, then four cell values. Row 1 has
        // its index at element 5 and its cells at 6 to 9. The index is counted from 1 and shown
        // from 0; the test keeps an unsigned 0 from wrapping round, so 0 and 1 both appear as 0.
        std::uint32_t index = frame.motion_value_array[5 * row];
        if (index >= 1) --index;
        const int k = static_cast<int>(index);
        const double angle = lib_.contour.angleFromIndexForDisplay(k);
        // The blanks keep the bracketed index in one column.
        const char* gap = k >= 100 ? "  " : k >= 10 ? "    " : "      ";
        const std::string label =
            hmiShownNumber(angle, 2) + unit + gap + "[" + std::to_string(k) + "] ";
        uiSetTableRowLabel(frame_.mainPanel(), PANEL_MAIN_MOTION_TABLE, row + 1, label.c_str());
        // Value 0 of the row went into the label, so column serves both as the table's column and
        // as the offset in the row.
        for (int column = 1; column <= 4; ++column)
            uiSetTableCellVal(
                frame_.mainPanel(), PANEL_MAIN_MOTION_TABLE, row + 1, column,
                static_cast<unsigned int>(frame.motion_value_array[5 * row + column]));
    }
    // Made visible after the cells are filled, so a table that was hidden does not come back with
    // old values.
    setVisible(frame_, PANEL_MAIN_MOTION_TABLE, 1);

    char id[16];
    // The state is the last value of the first row. Its text is looked up by two upper-case hex
    // digits, so 10 becomes the key "0A".
    std::snprintf(id, sizeof id, "%02X", static_cast<unsigned int>(frame.motion_value_array[4]));
    uiSetCtrlVal(frame_.mainPanel(), PANEL_MAIN_MOTION_STATE,
                 lib_.texts.textFromID("MOTION_STATE", id));
    setVisible(frame_, PANEL_MAIN_MOTION_STATE, 1);
}

void MeasureController::setStartValues(double x, double y, int blankPolar, int blankAll) {
    // The order x, y, angle, radius is what setPointValues expects.
    static const ReadOut kFields[4] = {{PANEL_MAIN_X_START, "PANEL_MAIN_X_START"},
                                       {PANEL_MAIN_Y_START, "PANEL_MAIN_Y_START"},
                                       {PANEL_MAIN_ANG_START, "PANEL_MAIN_ANG_START"},
                                       {PANEL_MAIN_RAD_START, "PANEL_MAIN_RAD_START"}};
    setPointValues(frame_, lib_, kFields, x, y, blankPolar, blankAll);
}

void MeasureController::setStopValues(double x, double y, int blankPolar, int blankAll) {
    static const ReadOut kFields[4] = {{PANEL_MAIN_X_END, "PANEL_MAIN_X_END"},
                                       {PANEL_MAIN_Y_END, "PANEL_MAIN_Y_END"},
                                       {PANEL_MAIN_ANG_END, "PANEL_MAIN_ANG_END"},
                                       {PANEL_MAIN_RAD_END, "PANEL_MAIN_RAD_END"}};
    setPointValues(frame_, lib_, kFields, x, y, blankPolar, blankAll);
}

// The request is recorded even without a graph; the cursor colour only shows it.
void MeasureController::funcSetSlideGraph() {
    slide_graph_active = 1;
    if (vq4::plot::PlotWidget* graph = frame_.mainGraph()) graph->setCursorColor(1, 0xFF0000);
}

void MeasureController::funcResetSlideGraph() {
    slide_graph_active = 0;
    if (vq4::plot::PlotWidget* graph = frame_.mainGraph()) graph->setCursorColor(1, 0x0000FF);
}

int MeasureController::setGraphBackground(const char* path) {
    return pageWork(work_.setBackground, *this, &MeasureController::drawGraphBackground, path);
}

int MeasureController::drawGraphBackground(const char* path) {
    vq4::plot::PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr || path == nullptr) return 0;
    // Names may come with either separator.
    QString name = QString::fromLocal8Bit(path);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QImage image(name);
    // An image that cannot be read leaves the present background in place, and the result is still
    // 0.
    if (!image.isNull()) graph->setBackgroundImage(image);
    return 0;
}

int MeasureController::MeasureTimerCallback(int, int control, int event, void*, int, int) {
    if (event != UI_EVENT_TIMER_TICK) return 0;
    // Each frame wakes this callback as it arrives, so no frame waits for the slower status
    // pass. Like that pass it never overlaps another timer callback.
    uiSuspendTimerCallbacks();
    // Nothing may return between the suspend and the resume, or the timer callbacks would stay
    // suspended.
    funcDrawMeasurement();
    uiResumeTimerCallbacks();
    // The timer's own tick is for a frame whose wake-up fell into suspended callbacks: while
    // frames wake this callback, it is put off and never comes.
    frame_.putOffTimerTick(control);
    frame_.statusPassWithFrame();
    return 0;
}

int MeasureController::MeasureTimerCallbackOf(int panel, int control, int event, void* callbackData,
                                              int eventData1, int eventData2) {
    return cmdOnPage<&MeasureController::MeasureTimerCallback, MeasurePage>(
        panel, control, event, callbackData, eventData1, eventData2);
}

int MeasureController::SF190Callback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // Any answer but 1 refuses the command, before the library or the settings are touched.
    if (funcMenuItemAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_190) != 1) {
        uiBeep();
        return 0;
    }
    const int bar = uiGetPanelMenuBar(frame_.mainPanel());
    int checked = 0;
    uiGetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_190, UI_ATTR_CHECKED, &checked);
    // The wanted state is the opposite of the menu's mark, but the mark then follows the library:
    // if 1 is requested and the library still reports 0, the item stays unchecked and 0 is stored.
    lib_.link.setUse190SF(checked != 0 ? 0 : 1);
    // A failed read-back is no state of the option: the mark and the setting stay.
    const int option = lib_.link.use190SF();
    if (option != 0 && option != 1) return 0;
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_190, UI_ATTR_CHECKED, option);
    lib_.settings.writeInt("use-190-sf", option);
    return 0;
}
