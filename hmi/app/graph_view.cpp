// The main graph: scanner symbol, zoom and pan.

#include "app/graph_view.h"

#include <cmath>
#include <utility>

#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/program_session.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

using vq4::plot::Axis;
using vq4::plot::AxisScaling;
using vq4::plot::PlotWidget;

// This module's state of the running pass.
struct GraphViewState {
    // In this struct a plot handle of 0 means nothing is drawn; deletePlot relies on that and sets
    // the handle back to 0.
    int vq_handle = 0;
    // 0 until the first cursor move has stored the start corner; from then on each move redraws
    // the rectangle.
    int zoom_started = 0;
    // 1 only once a rectangle has been drawn, that is from the second cursor move on. The release
    // zooms only then, so a click without a drag leaves the section alone.
    int zoom_drawn = 0;
    int zoom_handle = 0;
    double zoom_start_x = 0.0;
    double zoom_start_y = 0.0;
    double zoom_stop_x = 0.0;
    double zoom_stop_y = 0.0;
    int slide_started = 0;
    int slide_handle = 0;
    double slide_start_x = 0.0;
    double slide_start_y = 0.0;
    double slide_stop_x = 0.0;
    double slide_stop_y = 0.0;
};

GraphViewState& st() {
    return session().state<GraphViewState>();
}

// The divisors equal the spans of the default section (140 across, 80 forward), so there the
// symbol reaches 140 / 140 = 1 m and 80 / 80 = 1 m to each side of the origin.
constexpr double kSymbolXDivisor = 140.0;
constexpr double kSymbolYDivisor = 80.0;
constexpr double kZoomIn = 0.8;
constexpr double kZoomOut = 1.2;
constexpr double kSmallestSpan = 0.2;
constexpr double kFitMargin = 0.1;
constexpr double kSmallestDrag = 0.01;
constexpr int kRubberBand = 0xFFFF00;
constexpr int kRubberBandInverted = 0x000000;
constexpr int kGuideLine = 0xFFFF00;

// The ranges and scaling modes of both axes, as read and written together.
struct Section {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    AxisScaling xMode = AxisScaling::Manual;
    AxisScaling yMode = AxisScaling::Manual;
};

// Takes the scaling modes along with the limits, so that writeSection can leave an axis in
// automatic scaling as it is.
Section readSection(const PlotWidget& graph) {
    Section s;
    const auto x = graph.axisRange(Axis::X);
    const auto y = graph.axisRange(Axis::Y);
    s.xMin = x.min;
    s.xMax = x.max;
    s.yMin = y.min;
    s.yMax = y.max;
    s.xMode = graph.axisScaling(Axis::X);
    s.yMode = graph.axisScaling(Axis::Y);
    return s;
}

// Limits of an axis in automatic scaling are not taken: it keeps following the data.
void writeAxis(PlotWidget& graph, Axis axis, AxisScaling mode, double min, double max) {
    if (mode == AxisScaling::Auto)
        graph.setAxisScaling(axis, AxisScaling::Auto);
    else
        graph.setAxisRange(axis, min, max);
}

void writeSection(PlotWidget& graph, const Section& s) {
    writeAxis(graph, Axis::X, s.xMode, s.xMin, s.xMax);
    writeAxis(graph, Axis::Y, s.yMode, s.yMin, s.yMax);
}

// Clearing the handle makes a second call harmless and keeps a stale number from being deleted
// later.
void deletePlot(PlotWidget& graph, int& handle) {
    if (handle == 0) return;
    graph.deletePlot(handle);
    handle = 0;
}

// The position of cursor 1 as the graph keeps it: read, written back and read again.
QPointF readCursor(PlotWidget& graph) {
    QPointF p = graph.cursorPosition(1).value_or(QPointF());
    graph.setCursorPosition(1, p);
    return graph.cursorPosition(1).value_or(p);
}

// Makes the step fit the visible span: a span of 0.5 moves by 0.01, one of 5 by 0.1 and one of 140
// by 1.
double panStep(double span) {
    if (span < 1.0) return 0.01;
    if (span < 10.0) return 0.1;
    return 1.0;
}

// One step towards the upper limit keeping the span, at most up to the limit.
void stepUp(double& min, double& max, double step, double limit) {
    if (max + step <= limit) {
        min += step;
        max += step;
    } else {
        // Less than a step is left, so both ends move by the remainder. With 49.5 to 69.5, step 1
        // and limit 70, the result is 50 to 70 and the span stays 20.
        min += limit - max;
        max = limit;
    }
}

