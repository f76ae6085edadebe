// Area files and the library's contour dialogs for the active protective field.

#include "def_pa.h"

int funcLoadProtectedAreaFromFile() {
    // not built yet
    return 0;
}

int funcStoreProtectedAreaToFile() {
    // not built yet
    return 0;
}

int funcCallDefineContourDialog() {
    // not built yet
    return 0;
}

int funcCallCutContourDialog() {
    // not built yet
    return 0;
}

int funcDeleteContour() {
    // not built yet
    return 0;
}

int funcShowPrintPADialog() {
    // not built yet
    return 0;
}
