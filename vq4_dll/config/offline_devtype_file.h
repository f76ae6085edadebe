#pragma once
// The device-type list of offline work (config_files/vq4offlineDevType.cfg): one type per line,
// "name;feature word (hex);maximum PSF distance[;sel]". A line is a type only when every field
// is whole: a name that is not empty, numbers of digits only and in range, text without binary
// bytes. Every other line that is not empty is skipped and logged with its number and why; the
// reader never fails on the content of a line.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

// One device type of the device-type list.
struct T_DEVTYPE_DATA {
    uint32_t feature_word = 0;
    uint16_t max_psf_distance = 0;
};

// One line of the list.
struct DeviceTypeLine {
    std::string name;
    T_DEVTYPE_DATA data;
    bool preselected = false;
};

// False for a line to skip, with the reason when asked.
bool ParseDeviceTypeLine(const std::string& line, DeviceTypeLine& out,
                         std::string* reason = nullptr);

// Hands every line that can be taken to `take`, in file order, as soon as it is read, so that
// the lines before a stream error (which throws as the stream does) have been taken. Lines are
// bounded: a line longer than 255 characters is read to its end, logged and skipped.
void ReadDeviceTypeLines(std::istream& in, const std::function<void(const DeviceTypeLine&)>& take);
