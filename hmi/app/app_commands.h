/*
 * Offers the frame's commands as a table of rows, each tying a command's id, place and rights to
 * one of the handlers declared here. Code that builds menus or dispatches keys takes the table
 * from appCommandRows and reaches the handlers through it. Each handler judges the event and,
 * apart from ErrorHandlerListCallback, the command's right before it acts, so it can be called for
 * any event. The mode handlers and hmiStepTabPage change pages by the same rule.
 */
#pragma once
// The frame's commands: file exit, view, options, security, help and the keys of the main panel.

#include <span>

#include "app/command_table.h"

// The caller gets a view of constant rows that live for the whole run; it owns nothing and must
// not free or change them.
std::span<const CommandRow> appCommandRows();

// Makes the tab page `step` places on (wrapping) the active one, under the rule of the matching
// mode command (refused: a beep); the keys Ctrl+Tab and Ctrl+Shift+Tab.
void hmiStepTabPage(int step);

// The handlers of the rows.
int ExitCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// All handlers share this signature so that a row can hold any of them. The definitions use only
// the event and leave the other arguments unnamed, and they return 0 in every case.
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
// Like the other mode handlers it does nothing while the session holds 0 as the handle of its
// page.
int ModeDiagnosisCallback(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int IntefaceCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int LanguageCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int GraphColorCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
// Changes a lasting setting as well as the display: the new state is stored at once, as in
// GraphColorCallback.
int GraphRotateCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int ChangeAuthorityCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int ChangePwCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int DeterminePWCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int InfoCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// Menu callbacks of the help menu and the message-window option.
int ShowShortManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int ShowSoftwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
int ShowHardwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
int ShowErrorManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
// Only leaves a request in the session; the window itself does not open or close during this call.
int MessageDisplayCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int ErrorHandlerListCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
