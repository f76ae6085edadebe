#pragma once
// The measure page's controller: what the frame and the other pages ask of it.

#include <memory>

#include "app/page_controllers.h"

std::unique_ptr<MeasurePage> makeMeasureController();
