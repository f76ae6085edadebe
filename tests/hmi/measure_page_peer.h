#pragma once
// The tests' way into the measure page of the running pass: the page itself, and its private
// state by the names the page gives it.

#include "app/frame_pages.h"
#include "app/program_session.h"
#include "pages/measure/measure_controller.h"

struct MeasurePageTestPeer {
    explicit MeasurePageTestPeer(MeasureController& p)
        : page(p),
          measurement(p.measurement),
          measure_frame(p.measure_frame),
          measure(p.measure),
          measure_plot_handles(p.measure_plot_handles),
          work(p.work_) {}

    MeasureController& page;
    vq4hmi::MeasurementMailbox& measurement;
    vq4hmi::MeasurementFrame& measure_frame;
    int& measure;
    decltype(MeasureController::measure_plot_handles)& measure_plot_handles;
    MeasureController::Work& work;
};

// The page the composition root made for the running pass.
inline MeasureController& measurePage() {
    return static_cast<MeasureController&>(*framePages().measure);
}

inline MeasurePageTestPeer measurePeer() {
    return MeasurePageTestPeer(measurePage());
}
