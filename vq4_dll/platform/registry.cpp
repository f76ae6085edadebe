#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "foundation/msc_string.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";
constexpr const char* kHeader = "REGEDIT4";

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return ".";
}

// A string value is written quoted when it holds only printable text; anything else (line
// ends, tabs) is written as hex(1) bytes, which the format allows for every string value.
bool IsPlainText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string Hex2(unsigned v) {
    static const char* digits = "0123456789abcdef";
    std::string s(2, '0');
    s[0] = digits[(v >> 4) & 0xF];
    s[1] = digits[v & 0xF];
    return s;
}

std::string QuoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const std::string& s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '\\' && pos < s.size()) {
            out += s[pos++];
        } else if (c == '"') {
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

bool ParseHexBytes(const std::string& data, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::string token;
    auto flush = [&]() -> bool {
        if (token.empty()) return true;
        if (token.size() > 2) return false;
        char* end = nullptr;
        unsigned long v = std::strtoul(token.c_str(), &end, 16);
        if (*end != '\0') return false;
        bytes.push_back(static_cast<unsigned char>(v));
        token.clear();
        return true;
    };
    for (char c : data) {
        if (c == ',') {
            if (!flush()) return false;
        } else if (c != ' ' && c != '\t') {
            token += c;
        }
    }
    return flush();
}

// Exclusive lock on a file beside the store for one read-modify-write, so that two processes
// changing the store at the same time never lose each other's changes.
class FileLock {
  public:
    explicit FileLock(const fs::path& file) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        fs::path lockPath = file;
        lockPath += ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;  // no lock possible: the write will fail on its own
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace

RegistryStore::RegistryStore(fs::path file) : file_(std::move(file)) {}

fs::path RegistryStore::DefaultFilePath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else
        base = fs::path(HomeDirectory()) / ".config";
    return base / "Tarvo" / "settings.reg";
}

RegistryStore& RegistryStore::CurrentUser() {
    static RegistryStore store(DefaultFilePath());
    return store;
}

std::string RegistryStore::Fold(const std::string& s) {
    return mscToUpperCopy(s);
}

// Drops empty parts, so "a\\b\" and "a\b" name the same key.
std::string RegistryStore::NormalizeKey(const std::string& key) {
    std::string out;
    std::string part;
    auto flush = [&] {
        if (part.empty()) return;
        if (!out.empty()) out += '\\';
        out += part;
        part.clear();
    };
    for (char c : key) {
        if (c == '\\')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

void RegistryStore::ReloadForWriteLocked() {
    loaded_ = false;
    RefreshLocked();
}

void RegistryStore::RefreshLocked() {
    std::error_code ec;
    auto size = fs::file_size(file_, ec);
    auto stamp = ec ? fs::file_time_type{} : fs::last_write_time(file_, ec);
    if (ec) {
        // No file (yet): an empty store, unless we hold what we wrote ourselves.
        if (!loaded_) {
            keys_.clear();
            loaded_ = true;
            size_ = 0;
            stamp_ = {};
        }
        return;
    }
    if (loaded_ && stamp == stamp_ && size == size_) return;
    std::ifstream in(file_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    keys_.clear();
    ParseLocked(text);
    loaded_ = true;
    stamp_ = stamp;
    size_ = size;
}

void RegistryStore::ParseLocked(const std::string& text) {
    // Join continuation lines (a trailing backslash continues hex data on the next line).
    std::vector<std::string> lines;
    {
        std::istringstream is(text);
        std::string line, pending;
        while (std::getline(is, line)) {
            // Every carriage return before the line end goes: a rewrite would not keep it.
            while (!line.empty() && line.back() == '\r') line.pop_back();
            if (!pending.empty()) {
                size_t i = line.find_first_not_of(" \t");
                line = pending + (i == std::string::npos ? std::string() : line.substr(i));
                pending.clear();
            }
            if (!line.empty() && line.back() == '\\' && line.find('=') != std::string::npos &&
                line.find("=hex") != std::string::npos) {
                line.pop_back();
                pending = line;
                continue;
            }
            lines.push_back(line);
        }
        if (!pending.empty()) lines.push_back(pending);
    }

    Key* current = nullptr;
    for (const std::string& raw : lines) {
        size_t b = raw.find_first_not_of(" \t");
        if (b == std::string::npos) continue;
        std::string line = raw.substr(b);
        if (line[0] == ';') continue;
        if (line[0] == '[') {
            current = nullptr;
            size_t close = line.rfind(']');
            if (close == std::string::npos) continue;
            std::string path = line.substr(1, close - 1);
            if (!path.empty() && path[0] == '-') continue;  // deletion entries are not kept
            std::string root = kRoot;
            if (Fold(path.substr(0, root.size())) != root) continue;  // other roots are not ours
            if (path.size() > root.size() && path[root.size()] != '\\') continue;
            std::string rel = NormalizeKey(path.substr(root.size()));
            if (rel.empty()) continue;
            // Every parent exists as well.
            std::string acc;
            size_t pos = 0;
            while (pos <= rel.size()) {
                size_t next = rel.find('\\', pos);
                if (next == std::string::npos) next = rel.size();
                acc = rel.substr(0, next);
                auto& k = keys_[Fold(acc)];
                if (k.path.empty()) k.path = acc;
                pos = next + 1;
            }
            current = &keys_[Fold(rel)];
            continue;
        }
        if (!current) continue;
        std::string name;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name)) {
            continue;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::string data = line.substr(pos);
        Value v;
        if (!data.empty() && data[0] == '"') {
            size_t p = 0;
            if (!ReadQuoted(data, p, v.text)) continue;
            // A text ends at its first zero byte, as in hex(1) data and for every reader of it;
            // bytes kept behind it would be lost at the next rewrite anyway.
            v.text.erase(std::min(v.text.find('\0'), v.text.size()));
            v.type = ValueType::String;
        } else if (Fold(data.substr(0, 6)) == "DWORD:") {
            std::string digits = data.substr(6);
            char* end = nullptr;
            unsigned long long n = std::strtoull(digits.c_str(), &end, 16);
            if (digits.empty() || *end != '\0' || n > 0xFFFFFFFFull) continue;
            v.type = ValueType::Dword;
            v.dword = static_cast<uint32_t>(n);
        } else if (Fold(data.substr(0, 7)) == "HEX(1):") {
            std::vector<unsigned char> bytes;
            if (!ParseHexBytes(data.substr(7), bytes)) continue;
            v.type = ValueType::String;
            for (unsigned char c : bytes) {
                if (c == 0) break;
                v.text += static_cast<char>(c);
            }
        } else if (Fold(data.substr(0, 7)) == "HEX(4):") {
            std::vector<unsigned char> bytes;
            if (!ParseHexBytes(data.substr(7), bytes) || bytes.size() != 4) continue;
            v.type = ValueType::Dword;
            v.dword = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                      uint32_t(bytes[3]) << 24;
        } else if (data == "-") {
            continue;
        } else {
            v.type = ValueType::Other;
            v.text = data;
        }
        bool replaced = false;
        for (auto& nv : current->values) {
            if (Fold(nv.name) == Fold(name)) {
                nv.value = v;
                replaced = true;
                break;
            }
        }
        if (!replaced) current->values.push_back({name, v});
    }
}

std::string RegistryStore::SerializeLocked() const {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [folded, key] : keys_) {
        out += "\n[";
        out += kRoot;
        out += "\\" + key.path + "]\n";
        for (const auto& nv : key.values) {
            out += nv.name.empty() ? std::string("@") : QuoteName(nv.name);
            out += '=';
            switch (nv.value.type) {
                case ValueType::String:
                    if (IsPlainText(nv.value.text)) {
                        out += QuoteName(nv.value.text);
                    } else {
                        out += "hex(1):";
                        for (unsigned char c : nv.value.text) out += Hex2(c) + ",";
                        out += "00";
                    }
                    break;
                case ValueType::Dword: {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "dword:%08x", nv.value.dword);
                    out += buf;
                    break;
                }
                case ValueType::Other:
                    out += nv.value.text;
                    break;
            }
            out += '\n';
        }
    }
    return out;
}

bool RegistryStore::SaveLocked() {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    std::string text = SerializeLocked();
    fs::path tmp = file_;
    tmp += ".tmp." + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file_, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    size_ = fs::file_size(file_, ec);
    stamp_ = ec ? fs::file_time_type{} : fs::last_write_time(file_, ec);
    return true;
}

RegistryStore::Key* RegistryStore::FindKeyLocked(const std::string& key) {
    std::string rel = NormalizeKey(key);
    if (rel.empty()) return nullptr;
    auto it = keys_.find(Fold(rel));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryStore::KeyExists(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    return FindKeyLocked(key) != nullptr;
}

bool RegistryStore::CreateKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    FileLock fileLock(file_);
    ReloadForWriteLocked();
    std::string rel = NormalizeKey(key);
    if (rel.empty()) return false;
    if (FindKeyLocked(rel)) return true;
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t next = rel.find('\\', pos);
        if (next == std::string::npos) next = rel.size();
        std::string acc = rel.substr(0, next);
        auto& k = keys_[Fold(acc)];
        if (k.path.empty()) k.path = acc;
        pos = next + 1;
    }
    if (SaveLocked()) return true;
    // Without a written file the key does not exist for anybody else; take it back.
    loaded_ = false;
    RefreshLocked();
    return false;
}

