/*
 * Merges three sources of serial ports into one numbered list: the port map of the settings store,
 * the lines the system reports and the port in use. serialListPorts receives the first two as
 * arguments and judges each device it lists through serialProbeDevice, which looks at the node and
 * the kernel's driver table. serialOpenFailure goes one step further and opens the device, but
 * only after the same probe has passed. The one shared state is the replaceable port source, kept
 * under g_sourceMutex.
 */
#include "platform/serial_enum.h"

#include <errno.h>
#include <fcntl.h>
#include <libserialport.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/registry.h"

namespace {

std::mutex g_sourceMutex;
std::function<std::vector<SerialSystemPort>()> g_source;

// Whether the character device is a line of a tty driver that carries data ("serial",
// "pty:slave"), after the kernel's driver table; true when the table cannot be read.
bool IsSerialLine(dev_t rdev) {
    std::ifstream drivers("/proc/tty/drivers");
    if (!drivers) return true;
    std::string line;
    bool known = false;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::string name, node, minors, type;
        unsigned major = 0;
        // A row reads like "serial /dev/ttyS 4 64-95 serial": name, node, major, minor range,
        // type. Rows that do not fit this shape are passed over.
        if (!(fields >> name >> node >> major >> minors >> type)) continue;
        known = true;
        unsigned low = 0;
        unsigned high = 0;
        const size_t dash = minors.find('-');
        try {
            low = static_cast<unsigned>(std::stoul(minors.substr(0, dash)));
            high = dash == std::string::npos
                       ? low
                       : static_cast<unsigned>(std::stoul(minors.substr(dash + 1)));
        } catch (...) {
            continue;
        }
        // The first row that covers the device number decides. With major 4, minor 64 falls into
        // 64-95 of the row above and passes, while a console's minor 1 lies outside it.
        if (major != ::major(rdev) || ::minor(rdev) < low || ::minor(rdev) > high) continue;
        return type == "serial" || type == "pty:slave";
    }
    // A table that was read but does not cover the device rules it out; one without a single
    // usable row counts like a missing table.
    return !known;
}

// Gives 4 for "/dev/ttyS4" and -1 for other names such as "/dev/ttyUSB0". The limit of three
// digits keeps std::stoi within range.
int TtyNumber(const std::string& device) {
    const std::string prefix = "/dev/ttyS";
    if (device.rfind(prefix, 0) != 0 || device.size() == prefix.size() ||
        device.size() > prefix.size() + 3)
        return -1;
    for (size_t i = prefix.size(); i < device.size(); ++i)
        if (device[i] < '0' || device[i] > '9') return -1;
    return std::stoi(device.substr(prefix.size()));
}

}  // namespace

std::string serialDefaultDevice(int port) {
    return port < 1 ? std::string() : "/dev/ttyS" + std::to_string(port - 1);
}

void serialSetSystemPortSource(std::function<std::vector<SerialSystemPort>()> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

std::vector<SerialSystemPort> serialSystemPorts() {
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        // The source runs with the mutex held, so it must not call back into serialSystemPorts or
        // serialSetSystemPortSource.
        if (g_source) return g_source();
    }
    std::vector<SerialSystemPort> found;
    struct sp_port** list = nullptr;
    if (sp_list_ports(&list) != SP_OK || list == nullptr) return found;
    for (struct sp_port** p = list; *p != nullptr; ++p) {
        const char* name = sp_get_port_name(*p);
        if (name == nullptr) continue;
        const char* description = sp_get_port_description(*p);
        // The strings are copied here because the names belong to the list freed below.
        found.push_back({name, description != nullptr ? description : ""});
    }
    sp_free_port_list(list);
    return found;
}

std::map<int, std::string> serialPortMap() {
    std::map<int, std::string> map;
    auto& store = RegistryStore::CurrentUser();
    for (const std::string& name : store.GetValueNames(kSerialPortMapKey)) {
        if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "com") != 0))
            continue;
        const std::string digits = name.substr(3);
        // At most two digits, so std::stoi cannot overflow. "COM07" and "COM7" both mean port 7,
        // and the later one read wins.
        if (digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int port = std::stoi(digits);
        if (port < 1 || port > kSerialPortCount) continue;
        auto value = store.QueryValue(kSerialPortMapKey, name);
        if (value && value->type == RegistryStore::ValueType::String && !value->text.empty())
            map[port] = value->text;
    }
    return map;
}

int serialProbeDevice(const std::string& device) {
    if (device.empty()) return ENOENT;
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) return errno;
    if (!S_ISCHR(st.st_mode) || !IsSerialLine(st.st_rdev)) return ENOTTY;
    // AT_EACCESS checks with the effective user, as open does; the plain check would use the real
    // one.
    if (::faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

int serialOpenFailure(const std::string& device) {
    if (const int probed = serialProbeDevice(device)) return probed;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct termios line {};
    // The error number is saved before close, which may overwrite errno.
    const int error = ::ioctl(fd, TCGETS, &line) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Numbers are given in order of claim: map entries, then built-in lines, then the rest. With port
// 3 mapped to ttyUSB0, current port 2 and system lines ttyS0, ttyUSB0 and ttyUSB1, ttyS0 becomes
// 1, ttyUSB1 skips 1, 2 and 3 and becomes 4, and port 2 is added last as ttyS1.
std::vector<SerialPortEntry> serialListPorts(int currentPort,
                                             const std::vector<SerialSystemPort>& systemPorts,
                                             const std::map<int, std::string>& portMap) {
    std::map<int, SerialPortEntry> byPort;
    std::set<std::string> listed;
    const auto describe = [&](const std::string& device) {
        for (const SerialSystemPort& s : systemPorts)
            if (s.device == device) return s.description;
        return std::string();
    };
    const auto add = [&](int port, const std::string& device, bool mapped) {
        byPort[port] = {port, device, describe(device), serialProbeDevice(device), mapped};
        listed.insert(device);
    };
    for (const auto& [port, device] : portMap) add(port, device, true);
    // Built-in lines keep their own number; the others wait for the numbers left over.
    std::vector<const SerialSystemPort*> others;
    for (const SerialSystemPort& s : systemPorts) {
        if (listed.count(s.device) != 0) continue;
        const int k = TtyNumber(s.device);
        if (k >= 0 && k + 1 <= kSerialPortCount && byPort.count(k + 1) == 0)
            add(k + 1, s.device, false);
        else
            others.push_back(&s);
    }
    const bool currentValid = currentPort >= 1 && currentPort <= kSerialPortCount;
    int next = 1;
    for (const SerialSystemPort* s : others) {
        // Checked again because the system's list may name a device twice.
        if (listed.count(s->device) != 0) continue;
        while (next <= kSerialPortCount && (byPort.count(next) != 0 || next == currentPort)) ++next;
        // All numbers are taken: the remaining devices are left out.
        if (next > kSerialPortCount) break;
        add(next, s->device, false);
    }
    // The port in use is always offered, even when it cannot be opened now.
    if (currentValid && byPort.count(currentPort) == 0) {
        const std::string device = serialDefaultDevice(currentPort);
        byPort[currentPort] = {currentPort, device, describe(device), serialProbeDevice(device),
                               false};
    }
    std::vector<SerialPortEntry> result;
    for (auto& [port, entry] : byPort) result.push_back(std::move(entry));
    return result;
}
