#pragma once
// The composition root: the one file that knows every tab page builds what the frame needs of
// them; main hands it to the frame (hmiInstallProgramParts) before the first pass.

#include <memory>

#include "app/program_parts.h"

class ConfigurationController;

ProgramParts hmiProgramPages();
// The pages of one pass around the given configuration page (null: the program's own), for a
// caller that answers what the frame and the other pages ask of it (a test's).
PageControllers hmiMakeProgramPages(std::unique_ptr<ConfigurationController> configuration);
