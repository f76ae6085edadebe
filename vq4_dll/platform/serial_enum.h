#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// The serial ports a user can choose: the lines the system reports (libserialport, which leaves
// out the /dev/ttyS nodes without hardware and names USB adapters), every entry of the port map
// of the settings store and the port in use, each under its port number n ("COM n").
//
// Nothing here opens a line while listing: on Linux opening a tty raises DTR and RTS, which
// resets or wakes equipment on the line, and a device that does not answer could hold the open.
// Whether a device can be used is told from its node (existence, kind, access rights).

// A device the system reports as a serial line.
struct SerialSystemPort {
    std::string device;       // "/dev/ttyUSB0"
    std::string description;  // "FT232R USB UART"; may be empty
};

// One port of the list.
struct SerialPortEntry {
    int port = 0;             // n of "COM n", 1..kSerialPortCount
    std::string device;       // the device path the port stands for
    std::string description;  // the system's name of the device; may be empty
    int error = 0;            // 0 usable, else why not (ENOENT, EACCES, ENOTTY, ...)
    bool mapped = false;      // the port map names this device for this port
};

// Port numbers offered: 1 to 99.
inline constexpr int kSerialPortCount = 99;

// The lines the system reports, through libserialport (or the source set below).
std::vector<SerialSystemPort> serialSystemPorts();
// Replaces the system's list (tests: lines that the machine does not have); null restores it.
void serialSetSystemPortSource(std::function<std::vector<SerialSystemPort>()> source);

// The port map of the settings store: port number to device path (entries 1..99 only).
std::map<int, std::string> serialPortMap();

// Why the device cannot serve as a serial line, told without opening it: 0 when nothing speaks
// against it, else ENOENT (no such node), ENOTTY (not a serial device), EACCES (no read and
// write access for this user) or the error of the look-up.
int serialProbeDevice(const std::string& device);

// Why the device cannot be opened as the link opens it (exclusive, non-blocking, no
// controlling terminal, a line that takes line settings): the probe first, then one open that
// is closed again at once. 0 when it opens.
int serialOpenFailure(const std::string& device);

// The list of ports, sorted by number: every map entry (its device probed), every system port
// (a /dev/ttyS<k> as port k + 1 unless the map gives that number to another device, any other
// device under the lowest number that nothing else claims), and the current port when it lies
// in 1..99. An unmapped entry whose device is not its default path must be entered into the
// port map before its number reaches the link.
std::vector<SerialPortEntry> serialListPorts(int currentPort,
                                             const std::vector<SerialSystemPort>& systemPorts,
                                             const std::map<int, std::string>& portMap);

// The default device of port n without a map entry: "/dev/ttyS<n-1>".
std::string serialDefaultDevice(int port);
