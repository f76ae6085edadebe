/*
 * Holds plots, axes and cursors, paints them in a widget and lets the mouse drag cursors, zoom and
 * pan. Setters change the scene in Impl and then report through changed, changedPlot or
 * changedLive, which raise generation counters and either request a repaint or leave it waiting
 * for a batch's end or refresh. paintEvent compares the counters to see whether the cached picture
 * still holds, then paints the live plots, cursors and rubber band over it. Tile signatures narrow
 * the repaint of a live frame to the squares that differ from what was last noted as shown.
 */
#include "plot/plot_widget.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "foundation/msc_file_writer.h"
#include "plot/plot_scene.h"

namespace vq4::plot {

using detail::CursorItem;
using detail::PlotItem;

// All state of the widget. The scene is what gets painted; the rest tracks what is on the screen,
// what waits to be shown and which drag is under way.
struct PlotWidget::Impl {
    detail::PlotScene scene;
    detail::Scratch scratch;
    // The next handle to try. It runs from 1 to INT_MAX, so 0 is free to mean failure in the add
    // methods and in findPlot.
    int nextHandle = 1;
    // Counted from 1 like all cursor indices here; 0 means that no cursor is active.
    int activeCursor = 0;
    Interaction interaction = Interaction::DragCursor;
    int minZoomPixels = 4;
    bool autoRefresh = true;
    // Batches nest: changes are held back while this is above 0.
    int batchDepth = 0;
    // True while any change waits; the flags and region further down say how much of the widget it
    // concerns.
    bool pending = false;
    quint64 frames = 0;
    // The labels' font as measured on the widget's screen: every frame lays out with it.
    std::optional<detail::LabelMetrics> metrics;

    // The picture of everything but the live plots, cursors and rubber band; rebuilt when
    // anything in it changed, so that a new live frame repaints only the live plots.
    QImage cache;
    // Raised by every change that can alter the cached picture. It starts one ahead of
    // cacheGeneration, so the first frame with live plots builds the picture.
    quint64 staticGeneration = 1;
    quint64 cacheGeneration = 0;
    // The ranges the cached picture was painted with. They are compared besides the generation,
    // because automatic scaling and mouse drags move the ranges without raising staticGeneration.
    AxisRange cacheX;
    AxisRange cacheY;
    quint64 staticPaints = 0;
    // What the live plots show in each tile (kLiveTile pixels square) as last painted, and
    // what they will show, worked out once per change of the live plots.
    std::vector<quint64> shownTiles;
    std::vector<quint64> nextTiles;
    // Raised whenever the live plots or their place in the widget may have changed. It also serves
    // as the stamp of the mapped points in scratch, where 0 means no stamp, hence the start at 1.
    quint64 liveGeneration = 1;
    quint64 nextTilesGeneration = 0;
    // The signatures belong to one widget size as well as one generation: a resize moves every
    // tile's content without a change of the plots.
    QSize nextTilesSize;
    // What waits for the refresh: a part of the widget, or the live plots as they will be
    // (worked out once, when they are shown).
    bool pendingFull = false;
    bool pendingLive = false;
    QRegion pendingRegion;
    // Buffers of the frame's bookkeeping, kept so that a frame allocates nothing for them.
    QList<QRect> changedRuns;
    // The counts are compared with the pixels each tile has in the plot area to tell a tile shown
    // whole from one shown in part.
    std::vector<int> tileCover;  // per tile: how many of its pixels in the plot area were shown
    std::vector<QRect> childScan;   // the shown children's places, this frame and as gathered
    std::vector<QRect> childRects;
    QRegion childRegion;

    enum class Drag { None, Cursor, Band, Pan };
    Drag drag = Drag::None;
    // Kept apart from activeCursor, since beginCursorDrag can drag a cursor that is not the active
    // one.
    int dragCursor = 0;
    QPointF bandStart;
    QPointF bandEnd;
    // The mapping frozen at the press. Pan distances are measured in it, because the current
    // mapping shifts with every move of the drag.
    PlotTransform panTransform;
    QPointF panStart;
    // The ranges at the press; each move applies the whole drag to these, so rounding does not add
    // up over many moves.
    AxisRange panX;
    AxisRange panY;

    // Skips handles still in use, which matters once the counter has wrapped from INT_MAX to 1 and
    // meets plots that have stayed since early on.
    int allocHandle() {
        for (;;) {
            const int h = nextHandle;
            nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
            if (!scene.byHandle.contains(h)) return h;
        }
    }

    // Hash lookup for reading or changing a plot. Code that removes or reorders plots needs its
    // place in the vector and uses position() instead.
    PlotItem* find(int handle) const {
        const auto it = scene.byHandle.find(handle);
        return it == scene.byHandle.end() ? nullptr : it->second;
    }

    // Maps the index counted from 1 to the vector; 0, negative and too large indices give null.
    // The pointer does not outlast an addCursor, which may move the vector's storage.
    CursorItem* cursor(int index) {
        if (index < 1 || index > int(scene.cursors.size())) return nullptr;
        return &scene.cursors[size_t(index) - 1];
    }
    const CursorItem* cursor(int index) const {
        if (index < 1 || index > int(scene.cursors.size())) return nullptr;
        return &scene.cursors[size_t(index) - 1];
    }

    // A live frame deletes its runs and adds the next ones: deleted plots keep their storage
    // (the item, its points' memory and its place in the handle table) for the next ones, as
    // many as the runs of a frame and no large ones.
    static constexpr size_t kSparePlots = 32;
    // Judged by capacity, not by the points in use. With 16 bytes per point a spare holds at most
    // 64 KiB, and 32 spares at most 2 MiB.
    static constexpr size_t kSparePoints = 4096;
    std::vector<std::unique_ptr<PlotItem>> spareItems;
    // Handle table nodes taken out whole, so that putting one back under a new handle needs no
    // allocation for the node. Filled and emptied in step with spareItems.
    std::vector<decltype(scene.byHandle)::node_type> spareNodes;

    // A new plot on top with no points yet; the caller fills them in.
    PlotItem& insert(PlotKind kind, const PlotStyle& style, double arcStart = 0.0,
                     double arcSpan = 0.0) {
        std::unique_ptr<PlotItem> item;
        if (spareItems.empty()) {
            item = std::make_unique<PlotItem>();
        } else {
            item = std::move(spareItems.back());
            spareItems.pop_back();
            // The point memory is set aside before the item is reset to defaults, as assigning a
            // fresh PlotItem would drop it. Resetting matters: name, visibility and the rest of
            // the former plot must not show up in the new one.
            std::vector<QPointF> points = std::move(item->points);
            points.clear();
            *item = PlotItem();
            item->points = std::move(points);
        }
        item->handle = allocHandle();
        item->kind = kind;
        item->style = style;
        item->arcStart = arcStart;
        item->arcSpan = arcSpan;
        if (spareNodes.empty()) {
            // The table holds plain pointers. They stay valid when the plots vector grows or is
            // reordered, because the items live on the heap and only their owners move.
            scene.byHandle.emplace(item->handle, item.get());
        } else {
            auto node = std::move(spareNodes.back());
            spareNodes.pop_back();
            // The key of an extracted node may be changed, which a key inside the map may not. The
            // new handle is known to be free from allocHandle.
            node.key() = item->handle;
            node.mapped() = item.get();
            scene.byHandle.insert(std::move(node));
        }
        // The end of the vector is the top of the painting order.
        scene.plots.push_back(std::move(item));
        return *scene.plots.back();
    }

