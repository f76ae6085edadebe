#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Process-wide progress reporter. A long operation announces a total, then reports positions
// or steps and action texts; the reporter turns them into a percentage for whatever window has
// registered its callbacks. With no callback registered a report only updates the values.
//
// Start, SetPosition, SetAction and the three setters hold the lock "progress-lock" while they
// run, their callback call included, so a window that clears its callbacks never gets called
// afterwards by them. Advance and Finish take no lock. Callbacks run on the reporting thread;
// they must hand the value to their window without waiting for it and must not call back into
// the reporter.
class MscProgress {
  public:
    using StatusCallback = std::function<void(uint16_t percent)>;
    using ActionCallback = std::function<void(std::string textKey)>;
    // Registered for the progress windows; the reporter itself never calls it.
    using VisibleCallback = std::function<int(bool show)>;

    MscProgress() = delete;

    static void SetStatusCallback(StatusCallback callback);
    static void SetActionCallback(ActionCallback callback);
    static void SetVisibleCallback(VisibleCallback callback);

    static void Start(uint32_t total);
    // A position above the total counts as the total.
    static void SetPosition(uint32_t position);
    // Adds a step; the amount done never passes the total.
    static void Advance(uint32_t step);
    static void Finish();
    // Passes a language key of the current action to the action callback.
    static void SetAction(const std::string& textKey);

    // Percent = done * 100 / total, rounded down; a total of 0 counts as complete (100).
    static uint32_t GetTotal();
    static uint32_t GetDone();
    static int32_t GetPercent();
    static bool HasVisibleCallback();
};
