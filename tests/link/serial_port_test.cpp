#include "platform/serial_port.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "emulator/scanner_emulator.h"
#include "link/com_winnt_serial_itf.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link_test_util.h"
#include "support/program_end.h"

namespace {
using linktest::Bytes;
using Parameter = ComWinNTSerialItf::Parameter;

constexpr uint32_t kPort = 9;

// Reads the message of the exception a call throws.
template <class Ex, class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const Ex& e) {
        return e.GetMessage();
    }
    return "<nothing thrown>";
}

// Why port kPort cannot be opened, or "<nothing thrown>".
std::string OpenFailure() {
    return MessageOf<ComSerialItf::EX_ItfInitFailed>(
        [] { ComWinNTSerialItf itf(kPort, 57600, true); });
}

// What binds only an ordinary user (the exclusive flag, a file's rights) is asked in a child
// process as one: 1 the check held, 0 it did not, -1 no ordinary user can be taken here (a user
// namespace whose root is the only user it maps).
int HoldsForAnOrdinaryUser(bool (*check)()) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return 0;
    return WEXITSTATUS(status) == 2 ? -1 : WEXITSTATUS(status) == 0 ? 1 : 0;
}

TEST(ComParameterTest, FirstValueOutOfRangeNamesItself) {
    struct Case {
        uint32_t port, baud;
        uint8_t parity, stop, data;
        const char* name;
    } cases[] = {
        {0, 57600, 0, 1, 8, "serial-com"},      {129, 57600, 0, 1, 8, "serial-com"},
        {1, 1199, 0, 1, 8, "baudrate"},         {1, 768001, 0, 1, 8, "baudrate"},
        {1, 57600, 3, 1, 8, "parity"},          {1, 57600, 0, 0, 8, "start-stop bits"},
        {1, 57600, 0, 3, 8, "start-stop bits"}, {1, 57600, 0, 1, 4, "databits"},
        {1, 57600, 0, 1, 9, "databits"},        {0, 1, 3, 0, 4, "serial-com"},
        {1, 768001, 3, 0, 4, "baudrate"},
    };
    for (const auto& c : cases) {
        std::string msg = MessageOf<Parameter::EX_IllegalParameter>(
            [&] { Parameter(c.port, c.baud, c.parity, c.stop, c.data, true, true); });
        EXPECT_NE(
            msg.find(std::string("the given value of the parameter ") + c.name + " was invalid"),
            std::string::npos)
            << msg;
    }
    EXPECT_NO_THROW(Parameter(128, 768000, 2, 2, 5, false, false));
    EXPECT_NO_THROW(Parameter(1, 1200, 0, 1, 8, true, true));
}

TEST(ComParameterTest, TextFormRoundTrip) {
    Parameter p(1, 57600, 0, 1, 8, true, true);
    std::ostringstream os;
    p.Write(os);
    os << 255;  // the stream is decimal again afterwards
    EXPECT_EQ(os.str(), "{ 1, e100, 0, 1, 8, 1, 1 }255");

    Parameter q(5, 9600, 2, 2, 7, true, true);
    std::istringstream is("junk { 2, 4b00, 0, 1, 8 } 17");
    q.Read(is);
    EXPECT_EQ(q.GetPort(), 2u);
    EXPECT_EQ(q.GetBaudRate(), 19200u);
    EXPECT_EQ(q.GetParity(), 0);
    EXPECT_EQ(q.GetStopBits(), 1);
    EXPECT_EQ(q.GetDataBits(), 8);
    EXPECT_FALSE(q.UsesDTR());
    EXPECT_FALSE(q.UsesRTS());
    int after = 0;
    is >> after;
    EXPECT_EQ(after, 17);

    std::istringstream full("{ 1, e100, 0, 1, 8, 1, 0 }");
    q.Read(full);
    EXPECT_TRUE(q.UsesDTR());
    EXPECT_FALSE(q.UsesRTS());
}

TEST(ComParameterTest, MalformedTextIsRefused) {
    for (const char* text :
         {"{ 2, 4b00, 0, 1, 8 ;", "{ 2, 4b00, 0, 1 }", "{ 2 4b00, 0, 1, 8 }", "{ 2, zz, 0, 1, 8 }",
          "2, 4b00, 0, 1, 8 }", "{ 2, 4b00, 0, 1, 8, 1 }", ""}) {
        Parameter q(1, 57600, 0, 1, 8, true, true);
        std::istringstream is(text);
        EXPECT_THROW(q.Read(is), Parameter::EX_ErrorWhileLoading) << text;
    }
}

