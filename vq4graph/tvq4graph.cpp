/*
 * A widget that shows a plan view in an embedded plot, keeps its zoom and pan operations within
 * view limits and passes named contours and polylines on to two registries. init() builds the
 * graph first and the registries last, because they draw into that graph. Mouse events come from
 * the graph and are sorted by two states: track_mode_ says what a drag does, and a define_mode_
 * other than 0 turns the left button to entering shapes instead of changing the view. The zoom
 * methods end with drawVQ(), because the origin symbol is sized from the axis spans.
 */
#include "vq4graph/tvq4graph.h"

#include <QApplication>
#include <QMessageBox>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <stdexcept>

#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_cp1252.h"
#include "plot/plot_widget.h"

using vq4::plot::AxisRange;
using vq4::plot::Interaction;
using vq4::plot::PlotMouseEvent;

namespace {

Interaction toInteraction(CWGraphTrackModes mode) {
    switch (mode) {
        case cwGTrackPlotAreaEvents:
            return Interaction::Events;
        case cwGTrackDragCursor:
            return Interaction::DragCursor;
        case cwGTrackPanPlotAreaXY:
            return Interaction::Pan;
        case cwGTrackZoomRectXY:
            break;
    }
    return Interaction::ZoomRect;
}

// An exception ends the handling of the graph event that raised it; it is logged, since
// no caller is there to take it.
template <class F>
void HandleGraphEvent(F&& f) {
    // Exceptions of other types pass through. Handlers wrapped in separate calls are independent:
    // if the plot-area handler of a press throws, graphMouseDown() still runs.
    try {
        f();
    } catch (const EX_Base& ex) {
        reportException(ex, "vq4graph/tvq4graph", __LINE__);
    } catch (const std::exception& ex) {
        reportStdException(ex, "vq4graph/tvq4graph", __LINE__);
    }
}

}  // namespace

TVQ4Graph::TVQ4Graph(QWidget* owner) : QWidget(owner) {
    init();
}

// The registries remove their plots from the graph, so they go first.
TVQ4Graph::~TVQ4Graph() {
    // graph_ is a child widget, deleted by the QWidget base only after this body, so the items can
    // still call deletePlot() on it.
    area_manager_.reset();
    polyline_manager_.reset();
}

