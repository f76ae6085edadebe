#pragma once
// The work behind the commands, as the command handlers, the pages and the library's dialogs
// reach it, and the checks the handlers share.

#include <cstdint>
#include <functional>
#include <string>

// The work that a menu command, toolbar button or key starts once its checks passed, done by a
// module of the program: the seam through which tests run the commands without that work. By
// default each entry calls that function (a page that does its own work on itself leaves its
// entries empty); tests replace entries and put them back with hmiRestoreCommands(). Not a door into a page: each entry is run by the page that does the work,
// and what the frame and the other pages ask of a page goes through the page's controller
// (app/page_controllers.h). The library's own functions are entries of hmiLibrary().
struct HmiCommands {
    // configuration files and transfers
    std::function<void()> loadConfigFromFile;
    std::function<void()> storeConfigToFile;
    std::function<void()> fetchConfig;
    std::function<void(int checkScanner)> transferConfig;
    // the configuration page's work behind its transferProtectedAreas()
    std::function<void()> transferPA;
    // protective-field files and dialogs
    std::function<int()> loadAreaFromFile;
    std::function<int()> storeAreaToFile;
    std::function<int()> defineContourDialog;
    std::function<int()> cutContourDialog;
    std::function<int()> deleteContour;
    std::function<int()> printAreaDialog;
    // diagnosis
    std::function<void()> showDiagnosisValues;
    std::function<void()> showErrorList;
    std::function<void()> storeServiceFile;
    std::function<void()> divideServiceFile;
    // the measure page's picture behind the graph (its setGraphBackground(), for the "B" key)
    std::function<int(const char* path)> setBackground;
    // the protective-field page's escapeDefinition(), for the Esc key
    std::function<void()> escapeDefinition;
};

// Start from, and are put back to, the default entries of the installed program parts
// (app/program_parts.h), which the composition root builds.
HmiCommands& hmiCommands();
void hmiRestoreCommands();

// Checks the handlers share: the command starts (commandStarts) and the configuration data are
// valid (the configuration page's check), else the check has said why; a scanner is connected, else
// a warning; it is the same scanner as before, else a warning (a failed comparison lets the command
// go on).
bool hmiStartValidCommand(int menuItem, int event);
bool hmiConnectedOrWarn();
bool hmiSameScannerOrWarn();
