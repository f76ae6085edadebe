// Diagnosis commands.

#include "diagnosis.h"

int initDiagnosisDll() {
    // not built yet
    return 0;
}

int doneDiagnosisDll() {
    // not built yet
    return 0;
}
