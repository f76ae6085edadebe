#pragma once
// The cyclic status processing that the status timer of the main panel drives, and the program
// state it keeps: the link and the start-up, reconnections to the same or another scanner, the
// distance limits, operation mode and field status, the end of a teach-in, the message window,
// the configuration source, the authority level and the drawing of measurement frames.

#include <cstdint>

// Timer callback of the status timer: one pass with every timer callback suspended.
int TimerStatusCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
// Timer callback of the connection timer, which ticks also while timer callbacks are suspended
// (a box open inside a pass or a long call): shows the connection, starts nothing.
int TimerConnectionCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
// Draws the frame waiting in the measurement mailbox, if any, and frees the mailbox; on the
// protective-field sheet a partial frame first asks the scanner for whole scans.
void funcDrawMeasurement();
// On a frame's wake-up of the measure timer, once the frame is drawn: the status pass that
// would fall due before the next frame runs now, and the status timer counts its interval
// afresh. While the scanner streams, the passes ride on the frames' wake-ups and the status
// timer never wakes the program by itself.
void hmiStatusPassWithFrame();
// An enabled timer of the main panel has its tick put off: it comes no sooner than half an
// interval and no later than an interval from now (restarted at most once in half an
// interval); a disabled one stays disabled.
void hmiPutOffTimerTick(int ctrl);
// One pass of the status state machine. A pass that starts while another runs (from a window
// opened inside it) does nothing.
void funcCyclicalProcessing();

// The state of the machine, for tests and the restart after a port change.
struct HmiCyclicState {
    int startupDelayCount;  // ticks still skipped after start
    int waitConnectCount;   // ticks the start-up still waits for a first connection; 0 = done
    int wasConnected;
    int teachInSeen;
    int displayMsgShown;
    int shownConfigSource;
};
HmiCyclicState hmiCyclicState();
// Forgets the status processing's own state of the pass, as at a new start.
void hmiResetCyclicState();

// Reads the field limits again (the scanner's PSF limit when the status model knows it, the device
// info file's OSF limit): the protective-field page asks before each definition mode.
void hmiRefreshFieldLimits();

// Identity check with a progress window: 1 same scanner, 0 another one, -1 failure.
int funcVqDgnCompareVQID();