void TVQ4Graph::init() {
    if (initialised_) return;
    initialised_ = true;
    resize(250, 200);

    graph_ = new vq4::plot::PlotWidget(this);
    graph_->setObjectName("graph_");
    // A plan view: one scale for both axes, so that a field keeps its shape on the screen
    // and in print.
    graph_->setEqualScale(true);
    // Both plots start without data: drawVQ() fills the first and drawLine() the second.
    symbol_plot_ = graph_->addXY(std::span<const double>(), std::span<const double>());
    line_plot_ = graph_->addXY(std::span<const double>(), std::span<const double>());

    vq4::plot::CursorStyle cursor;
    cursor.color = vq4graph::toRgb(0xFF0000);
    cursor.crossHair = vq4::plot::CrossHair::FullCross;
    cursor.pointStyle = vq4::plot::PointStyle::EmptySquare;
    cursor.enabled = true;
    cursor.visible = false;
    cursor_ = graph_->addCursor(cursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(graph_);

    // The axes of a new graph: fixed ranges, major and minor grid in grey and silver.
    graph_->setAxisRanges(0.0, 10.0, 0.0, 10.0);
    graph_->setGridVisible(true);
    graph_->setMinorGridVisible(true);
    graph_->setGridColor(vq4graph::toRgb(0x808080));
    graph_->setMinorGridColor(vq4graph::toRgb(0xC0C0C0));

    SetTrackMode(cwGTrackZoomRectXY);
    SetPlotAreaColor(0x000000);
    bindGraphEvents();
    // Needs the axis ranges and the symbol plot set up above.
    drawVQ();

    area_manager_ = std::make_unique<ConVq4AreaManager>(graph_, this);
    polyline_manager_ = std::make_unique<PolyLineManager>(graph_, this);
}

void TVQ4Graph::bindGraphEvents() {
    using vq4::plot::PlotWidget;
    connect(graph_, &PlotWidget::mousePressed, this, [this](const PlotMouseEvent& e) {
        // Plot-area events are only reported while the graph tracks them, as the press
        // itself may switch the track mode.
        if (track_mode_ == cwGTrackPlotAreaEvents && e.inPlotArea)
            HandleGraphEvent([&] { graphPlotAreaMouseDown(e); });
        HandleGraphEvent([&] { graphMouseDown(e); });
    });
    connect(graph_, &PlotWidget::mouseReleased, this,
            [this](const PlotMouseEvent& e) { HandleGraphEvent([&] { graphMouseUp(e); }); });
    connect(graph_, &PlotWidget::mouseMoved, this, [this](const PlotMouseEvent& e) {
        if (track_mode_ == cwGTrackPlotAreaEvents && e.inPlotArea)
            HandleGraphEvent([&] { graphPlotAreaMouseMove(e); });
        onPlotMouseMove(e);
    });
    connect(graph_, &PlotWidget::cursorMoved, this, [this](int index, QPointF p) {
        // One cursor signal drives both handlers in this order; if the first throws, the second is
        // skipped.
        HandleGraphEvent([&] {
            graphCursorMouseMove(index, p.x(), p.y());
            graphCursorChange(index, p.x(), p.y());
        });
    });
}

void TVQ4Graph::ClearData() {
    if (graph_) graph_->clearAllPlotData();
}

void TVQ4Graph::Refresh() {
    if (graph_) graph_->refresh();
}

AxisRange TVQ4Graph::xRange() const {
    // Reads graph_ unchecked; the callers here test haveAxes() or graph_ before.
    return graph_->axisRange(vq4::plot::Axis::X);
}

AxisRange TVQ4Graph::yRange() const {
    return graph_->axisRange(vq4::plot::Axis::Y);
}

// Set directly, so that a range the widget would swap or refuse is still what the
// arithmetic of the view asked for.
void TVQ4Graph::setXRange(double min, double max) {
    graph_->setAxisRange(vq4::plot::Axis::X, min, max);
}

void TVQ4Graph::setYRange(double min, double max) {
    graph_->setAxisRange(vq4::plot::Axis::Y, min, max);
}

void TVQ4Graph::drawVQ() {
    if (!graph_) return;
    // Half the symbol's width is the visible share of the full view, so it keeps its size on the
    // screen at different zooms. With limits of -50 and 50 and a visible span of 10, sx is 0.1 and
    // the symbol 0.2 wide, 2% of the span; at a span of 100 it is 2 wide, again 2%.
    const double sx = xRange().span() / (view_x_max_ - view_x_min_);
    const double sy = yRange().span() / (view_y_max_ - view_y_min_);
    const std::array<double, 5> x = {-sx, sx, sx, -sx, -sx};
    const std::array<double, 5> y = {sy, sy, -sy, -sy, sy};
    if (!symbol_plot_) return;
    graph_->clearPlotData(symbol_plot_);
    graph_->setPlotFill(symbol_plot_, vq4::plot::Fill::ToBase, vq4graph::toRgb(0x00FFFF));
    graph_->setPlotData(symbol_plot_, x, y);
}

void TVQ4Graph::drawLine(ConArea::XYPoint from, ConArea::XYPoint to) {
    if (!graph_ || !line_plot_) return;
    const std::array<double, 2> x = {from.x, to.x};
    const std::array<double, 2> y = {from.y, to.y};
    graph_->clearPlotData(line_plot_);
    graph_->setPlotColor(line_plot_, vq4graph::toRgb(0x00FFFF));
    graph_->setPlotLineWidth(line_plot_, 2);
    graph_->setPlotData(line_plot_, x, y);
}

// ---- view ------------------------------------------------------------------------------------

// Scales about the origin, not about the centre of the view.
void TVQ4Graph::Zoom(double f) {
    if (!haveAxes()) return;
    AxisRange x = xRange();
    AxisRange y = yRange();
    // Both axes change or neither does. With a factor of 0.5 a range of 2 to 6 becomes 1 to 3. A
    // factor of exactly 1 matches neither branch and only redraws the symbol.
    if (!(f >= 1.0)) {
        // Zooming in stops at the smallest spans (a factor that is not a number changes
        // nothing either).
        if (f * x.span() > min_x_span_ && f * y.span() > min_y_span_) {
            setXRange(f * x.min, f * x.max);
            setYRange(f * y.min, f * y.max);
        }
    } else if (f > 1.0) {
        // An edge past its limit is set to the limit and the other edge follows from the capped
        // span, so the view moves instead of being cut. With limits of -50 and 50, a maximum span
        // of 100 and a factor of 2, 10 to 30 becomes 20 to 60 and then 10 to 50.
        const double spanX = std::min(f * x.span(), max_x_span_);
        const double spanY = std::min(f * y.span(), max_y_span_);
        x = {f * x.min, f * x.max};
        if (x.min < view_x_min_)
            x = {view_x_min_, view_x_min_ + spanX};
        else if (x.max > view_x_max_)
            x = {view_x_max_ - spanX, view_x_max_};
        y = {f * y.min, f * y.max};
        if (y.min < view_y_min_)
            y = {view_y_min_, view_y_min_ + spanY};
        else if (y.max > view_y_max_)
            y = {view_y_max_ - spanY, view_y_max_};
        setXRange(x.min, x.max);
        setYRange(y.min, y.max);
    }
    drawVQ();
}

void TVQ4Graph::OptimalZoom() {
    if (!haveAxes()) return;
    graph_->fitAxesToData();
    AxisRange x = xRange();
    AxisRange y = yRange();
    // A range that is too narrow, such as that of a single point, gets half the smallest span on
    // each side before the margin is added. With a smallest span of 1, data at 4 gives 3.5 to 4.5
    // and, with 2% more on each side, 3.48 to 4.52.
    if (!(x.span() >= min_x_span_)) x = {x.min - min_x_span_ / 2, x.max + min_x_span_ / 2};
    if (!(y.span() >= min_y_span_)) y = {y.min - min_y_span_ / 2, y.max + min_y_span_ / 2};
    const double mx = 0.02 * x.span();
    const double my = 0.02 * y.span();
    // Each edge is cut at its limit on its own, so near a limit the range shrinks, while Zoom()
    // moves it.
    x = {std::max(x.min - mx, view_x_min_), std::min(x.max + mx, view_x_max_)};
    y = {std::max(y.min - my, view_y_min_), std::min(y.max + my, view_y_max_)};
    setXRange(x.min, x.max);
    setYRange(y.min, y.max);
    drawVQ();
}

void TVQ4Graph::DefaultZoom() {
    if (!haveAxes()) return;
    setXRange(view_x_min_, view_x_max_);
    setYRange(view_y_min_, view_y_max_);
    drawVQ();
}

namespace {

double panStep(double span) {
    // The negated tests send a NaN span to the small step. A span of 0.5 pans by the small step, 1
    // by the medium and 10 by the large one.
    if (!(span >= 1.0)) return TVQ4Graph::pan_step_small_;
    if (!(span >= 10.0)) return TVQ4Graph::pan_step_medium_;
    return TVQ4Graph::pan_step_large_;
}

}  // namespace

void TVQ4Graph::ButtonUp() {
    if (!haveAxes()) return;
    const AxisRange y = yRange();
    // The upper edge is held at the limit first and the lower one follows from it, so the span is
    // kept. With a limit of 50 and a step of 5, 40 to 48 becomes 42 to 50. The symbol needs no
    // redraw, as its size depends on the spans alone.
    const double max = std::min(y.max + panStep(y.span()), view_y_max_);
    setYRange(max - y.span(), max);
}

void TVQ4Graph::ButtonDown() {
    if (!haveAxes()) return;
    const AxisRange y = yRange();
    const double min = std::max(y.min - panStep(y.span()), view_y_min_);
    setYRange(min, min + y.span());
}

void TVQ4Graph::ButtonLeft() {
    if (!haveAxes()) return;
    const AxisRange x = xRange();
    // Here the lower edge leads: with a limit of -50 and a step of 5, -48 to -40 stops at -50 to
    // -42.
    const double min = std::max(x.min - panStep(x.span()), view_x_min_);
    setXRange(min, min + x.span());
}

void TVQ4Graph::ButtonRight() {
    if (!haveAxes()) return;
    const AxisRange x = xRange();
    const double max = std::min(x.max + panStep(x.span()), view_x_max_);
    setXRange(max - x.span(), max);
}

void TVQ4Graph::SetPlotAreaColor(TColor color) {
    if (graph_) graph_->setPlotAreaColor(vq4graph::toRgb(color));
}

TColor TVQ4Graph::GetPlotAreaColor() const {
    return graph_ ? vq4graph::toTColor(graph_->plotAreaColor()) : 0;
}

void TVQ4Graph::SetTrackMode(CWGraphTrackModes mode) {
    // The mouse handlers decide by track_mode_ and do not ask the graph, so the mode has to be
    // changed through this method to keep the two in step.
    track_mode_ = mode;
    if (graph_) graph_->setInteraction(toInteraction(mode));
}

// ---- events ----------------------------------------------------------------------------------

void TVQ4Graph::Scroll() {
    // Handlers are optional in this and the following event methods: with none assigned the call
    // does nothing.
    if (OnScroll) OnScroll(this);
}

void TVQ4Graph::EditEnd() {
    if (OnEditEnd) OnEditEnd(this);
}

void TVQ4Graph::SetStartValue(double x, double y) {
    if (OnStartValue) OnStartValue(this, x, y);
}

void TVQ4Graph::SetStopValue(double x, double y) {
    if (OnStopValue) OnStopValue(this, x, y);
}

void TVQ4Graph::ViewerAction(std::string txt) {
    if (OnViewerAction) OnViewerAction(this, std::move(txt));
}

void TVQ4Graph::SelectedPA(std::string& name, TColor& color) {
    if (OnSelectedPA) OnSelectedPA(this, name, color);
}

void TVQ4Graph::callMessage(const std::string& id) {
    // The text is looked up by id and converted from Windows-1252 to UTF-16 for Qt. exec() blocks
    // the caller until the box is closed, while other events go on being handled.
    QMessageBox box(
        QMessageBox::Warning, QApplication::applicationDisplayName(),
        QString::fromStdU16String(mscCp1252ToUtf16(LangReader::GetText("MESSAGE_MAINPANEL", id))),
        QMessageBox::Ok, this);
    box.setObjectName("graph_message");
    box.exec();
}

// Remembers the view when a zoom rectangle starts; the define mode takes the left press
// otherwise.
void TVQ4Graph::graphMouseDown(const PlotMouseEvent& e) {
    if (!haveAxes()) return;
    if (define_mode_ != 0) {
        if (e.button == Qt::LeftButton) {
            // The graph has shown the cursor at the mouse before any press.
            setCursorPosition(e.graph.x(), e.graph.y());
            // Leaving plot-area tracking stops further moves from reaching
            // graphPlotAreaMouseMove(). beginCursorDrag() then lets this same press start the
            // drag, so the user need not press again.
            SetTrackMode(cwGTrackDragCursor);
            setCursorVisible(true);
            if (graph_->beginCursorDrag(cursor_)) {
                const ConArea::XYPoint c = cursorPosition();
                graphCursorMouseDown(cursor_, c.x, c.y);
            }
            if (define_mode_ == 3) polyline_manager_->input_active_ = true;
            // Taken from the cursor and not from the event, so that the shape starts where the
            // cursor stands.
            const ConArea::XYPoint c = cursorPosition();
            switch (define_mode_) {
                case 1:
                    showCircle(c.x, c.y, false);
                    break;
                case 2:
                    showRectangle(c.x, c.y, false);
                    break;
                case 3:
                    showPolyLine(c, false);
                    break;
                case 4:
                    showChangeSegment(c, false);
                    break;
                case 5:
                    showFadeoutSegment(c, false);
                    break;
                default:
                    break;
            }
        } else if (e.button == Qt::RightButton && define_mode_ == 3) {
            // A right press ends the polyline; in the other define modes it does nothing.
            editEndPolyLine();
        }
        return;
    }
    if (e.button == Qt::LeftButton && track_mode_ == cwGTrackZoomRectXY) {
        const AxisRange x = xRange();
        const AxisRange y = yRange();
        // graphMouseUp() goes back to these four values when the rectangle turns out too small.
        zoom_start_x_min_ = x.min;
        zoom_start_x_max_ = x.max;
        zoom_start_y_min_ = y.min;
        zoom_start_y_max_ = y.max;
    }
}

// Undoes a zoom rectangle below the smallest spans and keeps a panned view inside the
// limits; the define mode takes the left release otherwise.
void TVQ4Graph::graphMouseUp(const PlotMouseEvent& e) {
    // Called before the checks below, so the handler also hears of other buttons and of releases
    // in the define mode.
    if (OnMouseUp)
        OnMouseUp(this, e.button, e.modifiers, int(std::lround(e.pixel.x())),
                  int(std::lround(e.pixel.y())));
    if (e.button != Qt::LeftButton || !haveAxes()) return;
    if (define_mode_ != 0) {
        releaseInDefineMode();
        return;
    }
    AxisRange x = xRange();
    AxisRange y = yRange();
    if (track_mode_ == cwGTrackZoomRectXY &&
        (!(x.span() >= min_x_span_) || !(y.span() >= min_y_span_))) {
        // One axis that is too narrow restores both, so the view returns as a whole to what it was
        // at the press.
        setXRange(zoom_start_x_min_, zoom_start_x_max_);
        setYRange(zoom_start_y_min_, zoom_start_y_max_);
    }
    if (track_mode_ == cwGTrackPanPlotAreaXY) {
        // The view is moved back, not cut: with limits of -50 and 50, a pan to -53 to -43 ends at
        // -50 to -40. Each axis is handled on its own.
        if (x.min < view_x_min_)
            setXRange(view_x_min_, view_x_min_ + x.span());
        else if (x.max > view_x_max_)
            setXRange(view_x_max_ - x.span(), view_x_max_);
        if (y.min < view_y_min_)
            setYRange(view_y_min_, view_y_min_ + y.span());
        else if (y.max > view_y_max_)
            setYRange(view_y_max_ - y.span(), view_y_max_);
    }
    drawVQ();
}

void TVQ4Graph::graphCursorMouseDown(int, double, double) {}

void TVQ4Graph::graphCursorMouseMove(int, double, double) {}

void TVQ4Graph::graphPlotAreaMouseDown(const PlotMouseEvent&) {
    // Reached only on a press inside the plot area while the graph tracks such events; the press
    // then goes on to graphMouseDown().
    QApplication::beep();
}

void TVQ4Graph::graphPlotAreaMouseMove(const PlotMouseEvent& e) {
    // Modes 1 to 5 are the ones with a case in graphMouseDown(). The cursor follows the mouse
    // until the press switches to dragging.
    if (define_mode_ < 1 || define_mode_ > 5) return;
    setCursorVisible(true);
    setCursorPosition(e.graph.x(), e.graph.y());
}

void TVQ4Graph::onPlotMouseMove(const PlotMouseEvent& e) {
    const int plot = graph_->plotAt(e.pixel);
    // Off any plot the last name is kept, so hover_name_ tells which plot the mouse was last over.
    if (plot == 0) return;
    // toLatin1() undoes the fromLatin1() in NamedPlot's constructor, so the bytes match the
    // registry key again.
    hover_name_ = graph_->plotName(plot).toLatin1().toStdString();
}

void TVQ4Graph::setCursorPosition(double x, double y) {
    graph_->setCursorPosition(cursor_, QPointF(x, y));
}

ConArea::XYPoint TVQ4Graph::cursorPosition() const {
    const auto p = graph_->cursorPosition(cursor_);
    return p ? ConArea::XYPoint(p->x(), p->y()) : ConArea::XYPoint();
}

void TVQ4Graph::setCursorVisible(bool visible) {
    graph_->setCursorVisible(cursor_, visible);
}

// ---- named contours and polylines: forwarded by name -----------------------------------------

// The look of a named item is one setter of NamedPlot, whichever registry holds the item.
#define VQ4_LOOK(method, registry, setter, type)                                \
    void TVQ4Graph::method(const std::string& name, type value) {               \
        if (registry) registry->Set(name, &vq4graph::NamedPlot::setter, value); \
    }

// Set() takes the argument type from the setter and converts value to it, which is how a
// CWLineStyles reaches SetLineStyle(int). Only the attribute changes: after ContourVisible(name,
// true) it takes UpdateContour() to plot the stored area.
VQ4_LOOK(ContourVisible, area_manager_, SetVisible, bool)
VQ4_LOOK(ContourColor, area_manager_, SetColor, TColor)
VQ4_LOOK(ContourLineWidth, area_manager_, SetLineWidth, int)
VQ4_LOOK(ContourLineStyle, area_manager_, SetLineStyle, CWLineStyles)
VQ4_LOOK(ContourPointStyle, area_manager_, SetPointStyle, CWPointStyles)
VQ4_LOOK(ContourPointColor, area_manager_, SetPointColor, TColor)
VQ4_LOOK(ContourFillToBase, area_manager_, SetFillToBase, bool)
VQ4_LOOK(ContourFillColor, area_manager_, SetFillColor, TColor)
VQ4_LOOK(PolylineVisible, polyline_manager_, SetVisible, bool)
VQ4_LOOK(PolylineColor, polyline_manager_, SetColor, TColor)
VQ4_LOOK(PolylineLineWidth, polyline_manager_, SetLineWidth, int)
VQ4_LOOK(PolylineLineStyle, polyline_manager_, SetLineStyle, CWLineStyles)
VQ4_LOOK(PolylinePointStyle, polyline_manager_, SetPointStyle, CWPointStyles)
VQ4_LOOK(PolylinePointColor, polyline_manager_, SetPointColor, TColor)
VQ4_LOOK(PolylineFillToBase, polyline_manager_, SetFillToBase, bool)
VQ4_LOOK(PolylineFillColor, polyline_manager_, SetFillColor, TColor)

#undef VQ4_LOOK

void TVQ4Graph::InsertContour(const std::string& name, const ConArea& area, int count,
                              bool visible) {
    // count and visible matter only for a new name; a known one just gets the new area and is
    // plotted again if it is visible.
    if (area_manager_) area_manager_->InsertContour(name, area, count, visible);
}

void TVQ4Graph::RemoveContour(const std::string& name) {
    if (area_manager_) area_manager_->Remove(name);
}

ConArea& TVQ4Graph::GetContour(const std::string& name) {
    // A reference has to be returned, so a missing registry cannot be passed over quietly as in
    // the other calls.
    if (!area_manager_) throw std::runtime_error("no polygon-manager started");
    return area_manager_->GetContour(name);
}

void TVQ4Graph::UpdateContour(const std::string& name) {
    // Needed after a change made through GetContour(), which returns the stored area itself.
    if (area_manager_) area_manager_->Update(name);
}

bool TVQ4Graph::ContourVisible(const std::string& name) {
    return area_manager_ && area_manager_->ContourVisible(name);
}

void TVQ4Graph::InsertPolyline(const std::string& name, const ConArea::Polygon& polygon, int count,
                               bool visible) {
    if (polyline_manager_) polyline_manager_->InsertPolyline(name, polygon, count, visible);
}

void TVQ4Graph::RemovePolyline(const std::string& name) {
    // Destroys the item and its plot, so a reference to it from GetPolyline() must not be used
    // afterwards.
    if (polyline_manager_) polyline_manager_->Remove(name);
}

ConArea::Polygon& TVQ4Graph::GetPolyline(const std::string& name) {
    if (!polyline_manager_) throw std::runtime_error("no polygon-manager started (2)");
    return polyline_manager_->GetPolyline(name);
}

void TVQ4Graph::UpdatePolyline(const std::string& name) {
    if (polyline_manager_) polyline_manager_->Update(name);
}

bool TVQ4Graph::PolylineVisible(const std::string& name) {
    return polyline_manager_ && polyline_manager_->PolylineVisible(name);
}

void TVQ4Graph::ConAreaTransWithFaktor(ConArea& area, bool multiply) const {
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it) {
        // r refers to the radius stored in area, so the scaling happens in place. With a
        // scale_factor_ of 1000 a radius of 2.5 becomes 2500, and a call with multiply false leads
        // back to 2.5. Dividing needs a factor other than 0.
        double& r = it->GetPoint().radius;
        r = multiply ? r * scale_factor_ : r / scale_factor_;
    }
}
