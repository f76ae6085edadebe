#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The per-user settings store that stands in for the registry under HKEY_CURRENT_USER.
//
// Keys, sub keys and typed values (string, 32-bit integer) live in one text file per user in the
// REGEDIT4 export format: $XDG_CONFIG_HOME/Tarvo/settings.reg (~/.config when the variable is not
// set). Key paths are given relative to HKEY_CURRENT_USER with backslashes between the parts
// ("Software\Tarvo\VQ4-configprogram"); key and value names compare without regard to case, and a
// name keeps the spelling it was first created with. Strings are kept as single-byte text, exactly
// as the program hands them over.
//
// Every change rewrites the whole file into a temporary file beside it and renames that over the
// old one, so a crash never leaves half a file. A change holds a lock file beside the store
// ("settings.reg.lock") from reading to renaming, so concurrent writers never lose each other's
// changes; a file changed by another process is read again before the next operation.
class RegistryStore {
  public:
    enum class ValueType { String, Dword, Other };
    struct Value {
        ValueType type = ValueType::String;
        std::string text;    // String: the text; Other: the data as written after "="
        uint32_t dword = 0;  // Dword
    };

    explicit RegistryStore(std::filesystem::path file);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The store of the user running the program, on the default file.
    static RegistryStore& CurrentUser();
    // $XDG_CONFIG_HOME/Tarvo/settings.reg, or ~/.config/Tarvo/settings.reg.
    static std::filesystem::path DefaultFilePath();

    const std::filesystem::path& GetFilePath() const { return file_; }

    bool KeyExists(const std::string& key);
    // Creates the key with every missing parent; true when it exists afterwards.
    bool CreateKey(const std::string& key);
    // Removes the key, its values and all its sub keys; false when it did not exist.
    bool DeleteKey(const std::string& key);

    std::optional<Value> QueryValue(const std::string& key, const std::string& name);
    // Writing needs an existing key (as an open key handle would); false when the key is
    // missing or the file cannot be written.
    bool SetString(const std::string& key, const std::string& name, const std::string& value);
    bool SetDword(const std::string& key, const std::string& name, uint32_t value);
    bool DeleteValue(const std::string& key, const std::string& name);

    std::vector<std::string> GetSubKeys(const std::string& key);
    std::vector<std::string> GetValueNames(const std::string& key);

    // The file text as it would be written now (for tests and diagnostics).
    std::string Serialize();

  private:
    struct NamedValue {
        std::string name;
        Value value;
    };
    struct Key {
        std::string path;  // spelling of the first creation, without the root
        std::vector<NamedValue> values;
    };

    static std::string NormalizeKey(const std::string& key);
    static std::string Fold(const std::string& s);

    void RefreshLocked();
    void ReloadForWriteLocked();
    bool SaveLocked();
    void ParseLocked(const std::string& text);
    std::string SerializeLocked() const;
    Key* FindKeyLocked(const std::string& key);
    bool SetLocked(const std::string& key, const std::string& name, const Value& value);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::map<std::string, Key> keys_;  // folded path -> key
    bool loaded_ = false;
    std::filesystem::file_time_type stamp_{};
    std::uintmax_t size_ = 0;
};

// Serial port map: port number n (1, 2, ...) to the device path that stands for it. The map is the
// key HKEY_CURRENT_USER\Software\Tarvo\SerialPorts of the settings store, one string value per
// mapped port, named "COM<n>" (for example "COM3"="/dev/ttyUSB0"). A port without an entry is
// "/dev/ttyS<n-1>"; a number below 1 maps to nothing (empty text).
inline constexpr const char* kSerialPortMapKey = "Software\\Tarvo\\SerialPorts";
std::string ResolveSerialPortDevice(int port);
// Enters (or, with an empty device, removes) the mapping of a port; false when the store
// cannot be written or the port number is below 1.
bool SetSerialPortDevice(int port, const std::string& device);
