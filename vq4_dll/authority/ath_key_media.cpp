/*
 * Finds the mount points of removable media and reads the key word of a key file. SearchRoots
 * passes the live mount table to RemovableMountPoints, which keeps the entries accepted by
 * IsRemovableBlockDevice, unless an override supplies the list. ReadHexKey builds on ReadKeyWord,
 * and both wipe their working buffers. File system queries use the error code overloads, so a
 * missing device or file leads to a negative answer and not to an exception.
 */
#include "authority/ath_key_media.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>

#include "authority/ath_secret.h"

namespace AthKeyMedia {
namespace {

namespace fs = std::filesystem;

// A key file is one short word; more than this is not read.
constexpr std::streamsize kMaxKeyFileRead = 4096;

std::mutex g_overrideMutex;
std::function<std::vector<fs::path>()> g_override;

// Mount table fields escape blanks, tabs, line ends and backslashes as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. In "MY\040KEY" they are 040, octal for 32,
        // which gives a blank; a backslash without three octal digits is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string oct = field.substr(i + 1, 3);
            if (oct.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(oct, nullptr, 8)));
                // Skips the digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Returns the first line without its line end. An unreadable file gives empty text, which the
// callers treat as not removable.
std::string ReadSmall(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

bool IsRemovableBlockDevice(const std::string& device, const fs::path& sysBlock) {
    if (device.rfind("/dev/", 0) != 0) return false;
    std::error_code ec;
    // Resolves links below /dev to the real device node, because the sysfs entry is looked up by
    // that node's file name.
    fs::path real = fs::weakly_canonical(device, ec);
    if (ec) real = device;
    const std::string name = real.filename().string();
    if (name.empty()) return false;
    if (name.rfind("sr", 0) == 0) return true;  // optical drive
    const fs::path entry = sysBlock / name;
    if (!fs::exists(entry, ec)) return false;
    if (ReadSmall(entry / "removable") == "1") return true;
    // A partition: the disk it belongs to is the parent directory of its sysfs entry.
    const fs::path resolved = fs::canonical(entry, ec);
    // An entry for sdb1 typically resolves to a path ending in block/sdb/sdb1, so the parent is
    // the disk sdb with its own "removable" file. The "/usb" test also accepts USB disks that
    // report themselves as fixed.
    if (!ec) {
        if (ReadSmall(resolved.parent_path() / "removable") == "1") return true;
        if (resolved.string().find("/usb") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::vector<fs::path> RemovableMountPoints(const std::string& mountTable,
                                           const fs::path& sysBlock) {
    std::vector<fs::path> roots;
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        // The fields are split before they are unescaped; the other way round, a blank in a mount
        // point would cut it short.
        if (!(fields >> device >> mountPoint)) continue;
        if (!IsRemovableBlockDevice(Unescape(device), sysBlock)) continue;
        roots.emplace_back(Unescape(mountPoint));
    }
    return roots;
}

std::vector<fs::path> SearchRoots() {
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        // The override runs with the mutex held, so it must not call SearchRoots or
        // SetSearchRootsOverride itself.
        if (g_override) return g_override();
    }
    // Read anew on each call, so media mounted since the last call are found.
    std::ifstream in("/proc/self/mounts");
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RemovableMountPoints(table, "/sys/class/block");
}

void SetSearchRootsOverride(std::function<std::vector<fs::path>()> roots) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_override = std::move(roots);
}

std::string ReadKeyWord(const fs::path& file) {
    std::error_code ec;
    // Checked before opening, since opening something like a named pipe could block.
    if (!fs::is_regular_file(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string head(static_cast<size_t>(kMaxKeyFileRead), '\0');
    in.read(head.data(), kMaxKeyFileRead);
    // A file shorter than the limit ends the read early, and gcount tells how much of the buffer
    // is real content. A word that runs past the limit is cut there.
    head.resize(static_cast<size_t>(in.gcount()));
    size_t start = 0;
    while (start < head.size() && std::isspace(static_cast<unsigned char>(head[start]))) ++start;
    size_t end = start;
    while (end < head.size() && !std::isspace(static_cast<unsigned char>(head[end]))) ++end;
    std::string word = head.substr(start, end - start);
    AthSecret::Wipe(head);
    return word;
}

std::optional<std::vector<uint8_t>> ReadHexKey(const fs::path& file, size_t bytes) {
    auto hexValue = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string word = ReadKeyWord(file);
    std::vector<uint8_t> key;
    if (bytes > 0 && word.size() == 2 * bytes) {
        // With the full size reserved the vector does not reallocate, so no partial copy of the
        // key is left in released memory.
        key.reserve(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            const int hi = hexValue(word[2 * i]), lo = hexValue(word[2 * i + 1]);
            // Stopping early leaves the key too short, and the size check below then rejects it.
            // With bytes = 2, "0aFf" gives 0x0A and 0xFF, while "0aFg" stops after one byte.
            if (hi < 0 || lo < 0) break;
            key.push_back(static_cast<uint8_t>(hi << 4 | lo));
        }
    }
    AthSecret::Wipe(word);
    if (key.size() == bytes && bytes > 0) return key;
    AthSecret::Wipe(key);
    return std::nullopt;
}

}  // namespace AthKeyMedia
