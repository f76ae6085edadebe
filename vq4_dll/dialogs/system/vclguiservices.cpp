/*
 * Plugs the Qt system dialogs, window hooks and exit handling into the rest of the library. The
 * static initialiser at the end triggers this at load, and later calls of Install do nothing.
 */
#include "dialogs/system/vclguiservices.h"

#include <QStandardPaths>
#include <memory>
#include <mutex>

#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs/system/vclwindowmodules.h"
#include "foundation/msc_exit.h"
#include "platform/vclwindowhooks.h"

// A thread that calls while another is installing waits in call_once, so the hooks are in place
// whenever this returns.
void VclGuiServices::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only the console default is replaced.
        if (dynamic_cast<SystemDialogs::ConsoleProvider*>(SystemDialogs::Current().get()))
            SystemDialogs::Install(std::make_shared<VclSystemDialogs>());
        SystemDialogs::SetDocumentsFolder([] {
            return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                .toLocal8Bit()
                .toStdString();
        });
        VclWindows::Install(&VclWindowModules::kHooks);
        MscExit::SetWindowsEnd(&VclGuiThread::EndAtExit);
    });
}

namespace {
// Runs when the library is loaded.
const bool g_installedAtLoad = (VclGuiServices::Install(), true);
}  // namespace
