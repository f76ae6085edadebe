/*
 * Keeps the measure page's state between receiving and drawing. Posted points go into the mailbox;
 * a frame taken from it waits with measure at 1 until measurementDrawn clears it. The slide
 * request is a separate flag. Command rows stay bound to the object from constructor to
 * destructor.
 */
#include "pages/measure/measure_controller.h"

#include <algorithm>
#include <iterator>
#include <utility>

MeasureController::MeasureController(const MeasureLibrary& library, const FrameServices& frame,
                                     std::function<const ProtectedAreaRecord*()> activeField)
    : lib_(library), frame_(frame), activeField_(std::move(activeField)) {
    cmdBindRows(commandRows(), this);
}

MeasureController::~MeasureController() {
    cmdUnbindRows(commandRows(), this);
}

bool MeasureController::takeMeasurement() {
    return hmiTakeMeasurement();
}
void MeasureController::setSlideGraph() {
    funcSetSlideGraph();
}
void MeasureController::resetSlideGraph() {
    funcResetSlideGraph();
}
bool MeasureController::slideRequested() const {
    return slide_graph_active != 0;
}
// Reads and clears in one step, so a request is answered with true once; slideRequested leaves it
// standing.
bool MeasureController::takeSlideRequest() {
    const bool requested = slide_graph_active != 0;
    slide_graph_active = 0;
    return requested;
}

void MeasureController::postMeasurement(const ConPointRecord* points, std::uint32_t count,
                                        std::int32_t startIndex, std::int32_t stopIndex,
                                        std::int32_t resolution, const std::uint32_t* motionValues,
                                        std::uint32_t motionCount) {
    measurement.post(points, count, startIndex, stopIndex, resolution, motionValues, motionCount);
}
// Empties the mailbox as well as the taken frame, whereas measurementDrawn leaves the mailbox
// alone so that a newer frame can follow.
void MeasureController::forgetMeasurements() {
    measurement.discard();
    measure = 0;
    measure_frame.measure_number = 0;
}
const vq4hmi::MeasurementFrame& MeasureController::measurementFrame() const {
    return measure_frame;
}
bool MeasureController::measurementWaiting() const {
    return measure == 1;
}
void MeasureController::measurementDrawn() {
    measure_frame.measure_number = 0;
    measure = 0;
}
void MeasureController::forgetMeasurePlots() {
    std::fill(std::begin(measure_plot_handles), std::end(measure_plot_handles), 0);
}
