// A transfer that ends while the scanner holds the written configuration: the program is killed
// while the scanner checks it (before its echo) or while the echo waits for the operator, or its
// client leaves from inside the confirmation callback. The scanner keeps the write until the PC
// answers it, across reads. Whatever comes next on the line, only the operator's acceptance of
// the echo may store it: the next start finds the scanner with the configuration it had, read
// back by a separate client, and tells the operator so.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "emulator/config_handler.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "foundation/log_directory.h"
#include "platform/registry.h"
#include "support/child_process.h"
#include "support/wait.h"

namespace {

constexpr int kPort = 7;  // the client's port
constexpr const char* kNotStored =
    "The last transfer of a configuration to the scanner was broken off before its echo was "
    "confirmed. The scanner did not store it and keeps its previous configuration, which is "
    "shown now.";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

vq4test::ChildEnd RunClient(const std::vector<std::string>& args) {
    return vq4test::RunChild(Env("VQ4_BINARY_DIR") + "/bin/cfgmanager_broken_transfer_client",
                             args, {}, std::chrono::milliseconds(120000));
}

std::filesystem::path RecordOfThePort() {
    return MscLogDirectory::Path() / ("unconfirmed-transfer-port" + std::to_string(kPort) + ".txt");
}

enum class End { KilledBeforeTheEcho, KilledDuringTheEcho, ExitInTheCallback };

int PidIn(const char* file) {
    int pid = 0;
    std::ifstream(file) >> pid;
    return pid;
}

// The demo scanner on a pseudo-terminal that the clients find as port 7.
class BrokenTransferRig : public testing::Test {
  protected:
    void SetUp() override {
        // The marks of an earlier case in the same process are not this one's.
        std::filesystem::remove("echo-shown");
        std::filesystem::remove("client-pid");
        // Nor is what one left at or beside the record's place, whatever its ending.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(MscLogDirectory::Path(), ec))
            if (entry.path().stem() == RecordOfThePort().stem())
                std::filesystem::remove_all(entry.path(), ec);
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 50;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        vq4emu::DemoScanner::Options scene;
        scene.measureIntervalMs = 0;
        scene.switchSeconds = 0;
        scene.restartMs = 0;
        scanner_ = std::make_unique<vq4emu::DemoScanner>(*emu_, scene);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        // The clients read the port map of this process's settings folder.
        ASSERT_TRUE(SetSerialPortDevice(kPort, emu_->SlavePath()));
    }
    void TearDown() override {
        if (emu_) emu_->Stop();
        scanner_.reset();
        emu_.reset();
    }

    // A client's store that ends where `end` says.
    void BreakOffAStore(End end) {
        // Before the echo: the scanner takes the end of the write and checks the image while the
        // client is killed; it then holds the write, and its echo reaches nobody.
        const bool beforeTheEcho = end == End::KilledBeforeTheEcho;
        if (beforeTheEcho) {
            const vq4emu::Handler take = emu_->GetHandler(0x33);
            emu_->SetHandler(0x33, [this, take](const vq4emu::Request& r, vq4emu::Responder& out) {
                endOfWrite_ = true;
                vq4test::WaitUntil([this] { return killed_.load(); },
                                   std::chrono::milliseconds(120000));
                vq4emu::Responder nobody(out.Emulator(), true);
                take(r, nobody);
            });
        }

        std::future<vq4test::ChildEnd> store = std::async(std::launch::async, [end] {
            return RunClient({"store", end == End::ExitInTheCallback ? "exit" : "hang"});
        });
        ASSERT_TRUE(vq4test::WaitUntil(
            [&] {
                return (beforeTheEcho ? endOfWrite_.load()
                                      : std::filesystem::exists("echo-shown")) ||
                       store.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            },
            std::chrono::milliseconds(120000)));
        if (beforeTheEcho) {
            const bool reached = endOfWrite_.load();
            const int pid = PidIn("client-pid");
            if (reached && pid > 0) ::kill(pid, SIGKILL);
            killed_ = true;  // the scanner goes on in every case
            ASSERT_TRUE(reached) << store.get().Describe();
            ASSERT_GT(pid, 0);
        } else {
            ASSERT_TRUE(std::filesystem::exists("echo-shown")) << store.get().Describe();
        }
        if (end == End::KilledDuringTheEcho) {
            const int pid = PidIn("echo-shown");
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
        }
        const vq4test::ChildEnd stored = store.get();
        if (beforeTheEcho) {
            EXPECT_FALSE(std::filesystem::exists("echo-shown"));
        }
        ASSERT_TRUE(stored.started);
        ASSERT_TRUE(emu_->WaitIdle());
        ASSERT_EQ(scanner_->Config().StoreCount(), 0) << stored.Describe();
    }

    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
    std::atomic<bool> endOfWrite_{false};  // the scanner has the end of the write
    std::atomic<bool> killed_{false};      // and may go on with it
};

class BrokenTransferTest : public BrokenTransferRig, public testing::WithParamInterface<End> {};

TEST_P(BrokenTransferTest, TheScannerKeepsItsConfigurationAndTheNextStartSaysSo) {
    const vq4emu::Bytes before = scanner_->Config().Image();

    // The store runs until the client ends where the case says.
    ASSERT_NO_FATAL_FAILURE(BreakOffAStore(GetParam()));

    // The next start reads the configuration: the scanner keeps the one it had, and the operator
    // hears that the transfer was not stored.
    const vq4test::ChildEnd next = RunClient({"load"});
    ASSERT_TRUE(next.Clean()) << next.Describe();
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Config().StoreCount(), 0);
    EXPECT_EQ(scanner_->Config().Image(), before);
    EXPECT_NE(next.output.find("LOAD 0"), std::string::npos) << next.output;
    EXPECT_NE(next.output.find(std::string("Transfer not stored: ") + kNotStored),
              std::string::npos)
        << next.output;

