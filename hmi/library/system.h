#pragma once
// The library's basics: start-up and its splash, the command line, the error handler, the last
// error reason, opening documents and the pause.

#include <functional>

#include "library/types.h"

namespace library {

struct System {
    std::function<int()> initBasics;
    std::function<int()> doneBasics;
    std::function<void(const char* applicationSubkey, const char* layoutFile,
                       const char* configDirectory, const char* languageParameter)>
        initStartup;
    std::function<void()> doneStartup;
    std::function<int(int argc, const char* const* argv)> analyzeCommandLine;
    std::function<int()> lockLogging;  // non-zero: the command line asked for lock logging
    std::function<int()> enableLockLogging;
    std::function<int(const char* logFile, const char* errorTextFile, ErrorCallback callback)>
        initErrorHandler;
    std::function<int()> doneErrorHandler;
    // why the library refused the last call that failed, "" when none; taking it forgets it
    std::function<const char*()> takeLastErrorReason;
    std::function<int(const char* file, const char* parameters, const char* directory)> launchFile;
    std::function<int(unsigned int ms)> sleep;
};

System defaultSystem();

}  // namespace library
