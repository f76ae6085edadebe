#pragma once
// The diagnosis page's controller: what the frame asks of it.

#include <memory>

#include "app/page_controllers.h"

std::unique_ptr<DiagnosisPage> makeDiagnosisController();
