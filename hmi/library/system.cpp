// Default entries of the system area: the exported functions.

#include "library/system.h"

#include "library/dll_exports.h"

namespace library {

// Fills a System with the exported functions behind start-up, error handling and launching. The
// assignments run nothing, so their order here says nothing about the order in which the entries
// have to be called.
System defaultSystem() {
    System s;
    s.initBasics = initMiscDLL;
    s.doneBasics = doneMiscDLL;
    s.initStartup = initStartupDLL;
    s.doneStartup = doneStartupDLL;
    s.analyzeCommandLine = mscAnalyzeCommandline;
    s.lockLogging = mscGetLockLogging;
    s.enableLockLogging = mscEnableLockLogging;
    s.initErrorHandler = initErrHandlerDLL;
    s.doneErrorHandler = doneErrHandlerDLL;
    s.takeLastErrorReason = mscTakeLastErrorReason;
    s.launchFile = mscLaunchFile;
    s.sleep = mscSleep;
    return s;
}

}  // namespace library
