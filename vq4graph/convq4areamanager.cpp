/*
 * Ties stored geometry to plots in a graph widget, by name. Inserting under a name finds or
 * creates the item, whose constructor asks the graph for an empty plot, then stores the geometry
 * and calls Plot(), which rebuilds the x and y arrays and hands them over. Geometry changed
 * through a returned reference is not drawn until Update() runs Plot() again. Items hold the graph
 * by plain pointer and delete their plot on destruction, so the graph must outlive the registries.
 */
#include "vq4graph/convq4areamanager.h"

#include <QString>
#include <stdexcept>

#include "plot/plot_widget.h"

namespace vq4graph {

NamedPlot::NamedPlot(const std::string& name, vq4::plot::PlotWidget* graph, TVQ4Graph* owner,
                     bool visible, int initialPointCount)
    : name_(name), graph_(graph), owner_(owner), visible_(visible) {
    // A negative count would turn into a huge size_t, so anything below 1 gives empty arrays. The
    // zeros do not reach the graph, as Plot() replaces them first; the count only decides how much
    // memory is taken early.
    const size_t n = initialPointCount > 0 ? size_t(initialPointCount) : 0;
    x_.assign(n, 0.0);
    y_.assign(n, 0.0);
    if (!graph_) return;
    vq4::plot::PlotStyle style;
    style.lineWidth = 2;
    plot_ = graph_->addXY(std::span<const double>(), std::span<const double>(), style);
    // One byte per character, as the names are single-byte texts.
    if (plot_)
        graph_->setPlotName(plot_, QString::fromLatin1(name_.data(), qsizetype(name_.size())));
}

NamedPlot::~NamedPlot() {
    if (graph_ && plot_) graph_->deletePlot(plot_);
}

void NamedPlot::PlotArrays() {
    // Needs a graph and a plot. The Plot() methods check this through CanPlot(), as plot_ stays 0
    // without a graph.
    graph_->setPlotData(plot_, x_, y_);
}

void NamedPlot::SetColor(TColor color) {
    if (plot_) graph_->setPlotColor(plot_, toRgb(color));
}

void NamedPlot::SetLineWidth(int width) {
    // The platform keeps the width as a 16-bit value.
    if (plot_) graph_->setPlotLineWidth(plot_, static_cast<int16_t>(width));
}

void NamedPlot::SetLineStyle(int style) {
    if (plot_) graph_->setPlotLineStyle(plot_, toLineStyle(style));
}

void NamedPlot::SetPointStyle(int style) {
    if (!plot_) return;
    // The whole style is read, changed and written back, so that line width and fill survive a new
    // point style.
    auto s = *graph_->plotStyle(plot_);
    const PointLook look = toPointLook(style);
    s.pointStyle = look.style;
    s.pointSize = look.size;
    graph_->setPlotStyle(plot_, s);
}

void NamedPlot::SetPointColor(TColor color) {
    if (plot_) graph_->setPlotPointColor(plot_, toRgb(color));
}

void NamedPlot::SetFillToBase(bool on) {
    if (!plot_) return;
    // setPlotFill() takes mode and colour together, so the present colour is passed along.
    // SetFillColor() likewise passes the present mode, so a new colour alone does not switch
    // filling on.
    const auto s = *graph_->plotStyle(plot_);
    graph_->setPlotFill(plot_, on ? vq4::plot::Fill::ToBase : vq4::plot::Fill::None, s.fillColor);
}

void NamedPlot::SetFillColor(TColor color) {
    if (!plot_) return;
    const auto s = *graph_->plotStyle(plot_);
    graph_->setPlotFill(plot_, s.fill, toRgb(color));
}

// ---- contours ----------------------------------------------------------------------------

ContourItem::ContourItem(const std::string& name, const ConArea& area, vq4::plot::PlotWidget* graph,
                         TVQ4Graph* owner, bool visible, int initialPointCount)
    : NamedPlot(name, graph, owner, visible, initialPointCount),
      area_(std::make_unique<ConArea>(area)) {}

void ContourItem::SetArea(const ConArea& area) {
    *area_ = area;
}

void ContourItem::Plot() {
    if (!CanPlot()) return;
    const uint32_t c = area_->GetDistanceCount();
    // The two extra entries put the origin at both ends: with 3 distances there are 5 entries, the
    // points go to 1 to 3, and entries 0 and 4 stay at 0.0.
    x_.assign(size_t(c) + 2, 0.0);
    y_.assign(size_t(c) + 2, 0.0);
    for (uint32_t i = 0; i < c; ++i) {
        const ConArea::XYPoint p(area_->GetDistance(i).GetPoint());
        x_[i + 1] = p.x;
        y_[i + 1] = p.y;
    }
    PlotArrays();
}

// ---- polylines ---------------------------------------------------------------------------

PolyLineItem::PolyLineItem(const std::string& name, const ConArea::Polygon& polygon,
                           vq4::plot::PlotWidget* graph, TVQ4Graph* owner, bool visible,
                           int initialPointCount)
    : NamedPlot(name, graph, owner, visible, initialPointCount), polygon_(polygon) {}

void PolyLineItem::Plot() {
    if (!CanPlot()) return;
    x_.clear();
    y_.clear();
    for (const ConArea::XYPoint& p : polygon_) {
        x_.push_back(p.x);
        y_.push_back(p.y);
    }
    PlotArrays();
}

}  // namespace vq4graph

