/*
 * Keeps the parts handed over at start-up in one process-wide record; reading it ends the process
 * with a message while either function pointer is still null.
 */
#include "app/program_parts.h"

#include <cstdio>
#include <cstdlib>

namespace {

ProgramParts& installed() {
    static ProgramParts parts;
    return parts;
}

}  // namespace

void hmiInstallProgramParts(const ProgramParts& parts) {
    installed() = parts;
}

const ProgramParts& hmiProgramParts() {
    const ProgramParts& parts = installed();
    if (parts.makePageControllers == nullptr || parts.registerCommands == nullptr) {
        std::fputs("vq4_hmi: the program's pages were not installed before the frame ran\n",
                   stderr);
        std::abort();
    }
    return parts;
}
