#pragma once
// The cyclic status processing that the status timer of the main panel drives, and the program
// state it keeps.

#include <cstdint>

// The operator's wish to see the message window (PC setting "display-msg").
extern int display_msg_request;
// Horizontal scroll offset of the main panel for which its controls were last placed.
extern int main_hscroll_offset;
// Distance limits of the connected scanner in millimetres.
extern std::uint16_t diag_min_sf_distance;
extern std::uint16_t diag_max_psf_distance;
extern std::uint16_t diag_max_osf_distance;

// Timer callback of the status timer.
int TimerStatusCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Not built yet: one pass of the status state machine.
void funcCyclicalProcessing();

void hmiResetCyclicState();
