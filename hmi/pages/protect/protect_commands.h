/*
 * Declares the table rows of the protective-field page and the plain functions that serve as their
 * handlers. The handlers share one parameter list and return type, so a single function-pointer
 * type fits them all. ProtectController has member functions of the same names and signature, and
 * there the table hands the page over as callback data.
 */
#pragma once
// The commands the protective-field page owns, each a row of the command table beside its handler.

#include <span>

#include "app/command_table.h"

// A span owns nothing: it only points at the rows, so their storage must outlive every user of the
// result.
std::span<const CommandRow> protectCommandRows();

// The handlers of the rows.
// The handlers of the command table's rows (app/app_commands.cpp and pages/<page>/
// <page>_commands.cpp). Each asks its row's right again when it runs.
int OpenPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int SavePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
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
// A polygon grows point by point, and the page's undo takes back just the last one; while no point
// is set it changes nothing.
int UndoPolylineCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
// Depends on the connected scanner: ProtectController::teachInScanner holds for range type 4, and
// the toolbar carries the teach-in button then.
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
// Deleting leaves no empty field behind: after a question the page's delete work stores the
// default contour in the active field, and a PSF keeps its reference contour.
int DeletePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int PrintPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int TransferPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int RingCallback(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int SelectPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int CmdPaOkCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int CmdPaCancelCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
