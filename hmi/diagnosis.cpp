// Diagnosis commands.

#include "diagnosis.h"

#include "dll_exports.h"

int initDiagnosisDll() {
#if HMI_HAVE_DIAGNOSIS
    return initVqDiagnosisDLL();
#else
    return 0;
#endif
}

int doneDiagnosisDll() {
#if HMI_HAVE_DIAGNOSIS
    return doneVqDiagnosisDLL();
#else
    return 0;
#endif
}

void funcShowDiagnosisValues() {
    // not built yet
}

void funcShowErrorList() {
    // not built yet
}

void funcStoreCoDiCollectionToFile() {
    // not built yet
}

void funcDivideCoDiCollectionFile() {
    // not built yet
}
