#include "config/vq_cfg_unconfirmed_transfer.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "foundation/exception_report.h"
#include "foundation/log_directory.h"
#include "foundation/msc_file_writer.h"

namespace VqCfgUnconfirmedTransfer {

namespace {

constexpr const char* kSource = "config/vq_cfg_unconfirmed_transfer";

// An open record: the hash of the echo once the echo came, and the scanner written to.
struct Record {
    std::optional<uint64_t> echoHash;
    std::string scanner;          // empty: not known
    bool acceptanceSent = false;  // this process's own knowledge
};

// FNV-1a over the whole image: the stamps of every write make its image its own.
uint64_t HashOf(const uint8_t* image, size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= image[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

// This process's own records: they hold also where the file cannot be written.
std::map<uint32_t, Record>& Records() {
    // Never destroyed: a done call at exit may still settle a record.
    static auto& records = *new std::map<uint32_t, Record>;
    return records;
}

// The scanner each port's next record is begun for.
std::map<uint32_t, std::string>& Scanners() {
    static auto& scanners = *new std::map<uint32_t, std::string>;
    return scanners;
}

Outcome& LastOutcome() {
    static Outcome outcome = Outcome::None;
    return outcome;
}

// A failure that stays is logged once in a process, not at every read of the line.
void LogOnce(const std::string& key, const std::string& text) {
    static auto& logged = *new std::set<std::string>;
    if (logged.insert(key).second) reportNote(text, kSource);
}

std::filesystem::path FileOf(uint32_t port) {
    return MscLogDirectory::FileFor("unconfirmed-transfer-port" + std::to_string(port) + ".txt");
}

// Beside the record: what stands at the record's place is settled, though it could not be
// removed.
std::filesystem::path SettledMarkOf(uint32_t port) {
    return MscLogDirectory::FileFor("unconfirmed-transfer-port" + std::to_string(port) +
                                    ".settled");
}

// What stands at a path (device and inode), empty when nothing does.
std::string PlaceOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The serial number is the scanner's bytes: kept as hex digits in the record.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

// Empty for anything but pairs of hex digits: a record without a scanner.
std::string FromHex(const std::string& hex) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return {};
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return {};
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// The serial number as a log line shows it.
std::string Shown(const std::string& identity) {
    std::string shown;
    for (unsigned char c : identity) shown += c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return "\"" + shown + "\"";
}

void Write(uint32_t port, const Record& record) {
    char line[48];
    if (record.echoHash)
        std::snprintf(line, sizeof line, "echo=%016llX\n",
                      static_cast<unsigned long long>(*record.echoHash));
    else
        std::snprintf(line, sizeof line, "echo=none\n");
    std::string text = line;
    if (!record.scanner.empty()) text += "scanner=" + Hex(record.scanner) + "\n";
    try {
        std::string error;
        if (MscFileWriter::WriteWhole(FileOf(port), text, &error)) {
            std::error_code ec;
            std::filesystem::remove(SettledMarkOf(port), ec);
            return;
        }
        LogOnce("write " + std::to_string(port),
                "the record of a transfer on serial port " + std::to_string(port) +
                    " cannot be written (" + error +
                    "): a start after a transfer broken off there cannot tell whether the "
                    "scanner stored it");
    } catch (...) {
    }
}

bool MarkedSettled(uint32_t port, const std::string& place) {
    std::ifstream in(SettledMarkOf(port));
    std::string marked;
    return std::getline(in, marked) && marked == place;
}

// The record in the file. Whatever stands at its place and cannot be understood still counts as
// an open record without the echo: the write is refused all the same.
std::optional<Record> Read(uint32_t port) {
    try {
        const std::filesystem::path file = FileOf(port);
        const std::string place = PlaceOf(file);
        if (place.empty() || MarkedSettled(port, place)) return std::nullopt;
        Record record;
        std::ifstream in(file);
        for (std::string text; std::getline(in, text);) {
            unsigned long long hash = 0;
            if (std::sscanf(text.c_str(), "echo=%16llX", &hash) == 1) record.echoHash = hash;
            if (text.rfind("scanner=", 0) == 0) record.scanner = FromHex(text.substr(8));
        }
        return record;
    } catch (...) {
        return std::nullopt;
    }
}

// A record that cannot be removed stays settled through its mark; without the mark the next
// start tells of it again, which is the safe side.
void Remove(uint32_t port) {
    Records().erase(port);
    try {
        const std::filesystem::path file = FileOf(port);
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (!ec) {
            std::filesystem::remove(SettledMarkOf(port), ec);
            return;
        }
        const std::string place = PlaceOf(file);
        std::string error;
        const bool marked =
            !place.empty() && MscFileWriter::WriteWhole(SettledMarkOf(port), place + "\n", &error);
        LogOnce("remove " + std::to_string(port) + " " + place,
                "the record of a transfer " + file.string() + " cannot be removed (" +
                    ec.message() + "); " +
                    (marked ? "it counts as settled, no start tells of it again"
                            : "its settling cannot be marked either (" + error +
                                  "): the next start tells of it again"));
    } catch (...) {
    }
}

}  // namespace

void NoteScanner(uint32_t port, const std::string& identity) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    Scanners()[port] = identity;
}

void Begin(uint32_t port) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    Record& record = Records()[port];
    record = Record{};
    const auto scanner = Scanners().find(port);
    if (scanner != Scanners().end()) record.scanner = scanner->second;
    Write(port, record);
}

void NoteEcho(uint32_t port, const uint8_t* echo, size_t size) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    Record& record = Records()[port];
    record.echoHash = HashOf(echo, size);
    Write(port, record);
}

void NoteAcceptanceSent(uint32_t port) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    // Only a write still open: a read may have settled it meanwhile.
    auto own = Records().find(port);
    if (own != Records().end()) own->second.acceptanceSent = true;
}

void SettleAtEndOfConfigMode(uint32_t port) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    auto own = Records().find(port);
    if (own != Records().end() && own->second.acceptanceSent) return;
    Remove(port);
}

void Settle(uint32_t port) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    Remove(port);
}

bool IsOpen(uint32_t port) {
    if (port == 0) return false;
    std::lock_guard<std::mutex> lk(Mutex());
    return Records().count(port) != 0 || Read(port).has_value();
}

void Conclude(uint32_t port, const uint8_t* image, size_t size, const std::string& identity) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    std::optional<Record> record;
    auto own = Records().find(port);
    if (own != Records().end())
        record = own->second;
    else
        record = Read(port);
    if (!record) return;
    if (!record->scanner.empty() && !identity.empty() && record->scanner != identity) {
        LogOnce("other " + std::to_string(port) + " " + identity,
                "the record of a transfer broken off on serial port " + std::to_string(port) +
                    " belongs to the scanner " + Shown(record->scanner) + ", not to the scanner " +
                    Shown(identity) + " read there: it waits for its own scanner");
        return;
    }
    // Only the operator's acceptance stores, and it comes after the echo: without an echo
    // nothing was stored.
    const bool stored = record->echoHash && *record->echoHash == HashOf(image, size);
    LastOutcome() = stored ? Outcome::Stored : Outcome::NotStored;
    Remove(port);
}

Outcome TakeOutcome() {
    std::lock_guard<std::mutex> lk(Mutex());
    const Outcome outcome = LastOutcome();
    LastOutcome() = Outcome::None;
    return outcome;
}

}  // namespace VqCfgUnconfirmedTransfer
