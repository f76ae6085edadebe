#pragma once
// The tab sheets of the main panel and the toolbar of the active sheet, rebuilt on every
// activation with the operator's rights applied.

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
