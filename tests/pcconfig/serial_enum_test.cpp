// The serial port list: what each device node tells without opening it, the numbers the ports
// get from the port map, the system's list and the port in use, and the reason shown for a
// port that cannot be opened.

#include "platform/serial_enum.h"

#include <errno.h>
#include <sys/stat.h>

#include "pcconfig_test_util.h"
#include "platform/registry.h"
#include "vq4/vclpcconfig_itf.h"

using namespace pcconfig_test;

namespace {

class SerialEnumTest : public PcConfigTest {};

std::vector<std::pair<int, std::string>> Numbers(const std::vector<SerialPortEntry>& list) {
    std::vector<std::pair<int, std::string>> out;
    for (const SerialPortEntry& e : list) out.emplace_back(e.port, e.device);
    return out;
}

}  // namespace

TEST_F(SerialEnumTest, ProbeTellsEachKindOfNodeWithoutOpeningIt) {
    Pty pty;
    std::filesystem::create_directory(dir_ / "folder");
    struct Case {
        std::string device;
        int error;
    } cases[] = {
        {pty.Path(), 0},
        {Path("missing"), ENOENT},
        {Path("plain-file", true), ENOTTY},
        {(dir_ / "folder").string(), ENOTTY},
        // A character device that is no line of a tty driver.
        {"/dev/null", ENOTTY},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, serialProbeDevice(c.device)) << c.device;
        EXPECT_EQ(c.error, serialOpenFailure(c.device)) << c.device;
    }
}

TEST_F(SerialEnumTest, ADeviceWithoutReadAndWriteRightsIsRefusedForTheUser) {
    Pty pty;
    ASSERT_EQ(0, ::chmod(pty.Path().c_str(), 0));
    const std::string device = pty.Path();
    const int probed = ErrorAsNobody([device] { return serialProbeDevice(device); });
    if (probed == kNoOrdinaryUser) GTEST_SKIP() << "no ordinary user to try the device as";
    EXPECT_EQ(EACCES, probed);
    EXPECT_EQ(EACCES, ErrorAsNobody([device] { return serialOpenFailure(device); }));
}

TEST_F(SerialEnumTest, PortNumbersComeFromTheMapTheBuiltInLinesAndWhatIsLeft) {
    Pty pty;
    const std::map<int, std::string> map = {
        {2, pty.Path()}, {5, Path("missing")}, {7, "/dev/ttyUSB9"}};
    const std::vector<SerialSystemPort> system = {
        {"/dev/ttyS0", "16550A"},
        // COM 2 belongs to the pty in the map: the built-in line waits for a free number.
        {"/dev/ttyS1", ""},
        {"/dev/ttyUSB0", "FT232R USB UART"},
        {"/dev/ttyACM0", "CDC modem"},
        // Named by the map already: listed once, under its map number.
        {"/dev/ttyUSB9", "adapter"},
    };
    const auto list = serialListPorts(4, system, map);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "/dev/ttyS0"},    {2, pty.Path()},     {3, "/dev/ttyS1"},   {4, "/dev/ttyS3"},
        {5, Path("missing")}, {6, "/dev/ttyUSB0"}, {7, "/dev/ttyUSB9"}, {8, "/dev/ttyACM0"}};
    EXPECT_EQ(expected, Numbers(list));

    ASSERT_EQ(8u, list.size());
    EXPECT_TRUE(list[1].mapped);
    EXPECT_EQ(0, list[1].error);
    EXPECT_FALSE(list[2].mapped);
    EXPECT_EQ(ENOENT, list[4].error);
    EXPECT_EQ("FT232R USB UART", list[5].description);
    EXPECT_EQ("adapter", list[6].description);
    EXPECT_TRUE(list[6].mapped);
}

