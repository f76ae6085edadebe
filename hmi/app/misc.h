#pragma once
// The help menu's manuals and the message-window option.

// Where the services that lived here went; for the menu-command modules until they include
// what they use.
#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"

// Menu callbacks of the help menu and the message-window option.
int ShowShortManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int ShowSoftwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
int ShowHardwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
int ShowErrorManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int MessageDisplayCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int ErrorHandlerListCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
