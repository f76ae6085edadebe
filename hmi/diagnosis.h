#pragma once
// Diagnosis side of the library: its module at start-up and shut-down, and the diagnosis
// commands of the diagnosis page.

// Opens the library's diagnosis module; its result.
int initDiagnosisDll();
// Closes it; its result.
int doneDiagnosisDll();

// Not built yet: the diagnosis values dialog of the connected scanner.
void funcShowDiagnosisValues();
// Not built yet: the scanner's error list dialog.
void funcShowErrorList();
// Not built yet: writes the service file of the connected scanner.
void funcStoreCoDiCollectionToFile();
// Not built yet: splits a service file into its parts.
void funcDivideCoDiCollectionFile();