    // A separate reader finds the same configuration, and nothing more to tell.
    const vq4test::ChildEnd reader = RunClient({"load"});
    ASSERT_TRUE(reader.Clean()) << reader.Describe();
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Config().Image(), before);
    const size_t at = next.output.find("STARTING_TYPE=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(reader.output.find(next.output.substr(at, next.output.find('\n', at) - at)),
              std::string::npos)
        << reader.output;
    EXPECT_EQ(reader.output.find("Transfer not stored"), std::string::npos) << reader.output;
}

INSTANTIATE_TEST_SUITE_P(Ends, BrokenTransferTest,
                         testing::Values(End::KilledBeforeTheEcho, End::KilledDuringTheEcho,
                                         End::ExitInTheCallback),
                         [](const testing::TestParamInfo<End>& info) {
                             switch (info.param) {
                                 case End::KilledBeforeTheEcho:
                                     return std::string("KilledBeforeTheEcho");
                                 case End::KilledDuringTheEcho:
                                     return std::string("KilledDuringTheEcho");
                                 case End::ExitInTheCallback:
                                     break;
                             }
                             return std::string("ExitInTheCallback");
                         });

// How often the clients' output tells that the transfer was not stored.
int NotStoredTold(const std::string& output) {
    int n = 0;
    for (size_t at = 0; (at = output.find("Transfer not stored", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

// The record names the scanner it was written for. Another scanner on the port hears nothing of
// a transfer it never had; the record waits for its own scanner, which is told when it is back.
TEST_F(BrokenTransferRig, OnlyTheScannerOfTheBrokenTransferIsToldOfIt) {
    const vq4emu::Bytes before = scanner_->Config().Image();
    ASSERT_NO_FATAL_FAILURE(BreakOffAStore(End::KilledDuringTheEcho));

    // Another scanner takes the place on the line: its own serial number.
    scanner_->Diagnosis().SetItemText(3, "DEMO-000043");
    const vq4test::ChildEnd other = RunClient({"load"});
    ASSERT_TRUE(other.Clean()) << other.Describe();
    EXPECT_NE(other.output.find("LOAD 0"), std::string::npos) << other.output;
    EXPECT_EQ(NotStoredTold(other.output), 0) << other.output;

    // The scanner of the transfer is back: told once, with the configuration it kept.
    scanner_->Diagnosis().SetItemText(3, "DEMO-000042");
    const vq4test::ChildEnd own = RunClient({"load"});
    ASSERT_TRUE(own.Clean()) << own.Describe();
    EXPECT_EQ(NotStoredTold(own.output), 1) << own.output;
    const vq4test::ChildEnd again = RunClient({"load"});
    ASSERT_TRUE(again.Clean()) << again.Describe();
    EXPECT_EQ(NotStoredTold(again.output), 0) << again.output;
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Config().StoreCount(), 0);
    EXPECT_EQ(scanner_->Config().Image(), before);
}

// Something at the record's place that cannot be removed (here a folder with a file in it) is
// told once, as a record that cannot be read; the log says why it stays, and no later start
// tells of it again.
TEST_F(BrokenTransferRig, ARecordThatCannotBeRemovedIsToldOnceAndTheLogSaysWhy) {
    const std::filesystem::path record = RecordOfThePort();
    std::filesystem::create_directories(record);
    std::ofstream(record / "note.txt") << "the operator's own\n";
    const vq4emu::Bytes before = scanner_->Config().Image();

    const vq4test::ChildEnd first = RunClient({"load"});
    ASSERT_TRUE(first.Clean()) << first.Describe();
    EXPECT_NE(first.output.find("LOAD 0"), std::string::npos) << first.output;
    EXPECT_EQ(NotStoredTold(first.output), 1) << first.output;
    std::ifstream log(MscLogDirectory::Path() / "exception.log");
    std::string line;
    int why = 0;
    while (std::getline(log, line))
        why += line.find(record.string()) != std::string::npos &&
               line.find("Directory not empty") != std::string::npos;
    EXPECT_EQ(why, 1) << "the log does not say why the record stays";

    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const vq4test::ChildEnd next = RunClient({"load"});
        ASSERT_TRUE(next.Clean()) << next.Describe();
        EXPECT_NE(next.output.find("LOAD 0"), std::string::npos) << next.output;
        EXPECT_EQ(NotStoredTold(next.output), 0) << next.output;
    }
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Config().Image(), before);
    EXPECT_TRUE(std::filesystem::exists(record / "note.txt")) << "the folder is not ours to empty";
}

// A record of an older version names no scanner: on the safe side, it is told to whichever
// scanner the next start reads.
TEST_F(BrokenTransferRig, ARecordWithoutAScannerIsToldToTheScannerOnTheLine) {
    std::filesystem::create_directories(RecordOfThePort().parent_path());
    std::ofstream(RecordOfThePort()) << "echo=none\n";
    const vq4test::ChildEnd next = RunClient({"load"});
    ASSERT_TRUE(next.Clean()) << next.Describe();
    EXPECT_EQ(NotStoredTold(next.output), 1) << next.output;
    EXPECT_FALSE(std::filesystem::exists(RecordOfThePort()));
}

}  // namespace
