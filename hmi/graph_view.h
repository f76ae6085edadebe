#pragma once
// The main graph: scanner symbol, contours of the protective fields and live measurements.

#include <cstdint>

#include "dll_exports.h"

namespace vq4::plot {
class PlotWidget;
}

// The plot widget of the main graph, nullptr while no main panel is loaded.
vq4::plot::PlotWidget* hmiMainGraph();

// Not built yet: draws the scanner symbol at the origin of the main graph.
void drawVq();
// Not built yet: clears the plot handles of the reference-contour stretches.
void funcInitRefcontContour();

#if HMI_HAVE_CMD_PROCESS
// Not built yet: the measurement callback handed to the library; fills the mailbox.
void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount);
#endif