// ---- the registries ----------------------------------------------------------------------

ConVq4AreaManager::ConVq4AreaManager(vq4::plot::PlotWidget* graph, TVQ4Graph* owner)
    : NamedPlotRegistry(graph, owner) {}

ConVq4AreaManager::~ConVq4AreaManager() = default;

void ConVq4AreaManager::InsertContour(const std::string& name, const ConArea& area,
                                      int initialPointCount, bool visible) {
    if (!Usable()) return;
    // operator[] adds an empty pointer for a new name. For a known name only the area is replaced:
    // the item keeps its look and visible flag, and the last two arguments go unused.
    auto& item = items_[name];
    if (!item)
        item =
            std::make_unique<ContourItem>(name, area, graph_, owner_, visible, initialPointCount);
    else
        item->SetArea(area);
    item->Plot();
}

ConArea& ConVq4AreaManager::GetContour(const std::string& name) {
    const auto it = items_.find(name);
    if (it == items_.end()) throw std::runtime_error("cannot find given contour");
    // An entry can be left empty when building its item threw after operator[] had added the name.
    if (!it->second) throw std::runtime_error("cannot find given contour2");
    return it->second->GetArea();
}

void ConVq4AreaManager::CopyContour(const std::string& source, const std::string& target,
                                    bool visible) {
    if (!Usable()) return;
    // Looked up before the target entry is made, so an unknown source leaves no empty target
    // behind. The pointer survives adding the target, as std::map does not move its elements.
    ContourItem* from = Find(source);
    if (!from) return;
    auto& to = items_[target];
    if (!to)
        to = std::make_unique<ContourItem>(target, from->GetArea(), graph_, owner_, visible,
                                           int(ConArea::kMaxTextDistanceCount));
    else
        to->SetArea(from->GetArea());
    // Unlike InsertContour(), this also sets the flag on an existing target. It comes before
    // Plot(), which draws nothing for a hidden item.
    to->SetVisible(visible);
    to->Plot();
}

PolyLineManager::PolyLineManager(vq4::plot::PlotWidget* graph, TVQ4Graph* owner)
    : NamedPlotRegistry(graph, owner) {}

PolyLineManager::~PolyLineManager() = default;

void PolyLineManager::InsertPolyline(const std::string& name, const ConArea::Polygon& polygon,
                                     int initialPointCount, bool visible) {
    if (!Usable()) return;
    auto& item = items_[name];
    if (!item)
        item = std::make_unique<PolyLineItem>(name, polygon, graph_, owner_, visible,
                                              initialPointCount);
    else
        item->SetPolygon(polygon);
    item->Plot();
}

ConArea::Polygon& PolyLineManager::GetPolyline(const std::string& name) {
    const auto it = items_.find(name);
    if (it == items_.end()) throw std::runtime_error("cannot find given polygon");
    if (!it->second) throw std::runtime_error("cannot find given polygon2");
    return it->second->GetPolygon();
}

void PolyLineManager::AddPolylinePoint(const std::string& name, const ConArea::XYPoint& point) {
    // Throws for an unknown name. The new point shows only after Update().
    GetPolyline(name).AddPoint(point);
}
