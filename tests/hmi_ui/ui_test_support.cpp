/*
 * Starts the panel run time once for the whole test program and gives the tests event-handling
 * waits and a recording callback. The callback finds its Recorder through the data pointer, stores
 * the call and answers with the result set there; tests then query it by event. After each test
 * the fixture undoes the process-wide settings and discards the panels.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace uitest {

namespace {

class UiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        char name[] = "hmi_ui_tests";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(UI_OK, uiInitRunTime(1, argv));
    }
    void TearDown() override { uiCloseRunTime(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // The last wait may have made the condition true, so it is tested once more after the time
        // is up.
        if (deadline.hasExpired()) return pred();
        QTest::qWait(2);
    }
    return true;
}

void spin(int ms) {
    QTest::qWait(ms);
}

int Recorder::callback(int panel, int control, int event, void* data, int d1, int d2) {
    auto* self = static_cast<Recorder*>(data);
    const Call call{panel, control, event, d1, d2};
    // Stored before onCall runs, so calls nested inside onCall follow this one in the list.
    self->calls.push_back(call);
    if (self->onCall) self->onCall(call);
    return self->result;
}

int Recorder::count(int event) const {
    int n = 0;
    for (const Call& c : calls) n += c.event == event ? 1 : 0;
    return n;
}

const Call* Recorder::last(int event) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->event == event) return &*it;
    return nullptr;
}

void UiTest::TearDown() {
    uiSetPopupHook(nullptr);
    uiSetMouseCursor(UI_CURSOR_DEFAULT);
    while (uiGetTimerSuspendCount() > 0) uiResumeTimerCallbacks();
    uiDiscardAllPanels();
}

}  // namespace uitest
