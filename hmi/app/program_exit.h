#pragma once
// The operator's end of the program: unsaved changes offered, the question asked, the
// measurement output ended and the user-interface loop left.

// Ends the program after the operator's yes; holds the timer callbacks for the shut-down.
void funcExitProgram();
// True once when funcExitProgram held the timer callbacks, which the pass then gives back.
bool hmiTakeExitSuspendedTimers();
