#pragma once
// Diagnosis side of the library: its module at start-up and shut-down, and the diagnosis
// commands of the diagnosis page.

#include <functional>
#include <string>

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

// The library calls of these commands; tests replace entries and put them back with
// hmiRestoreDiagnosisLibrary(). By default each calls the exported function, or answers as a
// failed call while its module is not available.
struct HmiDiagnosisLibrary {
    std::function<int()> initDiagnosisDialog;
    std::function<int()> callDiagnosisDialog;
    std::function<int()> doneDiagnosisDialog;
    std::function<int()> initErrorListDialog;
    std::function<int()> callErrorListDialog;
    std::function<int()> doneErrorListDialog;
    // The chosen file, or the empty text when none was chosen.
    std::function<std::string(const char* titleId, const char* extensionId, const char* directory)>
        saveFileDialog;
    std::function<std::string(const char* titleId, const char* extensionId, const char* directory)>
        openFileDialog;
    std::function<int(const char* fileName)> storeServiceFile;
    std::function<int(const char* fileName)> divideServiceFile;
    // The configuration may be written (funcCheckIfCfgDataValid): non-zero yes.
    std::function<int()> cfgDataValid;
};

HmiDiagnosisLibrary& hmiDiagnosisLibrary();
void hmiRestoreDiagnosisLibrary();
