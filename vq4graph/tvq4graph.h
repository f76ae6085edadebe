/*
 * Turns mouse and cursor events of a plot widget into contours and polylines, kept under string
 * names in two managers. SetToDefineMode picks a drawing mode; while it lasts, graphCursorChange
 * passes cursor changes to one of the show methods, which constrains the point and redraws a
 * preview under a working name. releaseInDefineMode then reads the point or shape back from that
 * preview and commits it, asking through SelectedPA for the target contour. These steps share
 * define_mode_ and the polyline manager's point_count_, so SetToDefineMode must come first: it
 * inserts the polylines that later steps extend.
 */
#pragma once
// TVQ4Graph: plan view of the scanner's surroundings over the plot widget. The scanner
// stands at the origin, x runs to the right, y forward, both in metres. The control keeps
// the view inside fixed limits, shows named contours and polylines (ConVq4AreaManager,
// PolyLineManager) and offers a define and edit mode driven by the mouse and the cursor
// of its graph. Everything runs on the GUI thread.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "contour/con_area.h"
#include "plot/plot_types.h"
#include "vq4graph/convq4areamanager.h"
#include "vq4graph/vq4graph_types.h"

namespace vq4::plot {
class PlotWidget;
}

// Hosts can hook in at two levels: assign the On... function members, or derive and override the
// virtual event methods. The managers belong to the control through unique_ptr, while the plot
// widget is a Qt child.
class VQ4GRAPH_API TVQ4Graph : public QWidget {
    Q_OBJECT

  public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TValueEvent = std::function<void(QObject* sender, double& x, double& y)>;
    using TViewerActionEvent = std::function<void(QObject* sender, std::string txt)>;
    using TSelectedPAEvent = std::function<void(QObject* sender, std::string& name, TColor& color)>;
    using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

    explicit TVQ4Graph(QWidget* owner = nullptr);
    ~TVQ4Graph() override;

    void init();
    void ClearData();
    void Refresh();
    void drawVQ();
    void drawLine(ConArea::XYPoint from, ConArea::XYPoint to);

    // ---- view ------------------------------------------------------------------------------
    void Zoom(double factor);
    void OptimalZoom();
    void DefaultZoom();
    void ButtonUp();
    void ButtonDown();
    void ButtonLeft();
    void ButtonRight();
    void SetPlotAreaColor(TColor color);
    TColor GetPlotAreaColor() const;
    CWGraphTrackModes TrackMode() const { return track_mode_; }
    // Entering define mode sets cwGTrackPlotAreaEvents and leaving it sets cwGTrackZoomRectXY,
    // whatever was chosen before. A host that wants another mode afterwards has to set it again.
    void SetTrackMode(CWGraphTrackModes mode);

    // ---- events ----------------------------------------------------------------------------
    virtual void Scroll();
    virtual void EditEnd();
    // Takes its values by copy, so what a handler writes into the references of a TValueEvent
    // cannot reach the preview code that reported them.
    virtual void SetStartValue(double x, double y);
    virtual void SetStopValue(double x, double y);
    virtual void ViewerAction(std::string txt);
    // Both arguments are answers as well as inputs. The define code passes an empty name and a
    // default colour, then uses whatever stands in them on return as the target contour and its
    // colour.
    virtual void SelectedPA(std::string& name, TColor& color);
    void callMessage(const std::string& id);

    TNotifyEvent OnScroll;
    TNotifyEvent OnEditEnd;
    TValueEvent OnStartValue;
    TValueEvent OnStopValue;
    TViewerActionEvent OnViewerAction;
    TSelectedPAEvent OnSelectedPA;
    TMouseEvent OnMouseUp;

    // Kept for compatibility: the control always draws outlines.
    Tcontour_style contour_style() const { return csLine; }
    void set_contour_style(Tcontour_style) {}

    // ---- named contours and polylines --------------------------------------------------------
    void InsertContour(const std::string& name, const ConArea& area, int initialPointCount,
                       bool visible);
    void RemoveContour(const std::string& name);
    // Hands out a reference, not a copy. The segment commit copies the area, edits the copy and
    // puts it back with InsertContour under the same name; follow that order when changing a
    // contour.
    ConArea& GetContour(const std::string& name);
    void UpdateContour(const std::string& name);
    void ContourVisible(const std::string& name, bool visible);
    bool ContourVisible(const std::string& name);
    void ContourColor(const std::string& name, TColor color);
    void ContourLineWidth(const std::string& name, int width);
    void ContourLineStyle(const std::string& name, CWLineStyles style);
    void ContourPointStyle(const std::string& name, CWPointStyles style);
    void ContourPointColor(const std::string& name, TColor color);
    void ContourFillToBase(const std::string& name, bool on);
    void ContourFillColor(const std::string& name, TColor color);

    void InsertPolyline(const std::string& name, const ConArea::Polygon& polygon,
                        int initialPointCount, bool visible);
    void RemovePolyline(const std::string& name);
    // Also a reference. The define code copies the polygon first wherever it goes on to insert,
    // extend or remove polylines.
    ConArea::Polygon& GetPolyline(const std::string& name);
    void UpdatePolyline(const std::string& name);
    void PolylineVisible(const std::string& name, bool visible);
    bool PolylineVisible(const std::string& name);
    void PolylineColor(const std::string& name, TColor color);
    void PolylineLineWidth(const std::string& name, int width);
    void PolylineLineStyle(const std::string& name, CWLineStyles style);
    void PolylinePointStyle(const std::string& name, CWPointStyles style);
    void PolylinePointColor(const std::string& name, TColor color);
    void PolylineFillToBase(const std::string& name, bool on);
    void PolylineFillColor(const std::string& name, TColor color);

