#pragma once
// The protective-field page's controller: what the frame and the other pages ask of it.

#include <memory>

#include "app/page_controllers.h"

// The configuration page is where the page's fields go to the scanner.
std::unique_ptr<ProtectPage> makeProtectController(ConfigurationPage& configuration);
