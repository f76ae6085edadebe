#pragma once
// The commands the configuration page owns, each a row of the command table beside its handler.

#include <span>

#include "app/command_table.h"

std::span<const CommandRow> configurationCommandRows();

// The handlers of the rows.
int LoadConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int SaveConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int AssistConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int ChangeConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int PrintConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int LoadStdConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int OpenTransConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int FetchConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int TransferConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
