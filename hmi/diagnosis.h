#pragma once
// Diagnosis side of the library: its module at start-up and shut-down, and the diagnosis
// commands of the diagnosis page.

// Opens the library's diagnosis module; its result.
int initDiagnosisDll();
// Closes it; its result.
int doneDiagnosisDll();