    void erase(std::vector<std::unique_ptr<PlotItem>>::iterator it) {
        // The node must come out first: its key is read from the item, which the next lines may
        // move away.
        auto node = scene.byHandle.extract((*it)->handle);
        if (spareItems.size() < kSparePlots && (*it)->points.capacity() <= kSparePoints) {
            spareNodes.push_back(std::move(node));
            spareItems.push_back(std::move(*it));
        }
        // Removes the owner's slot: already null if the item became a spare, otherwise the item is
        // destroyed here.
        scene.plots.erase(it);
    }

    // Linear search by handle, giving the end iterator for an unknown one.
    auto position(int handle) {
        return std::find_if(scene.plots.begin(), scene.plots.end(),
                            [handle](const auto& p) { return p->handle == handle; });
    }
};

namespace {

bool finiteValue(double v) {
    return std::isfinite(v);
}

// Both spans must have the same length, which the callers check first. resize reuses the memory of
// a recycled item.
void zipPoints(std::span<const double> x, std::span<const double> y, std::vector<QPointF>& pts) {
    pts.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i) pts[i] = QPointF(x[i], y[i]);
}

// Turns two plain colours into a style. A value above 0xFFFFFF, such as kTransparent, switches its
// part off: the frame through LineStyle::None, the inside through Fill::None.
PlotStyle frameAndFill(Rgb frame, Rgb fill) {
    PlotStyle s;
    s.color = frame <= 0xFFFFFF ? frame : 0;
    s.lineStyle = frame <= 0xFFFFFF ? LineStyle::Solid : LineStyle::None;
    s.fill = fill <= 0xFFFFFF ? Fill::Closed : Fill::None;
    s.fillColor = fill;
    return s;
}

// For shapes with an inside, a real fill colour is enough to ask for filling: fill None with
// colour 0xFF0000 becomes Closed. The default kTransparent leaves the shape unfilled, and an
// explicit ToBase is kept.
PlotStyle closedFill(PlotStyle s) {
    if (s.fill == Fill::None && s.fillColor <= 0xFFFFFF) s.fill = Fill::Closed;
    return s;
}

}  // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>()) {
    // Moves must arrive with no button held too, since mouseMoved is emitted for them.
    setMouseTracking(true);
    // Tells Qt that paintEvent covers every pixel it is asked for, so the background is not erased
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PlotWidget::~PlotWidget() = default;

// Measured on first use after forgetLayout and then kept. Layout, mouse mapping and painting all
// go through here, so they agree on where the plot area lies.
const detail::LabelMetrics& PlotWidget::labelMetrics() const {
    // The font at the widget's resolution, as a painter on the widget draws with it.
    if (!d_->metrics) d_->metrics = detail::LabelMetrics::of(QFontMetricsF(font(), this));
    return *d_->metrics;
}

// Drops what depends on font or resolution: the metrics, the cached picture and the tile
// signatures. It requests no repaint; event handlers must call update() themselves, while
// paintEvent is already painting.
void PlotWidget::forgetLayout() {
    d_->metrics.reset();
    ++d_->staticGeneration;
    ++d_->liveGeneration;
}

// ---- refresh ---------------------------------------------------------------------------

void PlotWidget::changed() {
    // Both counters go up, because a change of axes, margins or look can also move the live plots
    // within the widget.
    ++d_->staticGeneration;
    ++d_->liveGeneration;
    repaintPart(std::nullopt);
}

// Reports a plot added, deleted or given new points. A plot that is not live belongs to the cached
// picture and costs a full repaint; a live one only the tiles where it changes.
void PlotWidget::changedPlot(bool live) {
    ++d_->liveGeneration;
    if (!live) {
        changed();
    } else if (d_->autoRefresh && d_->batchDepth == 0) {
        repaintPart(livePlotChange());
    } else {
        // The runs of a frame come one by one inside a batch: where they lie is worked out
        // once, for the plots that are there at the end.
        d_->pending = true;
        d_->pendingLive = true;
    }
}

// For cursors, which are painted over the cached picture: staticGeneration stays, so the picture
// is reused. The whole widget is repainted, as tile signatures cover plots and not cursors.
void PlotWidget::changedLive() {
    ++d_->liveGeneration;
    repaintPart(std::nullopt);
}

namespace {

// Tiles are numbered row by row: with 4 columns, index 5 is column 1 of row 1, the square of 32
// pixels at (32, 32).
QRect tileRect(int index, int cols) {
    return {(index % cols) * detail::kLiveTile, (index / cols) * detail::kLiveTile,
            detail::kLiveTile, detail::kLiveTile};
}

}  // namespace

// Worked out at most once per live generation and size. The reference points into Impl, and a
// later call may refill the same vector.
const std::vector<quint64>& PlotWidget::currentTiles() {
    Impl& d = *d_;
    if (d.nextTilesGeneration == d.liveGeneration && d.nextTilesSize == size()) return d.nextTiles;
    // The generation goes along as the stamp, so that paintEvent can draw the points mapped here
    // instead of mapping them again.
    d.scene.liveTileSignatures(rect(), labelMetrics(), d.nextTiles, d.scratch, d.liveGeneration);
    d.nextTilesGeneration = d.liveGeneration;
    d.nextTilesSize = size();
    return d.nextTiles;
}

// Finds the part of the widget where the live plots will look different from what is shown. No
// value means that everything must be repainted; an empty region means that nothing needs it.
std::optional<QRegion> PlotWidget::livePlotChange() {
    Impl& d = *d_;
    // The cached picture is in device pixels: a widget of 400 x 300 at ratio 1.5 has one of 600 x
    // 450. If the picture is out of date, repainting a few tiles from it would leave the others
    // stale, so the whole widget goes.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (d.cache.isNull() || d.cache.size() != pixels || d.cacheGeneration != d.staticGeneration ||
        !(d.cacheX == d.scene.effectiveRange(Axis::X)) ||
        !(d.cacheY == d.scene.effectiveRange(Axis::Y)))
        return std::nullopt;
    const std::vector<quint64>& next = currentTiles();
    // Different tile counts cannot be compared one to one. This is also the case before the first
    // paint, when nothing has been noted as shown.
    if (d.shownTiles.size() != next.size()) return std::nullopt;
    // The tiles that change, as runs along each row of tiles: a region made of them directly,
    // as they are sorted, of equal height per row and never touching.
    const QRect area = d.scene.plotArea(rect(), labelMetrics()).adjusted(-1, -1, 1, 1);
    const int cols = detail::tileColumns(size());
    QList<QRect>& runs = d.changedRuns;
    runs.clear();
    for (size_t i = 0; i < next.size();) {
        // Two equal unknown signatures do not mean equal pixels, so unknown on either side counts
        // as a change.
        const auto changes = [&](size_t k) {
            return next[k] != d.shownTiles[k] || next[k] == detail::kTileUnknown ||
                   d.shownTiles[k] == detail::kTileUnknown;
        };
        if (!changes(i)) {
            ++i;
            continue;
        }
        // A run joins neighbours in one row and ends at the row's last tile: with 4 columns,
        // changed tiles 2, 3 and 4 give a run of 2 and 3, and tile 4 starts the next row.
        size_t end = i + 1;
        while (end < next.size() && end % size_t(cols) != 0 && changes(end)) ++end;
        const QRect first = tileRect(int(i), cols);
        const QRect run =
            QRect(first.topLeft(), QSize(int(end - i) * detail::kLiveTile, detail::kLiveTile))
                .intersected(area);
        // Live tiles outside the plot area have nothing to show, and an empty rectangle must not
        // get into the region.
        if (!run.isEmpty()) runs.append(run);
        i = end;
    }
    // Stays empty when no tile changed, in which case repaintPart requests no paint at all.
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

