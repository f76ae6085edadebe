#pragma once
// Diagnosis side of the library: its module at start-up and shut-down, and the diagnosis
// commands of the diagnosis page.

// Opens the library's diagnosis module; its result.
int initDiagnosisDll();
// Closes it; its result.
int doneDiagnosisDll();

// The diagnosis values dialog of the connected scanner.
void funcShowDiagnosisValues();
// The scanner's error list dialog.
void funcShowErrorList();
// Writes the service file of the connected scanner (configuration, error list, diagnosis).
void funcStoreCoDiCollectionToFile();
// Splits a service file into its parts; needs no scanner.
void funcDivideCoDiCollectionFile();
