/*
 * Finds the language files of a directory, reads the header of each and keeps them by language
 * number, with one number selected. Construction scans first and then picks the selection, because
 * the stored number counts only if a file for it was found. A file whose header cannot be read
 * goes to a separate list with its reason and does not stop the scan.
 */
#include <filesystem>

#include "foundation/lang_reader.h"
#include "foundation/msc_string.h"
#include "foundation/pccfg_manager.h"
#include "platform/dir_search.h"

LangFileCollector::LangFile::LangFile(const LangFile& other)
    : MscBase(other), number_(other.number_), langId_(other.langId_), path_(other.path_) {}

LangFileCollector::LangFile& LangFileCollector::LangFile::operator=(const LangFile& other) {
    number_ = other.number_;
    langId_ = other.langId_;
    path_ = other.path_;
    return *this;
}

void LangFileCollector::LangFile::ReadHeader(const std::string& path) {
    std::string data = LangReader::ReadContainer(path);
    path_ = path;
    LangReader::Header header = LangReader::ParseHeader(data);
    std::string id = header.langId;
    mscTrim(id);
    mscToUpper(id);
    langId_ = id;
    number_ = header.number;
}

std::string LangFileCollector::LangFile::GetLanguageName() const {
    // Looked up in the language loaded now; without an entry the name is the language id itself.
    return LangReader::GetText("LANGUAGE_DIALOG", langId_);
}

LangFileCollector::LangFileCollector(const std::string& directory, const std::string& pattern) {
    registration_ = std::make_unique<MscSingleInstance<LangFileCollector>>(this);
    Scan(directory, pattern);
    SelectStored();
}

LangFileCollector::~LangFileCollector() {
    {
        MscLockGuard guard(lock_);
        files_.clear();
    }
    registration_.reset();
}

void LangFileCollector::Scan(const std::string& directory, const std::string& pattern) {
    MscLockGuard guard(lock_);
    for (const std::string& name : DirSearch::FindFiles(directory, pattern)) {
        LangFile file;
        const std::string path = (std::filesystem::path(directory) / name).string();
        try {
            file.ReadHeader(path);
        } catch (...) {
            // Left out; told only when it may be the file of the chosen language.
            unreadable_.push_back({path, LangReader::CaughtReason()});
            continue;
        }
        // The first file found for a number wins.
        files_.emplace(file.GetLanguageNumber(), file);
    }
}

// With files 2 and 5, a stored 5 selects 5. A stored 7 selects the map's first entry, sets
// storedMissing_ and keeps 7 in stored_. A stored 0 without a file also selects the first entry
// but does not count as missing.
void LangFileCollector::SelectStored() {
    bool haveStored = false;
    int32_t stored = 0;
    try {
        if (MscSingleInstance<PcCfgManager>::Exists()) {
            auto manager = MscSingleInstance<PcCfgManager>::GetUser();
            stored = manager->ReadRegistryInteger("Language", 0);
            haveStored = true;
        }
    } catch (...) {
        haveStored = false;
    }
    // Taken only after the settings are read, so this lock is not held during calls into the
    // settings manager.
    MscLockGuard guard(lock_);
    selected_ = 0;
    // The range is checked before the cast: 65538 would otherwise become 2 and match language 2.
    const bool found = haveStored && stored >= 0 && stored <= UINT16_MAX &&
                       files_.count(static_cast<uint16_t>(stored));
    storedMissing_ = haveStored && stored != 0 && !found;
    if (haveStored && stored > 0 && stored <= UINT16_MAX) stored_ = static_cast<uint16_t>(stored);
    if (files_.empty()) return;
    selected_ = found ? static_cast<uint16_t>(stored) : files_.begin()->first;
}

std::string LangFileCollector::GetSelectedFileName() const {
    auto it = files_.find(selected_);
    return it == files_.end() ? std::string("<null>") : it->second.GetPath();
}

void LangFileCollector::SelectLanguage(uint16_t number) {
    // The number is not checked against the files found; for an unknown one GetSelectedFileName
    // answers "<null>".
    selected_ = number;
    try {
        auto manager = MscSingleInstance<PcCfgManager>::GetUser();
        manager->WriteRegistryInteger("Language", number);
        if (manager->GetParameter("Language")) manager->SetIntegerParameter("Language", number);
    } catch (...) {
        // The choice stays made for this run even when the settings cannot keep it.
    }
}

std::vector<LangFileCollector::Unreadable> LangFileCollector::GetUnreadableFiles() const {
    MscLockGuard guard(lock_);
    return unreadable_;
}

std::vector<LangFileCollector::LangFile> LangFileCollector::GetFiles() const {
    MscLockGuard guard(lock_);
    // Copies are returned, so the caller can use them without the lock.
    std::vector<LangFile> files;
    for (const auto& [number, file] : files_) files.push_back(file);
    return files;
}