// Records, after a paint, what the screen now shows in each tile, for livePlotChange to compare
// with. It must follow every paint of the widget; a tile noted wrongly would keep old pixels in
// later frames.
void PlotWidget::noteShownTiles(const QRegion& painted) {
    Impl& d = *d_;
    // The signatures of what has just been painted; both paths of paintEvent come here with the
    // plots unchanged since they drew them.
    const std::vector<quint64>& shown = currentTiles();
    // After a change of the tile count nothing is known of the old tiles. Unknown makes each one
    // repaint until it has been painted whole.
    if (d.shownTiles.size() != shown.size())
        d.shownTiles.assign(shown.size(), detail::kTileUnknown);
    const int cols = detail::tileColumns(size());
    const int rows = detail::tileRows(size());
    const QRect area = d.scene.plotArea(rect(), labelMetrics()).adjusted(-1, -1, 1, 1);
    // What a child widget covers is never shown of this widget: a tile under a button counts
    // as painted when the rest of it is.
    // (Their region is gathered anew only when they moved, came or went.)
    d.childScan.clear();
    // Hidden children cover nothing, and child windows such as dialogs are not laid over this
    // widget's surface in its own coordinates.
    for (const QObject* o : children()) {
        const auto* child = qobject_cast<const QWidget*>(o);
        if (child != nullptr && child->isVisible() && !child->isWindow())
            d.childScan.push_back(child->geometry());
    }
    if (d.childScan != d.childRects) {
        d.childRects = d.childScan;
        d.childRegion = QRegion();
        for (const QRect& r : d.childRects) d.childRegion += r;
    }
    // Paint events leave out what opaque children cover. Without adding the children back, a tile
    // partly under a button would stay unknown and be repainted in every frame.
    QRegion covered = d.childRegion.isEmpty() ? painted : painted.united(d.childRegion);
    covered &= area;
    // How many pixels of each tile's part of the area are covered (the region's rectangles never
    // overlap): a tile is shown whole when all of them are.
    d.tileCover.assign(shown.size(), 0);
    constexpr int kTile = detail::kLiveTile;
    // Length shared by two pixel intervals with both ends included, hence the + 1: 0 to 31 and 10
    // to 50 share 22. Intervals that do not meet give 0.
    const auto overlap = [](int a0, int a1, int b0, int b1) {
        return std::max(0, std::min(a1, b1) - std::max(a0, b0) + 1);
    };
    for (const QRect& r : covered) {
        // The area was grown by one pixel and can reach past the widget, so columns and rows are
        // held to the grid before tileCover is indexed.
        const int c1 = std::min(r.right() / kTile, cols - 1);
        const int r1 = std::min(r.bottom() / kTile, rows - 1);
        for (int row = std::max(r.top(), 0) / kTile; row <= r1; ++row)
            for (int col = std::max(r.left(), 0) / kTile; col <= c1; ++col)
                d.tileCover[size_t(row) * size_t(cols) + size_t(col)] +=
                    overlap(r.left(), r.right(), col * kTile, col * kTile + kTile - 1) *
                    overlap(r.top(), r.bottom(), row * kTile, row * kTile + kTile - 1);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        // A known signature that did not change is right whether or not the tile was painted;
        // unknown ones go on, as they may be resolved below.
        if (shown[i] == d.shownTiles[i] && shown[i] != detail::kTileUnknown) continue;
        const int col = int(i % size_t(cols));
        const int row = int(i / size_t(cols));
        // The number to reach for a tile to count as shown whole: 1024 inside the plot area, less
        // at its border.
        const int inArea =
            overlap(area.left(), area.right(), col * kTile, col * kTile + kTile - 1) *
            overlap(area.top(), area.bottom(), row * kTile, row * kTile + kTile - 1);
        // Shown whole, the tile takes its new signature. Painted in part, say 320 of 1024 pixels,
        // it mixes two states and becomes unknown. Not painted at all, it keeps the old signature,
        // which still describes the screen.
        if (inArea == 0 || d.tileCover[i] == inArea)
            d.shownTiles[i] = shown[i];
        else if (d.tileCover[i] != 0)
            d.shownTiles[i] = detail::kTileUnknown;
    }
}

// No value stands for the whole widget. While refreshing is held back the request is only
// remembered, and a full one outweighs whatever region has gathered.
void PlotWidget::repaintPart(const std::optional<QRegion>& part) {
    if (d_->autoRefresh && d_->batchDepth == 0) {
        if (!part)
            update();
        else if (!part->isEmpty())
            update(*part);
        return;
    }
    // Several requests add up: parts are united until flushPending turns them into a single
    // update.
    d_->pending = true;
    if (!part)
        d_->pendingFull = true;
    else
        d_->pendingRegion += *part;
}

void PlotWidget::flushPending() {
    bool full = d_->pendingFull;
    QRegion region = d_->pendingRegion;
    // The live change is worked out now and not at each edit, so plots deleted and added within a
    // batch are compared as they finally are. If a full repaint is due anyway the comparison is
    // spared.
    if (!full && d_->pendingLive) {
        const std::optional<QRegion> live = livePlotChange();
        if (live)
            region += *live;
        else
            full = true;
    }
    // Everything that waits has been copied to the locals, so the state is cleared before the
    // repaint is requested.
    d_->pending = false;
    d_->pendingFull = false;
    d_->pendingLive = false;
    d_->pendingRegion = QRegion();
    if (full)
        update();
    else if (!region.isEmpty())
        update(region);
}

void PlotWidget::setAutoRefresh(bool on) {
    d_->autoRefresh = on;
    // Switching on inside a batch shows nothing yet; the outermost endBatch does it.
    if (on && d_->pending && d_->batchDepth == 0) flushPending();
}

bool PlotWidget::autoRefresh() const {
    return d_->autoRefresh;
}

void PlotWidget::refresh() {
    // What is on the screen is current unless changes wait: repainting it anyway would cost a
    // whole graph each time a caller refreshes as a matter of routine.
    if (d_->pending) flushPending();
}

void PlotWidget::beginBatch() {
    ++d_->batchDepth;
}

