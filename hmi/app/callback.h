#pragma once
// Callbacks of the main panel, its menu bar, toolbars and tab control, and of the area-selection
// popup, bound by name from the panel file. All share the one callback type of the panel layer;
// menu items (and the toolbar buttons bound to them) are called with the commit event.
// Also the measurement callback of the library, which posts into the pass's mailbox.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/program_session.h"
#include "library/types.h"

// The motion callback handed to the library: posts the frame into the pass's mailbox, where it
// replaces one not yet taken. Counts and indices are held within the 530 slots; a null array
// counts as empty.
void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount);

// The work behind the commands that other modules of the program do. By default each entry calls
// that function; tests replace entries and put them back with hmiRestoreCommands(). The
// library's own functions are entries of hmiLibrary().
struct HmiCommands {
    // configuration data and files
    std::function<int()> cfgDataValid;  // 1 valid (else the check has said why)
    std::function<unsigned char(int oldPage, int newPage, int quitting)> cfgDataChanged;
    std::function<void()> loadConfigFromFile;
    std::function<void()> storeConfigToFile;
    std::function<void(int mode)> showConfigDialog;
    std::function<void(int ask)> assistDownload;
    std::function<void()> fetchConfig;
    std::function<void(int checkScanner)> transferConfig;
    std::function<void()> transferPA;
    // protective-field files and dialogs
    std::function<int()> loadAreaFromFile;
    std::function<int()> storeAreaToFile;
    std::function<int()> defineContourDialog;
    std::function<int()> cutContourDialog;
    std::function<int()> deleteContour;
    std::function<int()> printAreaDialog;
    // diagnosis
    std::function<void()> showDiagnosisValues;
    std::function<void()> showErrorList;
    std::function<void()> storeServiceFile;
    std::function<void()> divideServiceFile;
    // the pictures behind the "B" key
    std::function<int(const char* path)> setBackground;
    // Esc: ends a running definition and shows the active field again as its area holds it
    std::function<void()> escapeDefinition;
};

HmiCommands& hmiCommands();
void hmiRestoreCommands();

// Makes the tab page `step` places on (wrapping) the active one, under the rule of the matching
// mode command (refused: a beep); the keys Ctrl+Tab and Ctrl+Shift+Tab (app/app_commands.cpp).
void hmiStepTabPage(int step);

// Registers the callbacks that panels bind by name (the commands are bound through their rows).
void hmiRegisterCallbacks();

// Checks the handlers share: the command starts (commandStarts) and the configuration data are
// valid, else the check has said why; a scanner is connected, else a warning; it is the same
// scanner as before, else a warning (a failed comparison lets the command go on).
bool hmiStartValidCommand(int menuItem, int event);
bool hmiConnectedOrWarn();
bool hmiSameScannerOrWarn();

// The handlers of the command table's rows (app/app_commands.cpp and pages/<page>/
// <page>_commands.cpp). Each asks its row's right again when it runs.
int OpenPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int SavePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int LoadConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int SaveConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ExitCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int ZoomCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int UnzoomCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int DefaultZoomCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int GraphSaveCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int ModeMeasureCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int ModeConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ModeProtectedCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int ModeDiagnosisCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int IntefaceCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int LanguageCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int GraphColorCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int GraphRotateCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int ShowProtectedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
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
int SelectProtectedAreaCallback(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
int ChangedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int PointsDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int CircleDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int RectangleDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int PolygonDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int UndoPolylineCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int TeachDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ChangePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int ChangeMultiPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int CutPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int CutSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int RefcontSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int NoRefcontSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int DeletePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int PrintPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int TransferPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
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
int ChangeAuthorityCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int ChangePwCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int DeterminePWCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int InfoCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int ShowMinAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);

// Control and panel callbacks.
int TabCtrlCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// The main graph: press, drag, release and right click go to the running define mode (circle,
// rectangle, polygon, cut, reference segment); outside a definition they zoom and pan.
int GraphCallback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int ButtonUpCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int ButtonDownCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ButtonLeftCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ButtonRightCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int ButtonRoseCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int RingCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int SelectPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int CmdPaOkCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int CmdPaCancelCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int PanelMainCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);

// Ends a teach-in the scanner finished: gives the commands back and stores and redraws the
// taught field, or says that the teach-in failed.
void funcStopTeachIn();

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
