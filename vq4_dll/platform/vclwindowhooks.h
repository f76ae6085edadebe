#pragma once

// The way from the library's core (no Qt) to its windows. The core modules (configuration,
// diagnosis, teach-in, status interface) open the progress window, begin and end status
// actions and feed the message log through these functions; the GUI half fills the table when
// it is loaded. Without it (a core-only build or test) every call does nothing and answers 0,
// and the message log does not exist.
//
// Header only and free of Qt, so that core code may include it.

#include <atomic>

#include "foundation/msc_thread.h"

struct VclWindowHooks {
    // Progress window (vq4/vclprogress_itf.h).
    int (*initProgressDialog)(const char* actionId);
    int (*doneProgressDialog)();
    int (*setProgressStatus)(int percent);
    int (*setProgressAction)(const char* actionId);
    int (*setProgressVisible)();
    int (*setProgressInvisible)();
    // Current-action status (vq4/vclstatus_itf.h).
    int (*statusViewerBeginAction)(const char* actionId);
    int (*statusViewerEndAction)();
    // Message log (vq4/vclmessage_itf.h).
    int (*initMessageViewer)();
    int (*doneMessageViewer)();
    int (*messageViewerSetWindowCallback)(void (*callback)(int shown));
    int (*messageViewerOpenWindow)();
    int (*messageViewerCloseWindow)();
    int (*messageViewerIsWindowOpen)();
    int (*messageViewerAddMessage)(const char* text);
    // Stops a worker thread; on the GUI thread it keeps serving window operations the worker
    // hands over while it ends.
    void (*stopThread)(MscThread& thread);
};

namespace VclWindows {

inline std::atomic<const VclWindowHooks*> installedHooks{nullptr};

// Called by the GUI half; null removes the table.
inline void Install(const VclWindowHooks* hooks) {
    installedHooks.store(hooks);
}
inline bool IsInstalled() {
    return installedHooks.load() != nullptr;
}

template <class Member, class... Args>
int CallHook(Member member, Args... args) {
    const VclWindowHooks* hooks = installedHooks.load();
    if (!hooks || !(hooks->*member)) return 0;
    return (hooks->*member)(args...);
}

// Each answers as the export of the same name, and 0 without windows.
inline int InitProgressDialog(const char* actionId) {
    return CallHook(&VclWindowHooks::initProgressDialog, actionId);
}
inline int DoneProgressDialog() {
    return CallHook(&VclWindowHooks::doneProgressDialog);
}
inline int SetProgressStatus(int percent) {
    return CallHook(&VclWindowHooks::setProgressStatus, percent);
}
inline int SetProgressAction(const char* actionId) {
    return CallHook(&VclWindowHooks::setProgressAction, actionId);
}
inline int SetProgressVisible() {
    return CallHook(&VclWindowHooks::setProgressVisible);
}
inline int SetProgressInvisible() {
    return CallHook(&VclWindowHooks::setProgressInvisible);
}
inline int StatusViewerBeginAction(const char* actionId) {
    return CallHook(&VclWindowHooks::statusViewerBeginAction, actionId);
}
inline int StatusViewerEndAction() {
    return CallHook(&VclWindowHooks::statusViewerEndAction);
}
inline int InitMessageViewer() {
    return CallHook(&VclWindowHooks::initMessageViewer);
}
inline int DoneMessageViewer() {
    return CallHook(&VclWindowHooks::doneMessageViewer);
}
inline int MessageViewerSetWindowCallback(void (*callback)(int shown)) {
    return CallHook(&VclWindowHooks::messageViewerSetWindowCallback, callback);
}
inline int MessageViewerOpenWindow() {
    return CallHook(&VclWindowHooks::messageViewerOpenWindow);
}
inline int MessageViewerCloseWindow() {
    return CallHook(&VclWindowHooks::messageViewerCloseWindow);
}
// 1 while the message log window is open, else 0.
inline int MessageViewerIsWindowOpen() {
    return CallHook(&VclWindowHooks::messageViewerIsWindowOpen);
}
// VclMessageViewer::AddMessageToInstance: a line of the time, ": " and the "ACTION_STATUS"
// text of the argument; nothing without a message log.
inline int MessageViewerAddMessage(const char* text) {
    return CallHook(&VclWindowHooks::messageViewerAddMessage, text);
}
// Without windows a plain stop.
inline void StopThread(MscThread& thread) {
    const VclWindowHooks* hooks = installedHooks.load();
    if (hooks && hooks->stopThread)
        hooks->stopThread(thread);
    else
        thread.Stop();
}

}  // namespace VclWindows
