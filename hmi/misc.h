#pragma once
// Small services of the operator program: messages from the language file, the status line,
// the couple texts and the active protective field after set-up.

// The couple last made active (by the scanner's selection, the couple selection or the ring).
extern int vq4_old_active_sf_pair;
// 0: the active couple must be rebuilt by the next funcSetActiveSFString.
extern int start_or_panel_change;

// Shows the message of the identifier (section "MESSAGE_MAINPANEL") in the message panel; a
// plain message box names the identifier when its texts cannot be read.
void funcCallMessagePopup(const char* messageId);
// Status text of the library's status viewer: into the status line and the message log. Runs
// on the library's threads; the panel is updated on the user-interface thread.
void funcStatusMsg(const char* text);
// "1, 3, 7": the couples whose PSF is shown, into the couple list of the main panel.
void funcSetSFCoupleString();
// The first shown record (else record 0) becomes the active field.
void funcSetActiveProtectedArea();
// Our menu bar is built without the item that does not apply to the VQ4: nothing to remove.
void funcHideMenueItemsVQ4();

// Menu callbacks of the help menu and the message-window option.
// Not built yet.
int ShowShortManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
// Not built yet.
int ShowSoftwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
// Not built yet.
int ShowHardwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
// Not built yet.
int ShowErrorManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
// Not built yet.
int MessageDisplayCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
