#include "pages/diagnosis/diagnosis_controller.h"

#include "app/program_session.h"
#include "library/library.h"

DiagnosisController::DiagnosisController(ConfigurationPage& configuration)
    : configuration(&configuration) {
    cmdBindRows(commandRows(), this);
}

DiagnosisController::~DiagnosisController() {
    cmdUnbindRows(commandRows(), this);
}

int DiagnosisController::initDll() {
    return hmiLibrary().diagnosis.init();
}

int DiagnosisController::doneDll() {
    return hmiLibrary().diagnosis.done();
}
