// The measure page's commands: the choice of the fields shown and the 190 field option.

#include "app/authority.h"
#include "app/field_display.h"
#include "app/hmi_main_uir.h"
#include "pages/measure/measure_controller.h"

namespace {

// The rows keep one command to a few lines.
// clang-format off
const CommandRow kRows[] = {
    // On the protective-field page's toolbar as well.
    {.id = MENU_MAIN_OPTIONS_SHOW_PA, .text = "MENU_MAIN_OPTIONS_SHOW_PA",
     .parent = MENU_MAIN_OPTIONS, .order = 3, .rights = {.basic = cmdAction("DEFINE_PA_DISPLAY")},
     .defining = CmdDefining::Dimmed,
     .tool = {.pages = kOnMeasure | kOnProtect, .order = 10, .icon = "icons/schutzfeldauswahl.ico",
              .loadName = "IMAGE_SHOW_PA"},
     .handler = cmdOnPage<&MeasureController::ShowProtectedAreaCallback>},
    // Left alone by the menus: asked only of its handler.
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_190, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_190",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 5,
     .handler = cmdOnPage<&MeasureController::SF190Callback>},
};
// clang-format on

}  // namespace

std::span<const CommandRow> MeasureController::commandRows() {
    return kRows;
}

int MeasureController::ShowProtectedAreaCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_OPTIONS_SHOW_PA, event)) funcSelectSF();
    return 0;
}
