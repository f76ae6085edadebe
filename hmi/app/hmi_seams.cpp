// Default hooks of the program, and the long calls it makes at start and on the protected-area
// sheet.

#include "app/hmi_seams.h"

#include <cstdio>
#include <string>

#include "app/frame_pages.h"
#include "app/program_session.h"
#include "app/startup_log.h"
#include "ui/ui.h"
#include "ui/ui_long_call.h"

namespace {

HmiHooks defaultHooks() {
    HmiHooks hooks;
    hooks.duplicateInstance = [](const char* name) {
        // A restart pass asks again: the name this process holds already is no other instance.
        if (uiHoldsInstance(name)) return 0;
        long other = 0;
        int r = uiCheckForDuplicateInstance(name, &other);
        const std::string process = "process " + std::to_string(other);
        if (r == 2) {
            // The program just ended by the operator may still release its port: this start
            // waits for it instead of ending unseen.
            hmiStartupStep("the program of " + process + " ends: waiting for its end");
            const int waitMs = hmiHooks().instanceEndWaitMs;
            r = uiWaitForInstanceEnd(name, waitMs);
            if (r == 0) {
                hmiStartupStep(process + " has ended");
            } else if (r == 1) {
                hmiStartupStep(process + " has not ended: this start ends");
                std::fprintf(stderr,
                             "The VQ4 configuration program of process %ld is still ending; "
                             "start it again once it has ended.\n",
                             other);
            }
            return r;
        }
        // The running instance may be on another display: say why this start ends at once.
        if (r == 1) {
            hmiStartupStep("the program already runs (" + process +
                           "): it was asked to come to the front; this start ends");
            std::fprintf(stderr,
                         "The VQ4 configuration program already runs (process %ld); it was "
                         "asked to come to the front.\n",
                         other);
        }
        return r;
    };
    hooks.echoPanel = [](int field) {
        return framePages().configuration->showEchoPanel(static_cast<unsigned short>(field));
    };
    return hooks;
}

}  // namespace

HmiHooks& hmiHooks() {
    static HmiHooks hooks = defaultHooks();
    return hooks;
}

void hmiRestoreHooks() {
    hmiHooks() = defaultHooks();
}

void hmiReadApplicationTitle(char* title, unsigned int length) {
    if (title == nullptr || length == 0) return;
    title[0] = 0;
    if (uiRunLongCall(
            [title, length] { return hmiLibrary().diagnosis.applicationTitle(title, length); }) < 0)
        title[0] = 0;
}

void hmiEndMeasurementOutput() {
    uiRunLongCall([] { return hmiLibrary().diagnosis.setOutputParameter(0xFFFF, 0xFFFF, 0xFFFF); });
}