TEST_F(SerialEnumTest, ThePortInUseIsListedOnlyWhenItIsAPortNumber) {
    const std::vector<SerialSystemPort> system = {{"/dev/ttyUSB0", ""}};
    struct Case {
        int current;
        std::vector<std::pair<int, std::string>> expected;
    } cases[] = {
        // The port in use keeps its number even when nothing answers there.
        {1, {{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}}},
        {99, {{1, "/dev/ttyUSB0"}, {99, "/dev/ttyS98"}}},
        {0, {{1, "/dev/ttyUSB0"}}},
        {100, {{1, "/dev/ttyUSB0"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Numbers(serialListPorts(c.current, system, {}))) << c.current;
    EXPECT_TRUE(serialListPorts(0, {}, {}).empty());
}

TEST_F(SerialEnumTest, TheMapOfTheSettingsStoreIsReadWithinThePortNumbers) {
    ASSERT_TRUE(SetSerialPortDevice(3, "/dev/ttyUSB0"));
    ASSERT_TRUE(SetSerialPortDevice(99, "/dev/pts/7"));
    ASSERT_TRUE(SetSerialPortDevice(100, "/dev/pts/8"));
    auto& store = RegistryStore::CurrentUser();
    ASSERT_TRUE(store.SetString(kSerialPortMapKey, "printer", "/dev/lp0"));
    ASSERT_TRUE(store.SetDword(kSerialPortMapKey, "COM4", 5));
    const std::map<int, std::string> expected = {{3, "/dev/ttyUSB0"}, {99, "/dev/pts/7"}};
    EXPECT_EQ(expected, serialPortMap());
}

TEST_F(SerialEnumTest, TheSystemListCanBeReplacedAndPutBack) {
    serialSetSystemPortSource([] { return std::vector<SerialSystemPort>{{"/dev/fake0", "x"}}; });
    ASSERT_EQ(1u, serialSystemPorts().size());
    EXPECT_EQ("/dev/fake0", serialSystemPorts()[0].device);
    serialSetSystemPortSource(nullptr);
    // The machine's own lines: whatever libserialport finds, they are device nodes.
    for (const SerialSystemPort& p : serialSystemPorts())
        EXPECT_EQ(0u, p.device.rfind("/dev/", 0)) << p.device;
}

TEST_F(SerialEnumTest, FailureTextNamesPortDeviceAndTheSystemsReason) {
    UseLanguage("vq4language_english.cfg");
    Pty pty;
    ASSERT_TRUE(SetSerialPortDevice(4, Path("missing")));
    ASSERT_TRUE(SetSerialPortDevice(5, Path("plain-file", true)));
    ASSERT_TRUE(SetSerialPortDevice(6, pty.Path()));
    struct Case {
        int port;
        int result;
        std::string text;
    } cases[] = {
        {4, 0, "COM 4: " + Path("missing") + ": no such device (No such file or directory)"},
        {5, 0, "COM 5: " + Path("plain-file") + ": not a serial device"},
        {6, 1, "COM 6: " + pty.Path()},
    };
    for (const Case& c : cases) {
        char text[512];
        EXPECT_EQ(c.result, getPcConfigPortFailureText(c.port, text, sizeof text));
        EXPECT_EQ(c.text, text);
    }
    // Cut to the buffer, always terminated.
    char small[8];
    EXPECT_EQ(0, getPcConfigPortFailureText(4, small, sizeof small));
    EXPECT_EQ("COM 4: ", std::string(small));
    EXPECT_EQ(-2, getPcConfigPortFailureText(4, nullptr, 10));
    EXPECT_EQ(-2, getPcConfigPortFailureText(4, small, 0));
}

TEST_F(SerialEnumTest, FailureTextForMissingRightsNamesTheDialoutGroup) {
    UseLanguage("vq4language_english.cfg");
    Pty pty;
    ASSERT_EQ(0, ::chmod(pty.Path().c_str(), 0));
    ASSERT_TRUE(SetSerialPortDevice(3, pty.Path()));
    // The text goes back through the exit code: 1 when it carries reason and group.
    const int found = ErrorAsNobody([] {
        char text[512];
        if (getPcConfigPortFailureText(3, text, sizeof text) != 0) return 2;
        const std::string t = text;
        return t.find("Permission denied") != std::string::npos &&
                       t.find("group dialout") != std::string::npos
                   ? 1
                   : 3;
    });
    if (found == kNoOrdinaryUser) GTEST_SKIP() << "no ordinary user to try the device as";
    EXPECT_EQ(1, found);
}
