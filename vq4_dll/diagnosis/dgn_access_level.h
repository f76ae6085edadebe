#pragma once

#include <cstdint>
#include <string>

// The scanner's side of the authority levels. The authority module sits below the link and
// the diagnosis; the library hands it these two when it creates the authority control.

// The stored password of level 2 (slot 1) or level 3 (slot 2) read from the connected scanner
// as diagnosis value 9; false when no scanner is connected or the level has none.
bool readScannerLevelPassword(uint16_t level, std::string& password);

// Message 0x15 with the level and the password (cut to the scanner's eight bytes), followed
// by the scanner's pause; false when the scanner did not acknowledge it.
bool dgnSendAccessLevel(uint16_t level, const std::string& password);
