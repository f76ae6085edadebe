// The demo scanner of scripts/run.sh and the operator's settings file: it appends its one
// port-map line and takes it out at its end, and never judges, moves or rewrites the file,
// however large: judging it is the program's, which tells the operator, sets the file aside and
// still finds the demo scanner through the port map it takes over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/wait.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The emulator as run.sh starts it, with its settings in `config`; ended with SIGTERM.
class DemoScannerProcess {
  public:
    DemoScannerProcess(const fs::path& config, const fs::path& output) {
        const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
        if (binaryDir == nullptr) return;
        const std::string program = std::string(binaryDir) + "/bin/vq4_emulator";
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("XDG_CONFIG_HOME=" + config.string());
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{program, "--port", "1"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~DemoScannerProcess() { End(); }
    bool Started() const { return pid_ > 0; }
    // Ends it as Ctrl-C does; true when it ended by itself on the signal.
    bool End() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t pid_ = -1;
};

TEST(DemoPortMapTest, TheDemoScannerAppendsOnlyItsLineAndLeavesEvenALargeFileInPlace) {
    // A file over the store's limit, of comment lines the store would keep as they are.
    std::string large;
    const std::string comment = "; a line of the operator's own, kept as it is\n";
    while (large.size() <= RegistryStore::kMaxFileSize) large += comment;
    const struct {
        const char* what;
        bool exists;
        std::string content;
        bool readable;  // small enough for the store to read in the test
    } cases[] = {
        {"no settings file yet", false, "", true},
        {"settings of the operator's own and an old entry", true,
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n"
         "\"COM1\"=\"/dev/ttyUSB0\"\n\"COM3\"=\"/dev/ttyUSB1\"\n\n"
         "[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\n\"COM\"=dword:00000001",
         true},
        {"a file over the size the program reads", true, "REGEDIT4\n" + large, false},
    };
    // A registry export of Windows: UTF-16 low byte first with its byte-order mark, line ends
    // CR LF, the operator's adapter in its serial port map.
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER"
                               "\\Software\\Tarvo\\VQ4-configprogram]\r\n\"COM\"=dword:00000001\r\n"
                               "\r\n[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\r\n"
                               "\"COM3\"=\"/dev/ttyUSB1\"\r\n\r\n"))
        utf16 += std::string{ch, '\0'};
    const struct {
        const char* what;
        std::string content;
        RegistryStore::SetAside::Reason reason;
        std::vector<std::string> ports;  // kept from the file besides the demo scanner's
    } setAside[] = {
        {"a file over the size the program reads", "REGEDIT4\n" + large,
         RegistryStore::SetAside::Reason::TooLarge, {}},
        {"a Windows export in UTF-16", utf16, RegistryStore::SetAside::Reason::Utf16,
         {"COM3 = /dev/ttyUSB1"}},
    };
    int n = 0;
    for (const auto& c : setAside) {
        SCOPED_TRACE(c.what);
        const fs::path config = fs::current_path() / ("aside-" + std::to_string(++n));
        const fs::path settings = config / "Tarvo" / "settings.reg";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings, std::ios::binary) << c.content;
        DemoScannerProcess emulator(config, config / "emulator.out");
        ASSERT_TRUE(emulator.Started());
        std::smatch match;
        const std::regex mapped("serial port 1 -> (\\S+)");
        std::string output;
        ASSERT_TRUE(vq4test::WaitUntil([&] {
            output = ReadAll(config / "emulator.out");
            return std::regex_search(output, match, mapped);
        })) << output;
        const std::string pty = match[1];
        const std::string withLine = ReadAll(settings);

        // The program's store sets the file aside as it is and keeps the demo scanner's line.
        RegistryStore store(settings);
        const auto device = store.QueryValue(kSerialPortMapKey, "COM1");
        ASSERT_TRUE(device.has_value()) << "the demo scanner is not found";
        EXPECT_EQ(pty, device->text);
        const auto notice = store.TakeSetAsideNotice();
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->reason, c.reason);
        std::vector<std::string> ports = c.ports;
        ports.push_back("COM1 = " + pty);
        EXPECT_EQ(notice->ports, ports);
        EXPECT_TRUE(ReadAll(notice->path) == withLine) << "the file set aside is as it was";
        // The start writes its settings; the line goes with the emulator, the operator's own
        // entries stay.
        ASSERT_TRUE(store.CreateKey("Software\\Tarvo\\VQ4-configprogram"));
        EXPECT_NE(std::string::npos, ReadAll(settings).find("\"COM1\"=\"" + pty + "\""));
        for (const std::string& port : c.ports) {
            const std::string name = port.substr(0, port.find(' '));
            const auto kept = RegistryStore(settings).QueryValue(kSerialPortMapKey, name);
            ASSERT_TRUE(kept.has_value()) << port << " is lost after the start";
            EXPECT_EQ(name + " = " + kept->text, port);
        }
        EXPECT_TRUE(emulator.End());
        EXPECT_EQ(std::string::npos, ReadAll(settings).find(pty)) << ReadAll(settings);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path config = fs::current_path() / ("demo-" + std::to_string(++n));
        const fs::path settings = config / "Tarvo" / "settings.reg";
        fs::create_directories(settings.parent_path());
        if (c.exists) std::ofstream(settings, std::ios::binary) << c.content;

        DemoScannerProcess emulator(config, config / "emulator.out");
        ASSERT_TRUE(emulator.Started());
        std::smatch match;
        const std::regex mapped("serial port 1 -> (\\S+)");
        std::string output;
        ASSERT_TRUE(vq4test::WaitUntil([&] {
            output = ReadAll(config / "emulator.out");
            return std::regex_search(output, match, mapped);
        })) << output;
        const std::string pty = match[1];

        // In place, what was there untouched, the line behind it.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(settings.parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{"settings.reg", "settings.reg.lock"}), names);
        const std::string during = ReadAll(settings);
        EXPECT_TRUE(during.size() >= c.content.size() &&
                    during.compare(0, c.content.size(), c.content) == 0)
            << "what was there is kept as it was";
        EXPECT_NE(std::string::npos, during.find("\"COM1\"=\"" + pty + "\"", c.content.size()));
        if (c.readable) {
            // The program's store finds the emulator's line, the operator's other entries too.
            RegistryStore store(settings);
            const auto device = store.QueryValue(kSerialPortMapKey, "COM1");
            ASSERT_TRUE(device.has_value());
            EXPECT_EQ(pty, device->text);
            if (c.exists) {
                EXPECT_EQ("/dev/ttyUSB1", store.QueryValue(kSerialPortMapKey, "COM3")->text);
            }
        }

        EXPECT_TRUE(emulator.End());
        EXPECT_TRUE(fs::exists(settings));
        const std::string after = ReadAll(settings);
        if (c.exists)
            EXPECT_TRUE(after == c.content) << "the file is as it was";
        else
            EXPECT_EQ(std::string::npos, after.find("COM1")) << after;
    }
}

}  // namespace
