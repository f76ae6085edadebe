#pragma once
// The live measurement on the main graph and the motion table, drawn from the pass's mailbox that
// the measurement callback fills (app/reading.h); the cursor read-outs, the drag-pan request, the
// graph background and the timer callbacks of the panel file.

// Takes the newest frame of the mailbox for drawing unless one waits to be drawn already; false
// when there is none.
bool hmiTakeMeasurement();
// Draws the frame of the mailbox: one plot per run of equal flags, marked runs red.
void updateMeasureDisplay();
// Removes the drawn frame.
void deleteMeasureDisplay();
// Fills or hides the motion table and the motion state.
void updateMotionData();

// The four start or stop read-outs of the main panel for a point of the graph (metres).
// blankPolar empties angle and radius, blankAll all four.
void setStartValues(double x, double y, int blankPolar, int blankAll);
void setStopValues(double x, double y, int blankPolar, int blankAll);

// The drag-pan request: cursor 1 red while it stands, blue otherwise.
void funcSetSlideGraph();
void funcResetSlideGraph();

// Draws the bitmap file stretched over the main graph; 0.
int setGraphBackground(const char* path);

// Timer callbacks of the panel file. The measure timer draws the frame of the mailbox; the
// others do nothing.
int TimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int MeasureTimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int GraphTimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);

// Menu callback of the 190-degree field option: toggles it, shows and stores what the library
// took.
int SF190Callback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
