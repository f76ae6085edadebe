#pragma once
// The plot widget: a plan view with two axes on which plots are drawn as integer handles.
// Both graph controls of the system (the main graph of the operator program and the
// graph control of the print preview) are thin adapters over this class.
//
// Plots are drawn in z-order: a new plot lies on top of the older ones. Every change
// repaints on the next event-loop pass unless automatic refresh is off or a Batch is
// open; then one refresh() or the end of the batch repaints once.
// Everything here runs on the GUI thread.

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "plot/plot_transform.h"
#include "plot/plot_types.h"

class QPainter;

namespace vq4::plot {

namespace detail {
struct LabelMetrics;
}

class PlotWidget : public QWidget {
    Q_OBJECT

  public:
    explicit PlotWidget(QWidget* parent = nullptr);
    ~PlotWidget() override;

    // ---- plots ------------------------------------------------------------------------
    // Each add returns a handle > 0, or 0 when the input is refused (x and y of different
    // length). Handles are not reused while the widget lives (until the int range wraps).
    int addXY(std::span<const double> x, std::span<const double> y, const PlotStyle& style = {});
    int addXY(std::span<const QPointF> points, const PlotStyle& style = {});
    // Closed outline in style.color; filled unless style.fillColor is kTransparent.
    int addPolygon(std::span<const double> x, std::span<const double> y, const PlotStyle& style);
    int addPolygon(std::span<const double> x, std::span<const double> y, Rgb frameColor,
                   Rgb fillColor);
    int addPolygon(std::span<const QPointF> points, const PlotStyle& style);
    int addLine(QPointF from, QPointF to, const PlotStyle& style);
    int addLine(QPointF from, QPointF to, Rgb color);
    int addRectangle(QPointF corner1, QPointF corner2, Rgb frameColor, Rgb fillColor);
    int addRectangle(QPointF corner1, QPointF corner2, const PlotStyle& style);
    // The arc of the ellipse inscribed in the rectangle of the two corners. The angles are in
    // degrees on the screen: 0 points right, positive turns counter-clockwise as seen,
    // whatever the axis reversal. A filled arc is filled as a chord.
    int addArc(QPointF corner1, QPointF corner2, double startDeg, double spanDeg, Rgb frameColor,
               Rgb fillColor);
    int addArc(QPointF corner1, QPointF corner2, double startDeg, double spanDeg,
               const PlotStyle& style);

    bool deletePlot(int handle);
    void deleteAllPlots();
    bool hasPlot(int handle) const;
    int plotCount() const;
    std::vector<int> plotHandles() const;  // bottom first
    std::optional<PlotKind> plotKind(int handle) const;

    // Replace or drop the points of a plot; the plot, its style and its place stay.
    // For rectangles and arcs the points are the two corners.
    bool setPlotData(int handle, std::span<const double> x, std::span<const double> y);
    bool setPlotData(int handle, std::span<const QPointF> points);
    std::vector<QPointF> plotData(int handle) const;
    bool clearPlotData(int handle);
    void clearAllPlotData();

    std::optional<PlotStyle> plotStyle(int handle) const;
    bool setPlotStyle(int handle, const PlotStyle& style);
    bool setPlotColor(int handle, Rgb color);
    bool setPlotLineWidth(int handle, int width);
    bool setPlotLineStyle(int handle, LineStyle style);
    bool setPlotPointStyle(int handle, PointStyle style);
    bool setPlotPointColor(int handle, Rgb color);
    bool setPlotFill(int handle, Fill fill, Rgb fillColor);
    bool setPlotVisible(int handle, bool visible);
    bool isPlotVisible(int handle) const;
    bool setPlotName(int handle, const QString& name);
    QString plotName(int handle) const;
    int findPlot(const QString& name) const;  // topmost plot of that name, 0 when none
    bool bringToFront(int handle);
    bool sendToBack(int handle);
    // Topmost visible plot whose line, marker or filled inside lies within `tolerance`
    // pixels of the widget point; 0 when none.
    int plotAt(QPointF pixel, double tolerance = 3.0) const;

    // ---- axes -------------------------------------------------------------------------
    // Setting a range switches the axis to manual scaling. min > max is swapped; a
    // non-finite value is refused.
    bool setAxisRange(Axis axis, double min, double max);
    bool setAxisRanges(double xMin, double xMax, double yMin, double yMax);
    // The range in use: with automatic scaling the bounds of the visible plotted data
    // (the last manual range while there are none).
    AxisRange axisRange(Axis axis) const;
    void setAxisScaling(Axis axis, AxisScaling scaling);
    AxisScaling axisScaling(Axis axis) const;
    void setAxisReversed(Axis axis, bool reversed);
    bool isAxisReversed(Axis axis) const;
    std::optional<QRectF> dataBounds() const;  // of the visible plots; x left, y top = min
    // Both axes once to the bounds of the data, then manual again.
    void fitAxesToData();
    // One scale for both axes (a plan view): the axis that would be drawn denser shows more
    // than its range, centred on it, at every size and after every fit. axisRange() keeps
    // the range as set; visibleRange() is what the area shows.
    void setEqualScale(bool on);
    bool equalScale() const;
    AxisRange visibleRange(Axis axis) const;

