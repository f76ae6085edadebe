// Where the program is put together: the only file that knows every tab page. The frame asks
// for the controllers of a pass through hmiMakePageControllers and for the command rows of every
// page through cmdRegisterProgramCommands, and knows the pages only by their interfaces.

#include "app/app_commands.h"
#include "app/command_table.h"
#include "app/page_controllers.h"
#include "pages/configuration/configuration_commands.h"
#include "pages/configuration/configuration_controller.h"
#include "pages/diagnosis/diagnosis_commands.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "pages/measure/measure_commands.h"
#include "pages/measure/measure_controller.h"
#include "pages/protect/protect_commands.h"
#include "pages/protect/protect_controller.h"

PageControllers hmiMakePageControllers() {
    PageControllers pages;
    pages.measure = makeMeasureController();
    pages.configuration = makeConfigurationController();
    pages.protect = makeProtectController();
    pages.diagnosis = makeDiagnosisController();
    return pages;
}

void cmdRegisterProgramCommands() {
    cmdRegisterRows(appCommandRows());
    cmdRegisterRows(measureCommandRows());
    cmdRegisterRows(configurationCommandRows());
    cmdRegisterRows(protectCommandRows());
    cmdRegisterRows(diagnosisCommandRows());
}
