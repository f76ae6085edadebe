#pragma once
// Start-up, user-interface loop and shut-down of the operator program: the passes of main.

// The state of a pass lives in its ProgramSession; the main panel and the chain have their own
// headers.
#include "app/hmi_chain.h"
#include "app/hmi_panel.h"
#include "app/program_session.h"

// The whole program: passes of start-up, user-interface loop and shut-down, repeated after the
// operator corrected the serial port. 0 after a normal end, a refused second instance and an
// initialisation failure; -1 when the run time, the program directory or the main panel fail.
int hmiMain(int argc, char** argv);

int EventFunctionMainCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);

// The main panel's own callback: keys go to the command table, closing ends the program, the
// panel keeps its least size.
int PanelMainCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
// Registers the callbacks that panels bind by name (the commands are bound through their rows;
// the pages' own through the installed program parts).
void hmiRegisterCallbacks();
