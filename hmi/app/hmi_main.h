#pragma once
// Start-up, initialisation chain and shut-down of the operator program, the main panel with
// its tab pages and layout, and the display records of the fourteen protective fields.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The state of a pass lives in its ProgramSession.
#include "app/program_session.h"

// ---- start-up and shut-down
// ----------------------------------------------------------------------

// The whole program: passes of start-up, user-interface loop and shut-down, repeated after the
// operator corrected the serial port. 0 after a normal end, a refused second instance and an
// initialisation failure; -1 when the run time, the program directory or the main panel fail.
int hmiMain(int argc, char** argv);

int initDllFunctions(int argc, char** argv);
int doneDllFunctions();
// Undo of a failed initialisation chain: the done steps from the row of `code` on.
void undoDllFunctions(int code);

// One step of the initialisation chain and one row of the done chain. Tests replace `run`.
struct HmiInitStep {
    const char* name;
    int code;
    std::function<int(int argc, char** argv)> run;
};
struct HmiDoneStep {
    const char* name;
    int code;  // the failing init code whose undo starts at this row (and the done-chain code)
    std::function<int()> run;
};
std::vector<HmiInitStep>& hmiInitSteps();
std::vector<HmiDoneStep>& hmiDoneSteps();
void hmiRestoreChainSteps();

int EventFunctionMainCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
void funcExitProgram();

int startReading();
int stopReading();

// ---- main panel ------------------------------------------------------------------------------

int initMainPanel();
void initPcConfig();
void funcSetAndShowActualAreaCouple(int index);
int fitMainPanel(int tabPanel);
int centerPanel(int panel);
int layoutMainPanel(int offset, int shiftOnly);
int layoutStatusBar(int scrollBarHeight);
void switchTabPage();

// The active tab page of the main panel, 0 when none.
int hmiActiveTabPage();
// The panel that receives the keys; the main panel itself hands them to its shown tab page, so
// it stands for that page.
int hmiActivePanel();
// A data file beside the program when it is there, else the same relative path.
std::string hmiResolvePath(const std::string& relative);