void PlotWidget::endBatch() {
    // A call without a matching beginBatch is ignored, so the depth cannot go below 0 and later
    // batches still balance.
    if (d_->batchDepth > 0) --d_->batchDepth;
    // With automatic refresh off, the changes of the batch go on waiting for refresh() or
    // setAutoRefresh(true).
    if (d_->batchDepth == 0 && d_->pending && d_->autoRefresh) flushPending();
}

quint64 PlotWidget::framesPainted() const {
    return d_->frames;
}

// ---- plots -----------------------------------------------------------------------------

int PlotWidget::addXY(std::span<const double> x, std::span<const double> y,
                      const PlotStyle& style) {
    // Coordinates that do not pair up are refused before anything is inserted, so a result of 0
    // leaves the widget as it was.
    if (x.size() != y.size()) return 0;
    PlotItem& item = d_->insert(PlotKind::XY, style);
    zipPoints(x, y, item.points);
    const int h = item.handle;
    // Reported after the points are in place: outside a batch a live plot's tiles are worked out
    // during this very call.
    changedPlot(style.live);
    return h;
}

int PlotWidget::addXY(std::span<const QPointF> points, const PlotStyle& style) {
    PlotItem& item = d_->insert(PlotKind::XY, style);
    item.points.assign(points.begin(), points.end());
    const int h = item.handle;
    changedPlot(style.live);
    return h;
}

int PlotWidget::addPolygon(std::span<const double> x, std::span<const double> y,
                           const PlotStyle& style) {
    if (x.size() != y.size()) return 0;
    // closedFill lets a style with just a fill colour give a filled polygon.
    PlotItem& item = d_->insert(PlotKind::Polygon, closedFill(style));
    zipPoints(x, y, item.points);
    const int h = item.handle;
    changedPlot(style.live);
    return h;
}

int PlotWidget::addPolygon(std::span<const double> x, std::span<const double> y, Rgb frameColor,
                           Rgb fillColor) {
    return addPolygon(x, y, frameAndFill(frameColor, fillColor));
}

int PlotWidget::addPolygon(std::span<const QPointF> points, const PlotStyle& style) {
    PlotItem& item = d_->insert(PlotKind::Polygon, closedFill(style));
    item.points.assign(points.begin(), points.end());
    const int h = item.handle;
    changedPlot(style.live);
    return h;
}

int PlotWidget::addLine(QPointF from, QPointF to, const PlotStyle& style) {
    PlotItem& item = d_->insert(PlotKind::Line, style);
    // A line is stored as its two end points, so it shares the points vector and its reuse with
    // the other kinds.
    item.points = {from, to};
    const int h = item.handle;
    changedPlot(style.live);
    return h;
}

int PlotWidget::addLine(QPointF from, QPointF to, Rgb color) {
    // The default style gives a solid line of one pixel without markers.
    PlotStyle s;
    s.color = color;
    return addLine(from, to, s);
}

int PlotWidget::addRectangle(QPointF corner1, QPointF corner2, Rgb frameColor, Rgb fillColor) {
    return addRectangle(corner1, corner2, frameAndFill(frameColor, fillColor));
}

int PlotWidget::addRectangle(QPointF corner1, QPointF corner2, const PlotStyle& style) {
    PlotItem& item = d_->insert(PlotKind::Rectangle, closedFill(style));
    item.points = {corner1, corner2};
    const int h = item.handle;
    changedPlot(style.live);
    return h;
}

int PlotWidget::addArc(QPointF corner1, QPointF corner2, double startDeg, double spanDeg,
                       Rgb frameColor, Rgb fillColor) {
    return addArc(corner1, corner2, startDeg, spanDeg, frameAndFill(frameColor, fillColor));
}

int PlotWidget::addArc(QPointF corner1, QPointF corner2, double startDeg, double spanDeg,
                       const PlotStyle& style) {
    // The angles are checked here, before a handle is used up; the corners are stored as they
    // come.
    if (!finiteValue(startDeg) || !finiteValue(spanDeg)) return 0;
    PlotItem& item = d_->insert(PlotKind::Arc, closedFill(style), startDeg, spanDeg);
    item.points = {corner1, corner2};
    const int h = item.handle;
    changedPlot(style.live);
    return h;
}

bool PlotWidget::deletePlot(int handle) {
    const auto it = d_->position(handle);
    if (it == d_->scene.plots.end()) return false;
    // Read before erase, which moves the item to the spares or destroys it.
    const bool live = (*it)->style.live;
    d_->erase(it);
    changedPlot(live);
    return true;
}

void PlotWidget::deleteAllPlots() {
    if (d_->scene.plots.empty()) return;
    // The table's plain pointers go before the items they point to. The items are freed here and
    // not kept as spares.
    d_->scene.byHandle.clear();
    d_->scene.plots.clear();
    changed();
}

bool PlotWidget::hasPlot(int handle) const {
    return d_->find(handle) != nullptr;
}

int PlotWidget::plotCount() const {
    return int(d_->scene.plots.size());
}

std::vector<int> PlotWidget::plotHandles() const {
    // In painting order, bottom first, so the last handle is the topmost plot.
    std::vector<int> out;
    out.reserve(d_->scene.plots.size());
    for (const auto& p : d_->scene.plots) out.push_back(p->handle);
    return out;
}

std::optional<PlotKind> PlotWidget::plotKind(int handle) const {
    if (const PlotItem* p = d_->find(handle)) return p->kind;
    return std::nullopt;
}

bool PlotWidget::setPlotData(int handle, std::span<const double> x, std::span<const double> y) {
    PlotItem* p = d_->find(handle);
    // On a mismatch the plot keeps its former points.
    if (!p || x.size() != y.size()) return false;
    p->points.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i) p->points[i] = QPointF(x[i], y[i]);
    changedPlot(p->style.live);
    return true;
}

bool PlotWidget::setPlotData(int handle, std::span<const QPointF> points) {
    PlotItem* p = d_->find(handle);
    if (!p) return false;
    p->points.assign(points.begin(), points.end());
    changedPlot(p->style.live);
    return true;
}

std::vector<QPointF> PlotWidget::plotData(int handle) const {
    if (const PlotItem* p = d_->find(handle)) return p->points;
    return {};
}

bool PlotWidget::clearPlotData(int handle) {
    PlotItem* p = d_->find(handle);
    if (!p) return false;
    // The plot itself stays, with its handle, style and place in the order, and can be filled
    // again by setPlotData.
    p->points.clear();
    changedPlot(p->style.live);
    return true;
}

void PlotWidget::clearAllPlotData() {
    for (auto& p : d_->scene.plots) p->points.clear();
    // Live and other plots are emptied together, so this is reported as a full change.
    changed();
}

std::optional<PlotStyle> PlotWidget::plotStyle(int handle) const {
    if (const PlotItem* p = d_->find(handle)) return p->style;
    return std::nullopt;
}

bool PlotWidget::setPlotStyle(int handle, const PlotStyle& style) {
    PlotItem* p = d_->find(handle);
    if (!p) return false;
    p->style = style;
    // A full change even for a live plot: the new style may switch live on or off, which moves the
    // plot into or out of the cached picture.
    changed();
    return true;
}

