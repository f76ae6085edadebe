#pragma once

#include <QTest>
#include <chrono>
#include <functional>

#include "support/wait.h"

// The same wait on the GUI thread: events keep being served while the condition is awaited.
namespace vq4test {

inline bool WaitUntilGui(const std::function<bool()>& cond,
                         std::chrono::milliseconds deadline = kWaitDeadline) {
    return QTest::qWaitFor(cond, static_cast<int>(deadline.count()));
}

}  // namespace vq4test
