#pragma once
// The name-keyed registries of the graph control: one plot per named contour and per named
// polyline. Each item keeps its own copy of the geometry and plots it exactly as stored (the
// control's axes are metres). A name must be unique across both registries of one control.
// Everything here runs on the control's GUI thread.

#include <map>
#include <memory>
#include <string>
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

template <class Item>
Item* FindItem(const NamedPlots<Item>& items, const std::string& name) {
    const auto it = items.find(name);
    return it == items.end() ? nullptr : it->second.get();
}

template <class Item>
std::vector<std::string> ItemNames(const NamedPlots<Item>& items) {
    std::vector<std::string> names;
    for (const auto& [name, item] : items) names.push_back(name);
    return names;
}

}  // namespace vq4graph

class VQ4GRAPH_API ConVq4AreaManager {
  public:
    // A contour drawn as a closed outline from the scanner's origin over every distance
    // back to the origin.
    class VQ4GRAPH_API ContourItem : public vq4graph::NamedPlot {
      public:
        ContourItem(const std::string& name, const ConArea& area, vq4::plot::PlotWidget* graph,
                    TVQ4Graph* owner, bool visible, int initialPointCount);
        void SetArea(const ConArea& area);
        ConArea& GetArea() { return *area_; }
        void Plot();

      private:
        std::unique_ptr<ConArea> area_;
    };

    ConVq4AreaManager(vq4::plot::PlotWidget* graph, TVQ4Graph* owner);
    ~ConVq4AreaManager();

    void InsertContour(const std::string& name, const ConArea& area, int initialPointCount,
                       bool visible);
    void RemoveContour(const std::string& name);
    ConArea& GetContour(const std::string& name);
    void UpdateContour(const std::string& name);
    void CopyContour(const std::string& source, const std::string& target, bool visible);
    void ContourVisible(const std::string& name, bool visible);
    bool ContourVisible(const std::string& name) const;
    void ContourColor(const std::string& name, TColor color);
    void ContourLineWidth(const std::string& name, int width);
    void ContourLineStyle(const std::string& name, CWLineStyles style);
    void ContourPointStyle(const std::string& name, CWPointStyles style);
    void ContourPointColor(const std::string& name, TColor color);
    void ContourFillToBase(const std::string& name, bool on);
    void ContourFillColor(const std::string& name, TColor color);

    std::vector<std::string> Names() const;

  private:
    bool Usable() const { return graph_ != nullptr && owner_ != nullptr; }
    vq4graph::NamedPlots<ContourItem> items_;
    vq4::plot::PlotWidget* graph_;
    TVQ4Graph* owner_;
};

class VQ4GRAPH_API PolyLineManager {
  public:
    // An open line through the points in order.
    class VQ4GRAPH_API PolyLineItem : public vq4graph::NamedPlot {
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

    PolyLineManager(vq4::plot::PlotWidget* graph, TVQ4Graph* owner);
    ~PolyLineManager();

    void InsertPolyline(const std::string& name, const ConArea::Polygon& polygon,
                        int initialPointCount, bool visible);
    void RemovePolyline(const std::string& name);
    ConArea::Polygon& GetPolyline(const std::string& name);
    void UpdatePolyline(const std::string& name);
    void AddPolylinePoint(const std::string& name, const ConArea::XYPoint& point);
    void PolylineVisible(const std::string& name, bool visible);
    bool PolylineVisible(const std::string& name) const;
    void PolylineColor(const std::string& name, TColor color);
    void PolylineLineWidth(const std::string& name, int width);
    void PolylineLineStyle(const std::string& name, CWLineStyles style);
    void PolylinePointStyle(const std::string& name, CWPointStyles style);
    void PolylinePointColor(const std::string& name, TColor color);
    void PolylineFillToBase(const std::string& name, bool on);
    void PolylineFillColor(const std::string& name, TColor color);

    std::vector<std::string> Names() const;

    // Kept for the define mode of the control: the points fixed so far, and whether a
    // polygon is being entered. The registry itself never reads them.
    int32_t point_count_ = 0;
    bool input_active_ = false;

  private:
    bool Usable() const { return graph_ != nullptr && owner_ != nullptr; }
    vq4graph::NamedPlots<PolyLineItem> items_;
    vq4::plot::PlotWidget* graph_;
    TVQ4Graph* owner_;
};
