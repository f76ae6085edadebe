#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where service key files are looked for: the mount points of removable media (USB sticks,
// memory cards, optical discs) that are mounted right now. Nothing is ever mounted here.
namespace AthKeyMedia {

// Mount points of removable media, in the order of the mount table. mountTable is the text of
// /proc/self/mounts; sysBlock is the directory of block devices in sysfs (/sys/class/block).
// A device counts as removable when it or the disk it belongs to says so in sysfs, when it is
// an optical drive or when it hangs on a USB bus.
std::vector<std::filesystem::path> RemovableMountPoints(const std::string& mountTable,
                                                        const std::filesystem::path& sysBlock);

// The mount points of the running system, or those of the test override.
std::vector<std::filesystem::path> SearchRoots();

// Tests: replaces the search roots; null restores the system's.
void SetSearchRootsOverride(std::function<std::vector<std::filesystem::path>()> roots);

// The first whitespace-delimited word of a key file (leading white space, empty lines
// included, is skipped); empty when the file cannot be read, is no regular file or holds
// none in its first few kilobytes.
std::string ReadKeyWord(const std::filesystem::path& file);

// The key of a hexadecimal key file: its first word (as ReadKeyWord) of exactly 2 * bytes
// hexadecimal digits, either case. Nothing for any other word; what was read is wiped.
std::optional<std::vector<uint8_t>> ReadHexKey(const std::filesystem::path& file, size_t bytes);

}  // namespace AthKeyMedia
