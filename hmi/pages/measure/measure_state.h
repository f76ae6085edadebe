#pragma once
// What the measure page keeps of a pass. Its controller owns it; the page's own modules and
// its tests reach it here.

#include "app/measurement_mailbox.h"

struct MeasurePageState {
    // Frames of the library's receiving thread, the newest one wins.
    vq4hmi::MeasurementMailbox measurement;
    // The frame taken from it for drawing, and 1 while it waits to be drawn (user-interface
    // thread only).
    vq4hmi::MeasurementFrame measure_frame;
    int measure = 0;
    // Plots of the drawn frame on the main graph.
    int measure_plot_handles[vq4hmi::kMeasureSlots] = {};
};

// The state of the running pass's measure page: for the page's own modules and its tests.
MeasurePageState& measurePageState();
