#pragma once
// Panel layer: tab controls. Each page of a tab control is a panel of kind UI_PANEL_SHEET that
// holds controls (and a toolbar) like any other panel. The tab control's callback gets
// UI_EVENT_TAB_CHANGED (data1 new page, data2 old page) after the active page has changed.

#include "ui/ui_defs.h"

int uiNewTabCtrl(int panel, int ctrlId, int top, int left, int height, int width);
// Adds an empty page and returns its panel handle.
int uiTabAddPage(int panel, int tabCtrl, const char* label);
// Adds a page filled by the builder registered for (file, panelId); returns its panel handle.
int uiTabLoadPage(int panel, int tabCtrl, const char* file, int panelId, const char* label);
int uiTabGetNumPages(int panel, int tabCtrl, int* count);
int uiTabGetPageFromIndex(int panel, int tabCtrl, int index, int* page);  // index from 0
int uiTabGetActivePage(int panel, int tabCtrl, int* page);
// notify 1: the tab control's callback reports the change like an operator's click; 0: silent.
int uiTabSetActivePage(int panel, int tabCtrl, int page, int notify);
// The page whose tab the operator clicked while the window took no input (a long call), if it
// is a page of this tab control: 1 and *page, else 0. The click is forgotten either way.
int uiTabTakeHeldClick(int panel, int tabCtrl, int* page);
int uiTabSetPageLabel(int panel, int tabCtrl, int page, const char* label);
// Colour of the page's tab (0xRRGGBB, -1 = the style's).
int uiTabSetPageColor(int panel, int tabCtrl, int page, int color);
int uiTabGetPageColor(int panel, int tabCtrl, int page, int* color);
