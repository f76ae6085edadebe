#pragma once
// The start-up's own account of its steps: one line per step in "startup.log" of the program's
// log folder, each with the seconds since the pass began, so that a start-up that stops says
// where it stood and why.

#include <string>

// A pass of the program begins: its lines follow under a heading of their own.
void hmiStartupBegin();
// A step of the start-up: what happens now, or what was found.
void hmiStartupStep(const std::string& text);
// Watches the start-up while it runs (from the main window on, on the user-interface thread): a
// step that stands for standingMs is written once more, with what holds it (an open window, a
// call on the scanner, held timer callbacks). Off once the start-up is done or the pass ends.
void hmiStartupWatch(bool on, int standingMs = 0);
// The log file: "startup.log" in $XDG_STATE_HOME/Tarvo (an absolute XDG_STATE_HOME only), else
// in ~/.local/state/Tarvo, beside the library's logs.
std::string hmiStartupLogPath();
