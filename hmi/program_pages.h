#pragma once
// The composition root: the one file that knows every tab page builds what the frame needs of
// them; main hands it to the frame (hmiInstallProgramParts) before the first pass.

#include <functional>
#include <memory>

#include "app/program_parts.h"

class ConfigurationController;

ProgramParts hmiProgramPages();
// Makes a configuration page with what the composition root hands it: how the protective fields
// of a whole new configuration are drawn.
using ConfigurationPageMaker =
    std::function<std::unique_ptr<ConfigurationController>(std::function<void()> showNewFields)>;
// The pages of one pass around the configuration page the maker makes, for a caller that answers
// what the frame and the other pages ask of it (a test's).
PageControllers hmiMakeProgramPages(const ConfigurationPageMaker& makeConfiguration);