bool RegistryStore::DeleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    FileLock fileLock(file_);
    ReloadForWriteLocked();
    std::string rel = NormalizeKey(key);
    if (rel.empty() || !FindKeyLocked(rel)) return false;
    std::string folded = Fold(rel);
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == folded || it->first.rfind(folded + "\\", 0) == 0)
            it = keys_.erase(it);
        else
            ++it;
    }
    return SaveLocked();
}

std::optional<RegistryStore::Value> RegistryStore::QueryValue(const std::string& key,
                                                              const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    Key* k = FindKeyLocked(key);
    if (!k) return std::nullopt;
    std::string folded = Fold(name);
    for (const auto& nv : k->values)
        if (Fold(nv.name) == folded) return nv.value;
    return std::nullopt;
}

bool RegistryStore::SetLocked(const std::string& key, const std::string& name, const Value& value) {
    FileLock fileLock(file_);
    ReloadForWriteLocked();
    Key* k = FindKeyLocked(key);
    if (!k) return false;
    std::string folded = Fold(name);
    bool found = false;
    Value old;
    for (auto& nv : k->values) {
        if (Fold(nv.name) == folded) {
            // Writing what the file already holds changes nothing: the settings are written
            // back value by value at every start and end, and each save rewrites the file.
            if (nv.value.type == value.type && nv.value.text == value.text &&
                nv.value.dword == value.dword)
                return true;
            old = nv.value;
            nv.value = value;
            found = true;
            break;
        }
    }
    if (!found) k->values.push_back({name, value});
    if (SaveLocked()) return true;
    loaded_ = false;  // the file still holds the old state; read it again next time
    RefreshLocked();
    return false;
}

