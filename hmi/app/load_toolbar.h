#pragma once
// The tab sheets of the main panel and the toolbar of the active sheet, rebuilt on every
// activation with the operator's rights applied.

// This module's state of the running pass; tests reach it to check and reset it.
struct LoadToolbarState {
    int toolbar = 0;            // toolbar of the active sheet, 0 when none was built
    int displayed_toolbar = 0;  // the one on the screen, discarded before the next is built
    int enabled_tab_panel = 0;  // the sheet whose commands it serves (enableTabPanel(-1))
    unsigned char load_ring_control = 0;  // 1 once the area ring is filled
};
LoadToolbarState& loadToolbarState();

// Builds the tab control on the main panel and loads the four sheets; 0 or negative.
int createEasyTab(int* tabCtrl);
// Activates a sheet (-1: the sheet last activated; 0: none) and builds its toolbar; always 0.
int enableTabPanel(int sheet);

int funcLoadMeasureToolbar(int toolbarHandle);
int funcLoadProtectToolbar(int toolbarHandle);
int funcLoadDiagnosisToolbar(int toolbarHandle);
int funcLoadConfigToolbar(int toolbarHandle);
void funcErrorLoadItem(int result, const char* name);

void funcDisableToolbarWhileDefineArea();
void funcSetRingItem();
void funcActivateUndoPolygonLine(int on);