// Mirror of stepUp towards the lower limit: both ends move by the step, or by what is left of it.
void stepDown(double& min, double& max, double step, double limit) {
    if (min - step >= limit) {
        min -= step;
        max -= step;
    } else {
        max += limit - min;
        min = limit;
    }
}

// Moves an axis against a drag of d, within [low, high].
void slideAxis(double& min, double& max, double d, double low, double high) {
    // What min would overshoot below low is given back to max, so the span is kept. With -65 to
    // -55, d = 15 and low = -70, min would be -80; the excess of 10 gives -70 to -60.
    double excess = 0.0;
    min -= d;
    if (min < low) {
        excess = low - min;
        min = low;
    }
    max = max - d + excess;
    if (max > high) {
        // The same at the upper end: 50 to 60 with d = -15 becomes 65 to 75, and with high = 70 it
        // is set back to 60 to 70. This holds while the span is no wider than high - low.
        min -= max - high;
        max = high;
    }
}

// Clips each end on its own, so unlike the pan helpers it does not keep the span. A section that
// ends up wholly outside becomes one metre wide at the limit: 72 to 78 with high = 70 gives 69 to
// 70. The order matters, as each replaced end is worked out from the other one already clipped.
void unzoomAxis(double& min, double& max, double low, double high) {
    if (min < low) min = low;
    if (max < low) max = min + 1.0;
    if (max > high) max = high;
    if (min > high) min = max - 1.0;
}

}  // namespace

// The cast also gives null when the control's widget is not a PlotWidget, so callers need to test
// only this one result.
vq4::plot::PlotWidget* hmiMainGraph() {
    if (session().panelMain == 0) return nullptr;
    return qobject_cast<vq4::plot::PlotWidget*>(
        uiGetCtrlWidget(session().panelMain, PANEL_MAIN_GRAPH));
}

// The size is a fixed fraction of the visible spans, so this must be called again after every
// change of a span; a pan that keeps the span does not need it.
void drawVq() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    const Section s = readSection(*graph);
    const double halfWidth = (s.xMax - s.xMin) / kSymbolXDivisor;
    const double halfHeight = (s.yMax - s.yMin) / kSymbolYDivisor;
    // Must come before the new rectangle is added: its handle overwrites the old one, and the old
    // symbol could then no longer be removed.
    deletePlot(*graph, st().vq_handle);
    st().vq_handle = graph->addRectangle(QPointF(-halfWidth, -halfHeight),
                                         QPointF(halfWidth, halfHeight), 0x000000, 0xC0C0C0);
}

void funcZoom() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    Section s = readSection(*graph);
    // Towards the origin, where the scanner is, not towards the middle of the section.
    if (kZoomIn * s.xMax - kZoomIn * s.xMin <= kSmallestSpan ||
        kZoomIn * s.yMax - kZoomIn * s.yMin <= kSmallestSpan)
        return;
    // Scaling both limits draws the section towards 0: -70 to 70 becomes -56 to 56, and 10 to 20
    // becomes 8 to 16. The check above refuses the step for both axes if either would get too
    // small, for example a span of 0.24, which would shrink to 0.192.
    s.xMin *= kZoomIn;
    s.xMax *= kZoomIn;
    s.yMin *= kZoomIn;
    s.yMax *= kZoomIn;
    writeSection(*graph, s);
    drawVq();
}

// Not the exact inverse of funcZoom: 0.8 * 1.2 is 0.96, so -70 to 70 zoomed in and out again gives
// -67.2 to 67.2. At the default section the scaled limits are clipped back to the bounds and
// nothing changes.
void funcUnzoom() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    Section s = readSection(*graph);
    s.xMin *= kZoomOut;
    s.xMax *= kZoomOut;
    s.yMin *= kZoomOut;
    s.yMax *= kZoomOut;
    unzoomAxis(s.xMin, s.xMax, kGraphXMin, kGraphXMax);
    unzoomAxis(s.yMin, s.yMax, kGraphYMin, kGraphYMax);
    writeSection(*graph, s);
    drawVq();
}

void funcOptimalZoom() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    graph->setAxisScaling(Axis::X, AxisScaling::Auto);
    graph->setAxisScaling(Axis::Y, AxisScaling::Auto);
    // Redraws the symbol for the fitted ranges before they are read; the call at the end sizes it
    // again for the ranges with their margins.
    drawVq();
    Section s = readSection(*graph);
    s.xMin += s.xMin > 0.0 ? kFitMargin : -kFitMargin;
    s.xMax += s.xMax < 0.0 ? -kFitMargin : kFitMargin;
    s.yMin += s.yMin > 0.0 ? kFitMargin : -kFitMargin;
    s.yMax += s.yMax < 0.0 ? -kFitMargin : kFitMargin;
    graph->setAxisRanges(s.xMin, s.xMax, s.yMin, s.yMax);
    drawVq();
}