// A real serial interface on the emulator's pseudo terminal.
class SerialLineTest : public testing::Test {
  protected:
    void SetUp() override {
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 0;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        serialPortSetDeviceOverride(kPort, emu_->SlavePath());
    }
    void TearDown() override {
        serialPortSetDeviceOverride(kPort, "");
        emu_.reset();
    }
    linktest::FastTiming timing_;
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
};

TEST_F(SerialLineTest, OpensThePortOfTheMapAndCarriesBytesBothWays) {
    ComWinNTSerialItf itf(kPort, 57600, true);
    EXPECT_TRUE(itf.IsOpen());
    EXPECT_EQ(itf.GetDescription(), "Com 9 [57600baud/8N1]");
    EXPECT_EQ(itf.GetDevicePath(), emu_->SlavePath());
    itf.SetReadTimeout(50);
    EXPECT_EQ(itf.GetReadTimeout(), 50);

    Bytes request = {0, 0, 0x40, 0x01, 0x41, 0, 0, 0};
    EXPECT_EQ(itf.Write(request.data(), static_cast<uint32_t>(request.size())), request.size());
    ASSERT_TRUE(emu_->WaitForRequest(0x40, vq4test::kWaitMs));

    emu_->SendRaw({1, 2, 3});
    ASSERT_TRUE(linktest::WaitUntil([&] { return itf.HasInput(); }));
    uint8_t buf[16];
    uint32_t n = itf.Read(buf, sizeof(buf));
    ASSERT_GE(n, 1u);
    Bytes got(buf, buf + n);
    while (got.size() < 3) got.push_back(itf.ReadByte());
    EXPECT_EQ(got, (Bytes{1, 2, 3}));

    // Nothing waiting: a read returns empty after the read time-out.
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf.Read(buf, sizeof(buf)), 0u);
    EXPECT_GE(linktest::ElapsedMs(t0), 40);

    EXPECT_THROW(itf.Read(buf, 8193), ComSerialItf::EX_ReadError);
    EXPECT_THROW(itf.Read(nullptr, 1), ComSerialItf::EX_ReadError);
}

