#pragma once
// The checks the command handlers share. The work behind a page's commands is declared with the
// page (pages/<page>/<page>_commands.h, or the page's object), where no other page reaches it.

#include <cstdint>
#include <functional>
#include <string>

// Checks the handlers share: the command starts (commandStarts) and the configuration data are
// valid (the configuration page's check), else the check has said why; a scanner is connected, else
// a warning; it is the same scanner as before, else a warning (a failed comparison lets the command
// go on).
bool hmiStartValidCommand(int menuItem, int event);
bool hmiConnectedOrWarn();
bool hmiSameScannerOrWarn();
