/*
 * Keeps a tree of keys and values in a text file of the REGEDIT4 format. ParseLocked turns the
 * file into entries_, its lines in order, and keys_, whose iterators point into that list;
 * SerializeLocked writes the list back, so lines the store does not use survive. The operations
 * take mutex_, and RefreshLocked rereads the file when its stamp has changed. A change goes
 * through ChangeLocked, which saves at once under a FileLock or, inside a batch, holds it until
 * FlushLocked.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/exception_report.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_string.h"

namespace fs = std::filesystem;

namespace {

// ParseLocked compares it with a folded path, so it must stay in upper case.
constexpr const char* kRoot = "HKEY_CURRENT_USER";
constexpr const char* kHeader = "REGEDIT4";
constexpr const char* kSource = "platform/registry";

// HOME comes first unless it is empty, then the password entry of the user id, and last the
// current directory. The strings of that entry lie in buf, so the result must be copied out before
// buf goes.
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit.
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
    // Taken as unsigned: national letters from 0x80 up count as printable, while as signed
    // characters they would fall below 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Uses the low byte only: 0x1B gives "1b".
std::string Hex2(unsigned v) {
    static const char* digits = "0123456789abcdef";
    std::string s(2, '0');
    s[0] = digits[(v >> 4) & 0xF];
    s[1] = digits[v & 0xF];
    return s;
}

// Whole runs between the characters that need a backslash: a value of megabytes costs one pass.
void AppendQuoted(std::string& out, const std::string& name) {
    out += '"';
    size_t from = 0;
    // For C:\x the run "C:" is copied, then a backslash, then the character found; the search goes
    // on behind it and the result is "C:\\x" in quotes.
    for (size_t at; (at = name.find_first_of("\\\"", from)) != std::string::npos; from = at + 1) {
        out.append(name, from, at - from);
        out += '\\';
        out += name[at];
    }
    out.append(name, from, std::string::npos);
    out += '"';
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        const size_t at = s.find_first_of("\\\"", pos);
        if (at == std::string::npos) break;
        out.append(s.substr(pos, at - pos));
        pos = at + 1;
        if (s[at] == '"') return true;
        // A backslash takes the next byte as it stands, so a doubled one gives a single backslash
        // and one before a quote gives the quote. As the last byte of s it adds nothing, and the
        // text counts as unclosed.
        if (pos < s.size()) out += s[pos++];
    }
    pos = s.size();
    return false;
}

// Splits at commas and drops blanks: "41, 42,00" gives three bytes. Empty tokens are passed over,
// which allows a trailing comma. A token of more than two characters, or one that strtoul does not
// read to its end, fails the whole list.
bool ParseHexBytes(std::string_view data, std::vector<unsigned char>& bytes) {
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

// Reads `"name"=data` or `@=data`; nullptr when it is a value the store keeps, else why not.
const char* ParseValueLine(std::string_view line, std::string& name, RegistryStore::Value& v) {
    using ValueType = RegistryStore::ValueType;
    size_t pos = 0;
    // The line must not be empty; ParseLocked passes it from its first non-blank character on. "@"
    // stands for the value without a name: name stays empty, and SerializeLocked turns an empty
    // name back into "@".
    if (line[0] == '@') {
        pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
        return "text that is no setting";
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') return "text that is no setting";
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const std::string_view data = line.substr(pos);
    // Seven characters hold "HEX(1):" whole; "DWORD:" is one shorter and is therefore tested as a
    // prefix.
    const std::string head = mscToUpperCopy(std::string(data.substr(0, 7)));
    if (!data.empty() && data[0] == '"') {
        size_t p = 0;
        v.text.reserve(data.size());  // a value of megabytes grows in one step
        if (!ReadQuoted(data, p, v.text)) return "string without its closing quote";
        // A text ends at its first zero byte, as in hex(1) data and for every reader of it.
        v.text.erase(std::min(v.text.find('\0'), v.text.size()));
        v.type = ValueType::String;
    } else if (head.rfind("DWORD:", 0) == 0) {
        // "dword:0000001f" gives 31. strtoull would also accept a sign or a leading space, so
        // these are refused separately, and a number above 0xFFFFFFFF is refused rather than cut
        // to 32 bits.
        const std::string digits(data.substr(6));
        char* end = nullptr;
        const unsigned long long n = std::strtoull(digits.c_str(), &end, 16);
        if (digits.empty() || *end != '\0' || n > 0xFFFFFFFFull || digits[0] == '-' ||
            digits[0] == '+' || digits[0] == ' ')
            return "integer that is no 32-bit hexadecimal number";
        v.type = ValueType::Dword;
        v.dword = static_cast<uint32_t>(n);
    } else if (head == "HEX(1):") {
        std::vector<unsigned char> bytes;
        if (!ParseHexBytes(data.substr(7), bytes)) return "text bytes that are no hex bytes";
        v.type = ValueType::String;
        for (unsigned char c : bytes) {
            if (c == 0) break;
            v.text += static_cast<char>(c);
        }
    } else if (head == "HEX(4):") {
        std::vector<unsigned char> bytes;
        if (!ParseHexBytes(data.substr(7), bytes) || bytes.size() != 4)
            return "integer that is no four hex bytes";
        v.type = ValueType::Dword;
        // The lowest byte comes first: 10,27,00,00 gives 0x2710, which is 10000. When saved it
        // becomes "dword:00002710".
        v.dword = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                  uint32_t(bytes[3]) << 24;
    } else if (data == "-") {
        return "value deletion entry";
    } else {
        // Data of another type is carried as text and written back as it was read, except that a
        // list continued over several lines comes out on one.
        v.type = ValueType::Other;
        v.text = data;
    }
    return nullptr;
}

// UTF-16 text, as a Windows registry export of today is written: its byte-order mark, or the
// zero bytes of plain letters in every other place.
bool IsUtf16(std::string_view text) {
    if (text.size() < 2) return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)) return true;
    if (text.size() < 4) return false;
    // Two characters are enough to decide: "RE" is 52 00 45 00 with the low byte first and 00 52
    // 00 45 with the high byte first.
    const bool little = byte(0) != 0 && byte(1) == 0 && byte(2) != 0 && byte(3) == 0;
    const bool big = byte(0) == 0 && byte(1) != 0 && byte(2) == 0 && byte(3) != 0;
    return little || big;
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
        // The lock lies on a file of its own because a lock on the store's file would stay with
        // the old inode once a new file is renamed into place. The lock file is left behind after
        // use.
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;  // no lock possible: the write will fail on its own
        // Waits for the other holder; a signal may interrupt the wait, which then starts again.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace

// Only notes the path. The file is read by the first operation, through RefreshLocked.
RegistryStore::RegistryStore(fs::path file) : file_(std::move(file)) {}

fs::path RegistryStore::DefaultFilePath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over: with "cfg" the base is still .config in
    // the home directory.
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else
        base = fs::path(HomeDirectory()) / ".config";
    return base / "Tarvo" / "settings.reg";
}

RegistryStore& RegistryStore::CurrentUser() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static RegistryStore& store = *new RegistryStore(DefaultFilePath());
    return store;
}

// The keys of keys_ and of each key's index go through this, so lookups ignore case, while path
// and the value names keep the spelling seen first.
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

// ---------------------------------------------------------------------------------------------
// Reading

// The identity of the file as last read or written: another process renames a new file into
// place (new inode) or, writing in place, changes its size or time.
RegistryStore::FileStamp RegistryStore::StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    // One number in nanoseconds: 5 s and 20 ns give 5000000020. Two writes within one second can
    // so be told apart, as far as the file system records it.
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Runs under mutex_ before an operation looks at the store. A reread rebuilds keys_ and entries_,
// so pointers and iterators taken before this call must not be used after it.
void RegistryStore::RefreshLocked() {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) {
        // No file (yet): an empty store, unless we hold what we wrote ourselves.
        if (!loaded_) {
            keys_.clear();
            entries_.clear();
            loaded_ = true;
            stamp_ = {};
        }
        return;
    }
    // While nobody else writes the file, an operation costs one stat and no read.
    if (loaded_ && StampOf(st) == stamp_) return;
    ReadFileLocked();
    // Changes a batch still holds go onto what the file holds now.
    for (const Change& change : held_) {
        bool changed = false;
        // The results are not used: a held change that finds nothing to do in the new state, such
        // as the deletion of a key already gone, is passed over.
        ApplyLocked(change, changed);
    }
}

// Empties the store first and clears the stamp, so a file that cannot be opened gives an empty
// store and is tried again at the next refresh.
void RegistryStore::ReadFileLocked() {
    keys_.clear();
    entries_.clear();
    loaded_ = true;
    stamp_ = {};
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // Taken from the open descriptor, not from the path: size and stamp then belong to the file
    // being read even when another one is renamed into place meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) {
        ::close(fd);
        SetAsideLocked(SetAside::Reason::TooLarge, static_cast<std::uintmax_t>(st.st_size));
        // A file that stayed in place is not tried again until it changes.
        if (readOnly_) stamp_ = StampOf(st);
        return;
    }
    // Not a string: that would fill its megabytes with zeros before reading over them.
    const size_t size = static_cast<size_t>(st.st_size);
    const std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, text.get() + got, size - got);
        // Interrupted by a signal before a byte came: the same place is read again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (IsUtf16(std::string_view(text.get(), got))) {
        SetAsideLocked(SetAside::Reason::Utf16, got);
        if (readOnly_) stamp_ = StampOf(st);
        return;
    }
    ParseLocked(std::string_view(text.get(), got));
    // The stamp dates from before the read. A write during the read changes size or time, so the
    // next refresh notices it and reads again.
    stamp_ = StampOf(st);
}

// Reading a file of hundreds of megabytes would hold the start-up for minutes, and a file in
// UTF-16 cannot be taken as single-byte text; the file is moved out of the way untouched, so
// that nothing of it is lost and the program starts. Its serial port map comes along: without
// it a scanner behind a USB adapter or a pseudo-terminal would not be found.
void RegistryStore::SetAsideLocked(SetAside::Reason reason, std::uintmax_t size) {
    const bool tooLarge = reason == SetAside::Reason::TooLarge;
    const std::string suffix = tooLarge ? ".too-large-" : ".utf16-";
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path aside = file_;
    aside += suffix + stamp;
    std::error_code ec;
    // rename replaces an existing target silently, so a free name is sought first: a second file
    // set aside within the same second gets "-2", the next one "-3".
    for (int i = 2; fs::exists(aside, ec) && i < 1000; ++i) {
        aside = file_;
        aside += suffix + stamp + "-" + std::to_string(i);
    }
    std::ostringstream note;
    note << "settings file " << file_.string() << " (" << size << " bytes) ";
    if (tooLarge)
        note << "is larger than " << kMaxFileSize << " bytes and was not read; ";
    else
        note << "is written in UTF-16 and was not read; ";
    SetAside notice;
    notice.reason = reason;
    if (::rename(file_.c_str(), aside.c_str()) == 0) {
        note << "it was kept as " << aside.string() << ", the program starts on its defaults";
        notice.path = aside.string();
    } else {
        // Writing the store now would destroy the file: the store stays unwritten.
        note << "it could not be moved aside (" << std::strerror(errno)
             << "), settings are not stored";
        // From here on SaveLocked refuses, so a change is reported as failed and undone in memory.
        readOnly_ = true;
        notice.path = file_.string();
    }
    // Comes after the rename because it reads the file from the place where it lies now.
    TakePortMapLocked(notice.path, notice);
    for (const std::string& port : notice.ports) note << "; port map kept: " << port;
    // Moves the notice away, so the ports had to go into the note before. It waits here until
    // TakeSetAsideNotice fetches it.
    setAsideNotice_ = std::move(notice);
    reportNote(note.str(), kSource);
}

// Only the lines of the port map's key are kept, in one pass over the file that holds no more
// than one line at a time; a line too long for a device path is passed over unread.
// A line in UTF-16 (a registry export of Windows, to which a single-byte map may have been
// appended since) holds a zero byte beside each of its characters: without them it is the line's
// text, whichever byte comes first.
void RegistryStore::TakePortMapLocked(const fs::path& from, SetAside& notice) {
    // In bytes: a path of 4096 characters takes twice that in UTF-16.
    constexpr size_t kLongestRaw = 2 * 4096;
    // Limits what is gathered in memory, however many lines the section has.
    constexpr size_t kMostKept = 64 * 1024;
    // Built the same way as the headers compared with it below, so neither case nor doubled
    // backslashes matter.
    const std::string wanted = Fold(NormalizeKey(std::string(kRoot) + "\\" + kSerialPortMapKey));
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // The kept lines form a small settings text with its own header, which ParseLocked reads like
    // a file.
    std::string kept = std::string(kHeader) + "\n\n";
    bool inMap = false;
    bool firstLine = true;
    std::string line;
    bool overlong = false;
    const auto endOfLine = [&] {
        if (!overlong) {
            // "[H" arrives as 5B 00 48 00 and becomes 5B 48. With the low byte first, the zero
            // byte of a line end is left at the start of the following line and goes here too.
            line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
            std::string_view l(line);
            if (firstLine) {
                // A byte-order mark at the front of the file would hide the bracket of a header on
                // the first line.
                for (std::string_view mark : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"})
                    if (l.substr(0, mark.size()) == mark) l.remove_prefix(mark.size());
            }
            while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            const size_t b = l.find_first_not_of(" \t");
            if (b != std::string_view::npos && l[b] == '[') {
                const size_t close = l.rfind(']');
                // Each header decides anew for the lines behind it; one without its closing
                // bracket ends the port map's section.
                inMap = close != std::string_view::npos && close > b &&
                        Fold(NormalizeKey(std::string(l.substr(b + 1, close - b - 1)))) == wanted;
            }
            // Keeps the header as well: without it ParseLocked would take the ports for settings
            // outside of any key.
            if (inMap && kept.size() + l.size() < kMostKept) kept.append(l).append("\n");
        }
        line.clear();
        overlong = false;
        firstLine = false;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view chunk(buffer.data(), static_cast<size_t>(n));
        for (size_t nl; (nl = chunk.find('\n')) != std::string_view::npos;
             chunk.remove_prefix(nl + 1)) {
            // Tested before appending, so line never grows beyond kLongestRaw; a line that would
            // is marked and passed over as a whole.
            if (!overlong && line.size() + nl <= kLongestRaw)
                line.append(chunk.substr(0, nl));
            else
                overlong = true;
            endOfLine();
        }
        // The rest of the block has no line end yet. It waits in line, and the next block
        // completes it.
        if (!overlong && line.size() + chunk.size() <= kLongestRaw)
            line.append(chunk);
        else
            overlong = true;
    }
    ::close(fd);
    // The last line may have no line end and is still pending here.
    endOfLine();
    // Nothing but the header and its two line ends: the file held no port map.
    if (kept.size() == std::string(kHeader).size() + 2) return;
    // Adds to entries_ and keys_ instead of replacing them; ReadFileLocked has emptied both
    // before.
    ParseLocked(kept);
    if (Key* map = FindKeyLocked(kSerialPortMapKey)) {
        for (const NamedValue& v : map->values)
            if (v.Get().type == ValueType::String)
                notice.ports.push_back(v.name + " = " + v.Get().text);
    }
}

void RegistryStore::LogUnusedLocked(int line, const std::string& text, const char* reason) {
    constexpr size_t kMaxLogged = 50;
    constexpr size_t kShown = 80;
    std::string shown;
    for (char c : text.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r' || u == '\n') continue;
        // Control characters are shown as question marks, so a foreign line cannot upset the log.
        shown += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    // Line number and shown text together identify a line: a reread after another process has
    // written does not report it again, but the same text on another line is reported.
    const std::string key = std::to_string(line) + ":" + shown;
    if (logged_.count(key)) return;
    // After 50 different lines the next one brings a single closing note, and those after it are
    // only counted.
    if (logged_.size() >= kMaxLogged) {
        // A file full of foreign lines would otherwise fill the log.
        if (loggedCount_++ == 0)
            reportNote("settings file " + file_.string() + ": more unused lines, not listed",
                       kSource);
        return;
    }
    logged_.insert(key);
    reportNote("settings file " + file_.string() + " line " + std::to_string(line) + ": " + reason +
                   ", kept as it is: " + shown,
               kSource);
}

// For "a\b\c" this enters a, a\b and a\b\c and returns the last. It adds no header lines: a parent
// known only through its subkey has none until a value is set in it. rel must be normalized.
RegistryStore::Key& RegistryStore::AddKeyLocked(const std::string& rel) {
    // Every parent exists as well.
    size_t pos = 0;
    Key* key = nullptr;
    while (pos <= rel.size()) {
        size_t next = rel.find('\\', pos);
        if (next == std::string::npos) next = rel.size();
        const std::string acc = rel.substr(0, next);
        key = &keys_[Fold(acc)];
        // A key met again in other letters keeps its first spelling.
        if (key->path.empty()) key->path = acc;
        pos = next + 1;
    }
    return *key;
}

// Cuts the text into entries in file order. Headers and unused lines keep their raw bytes, while
// used values are stored decoded and written anew by SerializeLocked. Existing entries stay, so a
// caller that wants a fresh store empties it first.
void RegistryStore::ParseLocked(std::string_view text) {
    Key* current = nullptr;
    bool foreignSection = false;  // lines after a header the store does not use
    int lineNo = 0;
    size_t pos = 0;
    // Gives the line without its end and sets end to the start of the next one, or to the end of
    // the text when no line end follows.
    const auto lineAt = [&](size_t from, size_t& end) {
        const size_t nl = text.find('\n', from);
        end = nl == std::string::npos ? text.size() : nl + 1;
        size_t stop = nl == std::string::npos ? text.size() : nl;
        // Every carriage return before the line end goes: a rewrite would not keep it.
        while (stop > from && text[stop - 1] == '\r') --stop;
        return text.substr(from, stop - from);
    };
    while (pos < text.size()) {
        const size_t start = pos;
        size_t end = 0;
        const int firstLine = ++lineNo;
        std::string_view view = lineAt(pos, end);
        std::string joined;
        // A trailing backslash continues hex data on the next line.
        const auto continues = [](std::string_view l) {
            // Only hex data goes on: a line that ends in a backslash but has no "=hex" stays a
            // line of its own.
            return !l.empty() && l.back() == '\\' && l.find('=') != std::string_view::npos &&
                   l.find("=hex") != std::string_view::npos;
        };
        if (continues(view)) {
            joined.assign(view.substr(0, view.size() - 1));
            while (end < text.size()) {
                size_t nextEnd = 0;
                std::string_view next = lineAt(end, nextEnd);
                ++lineNo;
                end = nextEnd;
                // The indentation goes, so "01,\" followed by "  02" joins to "01,02".
                const size_t i = next.find_first_not_of(" \t");
                next = i == std::string_view::npos ? std::string_view() : next.substr(i);
                joined.append(next);
                if (!joined.empty() && joined.back() == '\\' &&
                    joined.find("=hex") != std::string::npos) {
                    joined.pop_back();
                    continue;
                }
                break;
            }
            // view now points into joined, which must not change again in this round.
            view = joined;
        }
        pos = end;
        // The whole logical line with its line ends and continuations, as it goes back into the
        // file when the store does not use it.
        const std::string_view raw = text.substr(start, end - start);

        Entry entry;
        // Stores the line as it stands. A reason is also logged; null stands for lines that need
        // no note, such as blank ones and comments. entry is moved away here, so each call is
        // followed by continue.
        const auto keep = [&](const char* reason) {
            if (reason) LogUnusedLocked(firstLine, std::string(view.substr(0, 100)), reason);
            entry.raw.assign(raw);
            entries_.push_back(std::move(entry));
        };

        const size_t b = view.find_first_not_of(" \t");
        if (b == std::string_view::npos) {
            keep(nullptr);
            continue;
        }
        const std::string_view line = view.substr(b);
        if (firstLine == 1 &&
            (line.rfind(kHeader, 0) == 0 || line.rfind("Windows Registry Editor", 0) == 0)) {
            keep(nullptr);
            continue;
        }
        if (line[0] == ';') {
            keep(nullptr);
            continue;
        }
        if (line[0] == '[') {
            // The section counts as foreign until its header proves usable; otherwise its values
            // would land in the key before it.
            current = nullptr;
            foreignSection = true;
            // Marks where a foreign section begins, so that SetValue does not run past it when it
            // looks for the end of a key's section.
            entry.sectionStart = true;
            // The last bracket closes the header, so a key name may hold one itself.
            const size_t close = line.rfind(']');
            if (close == std::string::npos) {
                keep("key header without its closing bracket");
                continue;
            }
            const std::string path(line.substr(1, close - 1));
            if (!path.empty() && path[0] == '-') {
                keep("key deletion entry");
                continue;
            }
            const std::string root = kRoot;
            // Letters may be in either case. The second test keeps out longer names: in
            // "HKEY_CURRENT_USERS" an S follows where a backslash must stand.
            if (Fold(path.substr(0, root.size())) != root ||
                (path.size() > root.size() && path[root.size()] != '\\')) {
                keep("key of another root");
                continue;
            }
            const std::string rel = NormalizeKey(path.substr(root.size()));
            if (rel.empty()) {
                keep("the root itself");
                continue;
            }
            foreignSection = false;
            entry.kind = EntryKind::Header;
            entry.sectionStart = false;
            entry.raw.assign(raw);
            entries_.push_back(std::move(entry));
            current = &AddKeyLocked(rel);
            // A file may hold several sections of one key. Each header is noted, so that DeleteKey
            // removes them all and SetValue can add to the last.
            current->headers.push_back(std::prev(entries_.end()));
            continue;
        }
        if (!current) {
            // Behind a foreign header nothing is logged, since the header itself already was.
            keep(foreignSection ? nullptr : "setting outside of any key");
            continue;
        }
        Value v;
        std::string name;
        if (const char* reason = ParseValueLine(line, name, v)) {
            keep(reason);
            continue;
        }
        entry.kind = EntryKind::Value;
        entry.name = name;
        entry.value = std::move(v);
        entries_.push_back(std::move(entry));
        const auto it = std::prev(entries_.end());
        const std::string folded = Fold(name);
        auto found = current->index.find(folded);
        // A name given twice keeps one place in values with both entries: SetValue compares and
        // changes the last, and DeleteValue removes them all.
        if (found != current->index.end()) {
            current->values[found->second].entries.push_back(it);
        } else {
            current->index.emplace(folded, current->values.size());
            current->values.push_back({name, {it}});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string RegistryStore::SerializeLocked() const {
    // Reserves once for the whole text, with an allowance per entry for quotes, type and line end.
    // Too low a guess costs only another allocation.
    size_t estimate = 16;
    for (const Entry& e : entries_)
        estimate += e.raw.size() + e.name.size() + e.value.text.size() + 24;
    std::string out;
    out.reserve(estimate);
    // An empty store still gives a file with its header line.
    if (entries_.empty()) out = std::string(kHeader) + "\n";
    for (const Entry& e : entries_) {
        if (e.kind != EntryKind::Value) {
            out += e.raw;
            // The last line of the file read may have had no line end, and an entry added behind
            // it would stick to it.
            if (!e.raw.empty() && e.raw.back() != '\n') out += '\n';
            continue;
        }
        if (e.name.empty())
            out += '@';
        else
            AppendQuoted(out, e.name);
        out += '=';
        const Value& v = e.value;
        switch (v.type) {
            case ValueType::String:
                if (IsPlainText(v.text)) {
                    AppendQuoted(out, v.text);
                } else {
                    // An "a" with a line feed becomes hex(1):61,0a,00. The closing zero byte is
                    // where ParseValueLine stops reading the text.
                    out += "hex(1):";
                    for (unsigned char c : v.text) {
                        out += Hex2(c);
                        out += ',';
                    }
                    out += "00";
                }
                break;
            case ValueType::Dword: {
                char buf[16];
                // Padded to eight digits: 31 gives "dword:0000001f".
                std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                out += buf;
                break;
            }
            case ValueType::Other:
                out += v.text;
                break;
        }
        out += '\n';
    }
    return out;
}

// Replaces the whole file by what entries_ holds. The caller must hold the FileLock and have
// refreshed under it, or changes another process has saved since would be lost.
bool RegistryStore::SaveLocked() {
    if (readOnly_) return false;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (!MscFileWriter::WriteWhole(file_, SerializeLocked())) return false;
    struct stat st {};
    // With the new stamp the next refresh does not reread what was just written; if stat fails,
    // the empty stamp makes it read again.
    stamp_ = ::stat(file_.c_str(), &st) == 0 ? StampOf(st) : FileStamp{};
    return true;
}

// Opens a new section for the key at the end of the file, below a blank line that DeleteKey later
// takes away with it. In a store without entries the format's header line goes first.
RegistryStore::EntryList::iterator RegistryStore::AppendHeaderLocked(Key& key) {
    const auto verbatim = [&](std::string raw) {
        Entry e;
        e.raw = std::move(raw);
        entries_.push_back(std::move(e));
    };
    if (entries_.empty()) verbatim(std::string(kHeader) + "\n");
    verbatim("\n");
    Entry header;
    header.kind = EntryKind::Header;
    header.raw = "[" + std::string(kRoot) + "\\" + key.path + "]\n";
    entries_.push_back(std::move(header));
    key.headers.push_back(std::prev(entries_.end()));
    return key.headers.back();
}

// Null for an unknown key and also for the root, whose normalized path is empty. The pointer lasts
// at most until the next reread or the key's deletion.
RegistryStore::Key* RegistryStore::FindKeyLocked(const std::string& key) {
    std::string rel = NormalizeKey(key);
    if (rel.empty()) return nullptr;
    auto it = keys_.find(Fold(rel));
    return it == keys_.end() ? nullptr : &it->second;
}

// Changes memory only; ChangeLocked and FlushLocked do the saving. The result tells whether the
// change was possible, changed whether it altered anything: setting a value to what it already is
// gives true with changed false, and no write follows.
bool RegistryStore::ApplyLocked(const Change& change, bool& changed) {
    changed = false;
    const std::string rel = NormalizeKey(change.key);
    if (rel.empty()) return false;
    switch (change.kind) {
        case Change::Kind::CreateKey: {
            size_t pos = 0;
            while (pos <= rel.size()) {
                size_t next = rel.find('\\', pos);
                if (next == std::string::npos) next = rel.size();
                const std::string acc = rel.substr(0, next);
                // try_emplace leaves an existing key alone: creating "a\b" where a exists adds a
                // header for a\b only.
                auto [it, added] = keys_.try_emplace(Fold(acc));
                if (added) {
                    it->second.path = acc;
                    AppendHeaderLocked(it->second);
                    changed = true;
                }
                pos = next + 1;
            }
            return true;
        }
        case Change::Kind::DeleteKey: {
            const std::string folded = Fold(rel);
            if (!keys_.count(folded)) return false;
            for (auto it = keys_.begin(); it != keys_.end();) {
                // The backslash limits the match to subkeys: deleting A takes A\B along but not
                // AB.
                if (it->first == folded || it->first.rfind(folded + "\\", 0) == 0) {
                    // Lines the store does not use stay, even inside the deleted key.
                    for (const NamedValue& nv : it->second.values)
                        for (auto e : nv.entries) entries_.erase(e);
                    for (auto h : it->second.headers) {
                        // The blank line that set the section apart goes with it.
                        if (h != entries_.begin()) {
                            const auto before = std::prev(h);
                            if (before->kind == EntryKind::Verbatim &&
                                (before->raw == "\n" || before->raw == "\r\n"))
                                entries_.erase(before);
                        }
                        // Keys hold iterators into entries_ all the time, so erasing or inserting
                        // must leave those of other entries valid, as a linked list does.
                        entries_.erase(h);
                    }
                    it = keys_.erase(it);
                } else {
                    ++it;
                }
            }
            changed = true;
            return true;
        }
        case Change::Kind::SetValue: {
            Key* k = FindKeyLocked(rel);
            // A value never creates its key; the caller does that first with CreateKey.
            if (!k) return false;
            const std::string folded = Fold(change.name);
            if (auto found = k->index.find(folded); found != k->index.end()) {
                Value& v = k->values[found->second].entries.back()->value;
                // Writing what the file already holds changes nothing: the settings are
                // written back value by value at every start and end.
                if (v.type == change.value.type && v.text == change.value.text &&
                    v.dword == change.value.dword)
                    return true;
                v = change.value;
                changed = true;
                return true;
            }
            // A new value goes behind the last value of the key's last section.
            auto at = k->headers.empty() ? AppendHeaderLocked(*k) : k->headers.back();
            // at moves on values only, so a new value behind a, b, a blank line and a comment goes
            // directly after b. The next header ends the search, whether the store uses it or not.
            for (auto next = std::next(at); next != entries_.end(); ++next) {
                if (next->kind == EntryKind::Header || next->sectionStart) break;
                if (next->kind == EntryKind::Value) at = next;
            }
            Entry e;
            e.kind = EntryKind::Value;
            e.name = change.name;
            e.value = change.value;
            const auto it = entries_.insert(std::next(at), std::move(e));
            k->index.emplace(folded, k->values.size());
            k->values.push_back({change.name, {it}});
            changed = true;
            return true;
        }
        case Change::Kind::DeleteValue: {
            Key* k = FindKeyLocked(rel);
            if (!k) return false;
            auto found = k->index.find(Fold(change.name));
            if (found == k->index.end()) return false;
            // Every duplicate goes: one left in the file would become the value again at the next
            // read.
            for (auto e : k->values[found->second].entries) entries_.erase(e);
            k->values.erase(k->values.begin() + static_cast<std::ptrdiff_t>(found->second));
            // The values behind the erased one have moved down: of a, b and c, deleting b moves c
            // from place 2 to 1, so the index is built anew.
            k->index.clear();
            for (size_t i = 0; i < k->values.size(); ++i)
                k->index.emplace(Fold(k->values[i].name), i);
            changed = true;
            return true;
        }
    }
    return false;
}

// Other threads save at once even during a batch. Such a save writes the held changes along,
// because they already stand in entries_.
bool RegistryStore::DeferringLocked() const {
    return batchDepth_ > 0 && batchOwner_ == std::this_thread::get_id();
}

bool RegistryStore::ChangeLocked(const Change& change) {
    // Inside a batch true means accepted, not stored; whether the file was written is told by
    // Commit. No file lock is needed, as nothing is written yet.
    if (DeferringLocked()) {
        RefreshLocked();
        bool changed = false;
        if (!ApplyLocked(change, changed)) return false;
        // Remembered so that RefreshLocked can apply it again when another process has written the
        // file before the batch ends.
        if (changed) held_.push_back(change);
        return true;
    }
    // The lock comes before the refresh: in the other order another process could save between the
    // two, and this save would overwrite its change.
    FileLock fileLock(file_);
    RefreshLocked();
    bool changed = false;
    if (!ApplyLocked(change, changed)) return false;
    // A change without effect skips the save and counts as success.
    if (!changed || SaveLocked()) return true;
    // The file still holds the old state; so does the store from now on.
    loaded_ = false;
    RefreshLocked();
    return false;
}

bool RegistryStore::FlushLocked() {
    if (held_.empty()) return true;
    FileLock fileLock(file_);
    // When the file has changed since, this reads the new state and puts the held changes on top
    // before saving.
    RefreshLocked();
    const bool saved = SaveLocked();
    // Cleared before the refresh below, which would otherwise apply the unsaved changes again and
    // leave the store different from the file.
    held_.clear();
    if (!saved) {
        loaded_ = false;
        RefreshLocked();
    }
    return saved;
}

RegistryStore::Batch::Batch(RegistryStore& store) : store_(store) {
    std::lock_guard<std::mutex> lock(store_.mutex_);
    if (store_.batchDepth_ > 0 && store_.batchOwner_ != std::this_thread::get_id()) {
        // Another thread's batch holds its own changes; this thread writes as usual.
        open_ = false;
        return;
    }
    // Batches of one thread nest: each raises the depth, and the one that brings it back to zero
    // writes.
    store_.batchOwner_ = std::this_thread::get_id();
    ++store_.batchDepth_;
}

// After an explicit Commit this does nothing, since open_ is down. The result is lost here, so a
// caller who needs it commits before.
RegistryStore::Batch::~Batch() {
    Commit();
}

bool RegistryStore::Batch::Commit() {
    if (!open_) return true;
    open_ = false;
    std::lock_guard<std::mutex> lock(store_.mutex_);
    // An inner batch reports success although its changes wait for the outermost one.
    if (--store_.batchDepth_ > 0) return true;
    store_.batchOwner_ = {};
    return store_.FlushLocked();
}

// ---------------------------------------------------------------------------------------------
// Operations

bool RegistryStore::KeyExists(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    return FindKeyLocked(key) != nullptr;
}

bool RegistryStore::CreateKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ChangeLocked({Change::Kind::CreateKey, key, {}, {}});
}

// Takes all subkeys along; false when the key does not exist or the save fails.
bool RegistryStore::DeleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ChangeLocked({Change::Kind::DeleteKey, key, {}, {}});
}

std::optional<RegistryStore::Value> RegistryStore::QueryValue(const std::string& key,
                                                              const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    Key* k = FindKeyLocked(key);
    if (!k) return std::nullopt;
    auto found = k->index.find(Fold(name));
    if (found == k->index.end()) return std::nullopt;
    // Handed out as a copy, because a reference into the store would not be protected once the
    // lock is released.
    return k->values[found->second].Get();
}

bool RegistryStore::SetString(const std::string& key, const std::string& name,
                              const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    v.type = ValueType::String;
    v.text = value;
    return ChangeLocked({Change::Kind::SetValue, key, name, std::move(v)});
}

bool RegistryStore::SetDword(const std::string& key, const std::string& name, uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    v.type = ValueType::Dword;
    v.dword = value;
    return ChangeLocked({Change::Kind::SetValue, key, name, std::move(v)});
}

bool RegistryStore::DeleteValue(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ChangeLocked({Change::Kind::DeleteValue, key, name, {}});
}

std::vector<std::string> RegistryStore::GetSubKeys(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    std::vector<std::string> out;
    std::string rel = NormalizeKey(key);
    // An empty key means the root: the prefix is empty, and the keys of the first level are
    // listed.
    std::string prefix = rel.empty() ? std::string() : Fold(rel) + "\\";
    if (!rel.empty() && !FindKeyLocked(rel)) return out;
    for (const auto& [folded, k] : keys_) {
        if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0)
            continue;
        // One level only: below "A\" the key A\B counts, A\B\C does not.
        if (folded.find('\\', prefix.size()) != std::string::npos) continue;
        // Cuts the original spelling at the length of the folded prefix, which requires that Fold
        // keeps the length of a text.
        out.push_back(k.path.substr(prefix.size()));
    }
    return out;
}

// An unknown key gives the same empty list as a key without values; KeyExists tells them apart.
std::vector<std::string> RegistryStore::GetValueNames(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    std::vector<std::string> out;
    if (Key* k = FindKeyLocked(key))
        for (const auto& nv : k->values) out.push_back(nv.name);
    return out;
}

// Includes changes that a batch still holds, so it may be ahead of the file.
std::string RegistryStore::Serialize() {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
    return SerializeLocked();
}

std::optional<RegistryStore::SetAside> RegistryStore::TakeSetAsideNotice() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The file may not have been read yet, and only reading it can set it aside.
    RefreshLocked();
    // Empties the stored notice, so it is handed out once.
    return std::exchange(setAsideNotice_, std::nullopt);
}

// The port map wins over the default: COM3 without an entry, or with an empty one, gives
// /dev/ttyS2. Numbers below 1 give an empty text.
std::string ResolveSerialPortDevice(int port) {
    if (port < 1) return {};
    auto value =
        RegistryStore::CurrentUser().QueryValue(kSerialPortMapKey, "COM" + std::to_string(port));
    if (value && value->type == RegistryStore::ValueType::String && !value->text.empty())
        return value->text;
    return DefaultSerialPortDevice(port);
}

std::string DefaultSerialPortDevice(int port) {
    if (port < 1) return {};
    // COM ports count from 1, the devices from 0: COM1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool SetSerialPortDevice(int port, const std::string& device) {
    if (port < 1) return false;
    auto& store = RegistryStore::CurrentUser();
    std::string name = "COM" + std::to_string(port);
    if (device.empty()) {
        // Removing a mapping that is not there counts as success, while DeleteValue alone would
        // report false. Without an entry the default device applies again.
        if (!store.QueryValue(kSerialPortMapKey, name)) return true;
        return store.DeleteValue(kSerialPortMapKey, name);
    }
    // The key must exist before SetString can succeed; when it does already, CreateKey changes
    // nothing and causes no save.
    return store.CreateKey(kSerialPortMapKey) && store.SetString(kSerialPortMapKey, name, device);
}