// Body of a plot setter: it expects a parameter named handle, gives expr the item as p, and
// returns from the function itself. A comma in expr must lie within parentheses, or the
// preprocessor takes it for a second argument. The change is reported as a full one, for live
// plots too.
#define VQ4_PLOT_SETTER(expr)       \
    PlotItem* p = d_->find(handle); \
    if (!p) return false;           \
    expr;                           \
    changed();                      \
    return true

bool PlotWidget::setPlotColor(int handle, Rgb color) {
    VQ4_PLOT_SETTER(p->style.color = color);
}
bool PlotWidget::setPlotLineWidth(int handle, int width) {
    // Negative widths are raised to 0.
    VQ4_PLOT_SETTER(p->style.lineWidth = std::max(0, width));
}
bool PlotWidget::setPlotLineStyle(int handle, LineStyle style) {
    VQ4_PLOT_SETTER(p->style.lineStyle = style);
}
bool PlotWidget::setPlotPointStyle(int handle, PointStyle style) {
    VQ4_PLOT_SETTER(p->style.pointStyle = style);
}
bool PlotWidget::setPlotPointColor(int handle, Rgb color) {
    VQ4_PLOT_SETTER(p->style.pointColor = color);
}
bool PlotWidget::setPlotFill(int handle, Fill fill, Rgb fillColor) {
    // Two statements passed as one expr. Both values are stored as given: unlike in closedFill, a
    // colour alone does not turn filling on.
    VQ4_PLOT_SETTER(p->style.fill = fill; p->style.fillColor = fillColor);
}
bool PlotWidget::setPlotVisible(int handle, bool visible) {
    VQ4_PLOT_SETTER(p->visible = visible);
}
bool PlotWidget::setPlotName(int handle, const QString& name) {
    VQ4_PLOT_SETTER(p->name = name);
}

#undef VQ4_PLOT_SETTER

bool PlotWidget::isPlotVisible(int handle) const {
    const PlotItem* p = d_->find(handle);
    return p && p->visible;
}

QString PlotWidget::plotName(int handle) const {
    const PlotItem* p = d_->find(handle);
    return p ? p->name : QString();
}

int PlotWidget::findPlot(const QString& name) const {
    const auto& plots = d_->scene.plots;
    // Searched from the top, so of several plots with the same name the topmost is found.
    for (auto it = plots.rbegin(); it != plots.rend(); ++it)
        if ((*it)->name == name) return (*it)->handle;
    return 0;
}

bool PlotWidget::bringToFront(int handle) {
    auto& plots = d_->scene.plots;
    const auto it = d_->position(handle);
    if (it == plots.end()) return false;
    // Moves one plot to the end and keeps the order of the others: with handles 1 2 3 4, bringing
    // 2 to the front gives 1 3 4 2.
    std::rotate(it, it + 1, plots.end());
    changed();
    return true;
}

bool PlotWidget::sendToBack(int handle) {
    auto& plots = d_->scene.plots;
    const auto it = d_->position(handle);
    if (it == plots.end()) return false;
    // The counterpart of bringToFront: with handles 1 2 3 4, sending 3 to the back gives 3 1 2 4.
    std::rotate(plots.begin(), it, it + 1);
    changed();
    return true;
}

int PlotWidget::plotAt(QPointF pixel, double tolerance) const {
    return d_->scene.plotAt(transform(), pixel, tolerance);
}

// ---- axes ------------------------------------------------------------------------------

bool PlotWidget::setAxisRange(Axis axis, double min, double max) {
    if (!finiteValue(min) || !finiteValue(max)) return false;
    // Swapped limits are put in order and do not reverse the axis, which is a separate setting.
    // Equal limits are accepted, since PlotTransform widens an empty range.
    if (min > max) std::swap(min, max);
    detail::AxisState& a = axis == Axis::X ? d_->scene.x : d_->scene.y;
    a.range = {min, max};
    a.scaling = AxisScaling::Manual;
    changed();
    return true;
}

bool PlotWidget::setAxisRanges(double xMin, double xMax, double yMin, double yMax) {
    // All four limits are checked first, so that one bad value cannot leave just one axis changed.
    if (!finiteValue(xMin) || !finiteValue(xMax) || !finiteValue(yMin) || !finiteValue(yMax))
        return false;
    Batch batch(*this);
    setAxisRange(Axis::X, xMin, xMax);
    setAxisRange(Axis::Y, yMin, yMax);
    return true;
}

AxisRange PlotWidget::axisRange(Axis axis) const {
    return d_->scene.effectiveRange(axis);
}

AxisRange PlotWidget::visibleRange(Axis axis) const {
    // Taken from the transform and not from the axis: with equal scaling one axis shows more than
    // the range that axisRange reports.
    const PlotTransform t = transform();
    return axis == Axis::X ? t.xRange() : t.yRange();
}

// Only the mode changes; the range last set stays stored in the axis.
void PlotWidget::setAxisScaling(Axis axis, AxisScaling scaling) {
    (axis == Axis::X ? d_->scene.x : d_->scene.y).scaling = scaling;
    changed();
}

AxisScaling PlotWidget::axisScaling(Axis axis) const {
    return (axis == Axis::X ? d_->scene.x : d_->scene.y).scaling;
}

void PlotWidget::setAxisReversed(Axis axis, bool reversed) {
    (axis == Axis::X ? d_->scene.x : d_->scene.y).reversed = reversed;
    changed();
}

bool PlotWidget::isAxisReversed(Axis axis) const {
    return (axis == Axis::X ? d_->scene.x : d_->scene.y).reversed;
}

std::optional<QRectF> PlotWidget::dataBounds() const {
    return d_->scene.dataBounds();
}

void PlotWidget::fitAxesToData() {
    const auto b = d_->scene.dataBounds();
    // Without data there is nothing to fit, and ranges and scaling modes stay as they are.
    if (!b) return;
    d_->scene.x.range = {b->left(), b->right()};
    // The rectangle is in graph coordinates, so its top is the smallest y and its bottom the
    // largest.
    d_->scene.y.range = {b->top(), b->bottom()};
    d_->scene.x.scaling = AxisScaling::Manual;
    d_->scene.y.scaling = AxisScaling::Manual;
    changed();
}

// ---- look ------------------------------------------------------------------------------

#define VQ4_LOOK(setter, getter, type, field) \
    void PlotWidget::setter(type v) {         \
        d_->scene.look.field = v;             \
        changed();                            \
    }                                         \
    type PlotWidget::getter() const {         \
        return d_->scene.look.field;          \
    }

// Each of these lines defines a setter and its getter for one field of Look. A setter reports a
// full change even when the value is the same as before.
VQ4_LOOK(setBackgroundColor, backgroundColor, Rgb, background)
VQ4_LOOK(setPlotAreaColor, plotAreaColor, Rgb, plotArea)
VQ4_LOOK(setGridColor, gridColor, Rgb, grid)
VQ4_LOOK(setMinorGridColor, minorGridColor, Rgb, minorGrid)
VQ4_LOOK(setAxisColor, axisColor, Rgb, axis)
VQ4_LOOK(setGridVisible, isGridVisible, bool, gridVisible)
VQ4_LOOK(setMinorGridVisible, isMinorGridVisible, bool, minorGridVisible)
VQ4_LOOK(setTickLabelsVisible, tickLabelsVisible, bool, labelsVisible)
VQ4_LOOK(setAntialiasing, antialiasing, bool, antialias)
VQ4_LOOK(setRubberBandColor, rubberBandColor, Rgb, rubberBand)
VQ4_LOOK(setEqualScale, equalScale, bool, equalScale)

