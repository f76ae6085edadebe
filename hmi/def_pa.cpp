// Definition and editing of protective fields on the main graph.

#include "def_pa.h"

void funcSetToDefineMode(int) {
    // not built yet
}

int funcGetDefineMode() {
    // not built yet
    return 0;
}

void funcDisableWhileDefine() {
    // not built yet
}
