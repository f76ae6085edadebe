#include "emulator/port_map_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vq4emu {

namespace {

namespace fs = std::filesystem;

// The lock file the settings store holds from reading to renaming.
class StoreLock {
  public:
    explicit StoreLock(const fs::path& settings) {
        fs::path lock = settings;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StoreLock() {
        if (fd_ < 0) return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    int fd_ = -1;
};

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string PortMapBlock(int port, const std::string& device) {
    return "\n[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n" +
           Quoted("COM" + std::to_string(port)) + "=" + Quoted(device) + "\n";
}

bool AddPortMapLine(const fs::path& settings, int port, const std::string& device) {
    if (port < 1 || device.empty()) return false;
    std::error_code ec;
    fs::create_directories(settings.parent_path(), ec);
    StoreLock lock(settings);
    const int fd = ::open(settings.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) == 0 && st.st_size == 0) bytes = "REGEDIT4\n";
    // Appended: the settings store lets the last line of a value count. The block's first line
    // break ends a last line that has none, so taking the block out leaves the file as it was.
    bytes += PortMapBlock(port, device);
    const bool written = WriteAll(fd, bytes);
    return ::close(fd) == 0 && written;
}

bool RemovePortMapLine(const fs::path& settings, int port, const std::string& device) {
    if (port < 1 || device.empty()) return false;
    StoreLock lock(settings);
    std::string text;
    {
        std::ifstream in(settings, std::ios::binary);
        if (!in) return true;
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string block = PortMapBlock(port, device);
    const size_t at = text.rfind(block);
    if (at == std::string::npos) return true;
    // Still the end of the file: cut off, nothing else is written.
    if (at + block.size() == text.size()) return ::truncate(settings.c_str(), at) == 0;
    // The program has written after it: the file without the block, replaced whole.
    text.erase(at, block.size());
    fs::path temporary = settings;
    temporary += ".demo-scanner";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, settings, ec);
    return !ec;
}

}  // namespace vq4emu
