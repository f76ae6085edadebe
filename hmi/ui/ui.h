#pragma once
// Panel layer of the operator program (Qt Widgets underneath, integer handles on top).
#include "ui/ui_defs.h"
#include "ui/ui_long_call.h"
#include "ui/ui_menu.h"
#include "ui/ui_panel.h"
#include "ui/ui_runtime.h"
#include "ui/ui_tab.h"
#include "ui/ui_toolbar.h"
