// A client of the library may leave at any time: a program that started modules and returns
// from main without its done calls ends as cleanly as one that calls them, whatever it started.
#include <gtest/gtest.h>

#include <cstdlib>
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

class LeavingClientTest : public testing::TestWithParam<Client> {
  protected:
    void SetUp() override {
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
    void TearDown() override {
        if (emu_) emu_->Stop();
        scanner_.reset();
        emu_.reset();
    }

    vq4test::ChildEnd Run(const std::string& how) {
        return vq4test::RunChild(
            Env("VQ4_BINARY_DIR") + "/bin/" + GetParam().program, {GetParam().sequence, how},
            {{"ASAN_OPTIONS", Env("ASAN_OPTIONS") + ":detect_leaks=1"},
             {"LSAN_OPTIONS", "suppressions=" + Env("VQ4_SOURCE_DIR") + "/tests/lsan.supp"},
             {"QT_QPA_PLATFORM", "offscreen"}});
    }

    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
};

TEST_P(LeavingClientTest, EndsCleanlyWithAndWithoutItsDoneCalls) {
    for (const char* how : {"leave", "done"}) {
        const vq4test::ChildEnd end = Run(how);
        EXPECT_TRUE(end.Clean()) << how << ": " << end.Describe();
        for (const char* fault : {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer"})
            EXPECT_EQ(end.output.find(fault), std::string::npos) << how << ": " << end.output;
    }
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

}  // namespace
