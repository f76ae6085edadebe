#pragma once
// The tab sheets of the main panel and the toolbar of the active sheet, rebuilt on every
// activation with the operator's rights applied.

// Toolbar of the active sheet and the one last shown (0 when none).
extern int toolbar;
extern int displayed_toolbar;
// Sheet last activated (0 when none).
extern int enabled_tab_panel;
// 1 once the protected-areas toolbar with its area ring has been built.
extern unsigned char load_ring_control;
// Left edge and width of the last item of the most recently built toolbar.
extern int toolbar_icon_left;
extern int toolbar_icon_width;

// Builds the tab control on the main panel and loads the four sheets; 0 or negative.
int createEasyTab(int* tabCtrl);
// Activates a sheet (-1: the sheet last activated; 0: none) and builds its toolbar; always 0.
int enableTabPanel(int sheet);

int funcLoadGlobalToolbar(int toolbarHandle);
int funcLoadMeasureToolbar(int toolbarHandle);
int funcLoadProtectToolbar(int toolbarHandle);
int funcLoadDiagnosisToolbar(int toolbarHandle);
int funcLoadConfigToolbar(int toolbarHandle);
void funcErrorLoadItem(int result, const char* name);

void funcDisableToolbarWhileDefineArea();
void funcSetRingItem();
void funcActivateUndoPolygonLine(int on);

void hmiResetToolbarState();
