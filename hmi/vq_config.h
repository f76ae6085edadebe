#pragma once
// Binding of the library's configuration manager: creation at start-up, protective fields in
// the configuration and the checks before a tab change or the end of the program.

// Not built yet: creates the configuration manager; 0 or negative.
int initVqConfigDll();
// Not built yet: destroys the configuration manager; 0 or negative.
int doneVqConfigDll();
// Not built yet: reads protective field `index` from the configuration and draws it.
void funcShowProtectedArea(int index);
// Not built yet: asks about unsaved or unsent changes; 1 the tab change or exit may go on.
unsigned char funcCheckIfCfgDataChanged(int oldPanel, int newPanel, int quitting);