TEST_F(SerialLineTest, InputPollWaitsForThePortLock) {
    ComWinNTSerialItf itf(kPort, 57600, true);
    // Whoever holds the port (a writer, a reopen closing the line) keeps the poll out.
    itf.Lock();
    std::atomic<bool> polled{false};
    std::thread reader([&] {
        (void)itf.HasInput();
        polled = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // shows that nothing happens
    EXPECT_FALSE(polled.load());
    itf.Unlock();
    EXPECT_TRUE(linktest::WaitUntil([&] { return polled.load(); }, std::chrono::seconds(30)));
    reader.join();
}

TEST_F(SerialLineTest, TheReadThreadWakesWhenBytesArriveAndStopsAtOnce) {
    // A read time-out far beyond the deadlines below: only a thread that waits on the line
    // itself, not on its time-out, can meet them.
    ComWinNTSerialItf itf(kPort, 57600, true);
    itf.SetReadTimeout(10000);
    linktest::RecordingProtocol protocol(&itf);
    emu_->SendRaw({1});
    itf.StartReading();
    ASSERT_TRUE(linktest::WaitUntil([&] { return protocol.Chunks().size() == 1; }));
    // The line is empty now: the thread goes to sleep before the next bytes come.
    const pid_t reader = protocol.ReaderTid();
    ASSERT_TRUE(linktest::WaitUntil([&] { return linktest::IsThreadBlocked(reader); }));

    emu_->SendRaw({2, 3});
    EXPECT_TRUE(linktest::WaitUntil([&] { return protocol.Chunks().size() >= 2; },
                                    std::chrono::seconds(5)));
    ASSERT_TRUE(linktest::WaitUntil([&] {
        Bytes all;
        for (const Bytes& c : protocol.Chunks()) all.insert(all.end(), c.begin(), c.end());
        return all == Bytes{1, 2, 3};
    }));

    // Stopped while it waits: the stop does not sit out the time-out either.
    ASSERT_TRUE(linktest::WaitUntil([&] { return linktest::IsThreadBlocked(reader); }));
    auto t0 = linktest::Clock::now();
    itf.StopReading();
    EXPECT_LT(linktest::ElapsedMs(t0), 5000);
}

// The line of the program's stream, with the calls the read thread makes into it counted.
class CountingLine : public ComWinNTSerialItf {
  public:
    CountingLine() : ComWinNTSerialItf(kPort, 57600, true) {}
    ~CountingLine() override {
        PauseReading();
        DeleteReadThread();
    }
    bool HasInput() override {
        ++inputPolls;
        return ComWinNTSerialItf::HasInput();
    }
    uint32_t Read(uint8_t* buffer, uint32_t count) override {
        ++reads;
        return ComWinNTSerialItf::Read(buffer, count);
    }
    std::atomic<int> inputPolls{0};
    std::atomic<int> reads{0};
};

TEST_F(SerialLineTest, TheReadThreadCallsThePortOncePerFrame) {
    // A stream as the demo scanner writes it, each frame in one write: measurement frames of
    // the demo's length with a keep-alive after every fifth. Each frame is taken in before the
    // next goes out, so that every frame is a wake of its own, as at 25 frames a second.
    CountingLine itf;
    itf.SetReadTimeout(600000);  // no wait ends by its time-out: only frames wake the thread
    linktest::RecordingProtocol protocol(&itf);
    itf.StartReading();
    auto received = [&protocol] {
        size_t n = 0;
        for (const Bytes& c : protocol.Chunks()) n += c.size();
        return n;
    };
    Bytes data = {4, 0, 1, 2, 17};
    for (int i = 0; i < 133; ++i) data.insert(data.end(), {0x0D, static_cast<uint8_t>(i)});
    Bytes measurement;
    PtkVQ4Frame::Build(0x21, data.data(), data.size(), nullptr, 0, false, measurement);

    // The first frame wakes a thread that has settled into its wait.
    emu_->SendRaw(measurement);
    size_t sent = measurement.size();
    ASSERT_TRUE(linktest::WaitUntil([&] { return received() == sent; }));
    const int inputPollsBefore = itf.inputPolls.load();
    const int readsBefore = itf.reads.load();
    int frames = 0;
    for (int i = 1; i <= 30; ++i) {
        const Bytes& frame = (i % 6 == 0) ? linktest::kKeepAlive : measurement;
        emu_->SendRaw(frame);
        sent += frame.size();
        ++frames;
        ASSERT_TRUE(linktest::WaitUntil([&] { return received() == sent; })) << "frame " << i;
    }
    // One read per frame, and no look at the port beside it: the wait already said that input
    // is there.
    EXPECT_EQ(itf.reads.load() - readsBefore, frames);
    EXPECT_EQ(itf.inputPolls.load() - inputPollsBefore, 0);
}

TEST_F(SerialLineTest, TimeoutsFollowTheirModes) {
    auto itf = std::make_unique<ComWinNTSerialItf>(kPort, 57600, true);
    EXPECT_EQ(itf->GetTimeoutMode(), ComWinNTSerialItf::TimeoutMode::ReadTimeout);
    itf->SetReadTimeoutForBytes(100);  // 100 bytes at 57600 baud
    EXPECT_EQ(itf->GetReadTimeout(), 19);
    itf->DisableReadTimeout();
    EXPECT_EQ(itf->GetTimeoutMode(), ComWinNTSerialItf::TimeoutMode::NoTimeouts);
    itf->SetReadTimeout(77);  // no effect without read time-outs
    EXPECT_EQ(itf->GetReadTimeout(), 19);
    EXPECT_EQ(itf->GetTimeoutMode(), ComWinNTSerialItf::TimeoutMode::NoTimeouts);

    // Opened without read time-outs, a read returns at once with what is waiting.
    itf.reset();
    itf = std::make_unique<ComWinNTSerialItf>(kPort, 19200, false);
    EXPECT_EQ(itf->GetTimeoutMode(), ComWinNTSerialItf::TimeoutMode::Immediate);
    uint8_t buf[4];
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf->Read(buf, 4), 0u);
    EXPECT_LT(linktest::ElapsedMs(t0), 10000);  // a blocking read would wait for ever
}

TEST_F(SerialLineTest, WriteDelayPausesAfterEveryByte) {
    ComWinNTSerialItf itf(kPort, 57600, true);
    itf.SetWriteDelay(40);
    Bytes three = {0x11, 0x22, 0x33};
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf.Write(three.data(), 3), 3u);
    EXPECT_GE(linktest::ElapsedMs(t0), 3 * 40 - 5);
}

