#pragma once
// Callbacks of the main panel, its menu bar, toolbars and tab control, and of the area-selection
// popup, bound by name from the panel file. All share the one callback type of the panel layer;
// menu items (and the toolbar buttons bound to them) are called with the commit event.
// Also the measurement callback of the library and the one-slot mailbox it fills.

#include <atomic>
#include <cstdint>

#include "dll_exports.h"

// ---- measurement mailbox ------------------------------------------------------------------
// Filled by measure_func on the library's receiving thread, drained by the status timer on the
// user-interface thread. `measure` is the hand-over: the callback writes the data first and
// stores 1 last (release); the timer side loads it first (acquire), reads, and stores 0 last
// (release). While it is 1 the callback touches nothing and further frames are dropped.
inline constexpr int kMeasureSlots = 530;
extern std::atomic<std::uint8_t> measure;
extern ConPointRecord measure_area_array[kMeasureSlots];
extern std::uint32_t measure_number;
extern std::int32_t measure_start_index;
extern std::int32_t measure_stop_index;
extern std::int32_t measure_resolution;
extern std::uint32_t motion_value_array[15];
extern std::uint32_t motion_value_available;

// The motion callback handed to the library: copies the frame into the mailbox when it is free.
// Counts and indices are held within the 530 slots; a null array counts as empty.
void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount);

// Handle of the area-selection popup while it is loaded, else 0.
extern int panelPaSelect;

// Registers every callback of the operator program under its name.
void hmiRegisterCallbacks();
// Forgets the state of a pass (the quit sequence typed so far).
void hmiResetCallbackState();

// Menu and toolbar commands. Each runs only when its item is allowed at that moment.
// Not built yet.
int OpenPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
// Not built yet.
int SavePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
// Not built yet.
int LoadConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
// Not built yet.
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
// Not built yet.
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
// Not built yet.
int GraphColorCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
// Not built yet.
int GraphRotateCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int ShowProtectedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
// Not built yet.
int AssistConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
// Not built yet.
int ChangeConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
// Not built yet.
int PrintConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int LoadStdConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
// Not built yet.
int OpenTransConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
// Not built yet.
int FetchConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int TransferConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
// Not built yet.
int SelectProtectedAreaCallback(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
// Not built yet.
int ChangedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int PointsDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int CircleDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int RectangleDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
// Not built yet.
int PolygonDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
// Not built yet.
int UndoPolylineCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
// Not built yet.
int TeachDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
// Not built yet.
int ChangePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
// Not built yet.
int ChangeMultiPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
// Not built yet.
int CutPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
// Not built yet.
int CutSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
// Not built yet.
int RefcontSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
// Not built yet.
int NoRefcontSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
// Not built yet.
int DeletePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
// Not built yet.
int PrintPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// Not built yet.
int TransferPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
// Not built yet.
int DiagnosisLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
// Not built yet.
int ErrorListLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
// Not built yet.
int StatusInfoLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
// Not built yet.
int ServiceFileCreateCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
// Not built yet.
int WindowEqualizeCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
// Not built yet.
int ResetVQ(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ChangeAuthorityCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
// Not built yet.
int ChangePwCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
// Not built yet.
int DeterminePWCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet.
int InfoCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// Not built yet.
int ShowMinAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);

// Control and panel callbacks.
int TabCtrlCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// The main graph: rubber-band zoom and drag-pan; the dispatch of the define modes is not built
// yet.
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
// Not built yet.
int SelectPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
// Not built yet.
int CmdPaOkCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// Not built yet.
int CmdPaCancelCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int PanelMainCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);

// Not built yet: ends a teach-in the scanner finished and stores the taught field.
void funcStopTeachIn();
