#pragma once
// What the composition root (program_pages.cpp, the one file that knows every page) hands the
// frame at start-up. The frame reaches the pages only through these and through the interfaces
// of app/page_controllers.h.

#include "app/page_controllers.h"

struct ProgramParts {
    // The controllers of the four pages, for the session of each pass.
    PageControllers (*makePageControllers)() = nullptr;
    // Registers the command rows of the frame and of every page (cmdRegisterRows), in the order
    // of the menus.
    void (*registerCommands)() = nullptr;
};

// Installs the parts; main does it once, before anything of the frame runs (tests alike).
void hmiInstallProgramParts(const ProgramParts& parts);
// The parts installed; ends the process with a message when none are.
const ProgramParts& hmiProgramParts();
