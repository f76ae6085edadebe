#pragma once
// The configuration page's controller: what the frame and the other pages ask of it.

#include <memory>

#include "app/page_controllers.h"

std::unique_ptr<ConfigurationPage> makeConfigurationController();
