// A Qt client with the library's windows open (message log, status viewer, progress window)
// calls exit() while its GUI thread turns the event loop: inside a callback of the library, from
// a plain thread of its own, and from the GUI thread itself. Each way ends cleanly every time,
// without a warning of Qt about a thread that used what it does not own, and the library's end
// stays within its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "foundation/msc_exit.h"
#include "support/child_process.h"
#include "support/demo_scanner_port.h"

namespace {

constexpr int kPort = 7;  // the client's port
constexpr int kRuns = 20;

// The library's end at exit keeps its own bound, its waits for other threads included. The check
// allows the bound once more for a machine loaded with sanitizers and parallel tests, where the
// done calls themselves are slow: an end that waits on a thread or a window for seconds fails,
// a slow end within the bound does not by chance.
constexpr double kLibraryEndAllowed = 2 * std::chrono::duration<double>(MscExit::kEndBound).count();

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

double Now() {
    // steady_clock is CLOCK_MONOTONIC, the clock of the child's stamps.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The seconds of the child's line "<what> at <s>".
std::optional<double> Stamp(const std::string& output, const std::string& what) {
    const size_t at = output.find(what + " at ");
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(output.c_str() + at + what.size() + 4, nullptr);
}

struct Way {
    const char* how;  // the client's argument
    const char* name;
};

void PrintTo(const Way& w, std::ostream* os) {
    *os << w.how;
}

class LeavingWithWindowsTest : public testing::TestWithParam<Way> {
  protected:
    void SetUp() override {
        vq4emu::ScannerEmulator::Options link;
        link.keepAliveIntervalMs = 50;
        vq4emu::DemoScanner::Options scene;
        scene.measureIntervalMs = 20;
        scene.switchSeconds = 0;
        ASSERT_TRUE(scanner_.Start(kPort, link, scene)) << scanner_.Error();
    }

    // Runs the client once; the scanner changes its selected field couple meanwhile, so that its
    // status changes and the status reading has something to tell. Returns the end and when the
    // wait for it returned.
    std::pair<vq4test::ChildEnd, double> RunClient(const char* how) {
        auto child = std::async(std::launch::async, [how] {
            vq4test::ChildEnd end = vq4test::RunChild(
                Env("VQ4_BINARY_DIR") + "/bin/exit_leaving_windows_client", {how},
                {{"ASAN_OPTIONS", Env("ASAN_OPTIONS") + ":detect_leaks=1"},
                 {"LSAN_OPTIONS", "suppressions=" + Env("VQ4_SOURCE_DIR") + "/tests/lsan.supp"},
                 {"QT_QPA_PLATFORM", "offscreen"}});
            return std::make_pair(std::move(end), Now());
        });
        for (int couple = 0;
             child.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;)
            scanner_.Scanner().SelectCouple(couple ^= 1);
        return child.get();
    }

    vq4test::DemoScannerOnPort scanner_;
};

TEST_P(LeavingWithWindowsTest, EndsCleanlyWithinTheBoundEveryTime) {
    for (int run = 1; run <= kRuns && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(kRuns));
        const auto [end, waited] = RunClient(GetParam().how);
        EXPECT_TRUE(end.Clean()) << end.Describe();
        // Sanitizer reports, and Qt's warnings of an object used from a thread not its own
        // ("QObject::killTimer: Timers cannot be stopped from another thread").
        for (const char* fault : {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer",
                                  "another thread", "different thread", "outside the GUI thread"})
            EXPECT_EQ(end.output.find(fault), std::string::npos) << fault << "\n" << end.output;
        const std::optional<double> called = Stamp(end.output, "exit called");
        const std::optional<double> ended = Stamp(end.output, "library ended");
        ASSERT_TRUE(called && ended) << end.output;
        EXPECT_LE(*ended - *called, kLibraryEndAllowed)
            << "the library took " << *ended - *called << " s to end, the process "
            << waited - *called << " s\n"
            << end.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingWithWindowsTest,
    testing::Values(
        // On the link's receiving thread, inside the status reading's callback.
        Way{"status", "ExitInStatusCallback"},
        // On the receiving thread, inside the measurement callback.
        Way{"measurement", "ExitInMeasurementCallback"},
        // From a thread of the client that never called the library.
        Way{"thread", "ExitFromAPlainThread"},
        // The same while another thread of the client is inside a call that never returns: its
        // status-text callback does not come back. The end goes on without it, in time.
        Way{"stuck", "ExitFromAPlainThreadWhileACallHangs"},
        // From the GUI thread: the windows' own thread ends them.
        Way{"main", "ExitFromTheGuiThread"}),
    [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
