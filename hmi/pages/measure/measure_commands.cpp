// The measure page's commands: the choice of the fields shown and the 190 field option.

#include "app/authority.h"
#include "app/field_display.h"
#include "app/hmi_main_uir.h"
#include "pages/measure/measure_controller.h"

namespace {

// A row's handler as the table calls it: the page the rows were bound to is the callback data.
// Without it (a row run past the table) nothing happens.
template <int (MeasureController::*handler)(int, int, int, void*, int, int)>
int onPage(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    auto* page = static_cast<MeasureController*>(callbackData);
    return page != nullptr
               ? (page->*handler)(panel, control, event, callbackData, eventData1, eventData2)
               : 0;
}

// The rows keep one command to a few lines.
// clang-format off
const CommandRow kRows[] = {
    // On the protective-field page's toolbar as well.
    {.id = MENU_MAIN_OPTIONS_SHOW_PA, .text = "MENU_MAIN_OPTIONS_SHOW_PA",
     .parent = MENU_MAIN_OPTIONS, .order = 3, .rights = {.basic = cmdAction("DEFINE_PA_DISPLAY")},
     .defining = CmdDefining::Dimmed,
     .tool = {.pages = kOnMeasure | kOnProtect, .order = 10, .icon = "icons/schutzfeldauswahl.ico",
              .loadName = "IMAGE_SHOW_PA"},
     .handler = onPage<&MeasureController::ShowProtectedAreaCallback>},
    // Left alone by the menus: asked only of its handler.
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_190, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_190",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 5,
     .handler = onPage<&MeasureController::SF190Callback>},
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
