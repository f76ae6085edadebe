#include "app/reading.h"

#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/program_session.h"
#include "library/library.h"
#include "ui/ui.h"

namespace {

// This module's state of the running pass.
struct ReadingState {
    int start_cmd_proc = 0;
};

ReadingState& st() {
    return session().state<ReadingState>();
}

// No frame of the stream that starts or ended may be drawn.
void forgetFrames() {
    framePages().measure->forgetMeasurements();
}

}  // namespace

int startReading() {
    if (st().start_cmd_proc != 0) return 0;
    forgetFrames();
    if (hmiLibrary().link.startMeasurement() < 0) return -1;
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    st().start_cmd_proc = 1;
    return 0;
}

int stopReading() {
    if (st().start_cmd_proc == 0) return 0;
    // Stop the delivery first: a frame that arrives before the stop would otherwise stay in
    // the mailbox and be drawn on whichever sheet comes next.
    if (hmiLibrary().link.stopMeasurement() < 0) return -1;
    forgetFrames();
    framePages().measure->deleteMeasureDisplay();
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 0);
    st().start_cmd_proc = 0;
    return 0;
}

void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount) {
    // Between passes nobody takes a frame.
    ProgramSession::withCurrent([&](ProgramSession& s) {
        framePages().measure->postMeasurement(points, count, startIndex, stopIndex, resolution,
                                         motionValues, motionCount);
        // Drawn as soon as the GUI thread is free: waiting for the next tick of a timer that
        // runs at the frame rate itself loses every frame that arrives just after a tick, most
        // of all on a busy machine. The tick stays for frames that came while timer callbacks
        // were suspended.
        uiWakeTimer(s.panelMain, PANEL_MAIN_TIMER_MEASURE);
    });
}