#undef VQ4_LOOK

void PlotWidget::setMinimumPlotMargins(const QMargins& margins) {
    // Equal margins return early, so a caller may set them on every layout pass without having the
    // cached picture rebuilt each time.
    if (d_->scene.look.minimumMargins == margins) return;
    d_->scene.look.minimumMargins = margins;
    changed();
}

QMargins PlotWidget::minimumPlotMargins() const {
    return d_->scene.look.minimumMargins;
}

void PlotWidget::setTickLabelDecimals(int decimals) {
    // Limited to -1 through 12, the upper end matching the most decimals computeTicks chooses.
    d_->scene.look.decimals = std::clamp(decimals, -1, 12);
    changed();
}

int PlotWidget::tickLabelDecimals() const {
    return d_->scene.look.decimals;
}

void PlotWidget::setDecimalSeparator(QChar separator) {
    d_->scene.look.separator = separator;
    changed();
}

QChar PlotWidget::decimalSeparator() const {
    return d_->scene.look.separator;
}

void PlotWidget::setBackgroundImage(const QImage& image) {
    d_->scene.look.backgroundImage = image;
    changed();
}

// ---- cursors ---------------------------------------------------------------------------

int PlotWidget::addCursor(const CursorStyle& style) {
    d_->scene.cursors.push_back(CursorItem{QPointF(0, 0), style});
    // The size after adding is the new cursor's index, as indices count from 1.
    const int index = int(d_->scene.cursors.size());
    // The first cursor becomes active by itself, so dragging works without a call to
    // setActiveCursor.
    if (d_->activeCursor == 0) d_->activeCursor = index;
    changedLive();
    return index;
}

int PlotWidget::cursorCount() const {
    return int(d_->scene.cursors.size());
}

bool PlotWidget::setCursorPosition(int index, QPointF position) {
    CursorItem* c = d_->cursor(index);
    // Refuses NaN and infinity but does not hold the position to the visible range, as a mouse
    // drag does; a cursor set here may lie outside the view.
    if (!c || !finiteValue(position.x()) || !finiteValue(position.y())) return false;
    c->position = position;
    changedLive();
    return true;
}

std::optional<QPointF> PlotWidget::cursorPosition(int index) const {
    if (const CursorItem* c = d_->cursor(index)) return c->position;
    return std::nullopt;
}

bool PlotWidget::setCursorStyle(int index, const CursorStyle& style) {
    CursorItem* c = d_->cursor(index);
    if (!c) return false;
    c->style = style;
    changedLive();
    return true;
}

std::optional<CursorStyle> PlotWidget::cursorStyle(int index) const {
    if (const CursorItem* c = d_->cursor(index)) return c->style;
    return std::nullopt;
}

// Body of a cursor setter, built like the one for plots but ending in changedLive, so the cached
// picture survives the change. It expects a parameter named index.
#define VQ4_CURSOR_SETTER(expr)        \
    CursorItem* c = d_->cursor(index); \
    if (!c) return false;              \
    expr;                              \
    changedLive();                     \
    return true

bool PlotWidget::setCursorColor(int index, Rgb color) {
    VQ4_CURSOR_SETTER(c->style.color = color);
}
bool PlotWidget::setCursorCrossHair(int index, CrossHair crossHair) {
    VQ4_CURSOR_SETTER(c->style.crossHair = crossHair);
}
bool PlotWidget::setCursorPointStyle(int index, PointStyle style) {
    VQ4_CURSOR_SETTER(c->style.pointStyle = style);
}
bool PlotWidget::setCursorVisible(int index, bool visible) {
    VQ4_CURSOR_SETTER(c->style.visible = visible);
}
bool PlotWidget::setCursorEnabled(int index, bool enabled) {
    VQ4_CURSOR_SETTER(c->style.enabled = enabled);
}

#undef VQ4_CURSOR_SETTER

bool PlotWidget::setActiveCursor(int index) {
    // 0 is accepted and leaves no cursor active, so that a press in DragCursor mode moves nothing.
    if (index != 0 && !d_->cursor(index)) return false;
    d_->activeCursor = index;
    return true;
}

int PlotWidget::activeCursor() const {
    return d_->activeCursor;
}

// ---- mapping ---------------------------------------------------------------------------

QRect PlotWidget::plotArea() const {
    return d_->scene.plotArea(rect(), labelMetrics());
}

PlotTransform PlotWidget::transform() const {
    return d_->scene.transform(rect(), labelMetrics());
}

QPointF PlotWidget::graphToPixel(QPointF graph) const {
    return transform().toPixel(graph);
}

QPointF PlotWidget::pixelToGraph(QPointF pixel) const {
    return transform().toGraph(pixel);
}

bool PlotWidget::beginCursorDrag(int index) {
    const CursorItem* c = d_->cursor(index);
    // Starts a cursor drag whatever the interaction mode is. Moves then carry the cursor for as
    // long as the left button is held, and the release ends the drag.
    if (!c || !c->style.enabled) return false;
    d_->drag = Impl::Drag::Cursor;
    d_->dragCursor = index;
    return true;
}

// ---- mouse -----------------------------------------------------------------------------

void PlotWidget::setInteraction(Interaction interaction) {
    d_->interaction = interaction;
    // A band on the screen must be erased when its drag is cut short. update() only schedules the
    // paint, so it finds the drag already reset by the next line.
    if (d_->drag == Impl::Drag::Band) update();
    d_->drag = Impl::Drag::None;
}

Interaction PlotWidget::interaction() const {
    return d_->interaction;
}

void PlotWidget::setMinimumZoomPixels(int pixels) {
    d_->minZoomPixels = std::max(1, pixels);
}

PlotMouseEvent PlotWidget::makeEvent(const QMouseEvent* e, PlotMouseEvent::Type type) const {
    PlotMouseEvent ev;
    ev.type = type;
    // Qt reports no button for a move; the field is set explicitly so that receivers can rely on
    // it.
    ev.button = type == PlotMouseEvent::Type::Move ? Qt::NoButton : e->button();
    ev.buttons = e->buttons();
    ev.modifiers = e->modifiers();
    ev.pixel = e->position();
    const PlotTransform t = transform();
    ev.graph = t.toGraph(ev.pixel);
    ev.inPlotArea = QRectF(plotArea()).contains(ev.pixel);
    return ev;
}

namespace {

// The transform's ranges have min below max even for a reversed axis, as std::clamp requires.
QPointF clampToView(const PlotTransform& t, QPointF g) {
    const AxisRange x = t.xRange();
    const AxisRange y = t.yRange();
    return {std::clamp(g.x(), x.min, x.max), std::clamp(g.y(), y.min, y.max)};
}

// right() and bottom() of a QRect are its last pixels inside, so the clamped point stays within
// the area.
QPointF clampToArea(const QRect& area, QPointF p) {
    return {std::clamp(p.x(), double(area.left()), double(area.right())),
            std::clamp(p.y(), double(area.top()), double(area.bottom()))};
}

}  // namespace

