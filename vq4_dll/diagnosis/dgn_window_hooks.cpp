/*
 * Holds the registered callbacks and the error-list pointer in process-wide atomics, so that one
 * thread can set an entry while another reads it; a setter replaces the former entry, and null
 * takes it away.
 */
#include "diagnosis/dgn_window_hooks.h"

#include <atomic>

namespace DgnWindowHooks {
namespace {
std::atomic<StatusInfoDialogFactory> g_statusInfo{nullptr};
std::atomic<WindowSupervisionDialogFn> g_windowSupervision{nullptr};
std::atomic<TeachInRunningFn> g_teachIn{nullptr};
std::atomic<DgnVQ4ErrorList*> g_errorList{nullptr};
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

void SetErrorList(DgnVQ4ErrorList* list) {
    g_errorList = list;
}
DgnVQ4ErrorList* GetErrorList() {
    return g_errorList.load();
}

void SetTeachInRunning(TeachInRunningFn fn) {
    g_teachIn = fn;
}
bool IsTeachInRunning() {
    // Loaded once, so the null check and the call use the same pointer even if it is replaced
    // between them.
    TeachInRunningFn fn = g_teachIn.load();
    if (!fn) return false;
    try {
        return fn() != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace DgnWindowHooks
