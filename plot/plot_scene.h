#pragma once
// Internal: the content of a plot widget (plots, axes, cursors, look) and its painting.
// Kept apart from the QWidget so that painting works on any device.

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QMargins>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "plot/plot_ticks.h"
#include "plot/plot_transform.h"
#include "plot/plot_types.h"

class QPainter;

namespace vq4::plot::detail {

struct PlotItem {
    int handle = 0;
    PlotKind kind = PlotKind::XY;
    PlotStyle style;
    bool visible = true;
    QString name;
    std::vector<QPointF> points;  // graph coordinates; two corners for rectangles and arcs
    double arcStart = 0.0;        // degrees on the screen
    double arcSpan = 0.0;
};

struct CursorItem {
    QPointF position;
    CursorStyle style;
};

struct AxisState {
    AxisRange range{0.0, 10.0};
    AxisScaling scaling = AxisScaling::Manual;
    bool reversed = false;
};

struct Look {
    Rgb background = 0xC0C0C0;
    Rgb plotArea = 0x000000;
    Rgb grid = 0xA0A0A0;
    Rgb minorGrid = 0x505050;
    Rgb axis = 0x000000;
    Rgb rubberBand = 0xFFFF00;
    bool gridVisible = true;
    bool minorGridVisible = false;
    bool labelsVisible = true;
    int decimals = -1;
    QChar separator = u'.';  // decimal separator of the tick labels
    bool antialias = false;
    bool equalScale = false;
    QImage backgroundImage;
    // The least room between each edge of the widget and the plot area (controls laid over
    // the graph sit there).
    QMargins minimumMargins;
};

// Buffers reused from frame to frame so that painting allocates nothing per point.
struct Scratch {
    std::vector<QPointF> points;
    std::vector<int> breaks;    // indices in `points` where a run ends (non-finite input)
    std::vector<QPointF> left;  // outline sides of a wide line
    std::vector<QPointF> right;
    std::vector<QPointF> outline;
    std::vector<QPointF> closed;  // a polygon's points with its first two repeated
    std::vector<QRectF> rects;
    std::vector<QLineF> lines;
    std::vector<QPointF> reached;   // markers within the part repainted
    std::vector<quint8> mask;       // the tiles of the part repainted
    // The live plots drawn in pieces as the tile signatures mapped them, kept for the paint
    // of the same frame: one entry per plot, in paint order, over the shared point and break
    // buffers. Good for as long as `liveStamp` says, and only with the same transform (the
    // mouse moves the ranges without a change of the plots).
    struct LiveRun {
        const PlotItem* item;
        int pointsBegin, pointsEnd;
        int breaksBegin, breaksEnd;  // ends of runs, counted within the plot's points
    };
    std::vector<LiveRun> liveRuns;
    std::vector<QPointF> livePoints;
    std::vector<int> liveBreaks;
    quint64 liveStamp = 0;
    PlotTransform liveTransform;
    // Tick labels of the last frame, rebuilt only when the ticks change.
    struct Labels {
        TickSet ticks;
        int decimals = -2;
        QChar separator;
        std::vector<QString> texts;
    } xLabels, yLabels;
};

// Live plots are repainted tile by tile: a tile is a square of kLiveTile pixels of the
// target, counted in rows from its top left corner. A tile's signature stands for what the
// live plots draw into it; equal signatures mean equal pixels.
constexpr int kLiveTile = 32;
constexpr quint64 kTileEmpty = 0;    // no live plot reaches the tile
constexpr quint64 kTileUnknown = 2;  // something may be there: always repainted
// (A tile that a live plot reaches has an odd signature.)

inline int tileColumns(const QSize& size) {
    return (std::max(size.width(), 0) + kLiveTile - 1) / kLiveTile;
}
inline int tileRows(const QSize& size) {
    return (std::max(size.height(), 0) + kLiveTile - 1) / kLiveTile;
}

// What the layout takes from the font of the tick labels, measured once per font and
// resolution: asking the font's engine again on every frame costs more than the layout.
struct LabelMetrics {
    double height = 0.0;       // of a line of label text
    double widestLabel = 0.0;  // the room kept for a tick label of the vertical axis
    static LabelMetrics of(const QFontMetricsF& fm);
};

// What a paint covers: everything, the cached part (all but live plots, cursors and the
// rubber band), or what lies over the cache.
enum class Layer { All, Static, Live };

struct Overlay {
    std::optional<QRectF> rubberBand;  // pixels
    // The live plots are drawn only where they reach into it (a part repainted over the
    // cached picture; pixels outside it are clipped anyway).
    std::optional<QRegion> liveOnlyIn;
    // Nonzero: the live plots are as they were when liveTileSignatures was given this stamp,
    // for the same target, so the points it mapped are drawn as they are.
    quint64 liveStamp = 0;
};

class PlotScene {
  public:
    std::vector<std::unique_ptr<PlotItem>> plots;  // bottom first
    std::unordered_map<int, PlotItem*> byHandle;
    AxisState x;
    AxisState y;
    Look look;
    std::vector<CursorItem> cursors;

    AxisRange effectiveRange(Axis axis) const;
    std::optional<QRectF> dataBounds() const;

    // Plot area for a target rectangle: room for tick labels when they are shown.
    QRect plotArea(const QRect& target, const LabelMetrics& m) const;
    PlotTransform transform(const QRect& target, const LabelMetrics& m) const;

    // With `metrics` the layout takes them instead of measuring the painter's font (a widget
    // keeps them between frames; they must be those of that font on the painter's device).
    void paint(QPainter& p, const QRect& target, const Overlay& overlay, Scratch& s,
               Layer layer = Layer::All, const LabelMetrics* metrics = nullptr) const;
    bool hasLivePlots() const;
    // Signatures of the tiles of target (tileColumns x tileRows) for the shown live plots. A
    // live plot whose pixels depend on more than the points near them (fills, dashes, closed
    // outlines, arcs) cannot be told apart: the tiles within its bounds are kTileUnknown.
    // `stamp` (nonzero) names the state of the live plots, for a paint that follows (Overlay).
    void liveTileSignatures(const QRect& target, const LabelMetrics& m, std::vector<quint64>& sigs,
                            Scratch& s, quint64 stamp = 0) const;

    int plotAt(const PlotTransform& t, QPointF pixel, double tolerance) const;

  private:
    void paintCursors(QPainter& p, const QRect& area, const PlotTransform& t,
                      const Overlay& overlay, Scratch& s) const;
};

}  // namespace vq4::plot::detail
