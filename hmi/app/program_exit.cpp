#include "app/program_exit.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "app/frame_pages.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/program_session.h"
#include "ui/ui.h"

namespace {

// This module's state of the running pass.
struct ExitState {
    // Set while funcExitProgram holds the timer callbacks for the shut-down.
    bool exit_suspended_timers = false;
    // The system asked the program to end.
    bool end_requested = false;
    // The operator answered the exit question with yes.
    bool exit_confirmed = false;
    // The end stopped the library's waits for the scanner; the pass's end resumes them.
    bool call_waits_ended = false;
};

ExitState& st() {
    return session().state<ExitState>();
}

// The closer of the running program, while one lives.
EndWindowCloser*& runningCloser() {
    static EndWindowCloser* running = nullptr;
    return running;
}

void endCallWaits() {
    if (st().call_waits_ended) return;
    st().call_waits_ended = true;
    hmiLibrary().link.endCallWaits(1);
}

}  // namespace

void funcExitProgram() {
    uiSuspendTimerCallbacks();
    const int page = hmiActiveTabPage();
    if (framePages().configuration->cfgDataChanged(page, page, 1) == 0) {
        uiResumeTimerCallbacks();
        return;
    }
    char headline[100] = "MSG_QUESTION_END_PROGRAMM";
    char text[500] = "MSG_QUESTION_END_PROGRAMM";
    funcGetLanguageMainPanelMessage("MSG_QUESTION_END_PROGRAMM", headline, sizeof headline, text,
                                    sizeof text);
    if (hmiLibrary().dialogs.confirmDialog(headline, text) == 1) {
        // Ends the measurement output the protected-area page asked the scanner for.
        if (hmiLibrary().link.isConnect() == 1 && page != 0 && page == session().handleProtect)
            hmiEndMeasurementOutput();
        st().exit_suspended_timers = true;
        st().exit_confirmed = true;
        // A start from now on waits for this end instead of bringing this window to the front.
        uiSetInstanceEnding(1);
        // Asked while a call on the scanner runs (the start-up's reading, a transfer): it stops
        // at its next wait for the scanner instead of running to its end, and no later call
        // waits. The pass's end resumes the waits.
        if (uiGetLongCallDepth() > 0) endCallWaits();
        // Asked while a window of the start-up was open (the session's end-task reaches the
        // program then too): that window closes, and nothing further of the start-up opens.
        hmiCloseWindowsForTheEnd();
        uiQuitUserInterface(0);
        return;
    }
    uiResumeTimerCallbacks();
}

bool hmiTakeExitSuspendedTimers() {
    const bool held = st().exit_suspended_timers;
    st().exit_suspended_timers = false;
    return held;
}

void funcEndProgramOnRequest() {
    if (st().end_requested) return;
    st().end_requested = true;
    uiSetInstanceEnding(1);
    // The status processing starts nothing new while the program ends.
    if (!st().exit_suspended_timers) {
        uiSuspendTimerCallbacks();
        st().exit_suspended_timers = true;
    }
    // The running call and every later one wait for no scanner: a silent one would hold the
    // end for their time-outs.
    endCallWaits();
    const int page = hmiActiveTabPage();
    if (session().panelMain != 0 && hmiLibrary().link.isConnect() == 1 && page != 0 &&
        page == session().handleProtect)
        hmiEndMeasurementOutput();
    hmiCloseWindowsForTheEnd();
    // Before the loop has begun there is none to leave; the pass does not begin it then.
    uiQuitUserInterface(0);
}

bool hmiTakeEndedCallWaits() {
    const bool ended = st().call_waits_ended;
    st().call_waits_ended = false;
    return ended;
}

bool hmiEndRequested() {
    return st().end_requested;
}

bool hmiProgramEnds() {
    return st().end_requested || st().exit_confirmed;
}

struct EndWindowCloser::Timer {
    QTimer timer;
};

EndWindowCloser::EndWindowCloser()
    : timer_(std::make_unique<Timer>()), before_(std::exchange(runningCloser(), this)) {
    // A window opened after the request, by what was running then, closes too.
    QObject::connect(&timer_->timer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
}

EndWindowCloser::~EndWindowCloser() {
    runningCloser() = before_;
}

void EndWindowCloser::closeWindows() {
    timer_->timer.start(100);
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
}

void hmiCloseWindowsForTheEnd() {
    if (EndWindowCloser* running = runningCloser()) running->closeWindows();
}
