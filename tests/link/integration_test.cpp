// The link end to end: exported functions, real termios port, protocol engine and status model
// against the scanner emulator on a pseudo terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/scanner_emulator.h"
#include "exports/ptkvqinterface_module.h"
#include "foundation/err_handling.h"
#include "foundation/log_directory.h"
#include "foundation/msc_single_instance.h"
#include "link/com_winnt_serial_itf.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4_interface.h"
#include "link_test_util.h"
#include "platform/registry.h"
#include "platform/serial_port.h"
#include "status/sts_vq4_info.h"
#include "vq4/mscinterface.h"
#include "vq4/ptkvqinterface.h"

namespace {
using linktest::Bytes;
using linktest::WaitUntil;

constexpr unsigned char kPort = 4;
constexpr int kReadTimeoutMs = 5;

std::mutex g_mutex;
std::vector<uint8_t> g_callbackIds;
void RecordMessage(const PtkMessage* m) {
    std::unique_ptr<const PtkMessage> owned(m);
    std::lock_guard<std::mutex> lk(g_mutex);
    g_callbackIds.push_back(dynamic_cast<const PtkVQ4Message*>(m)->GetId());
}

PtkVQ4Interface* Link() {
    return dynamic_cast<PtkVQ4Interface*>(MscSingleInstance<PtkInterface>::GetUser().Get());
}

ComWinNTSerialItf* Port() {
    return dynamic_cast<ComWinNTSerialItf*>(Link()->GetSerialItf());
}

class LinkIntegrationTest : public testing::Test {
  protected:
    void SetUp() override {
        g_callbackIds.clear();
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 20;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        // Process-local: the tests of this program may run side by side on one settings store.
        serialPortSetDeviceOverride(kPort, emu_->SlavePath());
    }
    void TearDown() override {
        EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
        serialPortSetDeviceOverride(kPort, "");
        emu_.reset();
    }
    bool Init(int lineType = 232) {
        return initPtkVQInterfaceDLL(kPort, 57600, lineType, kReadTimeoutMs) == 0;
    }
    bool WaitConnected(bool connected) {
        return WaitUntil([&] { return sts_.IsConnected() == connected; });
    }

