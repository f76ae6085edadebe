// Configuration manager binding.

#include "vq_config.h"

int initVqConfigDll() {
    // not built yet
    return 0;
}

int doneVqConfigDll() {
    // not built yet
    return 0;
}

void funcShowProtectedArea(int) {
    // not built yet
}

unsigned char funcCheckIfCfgDataChanged(int, int, int) {
    // not built yet
    return 1;
}
