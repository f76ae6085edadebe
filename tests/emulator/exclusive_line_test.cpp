// The PC holds the demo scanner's line for its exclusive use while it runs, as it holds a serial
// port. A serial port is free again once the PC is gone, also when it was killed; so must the
// emulator's terminal be, although the emulator keeps its own end of it open.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "emulator/scanner_emulator.h"
#include "support/wait.h"

namespace {

// Whether the line is held for exclusive use, asked as the next start would meet it: 1 or 0,
// or -errno. An ordinary user's open is refused as busy while the flag is on; the super user's
// is not, so for it the flag itself is read.
int Exclusive(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY ? 1 : -errno;
    int flag = 0;
    const int r = ::ioctl(fd, TIOCGEXCL, &flag);
    const int error = errno;
    ::close(fd);
    return r == 0 ? (flag != 0 ? 1 : 0) : -error;
}

// A PC that opens the line for its exclusive use, as the link does, and waits to be killed.
pid_t StartHolder(const std::string& device, int ready) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const char ok = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? 1 : 0;
    (void)!::write(ready, &ok, 1);
    for (;;) ::pause();
}

TEST(ExclusiveLineTest, AKilledPcLeavesTheLineFreeForTheNextStart) {
    vq4emu::ScannerEmulator emu;
    ASSERT_TRUE(emu.Start()) << emu.Error();
    const std::string device = emu.SlavePath();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pc = StartHolder(device, pipeFds[1]);
    ASSERT_GT(pc, 0);
    char ok = 0;
    ASSERT_EQ(::read(pipeFds[0], &ok, 1), 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ASSERT_EQ(ok, 1);

    // While the PC lives the line stays its own, also when someone else looks at it.
    EXPECT_EQ(Exclusive(device), 1);
    EXPECT_EQ(Exclusive(device), 1);

    ASSERT_EQ(::kill(pc, SIGKILL), 0);
    ASSERT_EQ(::waitpid(pc, nullptr, 0), pc);
    EXPECT_TRUE(vq4test::WaitUntil([&] { return Exclusive(device) == 0; }))
        << "the line stays busy: " << Exclusive(device);
    emu.Stop();
}

}  // namespace
