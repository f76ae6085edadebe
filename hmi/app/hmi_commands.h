#pragma once
// The work behind the commands, as the command handlers, the pages and the library's dialogs
// reach it, and the checks the handlers share.

#include <cstdint>
#include <functional>
#include <string>

// The work that the protective-field page's commands start once their checks passed: the seam
// through which tests run the commands without that work. The page does its own work while an
// entry is empty, and every entry starts empty; tests fill entries and empty them again with
// hmiRestoreCommands(). Not a door into a page: each entry is run by the page that does the work,
// and what the frame and the other pages ask of a page goes through the page's controller
// (app/page_controllers.h). The other pages declare their work with themselves
// (pages/<page>/<page>_commands.h), where no other page reaches it. The library's own functions
// are entries of hmiLibrary().
struct HmiCommands {
    // protective-field files and dialogs
    std::function<int()> loadAreaFromFile;
    std::function<int()> storeAreaToFile;
    std::function<int()> defineContourDialog;
    std::function<int()> cutContourDialog;
    std::function<int()> deleteContour;
    std::function<int()> printAreaDialog;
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
