// Interface module of the start-up sequence. Nothing here reports: a start-up without
// settings, language file or splash goes on silently.
#include "vq4/startupinterface.h"

#include "foundation/export_frame.h"
#include "foundation/startup.h"

void initStartupDLL(const char* applicationSubkey, const char* layoutFile,
                    const char* configDirectory, const char* languageParameter) {
    VQ4_EXIT_GATE();
    if (!applicationSubkey || !layoutFile || !configDirectory || !languageParameter) return;
    try {
        Startup::Init(applicationSubkey, layoutFile, configDirectory, languageParameter);
    } catch (...) {
    }
}

void doneStartupDLL() {
    VQ4_EXIT_GATE();
    try {
        Startup::Done();
    } catch (...) {
    }
}

void startupSleep(unsigned int milliseconds) {
    Startup::Sleep(milliseconds);
}