void PlotWidget::handlePress(QMouseEvent* e, bool doubleClick) {
    const PlotMouseEvent ev = makeEvent(e, PlotMouseEvent::Type::Press);
    // Other buttons and presses outside the plot area start no drag but are still reported by the
    // signals.
    if (e->button() == Qt::LeftButton && ev.inPlotArea) {
        d_->drag = Impl::Drag::None;
        switch (d_->interaction) {
            case Interaction::Events:
                break;
            case Interaction::DragCursor:
                if (CursorItem* c = d_->cursor(d_->activeCursor); c && c->style.enabled) {
                    // The cursor jumps to the press at once. cursorMoved is not emitted here but
                    // with the moves that follow.
                    c->position = clampToView(transform(), ev.graph);
                    d_->drag = Impl::Drag::Cursor;
                    d_->dragCursor = d_->activeCursor;
                    update();
                }
                break;
            case Interaction::ZoomRect:
                d_->drag = Impl::Drag::Band;
                // The band starts with no size, so a click without a drag stays below
                // minZoomPixels and does not zoom.
                d_->bandStart = d_->bandEnd = ev.pixel;
                break;
            case Interaction::Pan:
                d_->drag = Impl::Drag::Pan;
                d_->panTransform = transform();
                d_->panStart = ev.pixel;
                d_->panX = d_->panTransform.xRange();
                d_->panY = d_->panTransform.yRange();
                // With one scale for both axes the area may show more than the ranges set: the
                // drag moves what was set and must not grow it.
                if (d_->scene.look.equalScale) {
                    // Starting from the widened ranges would store them as the set ones, and the
                    // view would no longer return to the set ranges after a change of the widget's
                    // shape.
                    d_->panX = d_->scene.effectiveRange(Axis::X);
                    d_->panY = d_->scene.effectiveRange(Axis::Y);
                }
                break;
        }
    }
    // Emitted once the drag is set up, so a slot calling beginCursorDrag or setInteraction has the
    // last word on it.
    emit mousePressed(ev);
    if (doubleClick) {
        // A double click is reported twice, first as a press and then under its own type, with the
        // same position and buttons.
        PlotMouseEvent dbl = ev;
        dbl.type = PlotMouseEvent::Type::DoubleClick;
        emit doubleClicked(dbl);
    }
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    handlePress(event, false);
}

// Widgets get the second press of a double click as this event only: it is a press too.
void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    handlePress(event, true);
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const PlotMouseEvent ev = makeEvent(event, PlotMouseEvent::Type::Move);
    // The button state is checked on each move: if a release did not arrive here, moves without
    // the button drag nothing.
    const bool left = event->buttons() & Qt::LeftButton;
    switch (left ? d_->drag : Impl::Drag::None) {
        case Impl::Drag::None:
            break;
        case Impl::Drag::Cursor:
            // Looked up by index each time and not kept as a pointer, which adding a cursor during
            // the drag could leave dangling.
            if (CursorItem* c = d_->cursor(d_->dragCursor)) {
                c->position = clampToView(transform(), ev.graph);
                update();
                emit cursorMoved(d_->dragCursor, c->position);
            }
            break;
        case Impl::Drag::Band:
            // The band's end stops at the plot area's edge even when the mouse goes on beyond it.
            d_->bandEnd = clampToArea(plotArea(), ev.pixel);
            update();
            break;
        case Impl::Drag::Pan: {
            // The grabbed point stays under the mouse: shift by the drag measured in the
            // view as it was at the press.
            const QPointF g0 = d_->panTransform.toGraph(d_->panStart);
            // With 0 to 10 over 200 pixels, a drag of 20 pixels to the right gives dx = 1 and the
            // range -1 to 9, so the content moves right with the mouse.
            const QPointF g1 = d_->panTransform.toGraph(ev.pixel);
            const double dx = g1.x() - g0.x();
            const double dy = g1.y() - g0.y();
            d_->scene.x.range = {d_->panX.min - dx, d_->panX.max - dx};
            d_->scene.y.range = {d_->panY.min - dy, d_->panY.max - dy};
            // The range set by the drag would not hold under automatic scaling, so both axes
            // become manual.
            d_->scene.x.scaling = AxisScaling::Manual;
            d_->scene.y.scaling = AxisScaling::Manual;
            // The live plots lie elsewhere in the widget now: their tiles are worked out anew.
            ++d_->liveGeneration;
            // staticGeneration need not be raised: paintEvent compares the ranges with those of
            // the cached picture and rebuilds it.
            update();
            emit rangesChangedByMouse();
            break;
        }
    }
    emit mouseMoved(ev);
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    const PlotMouseEvent ev = makeEvent(event, PlotMouseEvent::Type::Release);
    if (event->button() == Qt::LeftButton) {
        // The drag is over before any signal goes out, so slots run with no drag in progress and
        // may start a new one.
        const Impl::Drag drag = d_->drag;
        d_->drag = Impl::Drag::None;
        if (drag == Impl::Drag::Cursor) {
            if (const CursorItem* c = d_->cursor(d_->dragCursor))
                emit cursorReleased(d_->dragCursor, c->position);
        } else if (drag == Impl::Drag::Band) {
            d_->bandEnd = clampToArea(plotArea(), ev.pixel);
            // Removes the band from the screen even when it is too small to zoom.
            update();
            // normalized() makes width and height positive for a band dragged up or to the left.
            const QRectF band = QRectF(d_->bandStart, d_->bandEnd).normalized();
            // Both sides must reach the minimum: with the default of 4, a band of 50 x 3 pixels
            // changes nothing.
            if (band.width() >= d_->minZoomPixels && band.height() >= d_->minZoomPixels) {
                const PlotTransform t = transform();
                const QPointF a = t.toGraph(band.topLeft());
                const QPointF b = t.toGraph(band.bottomRight());
                // Which corner has the smaller value depends on the axis direction: y normally
                // falls from top to bottom, and a reversed axis turns its order round. min and max
                // cover every case.
                d_->scene.x.range = {std::min(a.x(), b.x()), std::max(a.x(), b.x())};
                d_->scene.y.range = {std::min(a.y(), b.y()), std::max(a.y(), b.y())};
                d_->scene.x.scaling = AxisScaling::Manual;
                d_->scene.y.scaling = AxisScaling::Manual;
                ++d_->liveGeneration;
                update();
                emit rangesChangedByMouse();
            }
        }
    }
    emit mouseReleased(ev);
}

// ---- painting --------------------------------------------------------------------------

