/*
 * Ties the page's command rows to its lifetime: the constructor binds them to this object and the
 * destructor unbinds the same rows. Module start and stop hand the library's result back
 * unchanged.
 */
#include "pages/diagnosis/diagnosis_controller.h"

#include "app/program_session.h"
#include "library/library.h"

DiagnosisController::DiagnosisController(const DiagnosisLibrary& library,
                                         const FrameServices& frame,
                                         ConfigurationPage& configuration)
    : lib_(library), frame_(frame), configuration(&configuration) {
    cmdBindRows(commandRows(), this);
}

DiagnosisController::~DiagnosisController() {
    cmdUnbindRows(commandRows(), this);
}

int DiagnosisController::initDll() {
    return lib_.diagnosis.init();
}

int DiagnosisController::doneDll() {
    return lib_.diagnosis.done();
}
