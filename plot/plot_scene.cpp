#include "plot/plot_scene.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <bit>
#include <cmath>

namespace vq4::plot::detail {

namespace {

// Far-off points are pulled in so that the rasteriser never sees huge or infinite values;
// a zoomed-in view of the largest section stays far inside this bound.
constexpr double kMaxPixel = 1.0e7;
constexpr int kTickLength = 4;
constexpr double kShortCross = 12.0;

double clampPixel(double v) {
    return std::clamp(v, -kMaxPixel, kMaxPixel);
}

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

QPointF mapClamped(const PlotTransform& t, QPointF g) {
    return {clampPixel(t.toPixelX(g.x())), clampPixel(t.toPixelY(g.y()))};
}

Qt::PenStyle penStyle(LineStyle s) {
    switch (s) {
        case LineStyle::None:
            return Qt::NoPen;
        case LineStyle::Solid:
            return Qt::SolidLine;
        case LineStyle::Dash:
            return Qt::DashLine;
        case LineStyle::Dot:
            return Qt::DotLine;
        case LineStyle::DashDot:
            return Qt::DashDotLine;
        case LineStyle::DashDotDot:
            return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

QPen makePen(Rgb color, int width, LineStyle style) {
    QPen pen(toQColor(color));
    pen.setStyle(penStyle(style));
    // Width 0 is Qt's one-pixel cosmetic pen, which takes the rasteriser's fast path.
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

QPen cosmeticPen(Rgb color) {
    QPen pen(toQColor(color));
    pen.setWidth(0);
    return pen;
}

bool hasFill(const PlotStyle& s) {
    return s.fill != Fill::None && s.fillColor <= 0xFFFFFF;
}

Rgb markerColor(const PlotStyle& s) {
    return s.pointColor == kLineColor ? s.color : s.pointColor;
}

// Appends the finite points of a plot, mapped, to `out`; `breaks` receives the end of every
// unbroken run (a non-finite input point ends a run), counted from the plot's first point.
void appendMapped(const std::vector<QPointF>& in, const PlotTransform& t, std::vector<QPointF>& out,
                  std::vector<int>& breaks) {
    const size_t first = out.size();
    // The ends before are another plot's, counted from its own first point.
    const size_t firstBreak = breaks.size();
    const auto endRun = [&](int at) {
        if (at != 0 && (breaks.size() == firstBreak || breaks.back() != at)) breaks.push_back(at);
    };
    out.resize(first + in.size());
    QPointF* const begin = out.data() + first;
    QPointF* q = begin;
    for (const QPointF& g : in) {
        if (!finite(g)) {
            endRun(int(q - begin));
            continue;
        }
        *q++ = mapClamped(t, g);
    }
    const int n = int(q - begin);
    out.resize(first + size_t(n));
    endRun(n);
}

// Maps the finite points of a plot into s.points, the ends of its runs into s.breaks.
void mapPoints(const std::vector<QPointF>& in, const PlotTransform& t, Scratch& s) {
    s.points.clear();
    s.breaks.clear();
    s.points.reserve(in.size() + 2);
    appendMapped(in, t, s.points, s.breaks);
}

// Wide solid lines are filled as their outline: Qt's general stroker spends most of a frame
// on the fourteen field outlines. The outline runs along the left offsets forward and the
// right offsets back, with a bevel on the outer side of every turn and a detour through the
// vertex on the inner side; filled with the non-zero rule it covers exactly the union of the
// segment quads and the bevel wedges, which is what a flat-capped, bevel-joined pen draws.
void wideLineOutline(const QPointF* pts, int n, double width, Scratch& s) {
    s.left.clear();
    s.right.clear();
    s.outline.clear();
    const double h = width / 2.0;
    QPointF prevNormal;
    bool started = false;
    int from = 0;
    for (int k = 1; k < n; ++k) {
        const QPointF d = pts[k] - pts[from];
        const double len = std::hypot(d.x(), d.y());
        if (!(len > 0.0)) continue;  // repeated point: no direction
        const QPointF normal(-d.y() / len * h, d.x() / len * h);
        const QPointF& v = pts[from];
        if (!started) {
            s.left.push_back(v + normal);
            s.right.push_back(v - normal);
            started = true;
        } else if (prevNormal.x() * normal.y() - prevNormal.y() * normal.x() > 0.0) {
            // Turning towards the left side: left is inner.
            s.left.push_back(v);
            s.left.push_back(v + normal);
            s.right.push_back(v - normal);
        } else {
            s.left.push_back(v + normal);
            s.right.push_back(v);
            s.right.push_back(v - normal);
        }
        s.left.push_back(pts[k] + normal);
        s.right.push_back(pts[k] - normal);
        prevNormal = normal;
        from = k;
    }
    s.outline.reserve(s.left.size() + s.right.size());
    s.outline.insert(s.outline.end(), s.left.begin(), s.left.end());
    s.outline.insert(s.outline.end(), s.right.rbegin(), s.right.rend());
}

void drawLine(QPainter& p, const PlotStyle& st, const QPointF* pts, int n, Scratch& s) {
    if (n < 2) return;
    if (st.lineStyle == LineStyle::Solid && st.lineWidth >= 2) {
        wideLineOutline(pts, n, st.lineWidth, s);
        if (s.outline.size() < 3) return;
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(st.color));
        p.drawPolygon(s.outline.data(), int(s.outline.size()), Qt::WindingFill);
        return;
    }
    p.setPen(makePen(st.color, st.lineWidth, st.lineStyle));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts, n);
}

void drawMarkers(QPainter& p, PointStyle style, int size, Rgb rgb, const QPointF* pts, int n,
                 Scratch& s) {
    if (style == PointStyle::None || n <= 0) return;
    const QColor c = toQColor(rgb);
    const double h = std::max(1, size) / 2.0;
    switch (style) {
        case PointStyle::SolidSquare:
        case PointStyle::EmptySquare:
        case PointStyle::Dot: {
            const double hh = style == PointStyle::Dot ? 1.0 : h;
            s.rects.clear();
            s.rects.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                s.rects.emplace_back(pts[i].x() - hh, pts[i].y() - hh, 2 * hh, 2 * hh);
            if (style == PointStyle::EmptySquare) {
                p.setPen(QPen(c, 0));
                p.setBrush(Qt::NoBrush);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
            }
            p.drawRects(s.rects.data(), n);
            break;
        }
        case PointStyle::SolidCircle:
        case PointStyle::EmptyCircle:
            p.setPen(QPen(c, 0));
            p.setBrush(style == PointStyle::SolidCircle ? QBrush(c) : QBrush(Qt::NoBrush));
            for (int i = 0; i < n; ++i) p.drawEllipse(pts[i], h, h);
            break;
        case PointStyle::SolidDiamond:
        case PointStyle::EmptyDiamond:
            p.setPen(QPen(c, 0));
            p.setBrush(style == PointStyle::SolidDiamond ? QBrush(c) : QBrush(Qt::NoBrush));
            for (int i = 0; i < n; ++i) {
                const QPointF d[4] = {{pts[i].x(), pts[i].y() - h},
                                      {pts[i].x() + h, pts[i].y()},
                                      {pts[i].x(), pts[i].y() + h},
                                      {pts[i].x() - h, pts[i].y()}};
                p.drawPolygon(d, 4);
            }
            break;
        case PointStyle::Cross:
        case PointStyle::Plus: {
            s.lines.clear();
            s.lines.reserve(size_t(n) * 2);
            for (int i = 0; i < n; ++i) {
                const double x = pts[i].x();
                const double y = pts[i].y();
                if (style == PointStyle::Cross) {
                    s.lines.emplace_back(x - h, y - h, x + h, y + h);
                    s.lines.emplace_back(x - h, y + h, x + h, y - h);
                } else {
                    s.lines.emplace_back(x - h, y, x + h, y);
                    s.lines.emplace_back(x, y - h, x, y + h);
                }
            }
            p.setPen(QPen(c, 0));
            p.drawLines(s.lines.data(), int(s.lines.size()));
            break;
        }
        case PointStyle::None:
            break;
    }
}

// How far a plot's pixels reach from its points: further than any join, cap or marker.
double reachOf(const PlotStyle& st) {
    return 2.0 * std::max(st.lineWidth, 1) + st.pointSize + 4.0;
}

// How far the pixels of a line reach from it: half its width (bevel joins and flat caps reach
// no further), and a pixel whose centre lies within, and antialiasing, one more.
double lineReach(const PlotStyle& st) {
    return std::max(st.lineWidth, 1) / 2.0 + 2.0;
}

// The same for a marker from its point (a dot is two pixels across whatever the size).
double markerReach(const PlotStyle& st) {
    return std::max(st.pointSize, 2) / 2.0 + 2.0;
}

// The tiles of `target` (cols x rows) that a box of pixels reaches within `clip`, a part of
// `target`, counted from the target's corner; asked for every segment of every frame, twice.
struct TileGrid {
    double ox, oy;
    double left, right, top, bottom;
    int cols, rows;
    TileGrid(const QRectF& clip, const QRect& target)
        : ox(target.left()),
          oy(target.top()),
          left(clip.left() - ox),
          right(clip.right() - ox),
          top(clip.top() - oy),
          bottom(clip.bottom() - oy),
          cols(tileColumns(target.size())),
          rows(tileRows(target.size())) {}
    // The box [x0, x1] x [y0, y1]; false when it reaches none.
    bool span(double x0, double x1, double y0, double y1, int& c0, int& c1, int& r0,
              int& r1) const {
        const double l = std::max(x0 - ox, left);
        const double r = std::min(x1 - ox, right);
        const double t = std::max(y0 - oy, top);
        const double b = std::min(y1 - oy, bottom);
        if (!(l < r && t < b)) return false;
        // Within the target all four are at least 0: truncation is the floor.
        constexpr double kPer = 1.0 / kLiveTile;
        c0 = std::min(int(l * kPer), cols - 1);
        c1 = std::min(int(r * kPer), cols - 1);
        r0 = std::min(int(t * kPer), rows - 1);
        r1 = std::min(int(b * kPer), rows - 1);
        return true;
    }
    // A segment from a to b with pixels up to m from it.
    bool span(QPointF a, QPointF b, double m, int& c0, int& c1, int& r0, int& r1) const {
        return span(std::min(a.x(), b.x()) - m, std::max(a.x(), b.x()) + m,
                    std::min(a.y(), b.y()) - m, std::max(a.y(), b.y()) + m, c0, c1, r0, r1);
    }
    bool span(const QRectF& box, int& c0, int& c1, int& r0, int& r1) const {
        return span(box.left(), box.right(), box.top(), box.bottom(), c0, c1, r0, r1);
    }
};

// The tiles of the target that a part to be repainted touches.
struct TileMask {
    TileGrid grid;
    std::vector<quint8>* cells = nullptr;

    TileMask(const QRegion& part, const QRect& target, std::vector<quint8>& storage)
        : grid(QRectF(target), target), cells(&storage) {
        const int cols = grid.cols;
        cells->assign(size_t(cols) * size_t(grid.rows), 0);
        int c0, c1, r0, r1;
        // The tiles the rectangle's pixels lie in: its far edges are where the next tiles begin,
        // whose segments the part need not draw.
        for (const QRect& r : part)
            if (grid.span(r.left(), r.right() + 0.5, r.top(), r.bottom() + 0.5, c0, c1, r0, r1))
                for (int row = r0; row <= r1; ++row)
                    std::fill_n(cells->begin() + row * cols + c0, c1 - c0 + 1, quint8(1));
    }
    bool reaches(QPointF a, QPointF b, double m) const {
        int c0, c1, r0, r1;
        if (!grid.span(a, b, m, c0, c1, r0, r1)) return false;
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                if ((*cells)[size_t(row * grid.cols + col)] != 0) return true;
        return false;
    }
};

// Draws of an open line only the segments that reach into the tiles of `part`, in pieces of
// consecutive ones. Where a piece ends, the next segment does not reach into `part`: the end point
// lies further than the reach from it, and so does what the whole line draws there (a join) and the
// piece does not (or the other way round, a cap). Without antialiasing the pieces then set the same
// pixels in `part` as the whole line.
void drawLineWithin(QPainter& p, const PlotStyle& st, const QPointF* pts, int n,
                    const TileMask& part, Scratch& s) {
    const double m = lineReach(st);
    const auto reaches = [&](int k) { return part.reaches(pts[k], pts[k + 1], m); };
    int k = 0;
    while (k + 1 < n) {
        if (!reaches(k)) {
            ++k;
            continue;
        }
        int last = k;  // segments k..last, from point k to point last + 1
        while (last + 2 < n && reaches(last + 1)) ++last;
        drawLine(p, st, pts + k, last - k + 2, s);
        k = last + 1;
    }
}

// Draws of a live plot only what reaches into the tiles of `part`: its mapped points and the
// ends of their runs (only open lines and markers are drawn so, see liveTileSignatures).
void drawPointPlotWithin(QPainter& p, const PlotStyle& st, const QPointF* pts, int n,
                         const int* breaks, int breakCount, const TileMask& part, Scratch& s) {
    if (n == 0) return;
    if (st.lineStyle != LineStyle::None) {
        int begin = 0;
        for (int b = 0; b < breakCount; ++b) {
            drawLineWithin(p, st, pts + begin, breaks[b] - begin, part, s);
            begin = breaks[b];
        }
    }
    if (st.pointStyle != PointStyle::None) {
        const double m = markerReach(st);
        s.reached.clear();
        for (int i = 0; i < n; ++i)
            if (part.reaches(pts[i], pts[i], m)) s.reached.push_back(pts[i]);
        drawMarkers(p, st.pointStyle, st.pointSize, markerColor(st), s.reached.data(),
                    int(s.reached.size()), s);
    }
}

void drawPointPlot(QPainter& p, const PlotItem& it, const PlotTransform& t, Scratch& s,
                   const TileMask* part = nullptr) {
    mapPoints(it.points, t, s);
    const int n = int(s.points.size());
    if (n == 0) return;
    const PlotStyle& st = it.style;
    if (part != nullptr) {
        drawPointPlotWithin(p, st, s.points.data(), n, s.breaks.data(), int(s.breaks.size()),
                            *part, s);
        return;
    }

    if (hasFill(st) && n >= 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(st.fillColor));
        if (st.fill == Fill::ToBase) {
            const double base = clampPixel(t.toPixelY(st.baseValue));
            s.points.emplace_back(s.points[size_t(n) - 1].x(), base);
            s.points.emplace_back(s.points[0].x(), base);
            p.drawPolygon(s.points.data(), n + 2, Qt::WindingFill);
            s.points.resize(size_t(n));
        } else {
            p.drawPolygon(s.points.data(), n, Qt::WindingFill);
        }
    }

    if (st.lineStyle != LineStyle::None) {
        if (it.kind == PlotKind::Polygon && s.breaks.size() == 1 && n >= 2) {
            // Closed: the first segment once more, so that its start vertex gets a join.
            s.closed.assign(s.points.begin(), s.points.end());
            s.closed.push_back(s.points[0]);
            s.closed.push_back(s.points[1]);
            drawLine(p, st, s.closed.data(), n + 2, s);
        } else {
            int begin = 0;
            for (int end : s.breaks) {
                drawLine(p, st, s.points.data() + begin, end - begin, s);
                begin = end;
            }
        }
    }

    drawMarkers(p, st.pointStyle, st.pointSize, markerColor(st), s.points.data(), n, s);
}

void drawBoxPlot(QPainter& p, const PlotItem& it, const PlotTransform& t) {
    if (it.points.size() < 2 || !finite(it.points[0]) || !finite(it.points[1])) return;
    const QRectF r = QRectF(mapClamped(t, it.points[0]), mapClamped(t, it.points[1])).normalized();
    const PlotStyle& st = it.style;
    const QPen pen = st.lineStyle == LineStyle::None
                         ? QPen(Qt::NoPen)
                         : makePen(st.color, st.lineWidth, st.lineStyle);
    const QBrush brush = hasFill(st) ? QBrush(toQColor(st.fillColor)) : QBrush(Qt::NoBrush);
    p.setPen(pen);
    p.setBrush(brush);
    if (it.kind == PlotKind::Rectangle) {
        p.drawRect(r);
        return;
    }
    const int start = int(std::lround(it.arcStart * 16.0));
    const int span = int(std::lround(it.arcSpan * 16.0));
    if (brush.style() != Qt::NoBrush) {
        p.setPen(Qt::NoPen);
        p.drawChord(r, start, span);
        p.setPen(pen);
    }
    p.drawArc(r, start, span);
}

// Whether the plot's pixels near a point depend only on its points near there: a fill
// covers more, a dash pattern runs on from the start of a line, and a closed outline joins
// its end to its start.
bool drawnInPieces(const PlotItem& it) {
    const PlotStyle& st = it.style;
    return it.kind == PlotKind::XY && !hasFill(st) &&
           (st.lineStyle == LineStyle::None || st.lineStyle == LineStyle::Solid);
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double u = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    const QPointF q = a + u * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

}  // namespace

AxisRange PlotScene::effectiveRange(Axis axis) const {
    const AxisState& a = axis == Axis::X ? x : y;
    if (a.scaling == AxisScaling::Auto) {
        if (const auto b = dataBounds()) {
            return axis == Axis::X ? AxisRange{b->left(), b->right()}
                                   : AxisRange{b->top(), b->bottom()};
        }
    }
    return a.range;
}

std::optional<QRectF> PlotScene::dataBounds() const {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (const auto& it : plots) {
        if (!it->visible) continue;
        for (const QPointF& p : it->points) {
            if (!finite(p)) continue;
            if (!any) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
                any = true;
                continue;
            }
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    }
    if (!any) return std::nullopt;
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

LabelMetrics LabelMetrics::of(const QFontMetricsF& fm) {
    return {fm.height(), fm.horizontalAdvance(QStringLiteral("-0000.00"))};
}

QRect PlotScene::plotArea(const QRect& target, const LabelMetrics& m) const {
    int left = 2, right = 2, top = 2, bottom = 2;
    if (look.labelsVisible) {
        const double wide = m.widestLabel;
        left = int(std::ceil(wide)) + kTickLength + 4;
        right = int(std::ceil(wide / 2)) + 2;
        top = int(std::ceil(m.height / 2)) + 2;
        bottom = int(std::ceil(m.height)) + kTickLength + 4;
    }
    const QMargins& least = look.minimumMargins;
    left = std::max(left, least.left());
    top = std::max(top, least.top());
    right = std::max(right, least.right());
    bottom = std::max(bottom, least.bottom());
    QRect a = target.adjusted(left, top, -right, -bottom);
    if (a.width() < 2) a.setWidth(2);
    if (a.height() < 2) a.setHeight(2);
    return a;
}

PlotTransform PlotScene::transform(const QRect& target, const LabelMetrics& m) const {
    const QRect a = plotArea(target, m);
    // The extremes of the ranges fall on the first and the last pixel of the area.
    const QRectF ar(a.left(), a.top(), a.width() - 1, a.height() - 1);
    return PlotTransform(ar, effectiveRange(Axis::X), effectiveRange(Axis::Y), x.reversed,
                         y.reversed, look.equalScale);
}

namespace {

// The pixels a cursor at `at` may touch: its cross and its marker, with a pixel to spare.
QRect cursorReach(const CursorStyle& style, QPointF at, const QRect& area) {
    const double m = std::max(style.pointSize, 2) / 2.0 + 3.0;
    QRectF box(at.x() - m, at.y() - m, 2 * m, 2 * m);
    const QRectF across = QRectF(area).adjusted(-1, -1, 1, 1);
    switch (style.crossHair) {
        case CrossHair::None:
            break;
        case CrossHair::ShortCross:
            box |= QRectF(at.x() - kShortCross - 1, at.y() - kShortCross - 1,
                          2 * kShortCross + 2, 2 * kShortCross + 2);
            break;
        case CrossHair::FullCross:
            box |= across;
            break;
        case CrossHair::VerticalLine:
            box |= QRectF(at.x() - 1, across.top(), 2, across.height());
            break;
        case CrossHair::HorizontalLine:
            box |= QRectF(across.left(), at.y() - 1, across.width(), 2);
            break;
    }
    return box.toAlignedRect();
}

}  // namespace

void PlotScene::paintCursors(QPainter& p, const QRect& area, const PlotTransform& t,
                             const Overlay& overlay, Scratch& s) const {
    for (const CursorItem& c : cursors) {
        if (!c.style.visible || !finite(c.position)) continue;
        const QPointF at = mapClamped(t, c.position);
        // A live frame repaints a few tiles: a cursor that reaches none of them is left alone
        // (its pixels there would be clipped away).
        if (overlay.liveOnlyIn && !overlay.liveOnlyIn->intersects(cursorReach(c.style, at, area)))
            continue;
        p.setPen(cosmeticPen(c.style.color));
        p.setBrush(Qt::NoBrush);
        switch (c.style.crossHair) {
            case CrossHair::None:
                break;
            case CrossHair::ShortCross:
                p.drawLine(QLineF(at.x() - kShortCross, at.y(), at.x() + kShortCross, at.y()));
                p.drawLine(QLineF(at.x(), at.y() - kShortCross, at.x(), at.y() + kShortCross));
                break;
            case CrossHair::FullCross:
                p.drawLine(QLineF(area.left(), at.y(), area.right(), at.y()));
                p.drawLine(QLineF(at.x(), area.top(), at.x(), area.bottom()));
                break;
            case CrossHair::VerticalLine:
                p.drawLine(QLineF(at.x(), area.top(), at.x(), area.bottom()));
                break;
            case CrossHair::HorizontalLine:
                p.drawLine(QLineF(area.left(), at.y(), area.right(), at.y()));
                break;
        }
        drawMarkers(p, c.style.pointStyle, c.style.pointSize, c.style.color, &at, 1, s);
    }
    if (overlay.rubberBand) {
        QPen band = cosmeticPen(look.rubberBand);
        band.setStyle(Qt::DashLine);
        p.setPen(band);
        p.setBrush(Qt::NoBrush);
        p.drawRect(overlay.rubberBand->normalized());
    }
}

bool PlotScene::hasLivePlots() const {
    return std::any_of(plots.begin(), plots.end(), [](const auto& it) { return it->style.live; });
}

namespace {

// One word into a primitive's hash (order matters), and the hash made from them.
quint64 fold(quint64 h, quint64 v) {
    return (h ^ v) * 0x9E3779B97F4A7C15ull;
}

quint64 foldPoint(quint64 h, QPointF p) {
    return fold(fold(h, std::bit_cast<quint64>(p.x())), std::bit_cast<quint64>(p.y()));
}

quint64 finish(quint64 h) {
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

}  // namespace

void PlotScene::liveTileSignatures(const QRect& target, const LabelMetrics& m,
                                   std::vector<quint64>& sigs, Scratch& s, quint64 stamp) const {
    const int cols = tileColumns(target.size());
    const int rows = tileRows(target.size());
    sigs.assign(size_t(cols) * size_t(rows), kTileEmpty);
    const PlotTransform t = transform(target, m);
    const TileGrid grid(QRectF(plotArea(target, m)).adjusted(-1, -1, 1, 1), target);
    // Adds a hash to every tile of a span, in paint order; a tile whose pixels cannot be told
    // stays so.
    const auto add = [&](int c0, int c1, int r0, int r1, quint64 h) {
        for (int row = r0; row <= r1; ++row) {
            quint64* sig = sigs.data() + size_t(row) * size_t(cols);
            for (int col = c0; col <= c1; ++col) {
                if (sig[col] == kTileUnknown) continue;
                sig[col] = h == kTileUnknown ? h : (sig[col] * 0xD6E8FEB86659FD93ull + h) | 1u;
            }
        }
    };
    // Neighbouring primitives mostly reach the same tiles: their hashes are chained into one
    // and added once. Each tile still gets every primitive that reaches it, in order. (The chain
    // keeps the order and each link whole: a primitive's hash is mixed before it is chained,
    // and the same primitive twice in a row, pieces of a long segment, does not cancel out.)
    struct {
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        quint64 h = 0;
    } held;
    const auto flush = [&] {
        if (held.c1 >= held.c0) add(held.c0, held.c1, held.r0, held.r1, held.h);
        held.c1 = -1;
    };
    const auto reach = [&](QPointF a, QPointF b, double m, quint64 h) {
        int c0, c1, r0, r1;
        if (!grid.span(a, b, m, c0, c1, r0, r1)) return;
        if (c0 == held.c0 && c1 == held.c1 && r0 == held.r0 && r1 == held.r1) {
            held.h = held.h * 0xBF58476D1CE4E5B9ull + finish(h);
            return;
        }
        flush();
        held = {c0, c1, r0, r1, finish(h)};
    };
    s.liveRuns.clear();
    s.livePoints.clear();
    s.liveBreaks.clear();
    s.liveStamp = stamp;
    s.liveTransform = t;
    quint64 ordinal = 0;
    for (const auto& it : plots) {
        if (!it->visible || !it->style.live) continue;
        const PlotStyle& st = it->style;
        if (!drawnInPieces(*it)) {
            // Every tile within its bounds (generous: a wide line's miter joins reach further
            // than half its width) is repainted each time.
            flush();
            const double m = reachOf(st);
            const bool toBase = hasFill(st) && st.fill == Fill::ToBase;
            const double base = toBase ? mapClamped(t, QPointF(0.0, st.baseValue)).y() : 0.0;
            for (const QPointF& g : it->points) {
                if (!finite(g)) continue;
                const QPointF px = mapClamped(t, g);
                int c0, c1, r0, r1;
                if (grid.span(px, toBase ? QPointF(px.x(), base) : px, m, c0, c1, r0, r1))
                    add(c0, c1, r0, r1, kTileUnknown);
            }
            continue;
        }
        quint64 style = fold(++ordinal, st.color);
        style = fold(style, quint64(st.lineWidth));
        style = fold(style, quint64(st.lineStyle));
        style = fold(style, quint64(st.pointStyle));
        style = fold(style, markerColor(st));
        style = fold(style, quint64(st.pointSize));
        style = fold(style, look.antialias ? 1u : 0u);
        // Mapped once a frame: the paint that follows draws these points.
        Scratch::LiveRun mapped{it.get(), int(s.livePoints.size()), 0, int(s.liveBreaks.size()),
                                0};
        appendMapped(it->points, t, s.livePoints, s.liveBreaks);
        mapped.pointsEnd = int(s.livePoints.size());
        mapped.breaksEnd = int(s.liveBreaks.size());
        s.liveRuns.push_back(mapped);
        const QPointF* const pts = s.livePoints.data() + mapped.pointsBegin;
        const int* const breaks = s.liveBreaks.data() + mapped.breaksBegin;
        // A segment's pixels depend on its ends (a join lies at the end of both segments it
        // joins, within their reach); a repeated point draws nothing of its own, but a thin
        // line passes it as a segment of no length.
        if (st.lineStyle != LineStyle::None) {
            const quint64 run = fold(style, 0x5E6);
            const double m = lineReach(st);
            int begin = 0;
            for (int b = 0; b < mapped.breaksEnd - mapped.breaksBegin; ++b) {
                const int end = breaks[b];
                // Segments between distinct points, each end with how often it comes in a row.
                const auto repeatsFrom = [&](int i) {
                    int r = 1;
                    // Exactly the same point: the outline skips only those.
                    while (i + r < end && pts[i + r].x() == pts[i].x() &&
                           pts[i + r].y() == pts[i].y())
                        ++r;
                    return r;
                };
                int i = begin;
                int ra = repeatsFrom(i);
                begin = end;
                for (i += ra; i < end;) {
                    const int rb = repeatsFrom(i);
                    const QPointF& a = pts[i - ra];
                    const QPointF& b = pts[i];
                    quint64 h = foldPoint(foldPoint(run, a), b);
                    h = fold(h, quint64(ra) << 32 | quint64(rb));
                    // A long segment in pieces of about a tile: it reaches the tiles along
                    // it, not all of those in its bounds.
                    const QPointF d = b - a;
                    const double longest = std::max(std::abs(d.x()), std::abs(d.y()));
                    if (longest <= kLiveTile) {
                        reach(a, b, m, h);
                    } else {
                        const int pieces = std::min(int(std::ceil(longest / kLiveTile)), 4096);
                        for (int j = 0; j < pieces; ++j)
                            reach(a + d * (double(j) / pieces), a + d * (double(j + 1) / pieces),
                                  m, h);
                    }
                    ra = rb;
                    i += rb;
                }
            }
        }
        if (st.pointStyle != PointStyle::None) {
            const double m = markerReach(st);
            const quint64 marks = fold(style, 0x3A7);
            for (int i = 0; i < mapped.pointsEnd - mapped.pointsBegin; ++i)
                reach(pts[i], pts[i], m, foldPoint(marks, pts[i]));
        }
    }
    flush();
}

void PlotScene::paint(QPainter& p, const QRect& target, const Overlay& overlay, Scratch& s,
                      Layer layer, const LabelMetrics* metrics) const {
    const LabelMetrics measured =
        metrics ? LabelMetrics() : LabelMetrics::of(QFontMetricsF(p.font()));
    const LabelMetrics& m = metrics ? *metrics : measured;
    if (layer == Layer::All) {
        // The cached picture and what lies over it, so that a widget painting from its cache
        // shows exactly what a picture or a printout of it shows.
        paint(p, target, overlay, s, Layer::Static, &m);
        paint(p, target, overlay, s, Layer::Live, &m);
        return;
    }
    p.save();
    const QRect area = plotArea(target, m);
    const PlotTransform t = transform(target, m);
    p.setRenderHint(QPainter::Antialiasing, false);
    std::optional<TileMask> liveMask;
    if (layer == Layer::Live && overlay.liveOnlyIn && !look.antialias)
        liveMask.emplace(*overlay.liveOnlyIn, target, s.mask);
    // The points of the live plots as the tile signatures mapped them, when still current.
    const bool current =
        overlay.liveStamp != 0 && overlay.liveStamp == s.liveStamp && s.liveTransform == t;
    auto mapped = current ? s.liveRuns.cbegin() : s.liveRuns.cend();
    const auto drawPlots = [&](bool live) {
        for (const auto& it : plots) {
            if (!it->visible || it->style.live != live) continue;
            if (it->kind == PlotKind::Rectangle || it->kind == PlotKind::Arc)
                drawBoxPlot(p, *it, t);
            else if (live && liveMask && drawnInPieces(*it)) {
                if (mapped != s.liveRuns.end() && mapped->item == it.get()) {
                    const QPointF* pts = s.livePoints.data() + mapped->pointsBegin;
                    const int* breaks = s.liveBreaks.data() + mapped->breaksBegin;
                    drawPointPlotWithin(p, it->style, pts, mapped->pointsEnd - mapped->pointsBegin,
                                        breaks, mapped->breaksEnd - mapped->breaksBegin, *liveMask,
                                        s);
                    ++mapped;
                } else {
                    drawPointPlot(p, *it, t, s, &*liveMask);
                }
            }
            else
                drawPointPlot(p, *it, t, s);
        }
    };

    if (layer == Layer::Live) {
        // Over the cached picture: the live plots, the cursors and the rubber band.
        p.setClipRect(area, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, look.antialias);
        drawPlots(true);
        p.setRenderHint(QPainter::Antialiasing, false);
        paintCursors(p, area, t, overlay, s);
        p.restore();
        return;
    }

    if (look.background <= 0xFFFFFF) p.fillRect(target, toQColor(look.background));
    if (look.plotArea <= 0xFFFFFF) p.fillRect(area, toQColor(look.plotArea));
    if (!look.backgroundImage.isNull()) p.drawImage(QRectF(area), look.backgroundImage);

    const AxisRange xr = t.xRange();
    const AxisRange yr = t.yRange();
    const TickSet xt = computeTicks(xr.min, xr.max, area.width() / 80.0);
    const TickSet yt = computeTicks(yr.min, yr.max, area.height() / 40.0);

    if (look.gridVisible) {
        const auto gridLines = [&](double step, bool vertical, AxisRange r) {
            s.lines.clear();
            if (!(step > 0)) return;
            const double first = std::ceil(r.min / step - 1e-9) * step;
            for (int i = 0; i < 1000; ++i) {
                const double v = first + i * step;
                if (v > r.max + step * 1e-9) break;
                if (vertical) {
                    const double px = t.toPixelX(v);
                    s.lines.emplace_back(px, area.top(), px, area.bottom());
                } else {
                    const double py = t.toPixelY(v);
                    s.lines.emplace_back(area.left(), py, area.right(), py);
                }
            }
        };
        if (look.minorGridVisible) {
            p.setPen(cosmeticPen(look.minorGrid));
            gridLines(xt.minorStep, true, xr);
            p.drawLines(s.lines.data(), int(s.lines.size()));
            gridLines(yt.minorStep, false, yr);
            p.drawLines(s.lines.data(), int(s.lines.size()));
        }
        QPen gp = cosmeticPen(look.grid);
        gp.setStyle(Qt::DotLine);
        p.setPen(gp);
        gridLines(xt.step, true, xr);
        p.drawLines(s.lines.data(), int(s.lines.size()));
        gridLines(yt.step, false, yr);
        p.drawLines(s.lines.data(), int(s.lines.size()));
    }

    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, look.antialias);
    drawPlots(false);
    p.restore();

    // Frame, ticks and labels.
    p.setPen(cosmeticPen(look.axis));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(-1, -1, 0, 0));
    if (look.labelsVisible) {
        const auto labelsFor = [&](Scratch::Labels& cache, const TickSet& ticks) {
            const int dec = look.decimals >= 0 ? look.decimals : ticks.decimals;
            if (cache.decimals == dec && cache.separator == look.separator &&
                cache.ticks.first == ticks.first && cache.ticks.step == ticks.step &&
                cache.ticks.count == ticks.count)
                return;
            cache.ticks = ticks;
            cache.decimals = dec;
            cache.separator = look.separator;
            cache.texts.resize(size_t(ticks.count));
            // QString::number writes the C form whatever the locale: only the point to replace.
            for (int i = 0; i < ticks.count; ++i)
                cache.texts[size_t(i)] =
                    QString::number(ticks.at(i), 'f', dec).replace(u'.', look.separator);
        };
        labelsFor(s.xLabels, xt);
        labelsFor(s.yLabels, yt);
        // Only when the picture is built: the labels are measured in the font that draws them.
        const QFontMetricsF fm(p.font());
        const double th = fm.height();
        for (int i = 0; i < xt.count; ++i) {
            const double px = std::round(t.toPixelX(xt.at(i)));
            p.drawLine(QLineF(px, area.bottom() + 1, px, area.bottom() + kTickLength));
            const QString& text = s.xLabels.texts[size_t(i)];
            const double w = fm.horizontalAdvance(text);
            p.drawText(QRectF(px - w / 2 - 1, area.bottom() + kTickLength + 2, w + 2, th),
                       Qt::AlignCenter, text);
        }
        for (int i = 0; i < yt.count; ++i) {
            const double py = std::round(t.toPixelY(yt.at(i)));
            p.drawLine(QLineF(area.left() - kTickLength, py, area.left() - 1, py));
            const QString& text = s.yLabels.texts[size_t(i)];
            const double right = area.left() - kTickLength - 2;
            p.drawText(QRectF(target.left(), py - th / 2, right - target.left(), th),
                       Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
    p.restore();
}

int PlotScene::plotAt(const PlotTransform& t, QPointF pixel, double tolerance) const {
    std::vector<QPointF> pts;
    for (auto it = plots.rbegin(); it != plots.rend(); ++it) {
        const PlotItem& item = **it;
        if (!item.visible || item.points.empty()) continue;
        const PlotStyle& st = item.style;
        const double lineReach = tolerance + std::max(1, st.lineWidth) / 2.0;

        if (item.kind == PlotKind::Rectangle || item.kind == PlotKind::Arc) {
            if (item.points.size() < 2) continue;
            const QRectF r =
                QRectF(mapClamped(t, item.points[0]), mapClamped(t, item.points[1])).normalized();
            QPainterPath path;
            if (item.kind == PlotKind::Rectangle) {
                path.addRect(r);
            } else {
                path.arcMoveTo(r, item.arcStart);
                path.arcTo(r, item.arcStart, item.arcSpan);
            }
            if (hasFill(st)) {
                QPainterPath closed = path;
                closed.closeSubpath();
                if (closed.contains(pixel)) return item.handle;
            }
            const QPolygonF outline = path.toFillPolygon();
            for (int i = 1; i < outline.size(); ++i)
                if (distanceToSegment(pixel, outline[i - 1], outline[i]) <= lineReach)
                    return item.handle;
            continue;
        }

        pts.clear();
        for (const QPointF& g : item.points)
            if (finite(g)) pts.push_back(mapClamped(t, g));
        if (pts.empty()) continue;
        if (hasFill(st) && pts.size() >= 3) {
            QPolygonF poly(pts.begin(), pts.end());
            if (st.fill == Fill::ToBase) {
                const double base = clampPixel(t.toPixelY(st.baseValue));
                poly << QPointF(pts.back().x(), base) << QPointF(pts.front().x(), base);
            }
            if (poly.containsPoint(pixel, Qt::WindingFill)) return item.handle;
        }
        if (st.lineStyle != LineStyle::None) {
            for (size_t i = 1; i < pts.size(); ++i)
                if (distanceToSegment(pixel, pts[i - 1], pts[i]) <= lineReach) return item.handle;
            if (item.kind == PlotKind::Polygon && pts.size() >= 2 &&
                distanceToSegment(pixel, pts.back(), pts.front()) <= lineReach)
                return item.handle;
        }
        if (st.pointStyle != PointStyle::None) {
            const double reach = tolerance + std::max(1, st.pointSize) / 2.0;
            for (const QPointF& q : pts)
                if (std::abs(q.x() - pixel.x()) <= reach && std::abs(q.y() - pixel.y()) <= reach)
                    return item.handle;
        }
    }
    return 0;
}

}  // namespace vq4::plot::detail
