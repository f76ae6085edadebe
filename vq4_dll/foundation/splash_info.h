#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// One text of the splash, as the device info file holds it. Records with the show flag 0 only
// carry data for other readers of the file (field distances, default passwords).
struct InfoItem {
    std::string text;
    int32_t left = 0;
    int32_t top = 0;
    int32_t fontSize = 0;
    uint8_t show = 0;
    uint8_t bold = 0;
    uint32_t colour = 0;  // red in the lowest byte, then green, then blue
};

// Reads the records of a device info file's text. A record that does not follow the format
// ends the reading; the records before it stay.
std::vector<InfoItem> ReadInfoItems(std::istream& in);
// The records of a device info file (a scrambled container); throws when the container check
// fails.
std::vector<InfoItem> ReadInfoFile(const std::string& path);
