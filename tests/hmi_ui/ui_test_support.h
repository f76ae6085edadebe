#pragma once
// Shared helpers of the panel layer tests: the run time for the whole program, a fixture that
// leaves no panel behind, and a wait that handles events until a condition holds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/wait.h"
#include "ui/ui.h"

namespace uitest {

// Handles events until pred() holds or the time is up; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = vq4test::kWaitMs);
// Handles events for the given time (for "nothing happens" checks).
void spin(int ms);

// One recorded callback call.
struct Call {
    int panel;
    int control;
    int event;
    int data1;
    int data2;
};

// Records every call of the callback it hands out; callbackData points to the recorder.
class Recorder {
  public:
    static int callback(int panel, int control, int event, void* data, int d1, int d2);
    std::vector<Call> calls;
    int result = 0;  // what the callback returns
    std::function<void(const Call&)> onCall;
    int count(int event) const;
    const Call* last(int event) const;
};

class UiTest : public ::testing::Test {
  protected:
    void TearDown() override;
};

}  // namespace uitest
