#pragma once
// Small services of the operator program: messages from the language file, the status line,
// the couple texts, the scanner's selected fields, the couple selection, the drawing of all
// protective fields and of the minimum-distance sector, the identity check, the manuals and
// the message-window option.

// Shows the message of the identifier (section "MESSAGE_MAINPANEL") in the message panel; a
// plain message box names the identifier when its texts cannot be read.
void funcCallMessagePopup(const char* messageId);
// The message of a file the library refused to load, with the library's reason on a second line
// when it gave one (mscTakeLastErrorReason; call that once before the load to forget old ones).
void funcCallLoadFailurePopup(const char* messageId);
// Status text of the library's status viewer: into the status line and the message log. Runs
// on the library's threads; the panel is updated on the user-interface thread.
void funcStatusMsg(const char* text);
// "1, 3, 7": the couples whose PSF is shown, into the couple list of the main panel.
void funcSetSFCoupleString();
// The first shown record (else record 0) becomes the active field.
void funcSetActiveProtectedArea();
// Our menu bar is built without the item that does not apply to the VQ4: nothing to remove.
void funcHideMenueItemsVQ4();
// Cuts the path after its last separator in place (the directory stays with its separator).
void funcFormatFilePath(char* path);
// The scanner's selected fields into the active-field text; on the measure sheet the selected
// couple becomes the one shown and active.
void funcSetActiveSFString();
// The couple-selection dialog: the chosen couples are shown.
void funcSelectSF();
// Every field by its visibility, each couple OSF first, the active couple last (on top).
void funcDrawAllProtectedAreas();
// The grey sector of the scanner's minimum field distance around the scanner.
void funcDrawMiniumSFArea();
// Begin and span of that sector in whole tenths of a degree on the screen.
void hmiMinSFArcAngles(bool rotated, int* begin, int* span);
// Identity check with a progress window: 1 same scanner, 0 another one, -1 failure.
int funcVqDgnCompareVQID();

// Menu callbacks of the help menu and the message-window option.
int ShowShortManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int ShowSoftwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
int ShowHardwareManualCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
int ShowErrorManualCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int MessageDisplayCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int ErrorHandlerListCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