// What the program's end does to a paced send: a frame on its way when the end comes stops at its
// next byte (the scanner drops a frame it never got whole), and a frame begun after the end (one
// the end itself sends, giving up a pending write) goes out whole. The bytes are counted on the
// far end of a line of the test's own: at most the one on its way arrives after the end, however
// late the end comes; without the end the rest of the frame follows at its pace.
TEST(PacedSendTest, EndStopsTheFrameOnItsWayAtItsNextByteButNotOneBegunAfterIt) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char name[128] = {};
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    serialPortSetDeviceOverride(kPort, name);
    // The bytes that arrived at the far end so far.
    Bytes arrived;
    const auto take = [&] {
        uint8_t buf[256];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            arrived.insert(arrived.end(), buf, buf + n);
        return arrived.size();
    };
    const Bytes frame = {0, 0, 0x15, 0x41, 0, 3, 0x57, 0, 0, 0};
    {
        ComWinNTSerialItf itf(kPort, 57600, true);
        take();
        arrived.clear();
        itf.SetWriteDelay(3000);
        std::atomic<int> outcome{0};  // 1 sent whole, 2 ended by the end, 3 failed otherwise
        std::thread send([&] {
            try {
                itf.Write(frame.data(), static_cast<uint32_t>(frame.size()));
                outcome = 1;
            } catch (const MscCallEnded&) {
                outcome = MscCallWaits::CutHere() ? 2 : 3;
            } catch (...) {
                outcome = 3;
            }
        });
        ASSERT_TRUE(linktest::WaitUntil([&] { return take() >= 1; }));
        vq4test::ScopedProgramEnd end;
        const size_t atEnd = take();
        EXPECT_TRUE(linktest::WaitUntil([&] { return outcome.load() != 0; }));
        send.join();
        take();
        EXPECT_EQ(outcome.load(), 2);
        EXPECT_LE(arrived.size() - atEnd, 1u) << arrived.size() << " of " << frame.size();
        EXPECT_LT(arrived.size(), frame.size());

        // Begun after the end: whole, at the pace the scanner needs.
        arrived.clear();
        itf.SetWriteDelay(20);
        const auto t0 = linktest::Clock::now();
        EXPECT_EQ(itf.Write(frame.data(), static_cast<uint32_t>(frame.size())), frame.size());
        EXPECT_GE(linktest::ElapsedMs(t0), static_cast<long>(frame.size()) * 20 - 5);
        ASSERT_TRUE(linktest::WaitUntil([&] { return take() >= frame.size(); }));
        EXPECT_EQ(arrived, frame);
    }
    serialPortSetDeviceOverride(kPort, "");
    ::close(master);
}

TEST_F(SerialLineTest, LineCannotBeOpenedTwice) {
    ComWinNTSerialItf itf(kPort, 57600, true);
    static const std::string expected =
        "COM9: cannot open serial interface: Device or resource busy";
    if (geteuid() != 0) {
        const std::string msg = OpenFailure();
        EXPECT_NE(msg.find(expected), std::string::npos) << msg;
        return;
    }
    // The flag does not bind the administrator's right: try as an ordinary user first (a second
    // open that succeeds here would take the line from the first). Root inside a user namespace
    // has that right only there: the flag binds it, and it may have no ordinary user to become.
    ASSERT_EQ(::chmod(emu_->SlavePath().c_str(), 0666), 0);
    int held =
        HoldsForAnOrdinaryUser([] { return OpenFailure().find(expected) != std::string::npos; });
    if (held < 0 && OpenFailure().find(expected) != std::string::npos) held = 1;
    if (held < 0) GTEST_SKIP() << "no ordinary user to try the second open as";
    EXPECT_EQ(held, 1);
}

TEST_F(SerialLineTest, FailedReopenKeepsTheOldLineOpenAndReading) {
    linktest::FakeSerialItf unused;
    ComWinNTSerialItf itf(kPort, 57600, true);
    itf.SetReadTimeout(5);
    PtkVQ4Interface link(&itf, nullptr, nullptr, nullptr, nullptr, nullptr);
    link.Start();
    serialPortSetDeviceOverride(kPort + 3, "/nonexistent/tty-for-a-test");
    std::string msg =
        MessageOf<ComSerialItf::EX_ItfInitFailed>([&] { itf.Reopen(kPort + 3, 9600); });
    serialPortSetDeviceOverride(kPort + 3, "");
    EXPECT_NE(msg.find("COM12: cannot open serial interface: No such file or directory"),
              std::string::npos)
        << msg;
    EXPECT_TRUE(itf.IsOpen());
    EXPECT_EQ(itf.GetParameter().GetPort(), kPort);
    EXPECT_EQ(itf.GetParameter().GetBaudRate(), 57600u);
    EXPECT_TRUE(itf.IsReadingEnabled());
    // Still reading: a keep-alive brings the link up.
    emu_->SetKeepAliveInterval(10);
    auto& check = link.GetVQ4Protocol()->GetCheckConnection();
    EXPECT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkUp; }));

    // Bad values are refused before anything is closed.
    EXPECT_THROW(itf.Reopen(0, 9600), ComWinNTSerialItf::Parameter::EX_IllegalParameter);
    EXPECT_TRUE(itf.IsOpen());

    // A good reopen switches the rate and reads on.
    itf.Reopen(kPort, 109714);
    EXPECT_EQ(itf.GetDescription(), "Com 9 [109714baud/8N1]");
    EXPECT_EQ(itf.GetReadTimeout(), 5);
    EXPECT_TRUE(itf.IsReadingStarted());
    link.Stop();
}

