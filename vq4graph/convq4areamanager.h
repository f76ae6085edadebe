#pragma once
// The name-keyed registries of the graph control: one plot per named contour and per named
// polyline. Each item keeps its own copy of the geometry and plots it exactly as stored (the
// control's axes are metres). A name must be unique across both registries of one control.
// Everything here runs on the control's GUI thread.

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "contour/con_area.h"
#include "vq4graph/vq4graph_types.h"

namespace vq4::plot {
class PlotWidget;
}
class TVQ4Graph;

namespace vq4graph {

// What both kinds of item share: the plot, its name, the visible flag and the value arrays.
class VQ4GRAPH_API NamedPlot {
  public:
    NamedPlot(const std::string& name, vq4::plot::PlotWidget* graph, TVQ4Graph* owner, bool visible,
              int initialPointCount);
    virtual ~NamedPlot();
    NamedPlot(const NamedPlot&) = delete;
    NamedPlot& operator=(const NamedPlot&) = delete;

    const std::string& GetName() const { return name_; }
    int GetPlot() const { return plot_; }  // 0 when the graph gave none
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }

    void SetColor(TColor color);
    void SetLineWidth(int width);
    void SetLineStyle(int style);
    void SetPointStyle(int style);
    void SetPointColor(TColor color);
    void SetFillToBase(bool on);
    void SetFillColor(TColor color);

  protected:
    bool CanPlot() const { return plot_ != 0 && owner_ != nullptr && visible_; }
    void PlotArrays();

    std::string name_;
    vq4::plot::PlotWidget* graph_;
    TVQ4Graph* owner_;
    bool visible_;
    int plot_ = 0;
    std::vector<double> x_;
    std::vector<double> y_;
};

// Items of one kind by name.
template <class Item>
using NamedPlots = std::map<std::string, std::unique_ptr<Item>>;

// What the registries of both kinds do alike, by name. The look of an item (colour, line, points,
// fill, visible flag) is set through NamedPlot's setters, for either kind and from the control.
template <class Item>
class NamedPlotRegistry {
  public:
    // Runs the setter on the named item; nothing when no item has the name.
    template <class Arg>
    void Set(const std::string& name, void (NamedPlot::*setter)(Arg),
             std::type_identity_t<Arg> value) {
        if (Item* item = Find(name)) (item->*setter)(value);
    }
    bool Visible(const std::string& name) const {
        const Item* item = Find(name);
        return item && item->IsVisible();
    }
    void Remove(const std::string& name) {
        if (Usable()) items_.erase(name);
    }
    void Update(const std::string& name) {
        if (Item* item = Find(name)) item->Plot();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, item] : items_) names.push_back(name);
        return names;
    }

  protected:
    NamedPlotRegistry(vq4::plot::PlotWidget* graph, TVQ4Graph* owner)
        : graph_(graph), owner_(owner) {}
    Item* Find(const std::string& name) const {
        const auto it = items_.find(name);
        return it == items_.end() ? nullptr : it->second.get();
    }
    bool Usable() const { return graph_ != nullptr && owner_ != nullptr; }

    NamedPlots<Item> items_;
    vq4::plot::PlotWidget* graph_;
    TVQ4Graph* owner_;
};

// A contour drawn as a closed outline from the scanner's origin over every distance back to the
// origin.
class VQ4GRAPH_API ContourItem : public NamedPlot {
  public:
    ContourItem(const std::string& name, const ConArea& area, vq4::plot::PlotWidget* graph,
                TVQ4Graph* owner, bool visible, int initialPointCount);
    void SetArea(const ConArea& area);
    ConArea& GetArea() { return *area_; }
    void Plot();

  private:
    std::unique_ptr<ConArea> area_;
};

// An open line through the points in order.
class VQ4GRAPH_API PolyLineItem : public NamedPlot {
  public:
    PolyLineItem(const std::string& name, const ConArea::Polygon& polygon,
                 vq4::plot::PlotWidget* graph, TVQ4Graph* owner, bool visible,
                 int initialPointCount);
    void SetPolygon(const ConArea::Polygon& polygon) { polygon_ = polygon; }
    ConArea::Polygon& GetPolygon() { return polygon_; }
    void AddPoint(const ConArea::XYPoint& p) { polygon_.AddPoint(p); }
    void Plot();

  private:
    ConArea::Polygon polygon_;
};

}  // namespace vq4graph

// The named contours; their look is set through Set() (as the control does).
class VQ4GRAPH_API ConVq4AreaManager : public vq4graph::NamedPlotRegistry<vq4graph::ContourItem> {
  public:
    using ContourItem = vq4graph::ContourItem;

    ConVq4AreaManager(vq4::plot::PlotWidget* graph, TVQ4Graph* owner);
    ~ConVq4AreaManager();

    void InsertContour(const std::string& name, const ConArea& area, int initialPointCount,
                       bool visible);
    ConArea& GetContour(const std::string& name);
    void CopyContour(const std::string& source, const std::string& target, bool visible);
    bool ContourVisible(const std::string& name) const { return Visible(name); }
};

// The named polylines; their look is set through Set() (as the control does).
class VQ4GRAPH_API PolyLineManager : public vq4graph::NamedPlotRegistry<vq4graph::PolyLineItem> {
  public:
    using PolyLineItem = vq4graph::PolyLineItem;

    PolyLineManager(vq4::plot::PlotWidget* graph, TVQ4Graph* owner);
    ~PolyLineManager();

    void InsertPolyline(const std::string& name, const ConArea::Polygon& polygon,
                        int initialPointCount, bool visible);
    ConArea::Polygon& GetPolyline(const std::string& name);
    void AddPolylinePoint(const std::string& name, const ConArea::XYPoint& point);
    bool PolylineVisible(const std::string& name) const { return Visible(name); }

    // Kept for the define mode of the control: the points fixed so far, and whether a
    // polygon is being entered. The registry itself never reads them.
    int32_t point_count_ = 0;
    bool input_active_ = false;
};
