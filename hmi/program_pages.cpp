// Where the program is put together: the only file that knows every tab page. The frame asks
// for the controllers of a pass through hmiMakePageControllers and knows them only by their
// interfaces.

#include "app/page_controllers.h"
#include "pages/configuration/configuration_controller.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "pages/measure/measure_controller.h"
#include "pages/protect/protect_controller.h"

PageControllers hmiMakePageControllers() {
    PageControllers pages;
    pages.measure = makeMeasureController();
    pages.configuration = makeConfigurationController();
    pages.protect = makeProtectController();
    pages.diagnosis = makeDiagnosisController();
    return pages;
}
