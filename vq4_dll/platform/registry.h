#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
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
// The file is the user's: the store parses it once and keeps it, and a rewrite puts back every
// line it does not use (comments, blank lines, sections of other roots, text that is no setting,
// binary bytes) verbatim in its place; each such line is logged once with its line number. The
// values the store uses are written in its own spelling where they stood.
//
// Every change is written whole through MscFileWriter (temporary file, sync, rename), so a crash
// never leaves half a file. A change holds a lock file beside the store ("settings.reg.lock")
// from reading to renaming, so concurrent writers never lose each other's changes; a file changed
// by another process is read again before the next operation. Inside a Batch the changes of the
// batch's thread are held and written once when the batch ends.
//
// A file larger than kMaxFileSize, or one written in UTF-16 (which the store cannot take as
// single-byte text), is not read: it is renamed aside untouched
// ("settings.reg.too-large-<date>-<time>", "settings.reg.utf16-<date>-<time>"), the store starts
// empty but for the serial port map found in the file, and the log and the pending notice
// (TakeSetAsideNotice) say so once.
class RegistryStore {
  public:
    static constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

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

    // Why a file was not read, where it went and which ports the store took over from it.
    struct SetAside {
        enum class Reason { TooLarge, Utf16 };
        Reason reason = Reason::TooLarge;
        // The path the file was moved to, or the file itself when it could not be moved.
        std::string path;
        // The serial ports whose mapping was taken over, as "COM1 = /dev/ttyUSB0".
        std::vector<std::string> ports;
    };
    // The file set aside since the last call, once.
    std::optional<SetAside> TakeSetAsideNotice();

    // Holds the changes its thread makes to the store and writes them in one rewrite when the
    // outermost batch of the store ends (or at Commit). Changes of other threads are written as
    // usual. Writing the held changes merges them into what another process wrote meanwhile.
    class Batch {
      public:
        explicit Batch(RegistryStore& store);
        // Commits when Commit was not called; a failure is then lost.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch; false when the held changes could not be written (the store then
        // holds what the file holds).
        bool Commit();

      private:
        RegistryStore& store_;
        bool open_ = true;
    };

  private:
    // One line (or a value with its continuation lines) of the file, in file order.
    enum class EntryKind { Verbatim, Header, Value };
    struct Entry {
        EntryKind kind = EntryKind::Verbatim;
        std::string raw;   // Verbatim and Header: the bytes as read, line end included
        std::string name;  // Value: the value's name as written
        Value value;       // Value
        // Verbatim: a section header the store does not use; the lines after it up to the
        // next header belong to no key of the store.
        bool sectionStart = false;
    };
    using EntryList = std::list<Entry>;
    struct NamedValue {
        std::string name;
        // Every line of the file that sets the value; the last one counts.
        std::vector<EntryList::iterator> entries;
        const Value& Get() const { return entries.back()->value; }
    };
    struct Key {
        std::string path;  // spelling of the first creation, without the root
        std::vector<NamedValue> values;
        std::map<std::string, size_t> index;       // folded name -> position in values
        std::vector<EntryList::iterator> headers;  // a key known only as a parent has none
    };
    // A change, kept while a batch holds it so that it can be made again on a file that
    // another process rewrote meanwhile.
    struct Change {
        enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
        std::string key;
        std::string name;
        Value value;
    };
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        int64_t modified = 0;
        bool operator==(const FileStamp&) const = default;
    };

    static FileStamp StampOf(const struct stat& st);
    static std::string NormalizeKey(const std::string& key);
    static std::string Fold(const std::string& s);

    void RefreshLocked();
    void ReadFileLocked();
    bool SaveLocked();
    void ParseLocked(std::string_view text);
    std::string SerializeLocked() const;
    Key* FindKeyLocked(const std::string& key);
    bool DeferringLocked() const;
    // Makes a change in memory; false when it does not apply (missing key, value, ...);
    // changed tells whether the store holds anything new.
    bool ApplyLocked(const Change& change, bool& changed);
    // Makes the change and writes it, or holds it inside a batch of this thread.
    bool ChangeLocked(const Change& change);
    bool FlushLocked();
    void SetAsideLocked(SetAside::Reason reason, std::uintmax_t size);
    void TakePortMapLocked(const std::filesystem::path& from, SetAside& notice);
    void LogUnusedLocked(int line, const std::string& text, const char* reason);
    EntryList::iterator AppendHeaderLocked(Key& key);
    Key& AddKeyLocked(const std::string& rel);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::map<std::string, Key> keys_;  // folded path -> key
    EntryList entries_;
    bool loaded_ = false;
    FileStamp stamp_;
    // A file that could not be set aside is never written over.
    bool readOnly_ = false;
    std::optional<SetAside> setAsideNotice_;
    std::set<std::string> logged_;  // unused lines already logged: line number and text
    size_t loggedCount_ = 0;

    int batchDepth_ = 0;
    std::thread::id batchOwner_;
    std::vector<Change> held_;
};

// Serial port map: port number n (1, 2, ...) to the device path that stands for it. The map is the
// key HKEY_CURRENT_USER\Software\Tarvo\SerialPorts of the settings store, one string value per
// mapped port, named "COM<n>" (for example "COM3"="/dev/ttyUSB0"). A port without an entry is
// "/dev/ttyS<n-1>"; a number below 1 maps to nothing (empty text).
inline constexpr const char* kSerialPortMapKey = "Software\\Tarvo\\SerialPorts";
std::string ResolveSerialPortDevice(int port);
// The device of a port without an entry ("/dev/ttyS<n-1>"); empty below 1.
std::string DefaultSerialPortDevice(int port);
// Enters (or, with an empty device, removes) the mapping of a port; false when the store
// cannot be written or the port number is below 1.
bool SetSerialPortDevice(int port, const std::string& device);
