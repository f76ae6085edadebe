#pragma once
// The demo scanner's entry in the operator's port map: one line in the settings file that points
// a serial port at the emulator's pseudo terminal. The file is the operator's and the program
// judges it (its size, its lines); the emulator only appends its line and takes it out again.

#include <filesystem>
#include <string>

namespace vq4emu {

// The lines the emulator appends for port n: the map's key and its one value.
std::string PortMapBlock(int port, const std::string& device);

// Appends the block to the settings file (made with its header when missing), under the lock
// the program's settings store takes; the bytes already there stay as they are.
bool AddPortMapLine(const std::filesystem::path& settings, int port, const std::string& device);

// Takes the block out again where it still stands; a file without it is left alone.
bool RemovePortMapLine(const std::filesystem::path& settings, int port, const std::string& device);

}  // namespace vq4emu
