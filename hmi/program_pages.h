#pragma once
// The composition root: the one file that knows every tab page builds what the frame needs of
// them; main hands it to the frame (hmiInstallProgramParts) before the first pass.

#include "app/program_parts.h"

ProgramParts hmiProgramPages();
