#pragma once
// The commands the diagnosis page owns, each a row of the command table beside its handler.

#include <functional>
#include <span>

#include "app/command_table.h"

std::span<const CommandRow> diagnosisCommandRows();

// The work the page's commands start once their checks passed: the seam through which tests run
// the commands without that work. By default each entry calls the page's own function; tests
// replace entries and put them back with restoreDiagnosisWork(). Declared here, with the page, so
// that no other page reaches it.
struct DiagnosisWork {
    std::function<void()> showDiagnosisValues;
    std::function<void()> showErrorList;
    std::function<void()> storeServiceFile;
    std::function<void()> divideServiceFile;
};
DiagnosisWork& diagnosisWork();
void restoreDiagnosisWork();

// The handlers of the rows.
int DiagnosisLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int ErrorListLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int StatusInfoLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int ServiceFileCreateCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
int WindowEqualizeCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int ResetVQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
