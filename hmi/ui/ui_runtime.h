#pragma once
// Panel layer: run time, event loop, callback table, timer suspension, cursor, beep, popups and
// the helpers that bring work from other threads onto the GUI thread.

#include <functional>
#include <string>

#include "ui/ui_defs.h"

class QApplication;

// Creates the application object (a QApplication that also dispatches keys, clicks and focus to
// the panel callbacks and blocks input during long calls). argc/argv are copied. Returns 0, or
// UI_ERR_RUNTIME when another QApplication exists already.
int uiInitRunTime(int argc, char** argv);
// Discards every panel, menu bar and toolbar and destroys the application object.
int uiCloseRunTime();
// The application object, or nullptr before uiInitRunTime.
QApplication* uiApplication();
// True on the GUI thread of a running run time.
bool uiIsGuiThread();

// Runs the user-interface loop until uiQuitUserInterface; loops nest, quit ends the innermost.
// Returns the code given to uiQuitUserInterface.
int uiRunUserInterface();
int uiQuitUserInterface(int code);
// Handles the pending events once and returns.
int uiProcessSystemEvents();
// Handles pending paint, timer and posted events but leaves operator input queued.
int uiProcessDrawEvents();
// Waits the given time while the windows keep painting; operator input stays queued until then.
int uiDelay(double seconds);

// Main callback: receives UI_EVENT_END_TASK (panel 0, control 0) when the desktop session asks
// the program to end; a non-zero result refuses. uiDeliverEndTask runs that request (the session
// hook calls it; tests may too) and returns the callback's result (0 without callback).
int uiInstallMainCallback(UiCallbackFn callback, void* callbackData);
int uiDeliverEndTask();

// Table of callbacks bound by name (panel builders bind controls and menu items through it).
// data: what the callback gets where it is installed by name without data (for an object's
// callback, the object).
int uiRegisterCallback(const char* name, UiCallbackFn function, void* data = nullptr);
int uiRegisterCallbacks(const UiCallbackEntry* entries, int count);
UiCallbackFn uiFindCallback(const char* name);  // nullptr when unknown
// The data registered with the callback; callbackData itself when that is given.
void* uiCallbackDataOf(const char* name, void* callbackData);

// Table of panel builders: uiLoadPanel(parent, file, panelId) creates a panel and runs the builder
// registered for (file, panelId).
int uiRegisterPanelBuilder(const char* file, int panelId, UiPanelBuilder builder);

// Timer callbacks: while the process-wide suspend count is above zero every tick of every timer
// control is dropped (not queued), also inside nested modal loops. Resume never goes below 0.
int uiSuspendTimerCallbacks();
int uiResumeTimerCallbacks();
int uiGetTimerSuspendCount();

// Beep. uiGetBeepCount counts the beeps since start (tests look at it).
int uiBeep();
int uiGetBeepCount();

// Mouse cursor of the whole program (an override over every window); UI_CURSOR_DEFAULT ends it.
int uiSetMouseCursor(int cursor);
int uiGetMouseCursor();

// Active panel: the panel that receives the keys. A panel becomes active when it or one of its
// controls gets the focus, or through uiSetActivePanel. 0 when none.
int uiSetActivePanel(int panel);
int uiGetActivePanel();

// Popups. Each is modal and returns when the operator answered.
int uiMessagePopup(const char* title, const char* message);
int uiConfirmPopup(const char* title, const char* message);  // 1 yes, 0 no
// filter: patterns separated by ';' ("*.cfg;*.txt"); returns UiFileSelectResult; path gets the
// chosen file.
int uiFileSelectPopup(const char* defaultDirectory, const char* defaultFileName, const char* filter,
                      const char* title, int mode, std::string* path);

// Tests and non-interactive runs answer popups instead of the operator: while a hook is set
// every popup calls it instead of showing a window and returns what it returns.
// (UiPopupKind, UiPopupRequest and UiPopupHook are in ui_defs.h.)
void uiSetPopupHook(UiPopupHook hook);  // an empty function removes the hook

// Work from other threads. uiPostToGui queues the function for the GUI thread and returns at
// once (the way for callbacks of library threads: it never waits on the GUI). uiCallOnGui runs it
// on the GUI thread and waits for it (directly when already there); an exception thrown by the
// function is rethrown in the caller. Never use uiCallOnGui from a thread the GUI thread waits
// for outside an event loop (a plain blocking library call): that would deadlock; run such calls
// through uiRunLongCall. Both return UI_ERR_RUNTIME without run time.
int uiPostToGui(std::function<void()> function);
int uiCallOnGui(const std::function<void()>& function);

// One program instance per user: the first caller registers under name and returns 0; a later
// caller (another process of the same user, while the first runs) asks the first to bring its
// main window to the front and gets 1. An instance that ends (it says so, or takes no request
// at all) gives 2: wait for its end with uiWaitForInstanceEnd. Negative on failure (then the
// program runs unguarded). A name held by a process of another user does not count as an
// instance. A process registers one name. With otherPid, a found instance's process id is
// stored there (0 when unknown).
int uiCheckForDuplicateInstance(const char* name, long* otherPid = nullptr);
// Waits up to timeoutMs for the instance under name to be gone and registers this process then:
// 0 registered, 1 the name is still held, negative on failure.
int uiWaitForInstanceEnd(const char* name, int timeoutMs);
// This process's instance ends (1) or runs again (0): while it ends, a second start is told to
// wait for its end, and its window does not come to the front.
void uiSetInstanceEnding(int ending);
// Whether this process registered under name with an earlier check (a restart asks again).
bool uiHoldsInstance(const char* name);
// Gives up the name this process registered, if any: a process that runs the program more than
// once (the tests) starts each run as a fresh process would. Ending the application does it too.
void uiReleaseInstance();