TEST_F(SerialLineTest, NonStandardRatesReachTheLine) {
    SerialPort port;
    ASSERT_TRUE(port.Open(emu_->SlavePath()));
    SerialPort::LineSettings s;
    s.baudRate = 109714;
    s.parity = 2;
    s.stopBits = 2;
    s.dataBits = 7;
    ASSERT_EQ(port.Configure(s), 0);
    // Asked through the port's own descriptor: a second open is refused while it holds the line.
    struct termios2 tio;
    ASSERT_EQ(ioctl(port.Descriptor(), TCGETS2, &tio), 0);
    EXPECT_EQ(tio.c_ospeed, 109714u);
    EXPECT_EQ(tio.c_ispeed, 109714u);
    // A pseudo terminal keeps 8 data bits without parity whatever it is told.
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
}

TEST(SerialPortErrorTest, MissingDeviceAndMissingRightsSayWhy) {
    serialPortSetDeviceOverride(kPort, "/nonexistent/ttyX");
    std::string msg = MessageOf<ComSerialItf::EX_ItfInitFailed>(
        [] { ComWinNTSerialItf itf(kPort, 57600, true); });
    EXPECT_NE(msg.find("COM9: cannot open serial interface: No such file or directory"),
              std::string::npos)
        << msg;
    EXPECT_NE(msg.find("/nonexistent/ttyX"), std::string::npos) << msg;

    // A device the user may not open: "Permission denied" in the message.
    std::string path = "locked-device";
    { std::ofstream(path) << "x"; }
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    serialPortSetDeviceOverride(kPort, path);
    msg = OpenFailure();
    const bool refusedHere = msg.find("Permission denied") != std::string::npos;
    // A user with the administrator's right opens it all the same: ask as an ordinary user.
    const int held =
        refusedHere || geteuid() != 0 ? (refusedHere ? 1 : 0) : HoldsForAnOrdinaryUser([] {
            return OpenFailure().find("Permission denied") != std::string::npos;
        });
    serialPortSetDeviceOverride(kPort, "");
    ::unlink(path.c_str());
    if (held < 0) GTEST_SKIP() << "no ordinary user to try the locked device as";
    EXPECT_EQ(held, 1) << msg;
}

// A read of a line whose far end hung up fails in every time-out mode instead of reading
// nothing for ever: the read runs in a child, which is ended if it has not returned by the
// deadline.
TEST(SerialPortErrorTest, AReadOfAHungUpLineFailsInEveryTimeoutMode) {
    for (const int timeoutMs : {-1, 0, 100}) {
        SCOPED_TRACE("time-out " + std::to_string(timeoutMs));
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        SerialPort port;
        ASSERT_TRUE(port.Open(slave));
        ASSERT_EQ(port.Configure({}), 0);
        ::close(master);  // the far end goes away

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            uint8_t buffer[16];
            _exit(port.Read(buffer, sizeof buffer, timeoutMs) == -1 ? 0 : 1);
        }
        int status = 0;
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            struct pollfd none = {-1, 0, 0};
            ::poll(&none, 0, 20);  // the child's end is not a descriptor to wait on
        }
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the read did not return within 60 s";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the read did not fail";
    }
}

TEST(SerialPortErrorTest, PortNumbersMapToDevicePaths) {
    EXPECT_EQ(serialPortDevicePath(0), "");
    serialPortSetDeviceOverride(3, "/dev/pts/77");
    EXPECT_EQ(serialPortDevicePath(3), "/dev/pts/77");
    serialPortSetDeviceOverride(3, "");
    EXPECT_EQ(serialPortDevicePath(3), "/dev/ttyS2");  // the test's settings store is empty
}

}  // namespace