    linktest::FastTiming timing_;
    StsVQ4Info sts_;
    // An error handler of a test outlives the link: the read thread may report into it until
    // the tear-down has shut the link down.
    std::unique_ptr<ErrHandling> errors_;
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
};

TEST_F(LinkIntegrationTest, ConnectionComesUpInTheStatusModelAndGoesAwayWithDone) {
    EXPECT_EQ(ptkSetCommParameter(kPort, 57600, 232), -2);
    emu_->SetStatus(3, 0x21, 0x0A);
    ASSERT_TRUE(Init());
    EXPECT_TRUE(ptkIsLinkInitialised());
    EXPECT_EQ(initPtkVQInterfaceDLL(kPort, 57600, 232, kReadTimeoutMs), 0);  // already running
    ASSERT_TRUE(WaitConnected(true));
    ASSERT_TRUE(WaitUntil([&] { return sts_.GetOperationMode() == 3; }));
    EXPECT_TRUE(sts_.IsPSFFlag1());
    EXPECT_TRUE(sts_.IsPSFFlag2());
    EXPECT_EQ(sts_.GetSelectedField1(), 2);
    EXPECT_EQ(sts_.GetSelectedField2(), 1);
    EXPECT_EQ(Port()->GetDevicePath(), emu_->SlavePath());
    EXPECT_EQ(Port()->GetReadTimeout(), kReadTimeoutMs);

    EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
    EXPECT_FALSE(ptkIsLinkInitialised());
    EXPECT_FALSE(MscSingleInstance<PtkInterface>::Exists());
    EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
    EXPECT_EQ(ptkSetCommParameter(kPort, 57600, 232), -2);
}

TEST_F(LinkIntegrationTest, PortMapOfTheSettingsStoreNamesTheDevice) {
    // The way a user points a port number at a device; no other test uses this number.
    constexpr unsigned char kMappedPort = 41;
    ASSERT_TRUE(SetSerialPortDevice(kMappedPort, emu_->SlavePath()));
    EXPECT_EQ(initPtkVQInterfaceDLL(kMappedPort, 57600, 232, kReadTimeoutMs), 0);
    SetSerialPortDevice(kMappedPort, "");
    EXPECT_EQ(Port()->GetDevicePath(), emu_->SlavePath());
    EXPECT_TRUE(WaitConnected(true));
}

TEST_F(LinkIntegrationTest, LineTypeDecidesTheModemLines) {
    ASSERT_TRUE(Init(PTK_LINE_RS422));
    EXPECT_FALSE(Port()->IsDTROn());
    EXPECT_FALSE(Port()->IsRTSOn());
    EXPECT_EQ(ptkSetCommParameter(kPort, 38400, 232), 0);
    EXPECT_TRUE(Port()->IsDTROn());
    EXPECT_TRUE(Port()->IsRTSOn());
    EXPECT_EQ(Port()->GetParameter().GetBaudRate(), 38400u);
    EXPECT_EQ(ptkSetCommParameter(kPort, 38400, PTK_LINE_RS422), 0);
    EXPECT_FALSE(Port()->IsDTROn());
    // A port that cannot be opened: -1, and the old line keeps running.
    serialPortSetDeviceOverride(kPort + 1, "/nonexistent/tty-for-a-test");
    EXPECT_EQ(ptkSetCommParameter(kPort + 1, 38400, 232), -1);
    serialPortSetDeviceOverride(kPort + 1, "");
    EXPECT_EQ(Port()->GetParameter().GetPort(), kPort);
    ASSERT_TRUE(WaitConnected(true));
}

TEST_F(LinkIntegrationTest, AcknowledgedRequestCarriesItsPaddedExtraBytes) {
    ASSERT_TRUE(Init());
    PtkVQ4OutputMessage m(0x15, {0x00, 0x03}, {'p', 'w'}, 1);
    EXPECT_EQ(Link()->SendMessage(&m, 0), 1);
    vq4emu::Request r;
    ASSERT_TRUE(emu_->WaitForRequest(0x15, vq4test::kWaitMs, &r));
    EXPECT_TRUE(r.checksumOk);
    EXPECT_TRUE(r.frame.ackRequested);
    EXPECT_EQ(r.frame.data, (Bytes{0x00, 0x03}));
    EXPECT_EQ(r.frame.extra, (Bytes{'p', 'w', 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}));
}

TEST_F(LinkIntegrationTest, NakAndMissingAcknowledgement) {
    ASSERT_TRUE(Init());
    PtkVQ4OutputMessage m(0x52, {}, {}, 1);
    emu_->NakNext(1);
    EXPECT_EQ(Link()->SendMessage(&m, 0), 255);
    emu_->WithholdAcks(1);
    EXPECT_EQ(Link()->SendMessage(&m, 0), 254);
    EXPECT_EQ(Link()->SendMessage(&m, 0), 1);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(emu_->CountReceived(0x52), 3);
}

TEST_F(LinkIntegrationTest, RequestResponseUnderTheSystemLockHandsForeignMessagesBack) {
    emu_->SetHandler(0x40, [](const vq4emu::Request& req, vq4emu::Responder& out) {
        out.Reply(0x21, {0x08, 0x01, 0x02});
        out.Reply(0x53, {0x00, 0x07, 0x00, 0x01, 0x00, 0x02});
        out.Reply(0x41, {req.frame.data.at(0), 0x55});
    });
    ASSERT_TRUE(Init());
    PtkVQ4Interface* link = Link();
    auto saved = link->GetMessageCallback();
    link->SetMessageCallback(&RecordMessage);

    link->LockSystem();
    link->StartQueueing();
    link->SetWaitTime(2000);
    PtkVQ4OutputMessage request(0x40, {0x2A}, {}, 0);
    ASSERT_EQ(link->SendMessage(&request, 0), 1);
    Bytes answer;
    int foreign = 0;
    for (;;) {
        std::unique_ptr<const PtkMessage> m(link->WaitForMessage());
        ASSERT_TRUE(m) << "no answer within the wait time";
        auto* vq4 = dynamic_cast<const PtkVQ4Message*>(m.get());
        if (vq4->GetId() == 0x41) {
            answer = vq4->GetData();
            break;
        }
        link->HandBackMessage(m.release());
        ++foreign;
    }
    link->StopQueueing();
    link->UnlockSystem();
    link->SetMessageCallback(saved);

    EXPECT_EQ(answer, (Bytes{0x2A, 0x55}));
    EXPECT_EQ(foreign, 2);
    std::lock_guard<std::mutex> lk(g_mutex);
    EXPECT_EQ(g_callbackIds, (std::vector<uint8_t>{0x21, 0x53}));
}

TEST_F(LinkIntegrationTest, SilentLinkIsLostAndComesBack) {
    emu_->SetStatus(2, 0x01, 0x00);
    ASSERT_TRUE(Init());
    ASSERT_TRUE(WaitConnected(true));
    ASSERT_TRUE(WaitUntil([&] { return sts_.GetOperationMode() == 2; }));
    emu_->SetSilent(true);
    ASSERT_TRUE(WaitConnected(false));
    EXPECT_EQ(sts_.GetOperationMode(), 255);  // the decoded status is forgotten
    emu_->SetSilent(false);
    ASSERT_TRUE(WaitConnected(true));
    ASSERT_TRUE(WaitUntil([&] { return sts_.GetOperationMode() == 2; }));
}

// A pulled cable: the scanner's terminal closes, the port's name goes away, and the scanner
// comes back on a new terminal under the port's name. The link drops the dead device and opens
// the port again by its name, without waiting for the port settings to be confirmed again.
TEST_F(LinkIntegrationTest, PulledCableIsOpenedAgainByThePortsName) {
    const struct {
        const char* name;
        unsigned char port;  // no other test uses these numbers
        bool symbolicLink;   // the map names a link (as /dev/serial/by-id/ does) that is
                             // removed and then points at the new terminal; else the map entry
                             // is removed and entered anew (a scanner program that restarts)
    } cases[] = {
        {"a symbolic link that is removed and points at the new terminal", 42, true},
        {"a map entry that is removed and names the new terminal", 43, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = std::string("scanner-") + std::to_string(c.port);
        std::remove(link.c_str());
        auto pointAt = [&](const std::string& device) {
            const std::string next = link + ".new";
            std::remove(next.c_str());
            return ::symlink(device.c_str(), next.c_str()) == 0 &&
                   std::rename(next.c_str(), link.c_str()) == 0;
        };
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 20;
        auto first = std::make_unique<vq4emu::ScannerEmulator>(o);
        ASSERT_TRUE(first->Start()) << first->Error();
        if (c.symbolicLink) {
            ASSERT_TRUE(pointAt(first->SlavePath()));
            ASSERT_TRUE(SetSerialPortDevice(c.port, link));
        } else {
            ASSERT_TRUE(SetSerialPortDevice(c.port, first->SlavePath()));
        }
        ASSERT_EQ(initPtkVQInterfaceDLL(c.port, 57600, 232, kReadTimeoutMs), 0);
        ASSERT_TRUE(WaitConnected(true));
        const std::string name = c.symbolicLink ? link : first->SlavePath();
        EXPECT_EQ(Port()->GetDevicePath(), name);

        // Started before the first goes, so that it is on another terminal.
        auto second = std::make_unique<vq4emu::ScannerEmulator>(o);
        ASSERT_TRUE(second->Start()) << second->Error();
        first->Unplug();
        if (c.symbolicLink)
            std::remove(link.c_str());
        else
            SetSerialPortDevice(c.port, "");
        // The dead device is let go, and nothing else is opened in its place.
        ASSERT_TRUE(WaitUntil([] { return !Port()->IsOpen(); }));
        ASSERT_TRUE(WaitConnected(false));
        EXPECT_FALSE(Port()->IsOpen());

        if (c.symbolicLink)
            ASSERT_TRUE(pointAt(second->SlavePath()));
        else
            ASSERT_TRUE(SetSerialPortDevice(c.port, second->SlavePath()));
        ASSERT_TRUE(WaitConnected(true));
        EXPECT_EQ(Port()->GetDevicePath(), c.symbolicLink ? link : second->SlavePath());
        EXPECT_NE(Port()->GetDevicePath(), DefaultSerialPortDevice(c.port));
        // The link carries frames both ways on the new terminal.
        PtkVQ4OutputMessage m(0x15, {0x00, 0x03}, {}, 1);
        EXPECT_EQ(Link()->SendMessage(&m, 0), 1);
        EXPECT_TRUE(second->WaitForRequest(0x15, vq4test::kWaitMs));

        EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
        SetSerialPortDevice(c.port, "");
        std::remove(link.c_str());
        second.reset();
        first.reset();
    }
}

TEST_F(LinkIntegrationTest, UnpluggedLineNeitherCrashesNorHangs) {
    ASSERT_TRUE(Init());
    ASSERT_TRUE(WaitConnected(true));
    emu_->Unplug();
    ASSERT_TRUE(WaitConnected(false));
    auto send = std::async(std::launch::async, [] {
        PtkVQ4OutputMessage m(0x11, {}, {}, 1);
        try {
            return static_cast<int>(Link()->SendMessage(&m, 0));
        } catch (const ComSerialItf::EX_WriteError&) {
            return -1;
        }
    });
    ASSERT_EQ(send.wait_for(vq4test::kWaitDeadline), std::future_status::ready);
    EXPECT_EQ(send.get(), -1);
    auto done = std::async(std::launch::async, [] { return donePtkVQInterfaceDLL(); });
    ASSERT_EQ(done.wait_for(vq4test::kWaitDeadline), std::future_status::ready);
    EXPECT_EQ(done.get(), 0);
}

TEST_F(LinkIntegrationTest, ErrorsReachTheErrorHandlerExceptChecksumErrors) {
    errors_ = std::make_unique<ErrHandling>("error.log", nullptr);
    ErrHandling& handler = *errors_;
    ASSERT_TRUE(Init());
    ASSERT_TRUE(WaitConnected(true));
    // The three damaged frames must be out before the acknowledgement below, or it would be
    // damaged too and never reach the handler.
    const int before = emu_->FramesSent();
    emu_->CorruptNextChecksums(3);
    ASSERT_TRUE(WaitUntil([&] { return emu_->FramesSent() > before + 4; }));
    EXPECT_EQ(handler.GetTotalCount(), 0);
    EXPECT_FALSE(sts_.HasError());

    emu_->Send(emu_->MakeFrame(0x16));  // an acknowledgement nobody waits for
    ASSERT_TRUE(WaitUntil([&] { return handler.GetTotalCount() == 1; }));
    ErrHandling::Iterator it(handler);
    const auto* record = it.Next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetNumber(), 1);
    EXPECT_EQ(record->GetText(),
              "communication-error ( number: 1004[no wait for ack - but ack received] )");
    EXPECT_TRUE(sts_.HasError());
}

TEST_F(LinkIntegrationTest, PortThatCannotBeOpenedFailsTheInitAndLeavesNothingBehind) {
    serialPortSetDeviceOverride(kPort, "/nonexistent/tty-for-a-test");
    EXPECT_EQ(initPtkVQInterfaceDLL(kPort, 57600, 232, kReadTimeoutMs), -1);
    EXPECT_FALSE(ptkIsLinkInitialised());
    EXPECT_FALSE(MscSingleInstance<PtkInterface>::Exists());
    std::ifstream log(MscLogDirectory::Path() / "exception.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("ComSerialItf::EX_ItfInitFailed"), std::string::npos);
    EXPECT_NE(text.str().find("COM4: cannot open serial interface: No such file or directory"),
              std::string::npos);
    // The operator corrects the port and starts again.
    serialPortSetDeviceOverride(kPort, emu_->SlavePath());
    ASSERT_TRUE(Init());
    EXPECT_TRUE(WaitConnected(true));
}

TEST(LinkSimulatedSourceTest, SimulatedScannerOpensNoPortAndKeepsTheLinkUp) {
    linktest::FastTiming timing;
    StsVQ4Info sts;
    ASSERT_EQ(initMiscDLL(), 0);
    const char* argv[] = {"vq4_hmi", "-source", "simulate"};
    ASSERT_EQ(mscAnalyzeCommandline(3, argv), 0);
    ASSERT_EQ(mscGetSerialItfSource(), 2);
    // Port 77 maps to nothing that exists: the simulated scanner must not try it.
    EXPECT_EQ(initPtkVQInterfaceDLL(77, 57600, 232, kReadTimeoutMs), 0);
    EXPECT_EQ(Link()->GetSerialItf()->GetDescription(), "simulated serial Interface for VQ4");
    EXPECT_TRUE(WaitUntil([&] { return sts.IsConnected(); }));
    EXPECT_EQ(ptkSetCommParameter(78, 9600, 422), 0);
    EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
    EXPECT_EQ(doneMiscDLL(), 0);
}

}  // namespace
