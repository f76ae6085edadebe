#pragma once
// Small helpers of the main panel that several modules of the program share: captions, paths,
// the active page, the status line and where the program's own files lie.

#include <string>

#include "app/hmi_main_uir.h"

// The fields of the status bar left of the status line, left to right.
inline constexpr int kStatusBarFields[] = {PANEL_MAIN_STATUS_CONNECT, PANEL_MAIN_STATUS_OPMODE,
                                           PANEL_MAIN_STATUS_PCMODE, PANEL_MAIN_STATUS_SFSTATUS,
                                           PANEL_MAIN_STATUS_LEVEL};

// Sizes a caption (text message) control to its text.
void hmiFitCaption(int panel, int ctrl);
// Sizes and places the hint line of the main panel over its graph for the text it shows: as
// wide as the text, centred; a text wider than the graph is wrapped over lines.
void placeHintLine();
// Places the status line for its text: over the fields to its left while the text needs them.
void placeStatusLine();
// Pixel width of a control's text in its font; 0 when unknown.
int hmiTextWidth(int panel, int ctrl);

// Cuts the path after its last separator in place (the directory stays with its separator).
void funcFormatFilePath(char* path);

// The active tab page of the main panel, 0 when none.
int hmiActiveTabPage();
// The panel that receives the keys; the main panel itself hands them to its shown tab page, so
// it stands for that page.
int hmiActivePanel();

// Centres the panel on the main panel (a minimised one stays); 0.
int centerPanel(int panel);

// A data file beside the program when it is there, else the same relative path.
std::string hmiResolvePath(const std::string& relative);
// Status text of the library's status viewer: into the status line and the message log. Runs
// on the library's threads; the panel is updated on the user-interface thread.
void funcStatusMsg(const char* text);
