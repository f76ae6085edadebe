// Where the program is put together: the only file that knows every tab page. It hands the
// frame, through main, the controllers of a pass, the command rows of every page, the callbacks
// the pages' panels bind by name and the default work behind the commands; the frame knows the
// pages only by their interfaces.

#include "program_pages.h"

#include "app/app_commands.h"
#include "app/command_table.h"
#include "app/hmi_commands.h"
#include "app/page_controllers.h"
#include "pages/configuration/configuration_commands.h"
#include "pages/configuration/configuration_controller.h"
#include "pages/configuration/vq_config.h"
#include "pages/diagnosis/diagnosis.h"
#include "pages/diagnosis/diagnosis_commands.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "pages/measure/measure_commands.h"
#include "pages/measure/measure_controller.h"
#include "pages/measure/measure_display.h"
#include "pages/protect/def_pa.h"
#include "pages/protect/graph_define.h"
#include "pages/protect/protect_commands.h"
#include "pages/protect/protect_controller.h"
#include "ui/ui.h"

namespace {

PageControllers makePageControllers() {
    PageControllers pages;
    pages.measure = makeMeasureController();
    pages.configuration = makeConfigurationController();
    pages.protect = makeProtectController(*pages.configuration);
    pages.diagnosis = makeDiagnosisController();
    return pages;
}

void registerCommands() {
    cmdRegisterRows(appCommandRows());
    cmdRegisterRows(measureCommandRows());
    cmdRegisterRows(configurationCommandRows());
    cmdRegisterRows(protectCommandRows());
    cmdRegisterRows(diagnosisCommandRows());
}

void registerPageCallbacks() {
    static const UiCallbackEntry kEntries[] = {
        {"GraphCallback", GraphCallback},
        {"TimerCallback", TimerCallback},
        {"MeasureTimerCallback", MeasureTimerCallback},
        {"GraphTimerCallback", GraphTimerCallback},
        {"DiagnosisLoadCallback", DiagnosisLoadCallback},
    };
    uiRegisterCallbacks(kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]));
}

HmiCommands defaultCommands() {
    HmiCommands c;
    c.loadAreaFromFile = [] { return funcLoadProtectedAreaFromFile(); };
    c.storeAreaToFile = [] { return funcStoreProtectedAreaToFile(); };
    c.defineContourDialog = [] { return funcCallDefineContourDialog(); };
    c.cutContourDialog = [] { return funcCallCutContourDialog(); };
    c.deleteContour = [] { return funcDeleteContour(); };
    c.printAreaDialog = [] { return funcShowPrintPADialog(); };
    c.escapeDefinition = [] { funcEscapeDefineMode(); };
    return c;
}

}  // namespace

ProgramParts hmiProgramPages() {
    ProgramParts parts;
    parts.makePageControllers = makePageControllers;
    parts.registerCommands = registerCommands;
    parts.registerPageCallbacks = registerPageCallbacks;
    parts.defaultCommands = defaultCommands;
    return parts;
}
