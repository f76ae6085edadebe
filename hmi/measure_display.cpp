// Live measurement and motion display.

#include "measure_display.h"

std::atomic<std::uint8_t> measure{0};
std::uint32_t measure_number = 0;
int measure_plot_handles[530] = {};

void updateMeasureDisplay() {
    // not built yet
}

void deleteMeasureDisplay() {
    // not built yet
}

void updateMotionData() {
    // not built yet
}

int TimerCallback(int, int, int, void*, int, int) {
    return 0;
}

int MeasureTimerCallback(int, int, int, void*, int, int) {
    return 0;
}

int GraphTimerCallback(int, int, int, void*, int, int) {
    return 0;
}

int SF190Callback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}