    // ---- look -------------------------------------------------------------------------
    void setBackgroundColor(Rgb color);  // around the plot area
    Rgb backgroundColor() const;
    void setPlotAreaColor(Rgb color);
    Rgb plotAreaColor() const;
    // The least room between each edge of the widget and the plot area, for controls laid over
    // the graph beside the plotted data; the tick labels may take more.
    void setMinimumPlotMargins(const QMargins& margins);
    QMargins minimumPlotMargins() const;
    void setGridColor(Rgb color);
    Rgb gridColor() const;
    void setMinorGridColor(Rgb color);
    Rgb minorGridColor() const;
    void setAxisColor(Rgb color);  // frame, ticks and tick labels
    Rgb axisColor() const;
    void setGridVisible(bool visible);
    bool isGridVisible() const;
    void setMinorGridVisible(bool visible);
    bool isMinorGridVisible() const;
    void setTickLabelsVisible(bool visible);
    bool tickLabelsVisible() const;
    void setTickLabelDecimals(int decimals);  // -1: as many as the tick step needs
    int tickLabelDecimals() const;
    void setDecimalSeparator(QChar separator);  // of the tick labels; '.' by default
    QChar decimalSeparator() const;
    // Drawn stretched over the plot area, under the grid and the plots; a null image removes it.
    void setBackgroundImage(const QImage& image);
    void setAntialiasing(bool on);
    bool antialiasing() const;
    void setRubberBandColor(Rgb color);
    Rgb rubberBandColor() const;

    // ---- cursors (index from 1) --------------------------------------------------------
    int addCursor(const CursorStyle& style = {});
    int cursorCount() const;
    // A position set by the program is kept as given; the mouse keeps the cursor inside
    // the visible ranges.
    bool setCursorPosition(int index, QPointF position);
    std::optional<QPointF> cursorPosition(int index) const;
    bool setCursorStyle(int index, const CursorStyle& style);
    std::optional<CursorStyle> cursorStyle(int index) const;
    bool setCursorColor(int index, Rgb color);
    bool setCursorCrossHair(int index, CrossHair crossHair);
    bool setCursorPointStyle(int index, PointStyle style);
    bool setCursorVisible(int index, bool visible);
    bool setCursorEnabled(int index, bool enabled);
    // The cursor the mouse moves in Interaction::DragCursor (0: none). addCursor makes the
    // first cursor the active one.
    bool setActiveCursor(int index);
    int activeCursor() const;
    // Lets the held left button drag that cursor from now on, as a press in
    // Interaction::DragCursor would (for a caller that switches to dragging inside its
    // mousePressed handler). False when the cursor does not exist or is disabled.
    bool beginCursorDrag(int index);

    // ---- mouse ------------------------------------------------------------------------
    void setInteraction(Interaction interaction);
    Interaction interaction() const;
    // Smallest rubber band, in pixels along each side, that zooms.
    void setMinimumZoomPixels(int pixels);

    // ---- mapping ----------------------------------------------------------------------
    QRect plotArea() const;
    PlotTransform transform() const;
    QPointF graphToPixel(QPointF graph) const;
    QPointF pixelToGraph(QPointF pixel) const;

    // ---- refresh ----------------------------------------------------------------------
    void setAutoRefresh(bool on);
    bool autoRefresh() const;
    // Shows the changes that wait (automatic refresh off, or inside a batch) on the next
    // event-loop pass; nothing when the widget shows everything already.
    void refresh();
    void beginBatch();
    void endBatch();  // the last end repaints once when anything changed
    class Batch {
      public:
        explicit Batch(PlotWidget& widget) : widget_(widget) { widget_.beginBatch(); }
        ~Batch() { widget_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PlotWidget& widget_;
    };
    quint64 framesPainted() const;  // paint events handled so far
    // Paints of everything but the live plots (the cached picture rebuilt, or no cache in use).
    quint64 staticLayerPaints() const;

    // ---- picture ----------------------------------------------------------------------
    QImage picture() const;                   // the whole widget at its size
    QImage picture(const QSize& size) const;  // laid out anew for that size
    // Draws the graph laid out for `target`, in the widget font, on any painter (printer).
    void paintTo(QPainter& painter, const QRect& target) const;
    // Format from the suffix when none is given ("bmp", "png"); false when not written.
    bool savePicture(const QString& path, const char* format = nullptr) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void mousePressed(const vq4::plot::PlotMouseEvent& event);
    void mouseMoved(const vq4::plot::PlotMouseEvent& event);
    void mouseReleased(const vq4::plot::PlotMouseEvent& event);
    // Sent after the mousePressed of the second click.
    void doubleClicked(const vq4::plot::PlotMouseEvent& event);
    // The active cursor followed a drag (not sent for the jump at the press).
    void cursorMoved(int index, QPointF position);
    // The drag of the active cursor ended with the release of the left button.
    void cursorReleased(int index, QPointF position);
    // Zoom rectangle or panning changed the axis ranges.
    void rangesChangedByMouse();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;

    // What the layout takes from the widget's font on its screen, kept until either changes.
    const detail::LabelMetrics& labelMetrics() const;
    void forgetLayout();  // the font or the screen changed: everything is laid out anew
    void changed();       // anything: the cached picture is rebuilt
    void changedLive();   // only what lies over the cached picture
    void changedPlot(bool live);
    // A live plot changed: only the tiles whose live pixels differ from the shown ones need
    // painting, while the cached picture stays valid (nullopt: everything).
    std::optional<QRegion> livePlotChange();
    // The signatures of the tiles for the live plots as they are now.
    const std::vector<quint64>& currentTiles();
    // After a paint of `painted`: the tiles it covered show what currentTiles() says.
    void noteShownTiles(const QRegion& painted);
    void repaintPart(const std::optional<QRegion>& part);
    void flushPending();
    void handlePress(QMouseEvent* event, bool doubleClick);
    PlotMouseEvent makeEvent(const QMouseEvent* event, PlotMouseEvent::Type type) const;
};

}  // namespace vq4::plot