    // Radii times the unit factor (multiply) or divided by it; angles and flags stay.
    void ConAreaTransWithFaktor(ConArea& area, bool multiply) const;

    // ---- define and edit mode ----------------------------------------------------------------
    void SetToDefineMode(int mode);
    // 0 means that no define mode is active; 1 is circle, 2 rectangle, 3 polygon, 4 change segment
    // and 5 fade out segment.
    int DefineMode() const { return define_mode_; }
    // Builds the contour from the points fixed so far and leaves define mode. The release step
    // calls it itself once a point reaches the stop angle, so an outside call is for finishing
    // earlier.
    void editEndPolyLine();
    static void conNextMatchingPointGraph(double* x, double* y, int limit);
    static bool nextAngleValid(double previous, double next);

    // In this group setCursor also moves the graph's cursor onto the constrained point, which can
    // differ from the point passed in.
    void showCircle(double x, double y, bool setCursor);
    void showRectangle(double x, double y, bool setCursor);
    void showPolyLine(ConArea::XYPoint point, bool setCursor);
    void showChangeSegment(ConArea::XYPoint point, bool setCursor);
    void showFadeoutSegment(ConArea::XYPoint point, bool setCursor);
    void showLine(const std::string& name, ConArea::XYPoint from, ConArea::XYPoint to,
                  TColor color);

    // ---- the parts, for hosts that draw or print the graph -----------------------------------
    vq4::plot::PlotWidget* graph() const { return graph_; }
    int cursorIndex() const { return cursor_; }
    int symbolPlot() const { return symbol_plot_; }
    int linePlot() const { return line_plot_; }
    // Lends the manager without giving up ownership: callers must not delete it or keep the
    // pointer longer than the control lives.
    ConVq4AreaManager* areaManager() const { return area_manager_.get(); }
    PolyLineManager* polylineManager() const { return polyline_manager_.get(); }
    const std::string& hoverName() const { return hover_name_; }

    // View constants.
    static constexpr double view_x_max_ = 70.0;
    // The limits and the largest spans belong together: 70 - (-70) gives max_x_span_ = 140 and 70
    // - (-10) gives max_y_span_ = 80. Change a limit and its span in the same step.
    static constexpr double view_x_min_ = -70.0;
    static constexpr double view_y_max_ = 70.0;
    static constexpr double view_y_min_ = -10.0;
    static constexpr double min_x_span_ = 0.4;
    static constexpr double max_x_span_ = 140.0;
    static constexpr double min_y_span_ = 0.2;
    static constexpr double max_y_span_ = 80.0;
    static constexpr double pan_step_large_ = 1.0;
    static constexpr double pan_step_medium_ = 0.1;
    static constexpr double pan_step_small_ = 0.01;
    static constexpr double scale_factor_ = 1000.0;

    // Handlers of the graph's events; a derived class that overrides one receives it.
    virtual void graphMouseDown(const vq4::plot::PlotMouseEvent& event);
    virtual void graphMouseUp(const vq4::plot::PlotMouseEvent& event);
    virtual void graphCursorMouseDown(int cursorIndex, double x, double y);
    virtual void graphCursorChange(int cursorIndex, double x, double y);
    virtual void graphCursorMouseMove(int cursorIndex, double x, double y);
    virtual void graphPlotAreaMouseDown(const vq4::plot::PlotMouseEvent& event);
    virtual void graphPlotAreaMouseMove(const vq4::plot::PlotMouseEvent& event);

  private:
    void onPlotMouseMove(const vq4::plot::PlotMouseEvent& event);
    void bindGraphEvents();
    // The axes are reached through the plot widget, so its pointer is the whole test.
    bool haveAxes() const { return graph_ != nullptr; }
    vq4::plot::AxisRange xRange() const;
    vq4::plot::AxisRange yRange() const;
    void setXRange(double min, double max);
    void setYRange(double min, double max);
    void setCursorPosition(double x, double y);
    ConArea::XYPoint cursorPosition() const;
    void setCursorVisible(bool visible);
    void leaveDefineMode();
    // Shared by the polygon, change and fade out previews. It reads point_count_ to decide whether
    // an earlier point restricts the new one; on false the candidate is not set and the caller
    // must draw nothing.
    bool segmentCandidate(const std::string& fixedName, bool polygon, ConArea::XYPoint point,
                          const ConArea::Polygon* fixed, ConArea::XYPoint& anchor,
                          ConArea::XYPoint& candidate);
    void releaseInDefineMode();
    // Called once for every fixed point of a segment, after that point has been added to the
    // polyline fixedName. point_count_ tells the first call from the second.
    void commitSegment(const std::string& fixedName, bool fadeOut);

    bool initialised_ = false;
    vq4::plot::PlotWidget* graph_ = nullptr;  // child widget, deleted with the control
    int cursor_ = 0;
    int line_plot_ = 0;
    int symbol_plot_ = 0;
    std::string hover_name_;
    // Takes the values 0 to 5 listed at DefineMode; SetToDefineMode rejects others before storing,
    // so the narrowing to int8_t loses nothing.
    int8_t define_mode_ = 0;
    std::unique_ptr<ConVq4AreaManager> area_manager_;
    std::unique_ptr<PolyLineManager> polyline_manager_;
    double zoom_start_x_min_ = 0.0;
    double zoom_start_x_max_ = 0.0;
    double zoom_start_y_min_ = 0.0;
    double zoom_start_y_max_ = 0.0;
    // Starts with the same mode that define mode falls back to when it ends.
    CWGraphTrackModes track_mode_ = cwGTrackZoomRectXY;
};
