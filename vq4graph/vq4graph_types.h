#pragma once
// Value types of the graph control package: colours as the control's users give them, the
// track modes of its graph and the numbering of line and point styles.

#include <cstdint>

#include "plot/plot_types.h"

#define VQ4GRAPH_API __attribute__((visibility("default")))

// Colours at the control's interface are 0x00BBGGRR: 0x0000FF is red, 0xFF0000 blue,
// 0x00FFFF yellow.
using TColor = std::uint32_t;

enum Tcontour_style { csLine = 0, csFilled = 1 };

// What a left drag in the plot area does.
enum CWGraphTrackModes {
    cwGTrackPlotAreaEvents = 0,  // nothing moves; plot-area mouse events are reported
    cwGTrackDragCursor = 2,      // the cursor follows the drag
    cwGTrackPanPlotAreaXY = 3,   // the view follows the drag
    cwGTrackZoomRectXY = 6       // a rubber band zooms
};

enum CWLineStyles : int {
    cwLineNone = 0,
    cwLineSolid = 1,
    cwLineDash = 2,
    cwLineDot = 3,
    cwLineDashDot = 4,
    cwLineDashDotDot = 5
};

enum CWPointStyles : int {
    cwPointNone = 0,
    cwPointDot = 1,
    cwPointSolidSquare = 2,
    cwPointEmptySquare = 3,
    cwPointSolidCircle = 4,
    cwPointEmptyCircle = 5,
    cwPointSolidDiamond = 6,
    cwPointEmptyDiamond = 7,
    cwPointCross = 8,
    cwPointPlus = 9,
    cwPointLargeSolidCircle = 21  // a lone point of a run stays visible
};

namespace vq4graph {

inline vq4::plot::Rgb toRgb(TColor c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline TColor toTColor(vq4::plot::Rgb c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline vq4::plot::LineStyle toLineStyle(int style) {
    using vq4::plot::LineStyle;
    switch (style) {
        case cwLineNone:
            return LineStyle::None;
        case cwLineDash:
            return LineStyle::Dash;
        case cwLineDot:
            return LineStyle::Dot;
        case cwLineDashDot:
            return LineStyle::DashDot;
        case cwLineDashDotDot:
            return LineStyle::DashDotDot;
        default:
            return LineStyle::Solid;
    }
}

// The plot widget's marker and its size in pixels.
struct PointLook {
    vq4::plot::PointStyle style;
    int size;
};

inline PointLook toPointLook(int style) {
    using vq4::plot::PointStyle;
    switch (style) {
        case cwPointNone:
            return {PointStyle::None, 5};
        case cwPointDot:
            return {PointStyle::Dot, 3};
        case cwPointSolidSquare:
            return {PointStyle::SolidSquare, 5};
        case cwPointEmptySquare:
            return {PointStyle::EmptySquare, 5};
        case cwPointSolidCircle:
            return {PointStyle::SolidCircle, 5};
        case cwPointEmptyCircle:
            return {PointStyle::EmptyCircle, 5};
        case cwPointSolidDiamond:
            return {PointStyle::SolidDiamond, 5};
        case cwPointEmptyDiamond:
            return {PointStyle::EmptyDiamond, 5};
        case cwPointCross:
            return {PointStyle::Cross, 5};
        case cwPointPlus:
            return {PointStyle::Plus, 5};
        case cwPointLargeSolidCircle:
            return {PointStyle::SolidCircle, 11};
        default:
            return {PointStyle::SolidSquare, 5};
    }
}

}  // namespace vq4graph
