#pragma once
// The live measurement on the main graph and the motion table, with the mailbox that the
// measurement callback fills on the library's thread.

#include <atomic>
#include <cstdint>

// 1 while a frame waits in the mailbox; written last by each side (release), read first
// (acquire).
extern std::atomic<std::uint8_t> measure;
extern std::uint32_t measure_number;
// Plot handles of the drawn runs, one per distance index; 0 = none.
extern int measure_plot_handles[530];

// Not built yet: draws the frame of the mailbox.
void updateMeasureDisplay();
// Not built yet: removes the drawn frame.
void deleteMeasureDisplay();
// Not built yet: fills or hides the motion table and the motion state.
void updateMotionData();

// Timer callbacks of the panel file: they do nothing.
int TimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int MeasureTimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int GraphTimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);

// Not built yet: menu callback of the 190-degree field option.
int SF190Callback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
