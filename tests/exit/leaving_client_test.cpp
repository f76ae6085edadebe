// A client of the library may leave at any time: a program that started modules and returns
// from main without its done calls ends as cleanly as one that calls them, whatever it started;
// so does one that calls exit() with windows open, inside a callback of the library, or while
// another of its threads is inside a call, to the scanner or a small query of a module's state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <ostream>
#include <string>

#include "emulator/scanner_emulator.h"
#include "platform/registry.h"
#include "support/child_process.h"

namespace {

constexpr int kPort = 7;  // the client's port

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Client {
    const char* program;
    const char* sequence;
};

void PrintTo(const Client& c, std::ostream* os) {
    *os << c.program << " " << c.sequence;
}

// The scanner the children talk to, and a child run against it.
class ScannerFixture {
  protected:
    void StartScanner() {
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 50;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        vq4emu::DemoScanner::Options scene;
        scene.measureIntervalMs = 20;
        scene.switchSeconds = 0;
        scanner_ = std::make_unique<vq4emu::DemoScanner>(*emu_, scene);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        // The children read the port map of this process's settings folder.
        ASSERT_TRUE(SetSerialPortDevice(kPort, emu_->SlavePath()));
    }
    void StopScanner() {
        if (emu_) emu_->Stop();
        scanner_.reset();
        emu_.reset();
    }

    // Runs the client; meanwhile the scanner changes its selected field couple now and then, so
    // that its status changes and a status reading has something to tell.
    vq4test::ChildEnd RunClient(const char* program, const char* sequence, const char* how) {
        auto child = std::async(std::launch::async, [=] {
            return vq4test::RunChild(
                Env("VQ4_BINARY_DIR") + "/bin/" + program, {sequence, how},
                {{"ASAN_OPTIONS", Env("ASAN_OPTIONS") + ":detect_leaks=1"},
                 {"LSAN_OPTIONS", "suppressions=" + Env("VQ4_SOURCE_DIR") + "/tests/lsan.supp"},
                 {"QT_QPA_PLATFORM", "offscreen"}});
        });
        for (int couple = 0;
             child.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;)
            scanner_->SelectCouple(couple ^= 1);
        return child.get();
    }

    static void ExpectCleanEnd(const vq4test::ChildEnd& end, const std::string& what) {
        EXPECT_TRUE(end.Clean()) << what << ": " << end.Describe();
        for (const char* fault : {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer"})
            EXPECT_EQ(end.output.find(fault), std::string::npos) << what << ": " << end.output;
    }

    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
};

class LeavingClientTest : public ScannerFixture, public testing::TestWithParam<Client> {
  protected:
    void SetUp() override { StartScanner(); }
    void TearDown() override { StopScanner(); }
};

TEST_P(LeavingClientTest, EndsCleanlyWithAndWithoutItsDoneCalls) {
    for (const char* how : {"leave", "done"})
        ExpectCleanEnd(RunClient(GetParam().program, GetParam().sequence, how), how);
}

// Each start sequence in a plain C program; those with windows also in a Qt program, whose
// application is gone before the process ends.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LeavingClientTest,
    testing::Values(
        Client{"exit_leaving_client", "link"}, Client{"exit_leaving_client", "measurement"},
        Client{"exit_leaving_client", "client"}, Client{"exit_leaving_client", "program"},
        Client{"exit_leaving_client", "windows"}, Client{"exit_leaving_gui_client", "client"},
        Client{"exit_leaving_gui_client", "windows"}),
    [](const testing::TestParamInfo<Client>& info) {
        return std::string(info.param.sequence) +
               (std::string(info.param.program).find("gui") != std::string::npos ? "_InQt" : "");
    });

// A way of leaving that once depended on timing: each is run this often.
constexpr int kRuns = 20;

struct Leaving {
    const char* program;
    const char* sequence;
    const char* how;
    const char* name;
};

void PrintTo(const Leaving& l, std::ostream* os) {
    *os << l.program << " " << l.sequence << " " << l.how;
}

class LeavingAnyTimeTest : public ScannerFixture, public testing::TestWithParam<Leaving> {
  protected:
    void SetUp() override { StartScanner(); }
    void TearDown() override { StopScanner(); }
};

TEST_P(LeavingAnyTimeTest, EndsCleanlyEveryTime) {
    for (int run = 1; run <= kRuns && !HasFailure(); ++run)
        ExpectCleanEnd(RunClient(GetParam().program, GetParam().sequence, GetParam().how),
                       "run " + std::to_string(run) + " of " + std::to_string(kRuns));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingAnyTimeTest,
    testing::Values(
        // exit() inside the status reading's callback, on the link's receiving thread.
        Leaving{"exit_leaving_client", "status", "callback", "ExitInStatusCallback"},
        // exit() inside the measurement callback, with and without a teach-in running.
        Leaving{"exit_leaving_client", "measurement", "callback", "ExitInMeasurementCallback"},
        Leaving{"exit_leaving_client", "client", "callback", "ExitInMeasurementDuringTeachIn"},
        // exit() from main in a Qt program whose library windows are open: the application
        // object is never destroyed, and what Qt made late is gone before the library ends.
        Leaving{"exit_leaving_gui_client", "windows", "exit", "ExitWithWindowsOpen_InQt"},
        // main returns while another thread reads diagnosis values and the configuration.
        Leaving{"exit_leaving_client", "client", "busy", "ReturnWhileAThreadReads"},
        Leaving{"exit_leaving_client", "program", "busy", "ReturnWhileAThreadReadsAllModules"},
        // main returns while another thread asks, without pause, what a status display shows:
        // small queries of every module that do not talk to the scanner.
        Leaving{"exit_leaving_client", "program", "poll", "ReturnWhileAThreadPolls"}),
    [](const testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

}  // namespace
