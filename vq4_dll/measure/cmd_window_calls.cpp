#include "measure/cmd_window_calls.h"

#include "foundation/msc_thread.h"

namespace CmdWindowCalls {

int OpenProgress(const char*) {
    return 0;
}

int CloseProgress() {
    return 0;
}

int AddMessage(const char*) {
    return 0;
}

void StopThread(MscThread& thread) {
    thread.Stop();
}

}  // namespace CmdWindowCalls
