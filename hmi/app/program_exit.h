#pragma once
// The operator's end of the program: unsaved changes offered, the question asked, the
// measurement output ended and the user-interface loop left.

#include <memory>

// Ends the program after the operator's yes; holds the timer callbacks for the shut-down.
void funcExitProgram();
// True once when funcExitProgram held the timer callbacks, which the pass then gives back.
bool hmiTakeExitSuspendedTimers();

// Ends the program as an exit does, without the unsaved-changes offer and the question: the
// system asked for it (a logout's SIGTERM, a terminal's SIGINT). The settings are kept and the
// port is released by the pass's usual end.
void funcEndProgramOnRequest();
// True once when the end stopped the library's waits for the scanner in this pass: the pass's
// end resumes them, so a next run in this process waits for the scanner again.
bool hmiTakeEndedCallWaits();
// True once the end was asked for in this pass; the pass then skips a user-interface loop that
// has not begun.
bool hmiEndRequested();
// True once the program ends in this pass, asked by the system or confirmed by the operator:
// the start-up opens nothing further.
bool hmiProgramEnds();
// Closes the modal window open now and every one opened later in this pass, as its close box
// would: nothing waits for an answer while the program ends. Nothing while no closer lives.
void hmiCloseWindowsForTheEnd();

// What hmiCloseWindowsForTheEnd closes the windows with; main's run holds one while it runs
// (with the end signals), a closer made later takes over until it goes.
class EndWindowCloser {
  public:
    EndWindowCloser();
    ~EndWindowCloser();
    EndWindowCloser(const EndWindowCloser&) = delete;
    EndWindowCloser& operator=(const EndWindowCloser&) = delete;
    void closeWindows();

  private:
    struct Timer;
    std::unique_ptr<Timer> timer_;
    EndWindowCloser* before_ = nullptr;
};
