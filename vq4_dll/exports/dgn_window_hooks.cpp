/*
 * Keeps two dialog callbacks in atomics, so one thread can register them while another fetches
 * them. Both start as null, so whoever fetches one must test it before the call.
 */
#include "exports/dgn_window_hooks.h"

#include <atomic>

namespace DgnWindowHooks {
namespace {
std::atomic<StatusInfoDialogFactory> g_statusInfo{nullptr};
std::atomic<WindowSupervisionDialogFn> g_windowSupervision{nullptr};
}  // namespace

void SetStatusInfoDialogFactory(StatusInfoDialogFactory factory) {
    g_statusInfo = factory;
}
StatusInfoDialogFactory GetStatusInfoDialogFactory() {
    return g_statusInfo.load();
}

void SetWindowSupervisionDialog(WindowSupervisionDialogFn fn) {
    g_windowSupervision = fn;
}
WindowSupervisionDialogFn GetWindowSupervisionDialog() {
    return g_windowSupervision.load();
}

}  // namespace DgnWindowHooks
