#pragma once
// Diagnosis side of the library: its module at start-up and shut-down, and the diagnosis
// commands of the diagnosis page.

// Not built yet: opens the library's diagnosis module; 0 or negative.
int initDiagnosisDll();
// Not built yet: closes it; 0 or negative.
int doneDiagnosisDll();