bool RegistryStore::SetString(const std::string& key, const std::string& name,
                              const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    v.type = ValueType::String;
    v.text = value;
    return SetLocked(key, name, v);
}

bool RegistryStore::SetDword(const std::string& key, const std::string& name, uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    v.type = ValueType::Dword;
    v.dword = value;
    return SetLocked(key, name, v);
}

bool RegistryStore::DeleteValue(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    FileLock fileLock(file_);
    ReloadForWriteLocked();
    Key* k = FindKeyLocked(key);
    if (!k) return false;
    std::string folded = Fold(name);
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (Fold(it->name) == folded) {
            k->values.erase(it);
            return SaveLocked();
        }
    }
    return false;
}

std::vector<std::string> RegistryStore::GetSubKeys(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    std::vector<std::string> out;
    std::string rel = NormalizeKey(key);
    std::string prefix = rel.empty() ? std::string() : Fold(rel) + "\\";
    if (!rel.empty() && !FindKeyLocked(rel)) return out;
    for (const auto& [folded, k] : keys_) {
        if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (folded.find('\\', prefix.size()) != std::string::npos) continue;
        out.push_back(k.path.substr(prefix.size()));
    }
    return out;
}

std::vector<std::string> RegistryStore::GetValueNames(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    std::vector<std::string> out;
    if (Key* k = FindKeyLocked(key))
        for (const auto& nv : k->values) out.push_back(nv.name);
    return out;
}

std::string RegistryStore::Serialize() {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    return SerializeLocked();
}

std::string ResolveSerialPortDevice(int port) {
    if (port < 1) return {};
    auto value =
        RegistryStore::CurrentUser().QueryValue(kSerialPortMapKey, "COM" + std::to_string(port));
    if (value && value->type == RegistryStore::ValueType::String && !value->text.empty())
        return value->text;
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool SetSerialPortDevice(int port, const std::string& device) {
    if (port < 1) return false;
    auto& store = RegistryStore::CurrentUser();
    std::string name = "COM" + std::to_string(port);
    if (device.empty()) {
        if (!store.QueryValue(kSerialPortMapKey, name)) return true;
        return store.DeleteValue(kSerialPortMapKey, name);
    }
    return store.CreateKey(kSerialPortMapKey) && store.SetString(kSerialPortMapKey, name, device);
}
