#include "config/vq_cfg_unconfirmed_transfer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/log_directory.h"
#include "foundation/msc_file_writer.h"

namespace VqCfgUnconfirmedTransfer {

namespace {

// An open record: the hash of the echo once the echo came.
struct Record {
    std::optional<uint64_t> echoHash;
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

Outcome& LastOutcome() {
    static Outcome outcome = Outcome::None;
    return outcome;
}

std::filesystem::path FileOf(uint32_t port) {
    return MscLogDirectory::FileFor("unconfirmed-transfer-port" + std::to_string(port) + ".txt");
}

void Write(uint32_t port, const Record& record) {
    char line[48];
    if (record.echoHash)
        std::snprintf(line, sizeof line, "echo=%016llX\n",
                      static_cast<unsigned long long>(*record.echoHash));
    else
        std::snprintf(line, sizeof line, "echo=none\n");
    try {
        MscFileWriter::WriteWhole(FileOf(port), line);
    } catch (...) {
    }
}

// The record in the file; a file that cannot be understood still counts as an open record
// without the echo: the write is refused all the same.
std::optional<Record> Read(uint32_t port) {
    try {
        std::ifstream in(FileOf(port));
        if (!in) return std::nullopt;
        std::string text;
        std::getline(in, text);
        Record record;
        unsigned long long hash = 0;
        if (std::sscanf(text.c_str(), "echo=%16llX", &hash) == 1) record.echoHash = hash;
        return record;
    } catch (...) {
        return std::nullopt;
    }
}

void Remove(uint32_t port) {
    Records().erase(port);
    std::error_code ec;
    try {
        std::filesystem::remove(FileOf(port), ec);
    } catch (...) {
    }
}

}  // namespace

void Begin(uint32_t port) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    Record& record = Records()[port];
    record = Record{};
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

void Conclude(uint32_t port, const uint8_t* image, size_t size) {
    if (port == 0) return;
    std::lock_guard<std::mutex> lk(Mutex());
    std::optional<Record> record;
    auto own = Records().find(port);
    if (own != Records().end())
        record = own->second;
    else
        record = Read(port);
    if (!record) return;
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