void funcDefaultZoom() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    graph->setAxisRanges(kGraphXMin, kGraphXMax, kGraphYMin, kGraphYMax);
    drawVq();
}

void funcZoomDefine() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    // The first cursor move only fixes the start corner. There is no second corner yet, so nothing
    // is drawn.
    if (st().zoom_started == 0) {
        graph->setCursorCrossHair(1, vq4::plot::CrossHair::ShortCross);
        const QPointF p = readCursor(*graph);
        st().zoom_start_x = p.x();
        st().zoom_start_y = p.y();
        framePages().measure->setStartValues(st().zoom_start_x, st().zoom_start_y, 0, 0);
        framePages().measure->setStopValues(0.0, 0.0, 0, 1);
        st().zoom_started = 1;
        return;
    }
    // Chosen anew at each move, so the band follows a change of the graph's colours.
    const int colour = session().graphColoursInverted ? kRubberBandInverted : kRubberBand;
    QPointF p = readCursor(*graph);
    st().zoom_stop_x = p.x();
    st().zoom_stop_y = p.y();
    framePages().measure->setStopValues(st().zoom_stop_x, st().zoom_stop_y, 0, 0);
    deletePlot(*graph, st().zoom_handle);
    // The cursor is read again once the old band is gone, and this second reading is the corner
    // that is drawn and later zoomed to.
    p = readCursor(*graph);
    st().zoom_stop_x = p.x();
    st().zoom_stop_y = p.y();
    st().zoom_handle = graph->addRectangle(
        QPointF(st().zoom_start_x, st().zoom_start_y), QPointF(st().zoom_stop_x, st().zoom_stop_y),
        static_cast<vq4::plot::Rgb>(colour), vq4::plot::kTransparent);
    st().zoom_drawn = 1;
}

void funcZoomProcessed() {
    PlotWidget* graph = hmiMainGraph();
    // Without a drawn band there is no second corner to zoom to. The start corner and zoom_started
    // stay as they are on this path; funcResetZoomDefine clears them.
    if (graph == nullptr || st().zoom_drawn != 1) {
        st().zoom_drawn = 0;
        return;
    }
    st().zoom_started = 0;
    deletePlot(*graph, st().zoom_handle);
    // Sorting the corners lets the band be dragged in any direction: from (3, 1) to (1, 4) gives X
    // 1 to 3 and Y 1 to 4.
    const double xLow = std::min(st().zoom_start_x, st().zoom_stop_x);
    const double xHigh = std::max(st().zoom_start_x, st().zoom_stop_x);
    const double yLow = std::min(st().zoom_start_y, st().zoom_stop_y);
    const double yHigh = std::max(st().zoom_start_y, st().zoom_stop_y);
    // Both sides must exceed the smallest span. A band that is too thin is still removed, but the
    // section stays unchanged.
    if (xHigh - xLow > kSmallestSpan && yHigh - yLow > kSmallestSpan) {
        graph->setAxisRanges(xLow, xHigh, yLow, yHigh);
        drawVq();
    }
    st().zoom_drawn = 0;
}

void funcResetZoomDefine() {
    st().zoom_start_x = st().zoom_start_y = st().zoom_stop_x = st().zoom_stop_y = 0.0;
    st().zoom_started = 0;
    // The corners are cleared even without a graph; the band can be deleted only while the graph
    // exists, so its handle is kept otherwise.
    if (PlotWidget* graph = hmiMainGraph()) deletePlot(*graph, st().zoom_handle);
}

// The span stays the same, so the symbol needs no redraw; this goes for all four pan steps. An
// axis in automatic scaling does not move, because writeSection keeps it automatic.
void funcButtonUp() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    Section s = readSection(*graph);
    stepUp(s.yMin, s.yMax, panStep(s.yMax - s.yMin), kGraphYMax);
    writeSection(*graph, s);
}

void funcButtonRight() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    Section s = readSection(*graph);
    stepUp(s.xMin, s.xMax, panStep(s.xMax - s.xMin), kGraphXMax);
    writeSection(*graph, s);
}

void funcButtonDown() {
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_BUTTON_DOWN, UI_ATTR_CMD_BUTTON_COLOR,
                       0xC0C0C0);
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    Section s = readSection(*graph);
    stepDown(s.yMin, s.yMax, panStep(s.yMax - s.yMin), kGraphYMin);
    writeSection(*graph, s);
}

