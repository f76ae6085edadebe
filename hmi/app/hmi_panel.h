#pragma once
// The main panel: its set-up, its tab pages and layout, the active field couple, and where the
// program's own files lie.

#include <string>

#include "app/field_display.h"
#include "app/hmi_panel_util.h"
#include "app/program_session.h"

int initMainPanel();
void initPcConfig();
// The main graph's colours, inverted or not, and the note of them the live line follows.
void hmiApplyGraphColours(bool inverted);
int fitMainPanel(int tabPanel);
int layoutMainPanel(int offset, int shiftOnly);
int layoutStatusBar(int scrollBarHeight);
void switchTabPage();
// A tab the operator clicked while the program kept the main window busy (a long call): shown
// now (show true) or forgotten.
void funcHeldTabClick(bool show);
// The tab control: a changed page switches to it.
int TabCtrlCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);

// Our menu bar is built without the item that does not apply to the VQ4: nothing to remove.
void funcHideMenueItemsVQ4();
