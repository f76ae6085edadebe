#pragma once
// Start-up, initialisation chain and shut-down of the operator program, the main panel with
// its tab pages and layout, and the display records of the fourteen protective fields.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- program state ---------------------------------------------------------------------------

// The program's own directory; base of the configuration files, the error texts and the icons.
extern char application_path[4096];
// Handle of the main panel (panel 4 of "hmi_main.uir"); 0 while none is loaded.
extern int panelMain;
// The tab control on the main panel and its four pages.
extern int mainTabCtrl;
extern int handleMeasure;
extern int handleProtect;
extern int handleConfig;
extern int handleDiagnosis;

// Display record of one protective field. Index 2k is the PSF, 2k+1 the OSF of couple k.
struct ProtectedAreaRecord {
    char name[30];         // "PSF 1", "OSF 1" ... in the language of the program
    std::int32_t kind;     // 1 PSF, 0 OSF
    std::int32_t plot;     // contour plot on the main graph, 0 when not drawn
    std::int32_t auxPlot;  // second plot while the field is defined, 0 when none
    std::int32_t color;    // 0xRRGGBB when its couple is the active one
    std::int32_t inactiveColor;
    std::uint8_t visible;  // 1 when shown on the graph
    std::uint8_t flag;
    std::int32_t area;  // contour-area handle of the contour module
    double startAngle;  // degrees
    double stopAngle;
    double segmentSize;
    double X[529];  // corners entered while the field is defined
    double Y[529];
};

inline constexpr int kProtectedAreaCount = 14;
extern ProtectedAreaRecord ProtectedAreaStruct[kProtectedAreaCount];
extern ProtectedAreaRecord* ActualProtectedAreaStruct;  // null until the first selection
extern int index_actual_protected_area;

// Colours of the main graph (0xRRGGBB).
extern int graph_backround_color;
extern int graph_grid_color;
extern int graph_backround_color_inv;
extern int graph_grid_color_inv;
extern int echo_graph_backround_color;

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

// Forgets everything a pass of the program set up (tests and the restart after a port change).
void hmiResetProgramState();
void hmiResetPanelState();
void hmiResetReadingState();
// The active tab page of the main panel, 0 when none.
int hmiActiveTabPage();
// The panel that receives the keys; the main panel itself hands them to its shown tab page, so
// it stands for that page.
int hmiActivePanel();
// A data file beside the program when it is there, else the same relative path.
std::string hmiResolvePath(const std::string& relative);
