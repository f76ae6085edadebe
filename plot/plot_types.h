#pragma once
// Value types of the plot widget: colours, styles, axes, cursors and mouse events.

#include <QColor>
#include <QMetaType>
#include <QPointF>
#include <cstdint>

namespace vq4::plot {

// Colours are 0xRRGGBB, as the callers keep them in their settings and records.
using Rgb = std::uint32_t;

// "No colour": a fill or frame that is not drawn.
inline constexpr Rgb kTransparent = 0x1000000;
// Point markers drawn in the plot's line colour.
inline constexpr Rgb kLineColor = 0x2000000;

inline QColor toQColor(Rgb c) {
    if (c > 0xFFFFFF) return QColor(Qt::transparent);
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

inline Rgb toRgb(const QColor& c) {
    if (c.alpha() == 0) return kTransparent;
    return (Rgb(c.red()) << 16) | (Rgb(c.green()) << 8) | Rgb(c.blue());
}

enum class Axis { X, Y };

// Manual: the range set by the caller. Auto: the range follows the plotted data.
enum class AxisScaling { Manual, Auto };

struct AxisRange {
    double min = 0.0;
    double max = 1.0;
    double span() const { return max - min; }
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

enum class PlotKind { XY, Polygon, Line, Arc, Rectangle };

enum class LineStyle { None, Solid, Dash, Dot, DashDot, DashDotDot };

enum class PointStyle {
    None,
    SolidSquare,
    EmptySquare,
    SolidCircle,
    EmptyCircle,
    SolidDiamond,
    EmptyDiamond,
    Cross,
    Plus,
    Dot
};

// Closed: the points form a polygon whose inside is filled.
// ToBase: the area between the line and the horizontal base line y = baseValue is filled
// (the outline is closed through the base-line projections of its end points).
enum class Fill { None, Closed, ToBase };

struct PlotStyle {
    Rgb color = 0xFFFF00;  // line or frame colour
    int lineWidth = 1;     // pixels
    LineStyle lineStyle = LineStyle::Solid;
    PointStyle pointStyle = PointStyle::None;
    Rgb pointColor = kLineColor;
    int pointSize = 5;  // pixels, edge of the marker
    Fill fill = Fill::None;
    Rgb fillColor = kTransparent;
    double baseValue = 0.0;
    // Live plots change with every frame (a measurement): they are drawn over a cached picture
    // of everything else, so a new frame repaints only them. They lie above all other plots.
    bool live = false;
    friend bool operator==(const PlotStyle&, const PlotStyle&) = default;
};

enum class CrossHair { None, ShortCross, FullCross, VerticalLine, HorizontalLine };

struct CursorStyle {
    Rgb color = 0xFF0000;
    CrossHair crossHair = CrossHair::FullCross;
    PointStyle pointStyle = PointStyle::EmptySquare;
    int pointSize = 7;
    bool visible = true;
    bool enabled = true;  // a disabled cursor does not follow the mouse
    friend bool operator==(const CursorStyle&, const CursorStyle&) = default;
};

// What a left-button drag in the plot area does.
enum class Interaction {
    Events,      // nothing moves; the mouse is only reported
    DragCursor,  // the active cursor jumps to the press and follows the drag
    ZoomRect,    // a rubber band is dragged; its rectangle becomes the axis ranges
    Pan          // the view follows the drag
};

struct PlotMouseEvent {
    enum class Type { Press, Move, Release, DoubleClick };
    Type type = Type::Move;
    Qt::MouseButton button = Qt::NoButton;  // the button that changed (none for a move)
    Qt::MouseButtons buttons;               // buttons held after the event
    Qt::KeyboardModifiers modifiers;
    QPointF pixel;  // widget coordinates
    QPointF graph;  // graph coordinates of the same point (not limited to the plot area)
    bool inPlotArea = false;
};

}  // namespace vq4::plot

Q_DECLARE_METATYPE(vq4::plot::PlotMouseEvent)