void PlotWidget::paintEvent(QPaintEvent* event) {
    // Paints one frame: without live plots straight onto the widget, otherwise by renewing the
    // cached picture if needed, copying the requested part of it and drawing the live layer on
    // top. Either way the tiles shown are noted at the end.
    detail::Overlay overlay;
    if (d_->drag == Impl::Drag::Band) overlay.rubberBand = QRectF(d_->bandStart, d_->bandEnd);
    detail::PlotScene& scene = d_->scene;
    const qreal dpr = devicePixelRatioF();
    // Another pixel ratio comes with another screen or its settings changed.
    if (!d_->cache.isNull() && d_->cache.devicePixelRatioF() != dpr) forgetLayout();
    // A painter on the widget starts with the widget's font at its resolution, for which the
    // metrics are kept.
    const detail::LabelMetrics& metrics = labelMetrics();
    if (!scene.hasLivePlots()) {
        // Nothing changes frame by frame: no cache to keep.
        d_->cache = QImage();
        // Dropping the picture above also makes livePlotChange ask for a full repaint when the
        // first live plot comes.
        QPainter p(this);
        scene.paint(p, rect(), overlay, d_->scratch, detail::Layer::Static, &metrics);
        scene.paint(p, rect(), overlay, d_->scratch, detail::Layer::Live, &metrics);
        p.end();
        // Noted without live plots too, so that the record matches the screen when live plots are
        // added.
        noteShownTiles(event->region());
        ++d_->staticPaints;
        ++d_->frames;
        return;
    }
    // Automatic scaling follows the live data too: the cache is only as good as its ranges.
    const AxisRange xr = scene.effectiveRange(Axis::X);
    const AxisRange yr = scene.effectiveRange(Axis::Y);
    // Must be computed as in livePlotChange; a different rounding there would make every live
    // frame a full repaint.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (d_->cache.size() != pixels || d_->cache.devicePixelRatioF() != dpr ||
        d_->cacheGeneration != d_->staticGeneration || !(d_->cacheX == xr) || !(d_->cacheY == yr)) {
        // The picture keeps its memory while its size stays: a new one of a few megabytes
        // comes with fresh pages from the system, and their faults cost more than the drawing.
        if (d_->cache.size() != pixels) d_->cache = QImage(pixels, QImage::Format_RGB32);
        // With the ratio set, painters on the picture use widget coordinates while it holds device
        // pixels.
        d_->cache.setDevicePixelRatio(dpr);
        // The labels drawn at the widget's resolution, for which the kept metrics lay them out.
        d_->cache.setDotsPerMeterX(int(std::lround(logicalDpiX() / 0.0254)));
        // An inch is 0.0254 metres, so 96 dots per inch become 3780 dots per metre.
        d_->cache.setDotsPerMeterY(int(std::lround(logicalDpiY() / 0.0254)));
        d_->cache.fill(Qt::white);
        QPainter cp(&d_->cache);
        // A painter on an image does not start with the widget's font, yet the metrics passed
        // below were measured for it.
        cp.setFont(font());
        // An empty overlay: a rubber band painted into the picture would stay there after the
        // drag.
        scene.paint(cp, rect(), {}, d_->scratch, detail::Layer::Static, &metrics);
        // Remembers what the picture was made from; the next frame reuses it while generation,
        // ranges, size and ratio all match.
        d_->cacheGeneration = d_->staticGeneration;
        d_->cacheX = xr;
        d_->cacheY = yr;
        ++d_->staticPaints;
    }
    QPainter p(this);
    // A live frame asks for the tiles where its plots changed: only those are copied from the
    // picture and painted over. The paint event's region is already the painter's clip (less
    // the opaque children lying on the graph); each of its rectangles is copied with a clip of
    // just that rectangle, for which the raster engine blits the rows. Under the region's clip
    // of many rectangles it would blend them span by span.
    const QRegion region = event->region();
    // In strips of a few dozen rows: a larger copy is handed to the raster engine's worker
    // threads, and waking them costs several times the copy.
    constexpr int kCopyRows = 64;
    for (const QRect& r : region)
        for (int top = r.top(); top <= r.bottom(); top += kCopyRows) {
            // A rectangle of 150 rows is copied as strips of 64, 64 and 22. The source rectangle
            // is scaled to device pixels, so at ratio 1.5 a strip starting at row 64 is read from
            // row 96.
            const QRect strip(r.left(), top, r.width(), std::min(kCopyRows, r.bottom() - top + 1));
            p.setClipRect(strip);
            p.drawImage(QRectF(strip), d_->cache,
                        QRectF(QPointF(strip.topLeft()) * dpr, QSizeF(strip.size()) * dpr));
        }
    // Replaces the clip left by the last strip, which would otherwise cut off the live layer
    // everywhere else.
    p.setClipRegion(region);
    overlay.liveOnlyIn = region;
    // The live plots as their tiles were worked out for this frame: drawn from the points
    // mapped then.
    if (d_->nextTilesGeneration == d_->liveGeneration && d_->nextTilesSize == size())
        overlay.liveStamp = d_->liveGeneration;
    // A stamp is passed only if the signatures belong to this generation and size. Otherwise it
    // stays 0 and the scene maps the points itself.
    scene.paint(p, rect(), overlay, d_->scratch, detail::Layer::Live, &metrics);
    p.end();
    // Needs the region really painted, not the whole widget: tiles outside it still show the
    // earlier frame.
    noteShownTiles(region);
    ++d_->frames;
}

quint64 PlotWidget::staticLayerPaints() const {
    return d_->staticPaints;
}

void PlotWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Labels of another size move the plot area, so the layout is dropped and the whole widget
        // is painted again.
        forgetLayout();
        update();
    }
    QWidget::changeEvent(event);
}

bool PlotWidget::event(QEvent* event) {
    // On another screen the font may measure differently (another resolution).
    if (event->type() == QEvent::ScreenChangeInternal) {
        forgetLayout();
        update();
    }
    return QWidget::event(event);
}

void PlotWidget::paintTo(QPainter& painter, const QRect& target) const {
    painter.save();
    painter.setFont(font());
    // Paints all layers with no rubber band. No metrics are passed, so the painter's own font is
    // measured, as its device may differ in resolution from the widget.
    d_->scene.paint(painter, target, {}, d_->scratch);
    painter.restore();
}

QImage PlotWidget::picture() const {
    return picture(size());
}

QImage PlotWidget::picture(const QSize& size) const {
    // An empty size gives a null image, which savePicture takes as failure.
    if (size.isEmpty()) return {};
    // The size is taken in image pixels at ratio 1, so on a scaled screen the picture has fewer
    // pixels than the widget shows.
    QImage image(size, QImage::Format_RGB32);
    // Same resolution as the screen, so the labels come out as shown.
    image.setDotsPerMeterX(int(std::lround(logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(logicalDpiY() / 0.0254)));
    image.fill(Qt::white);
    QPainter p(&image);
    paintTo(p, QRect(QPoint(0, 0), size));
    return image;
}

bool PlotWidget::savePicture(const QString& path, const char* format) const {
    const QImage image = picture();
    if (image.isNull()) return false;
    // Encoded in memory first, so a picture that cannot be encoded does not touch the file at
    // path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Without a format the file name decides: "plot.png" gives "png".
    const QByteArray kind = format ? QByteArray(format) : QFileInfo(path).suffix().toLatin1();
    if (!image.save(&buffer, kind.constData())) return false;
    return MscFileWriter::WriteWhole(QFile::encodeName(path).toStdString(),
                                     std::string_view(bytes.constData(), size_t(bytes.size())));
}

QSize PlotWidget::sizeHint() const {
    return {400, 300};
}

QSize PlotWidget::minimumSizeHint() const {
    return {120, 90};
}

}  // namespace vq4::plot