void funcButtonLeft() {
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_BUTTON_LEFT, UI_ATTR_CMD_BUTTON_COLOR,
                       0xC0C0C0);
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    Section s = readSection(*graph);
    stepDown(s.xMin, s.xMax, panStep(s.xMax - s.xMin), kGraphXMin);
    writeSection(*graph, s);
}

void funcSlideDefine() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    // As with the rubber band, the first cursor move stores the grab point and draws nothing;
    // later moves replace the guide line from that point to the cursor.
    if (st().slide_started == 0) {
        graph->setCursorCrossHair(1, vq4::plot::CrossHair::ShortCross);
        const QPointF p = readCursor(*graph);
        st().slide_start_x = p.x();
        st().slide_start_y = p.y();
        framePages().measure->setStartValues(st().slide_start_x, st().slide_start_y, 0, 0);
        framePages().measure->setStopValues(0.0, 0.0, 0, 1);
        st().slide_started = 1;
        return;
    }
    deletePlot(*graph, st().slide_handle);
    const QPointF p = readCursor(*graph);
    st().slide_stop_x = p.x();
    st().slide_stop_y = p.y();
    framePages().measure->setStopValues(st().slide_stop_x, st().slide_stop_y, 0, 0);
    st().slide_handle = graph->addLine(QPointF(st().slide_start_x, st().slide_start_y),
                                       QPointF(st().slide_stop_x, st().slide_stop_y), kGuideLine);
}

// Leaves slide_started set, so the drag stays open until funcResetSlideDefine ends it.
void funcSlideProcess() {
    PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    const QPointF p = readCursor(*graph);
    st().slide_stop_x = p.x();
    st().slide_stop_y = p.y();
    framePages().measure->setStopValues(st().slide_stop_x, st().slide_stop_y, 0, 0);
    const double dx = st().slide_stop_x - st().slide_start_x;
    const double dy = st().slide_stop_y - st().slide_start_y;
    Section s = readSection(*graph);
    // The section moves against the drag, so the point under the cursor follows the cursor.
    const bool moveX = std::fabs(dx) > kSmallestDrag;
    const bool moveY = std::fabs(dy) > kSmallestDrag;
    // A grab at x = 2 released at x = 5 gives dx = 3, so -10 to 10 becomes -13 to 7. The axes are
    // judged separately, so a level drag leaves Y untouched.
    if (moveX) slideAxis(s.xMin, s.xMax, dx, kGraphXMin, kGraphXMax);
    if (moveY) slideAxis(s.yMin, s.yMax, dy, kGraphYMin, kGraphYMax);
    writeSection(*graph, s);
    // The grab point moves on only for an axis that was moved. A shift too small to count is
    // therefore not lost: 0.006 followed by another 0.006 adds up to 0.012 and passes the
    // threshold.
    if (moveX) st().slide_start_x = st().slide_stop_x;
    if (moveY) st().slide_start_y = st().slide_stop_y;
    deletePlot(*graph, st().slide_handle);
}

void funcResetSlideDefine() {
    st().slide_start_x = st().slide_start_y = st().slide_stop_x = st().slide_stop_y = 0.0;
    st().slide_started = 0;
    if (PlotWidget* graph = hmiMainGraph()) deletePlot(*graph, st().slide_handle);
}

int ShowMinAreaCallback(int, int, int, void*, int, int) {
    // Bound in the panel file; the minimum-distance sector is drawn with the fields.
    return 0;
}

namespace {

// Without a graph this answers false; the pan function called next then finds no graph either and
// moves nothing.
bool axisReversed(vq4::plot::Axis axis) {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    return graph != nullptr && graph->isAxisReversed(axis);
}

}  // namespace

// While the graph is shown rotated the buttons keep their direction on the screen.
int ButtonUpCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // With Y reversed, larger values lie lower on the screen, so the up button has to step towards
    // the lower limit.
    if (axisReversed(vq4::plot::Axis::Y))
        funcButtonDown();
    else
        funcButtonUp();
    return 0;
}

int ButtonDownCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (axisReversed(vq4::plot::Axis::Y))
        funcButtonUp();
    else
        funcButtonDown();
    return 0;
}

int ButtonLeftCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // The same exchange for X: on a reversed axis the left of the screen holds the larger values.
    if (axisReversed(vq4::plot::Axis::X))
        funcButtonRight();
    else
        funcButtonLeft();
    return 0;
}

int ButtonRightCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (axisReversed(vq4::plot::Axis::X))
        funcButtonLeft();
    else
        funcButtonRight();
    return 0;
}

int ButtonRoseCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) funcOptimalZoom();
    return 0;
}
