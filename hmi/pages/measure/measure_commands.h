#pragma once
// The commands the measure page owns, each a row of the command table beside its handler.

#include <functional>
#include <span>

#include "app/command_table.h"

std::span<const CommandRow> measureCommandRows();

// The work the page's commands start once their checks passed: the seam through which tests run
// the commands without that work. By default each entry calls the page's own function; tests
// replace entries and put them back with restoreMeasureWork(). Declared here, with the page, so
// that no other page reaches it.
struct MeasureWork {
    // the picture behind the graph: the page's setGraphBackground(), for the "B" key
    std::function<int(const char* path)> setBackground;
};
MeasureWork& measureWork();
void restoreMeasureWork();

// The handlers of the rows.
int ShowProtectedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
