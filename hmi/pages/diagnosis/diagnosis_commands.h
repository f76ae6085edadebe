#pragma once
// The commands the diagnosis page owns, each a row of the command table beside its handler.

#include <span>

#include "app/command_table.h"

std::span<const CommandRow> diagnosisCommandRows();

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
