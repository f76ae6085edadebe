#pragma once
// The commands the measure page owns, each a row of the command table beside its handler.

#include <span>

#include "app/command_table.h"

std::span<const CommandRow> measureCommandRows();

// The handlers of the rows.
int ShowProtectedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
