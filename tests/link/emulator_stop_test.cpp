// The emulator's own shut-down: a test that stops it must never wait for ever on its threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "emulator/scanner_emulator.h"
#include "support/wait.h"

namespace {

using vq4test::WaitUntil;

// Stop comes while the worker has found nothing to do and has not yet begun to wait. A Stop that
// changes its flag without the lock can slip in there: its wake-up finds nobody waiting, the
// worker then waits for ever, and so does Stop in its join.
TEST(EmulatorStopTest, StopReachesAWorkerThatIsAboutToWait) {
    // Left behind when Stop hangs: its stuck threads must not take the test program with them.
    auto* emu = new vq4emu::ScannerEmulator();
    auto probed = std::make_shared<std::atomic<bool>>(false);
    emu->SetIdleProbe([emu, probed] {
        if (probed->exchange(true)) return;
        // Held here (under the emulator's lock) until Stop has begun; a Stop that takes the
        // lock cannot begin, and the worker goes on after the deadline.
        WaitUntil([emu] { return !emu->Running(); }, std::chrono::milliseconds(2000));
    });
    ASSERT_TRUE(emu->Start()) << emu->Error();
    ASSERT_TRUE(WaitUntil([probed] { return probed->load(); }));

    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    std::thread([emu, p = std::move(stopped)]() mutable {
        emu->Stop();
        p.set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(vq4test::kWaitDeadline), std::future_status::ready)
        << "Stop waits for a worker that missed its wake-up";
    delete emu;
}

}  // namespace
