/*
 * Parses the data of a language file into panels of texts and answers look-ups by panel and
 * identifier. A file passes from the container reader through Parse into a fresh table that
 * replaces the current one only when complete. The static getters go through LookUp, which finds
 * the one registered reader, holds its lock and falls back to a given answer when anything is
 * absent or throws. Panel names and identifiers are put in upper case both when stored and when
 * searched, so case does not matter.
 */
#include "foundation/lang_reader.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <new>

#include "foundation/exception_report.h"
#include "foundation/lang_miss_observer.h"
#include "foundation/msc_deferred_notice.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"
#include "foundation/text_cursor.h"

namespace {

// The data of a language file is read character by character, the two ways the format uses (the
// next non-blank character and the next raw one), and its numbers are unsigned 16-bit decimals.
bool ReadNumber(TextCursor& c, uint16_t& value) {
    int64_t v = 0;
    // The limit of 65535 is what makes the narrowing below lossless; on failure value is left
    // unchanged.
    if (!c.ReadInteger(0, 0xFFFF, v)) return false;
    value = static_cast<uint16_t>(v);
    return true;
}

[[noreturn]] void Bad(const std::string& detail) {
    throw LangReader::EX_BadInputFormat(detail);
}

// Raw characters up to the closing quote, without escapes; false at the stop character or
// the end of the data.
bool ReadPlain(TextCursor& c, char stop, std::string& out) {
    // On failure out holds what was read so far, which callers put into their error message. The
    // stop character catches a missing closing quote before the read runs on into the next part of
    // the file.
    out.clear();
    char ch;
    while (c.NextRaw(ch)) {
        if (ch == '"') return true;
        if (ch == stop) return false;
        out += ch;
    }
    return false;
}

// An escaped text after its opening quote.
bool ReadEscaped(TextCursor& c, std::string& out) {
    out.clear();
    char ch;
    // Neither a closing brace nor a quote can be part of such a text, escaped or not: the brace
    // makes the read fail and the quote ends it. A backslash followed by n or t gives a line feed
    // or a tab; before any other character it just disappears, so two backslashes give one.
    while (c.NextRaw(ch)) {
        if (ch == '}') return false;
        if (ch == '"') return true;
        if (ch == '\\') {
            if (!c.NextRaw(ch) || ch == '}') return false;
            if (ch == '"') return true;  // the backslash is dropped
            if (ch == 'n')
                out += '\n';
            else if (ch == 't')
                out += '\t';
            else
                out += ch;
            continue;
        }
        out += ch;
    }
    return false;
}

std::string Trimmed(std::string s) {
    mscTrim(s);
    return s;
}

LangReader::Header ReadHeaderPart(TextCursor& c) {
    LangReader::Header h;
    char ch;
    // Whatever stands before the first quote is skipped; only the end of the data is an error.
    do {
        if (!c.NextNonBlank(ch)) Bad("search for text-start-character of the lang-id");
    } while (ch != '"');
    if (!ReadPlain(c, '{', h.langId)) Bad("read lang-id: " + h.langId);
    if (!ReadNumber(c, h.number)) Bad("read lang-number ");
    return h;
}

// Starts just after the opening quote of the identifier, which Parse has consumed, and reads on
// through text, description, count and that many elements. Identifier and elements are trimmed;
// text and description keep their blanks.
void ParseItem(TextCursor& c, LangContainer& panel) {
    const std::string& panelName = panel.GetName();
    std::string id;
    if (!ReadPlain(c, '}', id)) Bad("read id from panel " + panelName);
    id = Trimmed(id);
    char ch;
    if (!c.NextNonBlank(ch) || ch != '"')
        Bad("search text-start-character for text of the id: " + id);
    std::string text;
    if (!ReadEscaped(c, text)) Bad("read text of id " + id);
    if (!c.NextNonBlank(ch) || ch != '"')
        Bad("search text-start-character for description of id " + id);
    std::string description;
    if (!ReadEscaped(c, description)) Bad("read description of id " + id);
    uint16_t count = 0;
    if (!ReadNumber(c, count)) Bad("read array-size of id " + id);
    // Elements are collected as they are read: the count alone never sizes an allocation.
    std::vector<std::string> elements;
    // The counter is wider than count on purpose: a 16-bit k could never exceed a count of 65535,
    // and the loop would not end.
    for (uint32_t k = 1; k <= count; ++k) {
        if (!c.NextNonBlank(ch) || ch != '"')
            Bad("search for text-start-character for the array-element " + std::to_string(k) +
                " of the id " + id);
        std::string element;
        if (!ReadEscaped(c, element))
            Bad("read array-element " + std::to_string(k) + " of the id " + id);
        elements.push_back(Trimmed(element));
    }
    // With nothrow a failed allocation of the item gives null, which is turned into the
    // container's own exception below.
    std::unique_ptr<LangContainer::LangItem> item(new (std::nothrow) LangContainer::LangItem(
        id, text, description, count, count ? &elements : nullptr));
    if (!item) throw LangContainer::LangItem::EX_NoItemCreated();
    panel.AddItem(std::move(item));
}

}  // namespace

// ---------------------------------------------------------------- LangContainer

LangContainer::LangItem::LangItem(const std::string& id, const std::string& text,
                                  const std::string& description, uint16_t count,
                                  const std::vector<std::string>* elements)
    : id_(mscToUpperCopy(id)), text_(text), description_(description), count_(count) {
    if (count_ != 0 && elements) {
        // Surplus elements are cut off and absent ones filled with empty strings: a count of 3
        // with two elements gives a third, empty one.
        elements_.assign(elements->begin(),
                         elements->begin() + std::min<size_t>(count_, elements->size()));
        elements_.resize(count_);
    }
}

const std::string* LangContainer::LangItem::GetElement(uint16_t index) const {
    // Both limits are needed: an item built with a count but a null element list has a count above
    // 0 and no elements.
    if (index >= count_ || index >= elements_.size()) return nullptr;
    return &elements_[index];
}

LangContainer::~LangContainer() {
    Clear();
}

void LangContainer::SetName(const std::string& name) {
    name_ = mscToUpperCopy(name);
}

void LangContainer::AddItem(std::unique_ptr<LangItem> item) {
    if (!item) return;
    // The key is made before the item is moved away. Identifiers that differ only in case, such as
    // "ok" and "OK", collide here; the rejected item is deleted with the parameter.
    std::string key = mscToUpperCopy(item->GetID());
    if (items_.count(key)) throw EX_SameID();
    items_.emplace(std::move(key), std::move(item));
}

const LangContainer::LangItem* LangContainer::GetItem(const std::string& id) const {
    auto it = items_.find(mscToUpperCopy(id));
    return it == items_.end() ? nullptr : it->second.get();
}

std::vector<std::string> LangContainer::GetIDs() const {
    std::vector<std::string> ids;
    for (const auto& [id, item] : items_) ids.push_back(id);
    return ids;
}

void LangContainer::Clear() {
    items_.clear();
}

// ---------------------------------------------------------------- LangReader

LangReader::LangReader(const std::string& path) {
    registration_ = std::make_unique<MscSingleInstance<LangReader>>(this);
    // If reading throws, the language hook is not set and the members built so far, the
    // registration among them, are destroyed.
    ReadFromFile(path);
    // Exception reports of the export frame take their texts from here from now on.
    MscReportHooks::SetLangText(&LangReader::GetText);
    // What had to be said before there were texts to say it with.
    MscDeferredNotice::ShowPending();
}

LangReader::~LangReader() {
    {
        // Nothing may leave a destructor, so a failure to clear ends here. The language hook stays
        // set: GetText answers with the identifier once no reader is registered.
        MscLockGuard guard(lock_);
        try {
            ClearLocked();
        } catch (...) {
        }
    }
    registration_.reset();
}

// The caller must hold lock_.
void LangReader::ClearLocked() {
    try {
        panels_.clear();
    } catch (...) {
        throw EX_ReaderNotDeleted();
    }
}

void LangReader::Clear() {
    MscLockGuard guard(lock_);
    ClearLocked();
}

// Uses no table or lock of a reader, so LangFileCollector can read files with it without loading
// them.
std::string LangReader::ReadContainer(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw EX_InvalidFile(path);
    // A damaged or empty file fails in the container reader with its own error.
    MscSaveIStream stream(file, true);
    if (!stream.good()) throw EX_InvalidFile(path);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void LangReader::ReadFromFile(const std::string& path) {
    MscLockGuard guard(lock_);
    // The lock is held while the file is read, so look-ups wait and then see either the old table
    // or the complete new one.
    TakeWhole(ReadContainer(path));
}

void LangReader::ReadFromData(const std::string& data) {
    MscLockGuard guard(lock_);
    TakeWhole(data);
}

void LangReader::TakeWhole(const std::string& data) {
    // A new table, taken only when the whole file is read: a fault half-way never leaves the
    // program with texts of which part are their own keys.
    PanelMap panels;
    Parse(data, panels);
    // The old table moves into the local variable and is deleted on return.
    panels_.swap(panels);
}

// Call it only inside a catch block, since it rethrows the current exception. Format faults and
// double identifiers share one reason, and the constants returned are ones mscReasonInWords can
// translate.
std::string LangReader::CaughtReason() {
    try {
        throw;
    } catch (const EX_BadInputFormat&) {
        return kMscReasonBadContent;
    } catch (const LangContainer::EX_SameID&) {
        return kMscReasonBadContent;
    } catch (const EX_InvalidFile&) {
        return kMscReasonUnreadableFile;
    } catch (...) {
        return mscCaughtReason();
    }
}

// Stops after the language number, so a file with a good header and broken panels passes here and
// fails only when it is loaded.
LangReader::Header LangReader::ParseHeader(const std::string& data) {
    TextCursor c(data);
    return ReadHeaderPart(c);
}

// For example, "DE" 3 { "MAIN" "Head" "ok" "Okay" "a button" 0 } gives panel MAIN with the
// headline Head and one item OK, whose text is Okay and which has no elements.
void LangReader::Parse(const std::string& data, PanelMap& panels) {
    TextCursor c(data);
    // The header values are not needed here; the call moves the cursor past them.
    ReadHeaderPart(c);
    char ch;
    // An optional locale name, or the first panel.
    for (;;) {
        if (!c.NextNonBlank(ch)) Bad("search for text-start-character of the lang-id");
        if (ch == '"') {
            std::string locale;
            if (!ReadPlain(c, '{', locale)) Bad("read lang-id: " + locale);
            break;
        }
        if (ch == '{') {
            // The brace belongs to the first panel; the panel loop below must find it again.
            c.PutBack();
            break;
        }
    }
    for (;;) {
        bool open = false;
        while (c.NextNonBlank(ch)) {
            if (ch == '{') {
                open = true;
                break;
            }
        }
        if (!open) return;  // the data ended between panels: a normal end
        do {
            if (!c.NextNonBlank(ch)) Bad("search for text-start-character of the panel-name");
        } while (ch != '"');
        std::string name;
        if (!ReadPlain(c, '}', name)) Bad("read panel-name: " + name);
        name = mscToUpperCopy(Trimmed(name));
        // Compared after trimming and upper-casing, so "Main" and "MAIN" count as the same panel.
        if (panels.count(name)) Bad("panel-name " + name + " is already defined.");
        // The panel enters the table before it is filled. That is harmless to look-ups, because
        // the table is still local to TakeWhole and is dropped if a later step throws.
        auto& panel = panels[name];
        panel = std::make_unique<LangContainer>();
        panel->SetName(name);
        if (!c.NextNonBlank(ch) || ch != '"')
            Bad("search for text-start-character for the headline of the panel " + name);
        std::string headline;
        if (!ReadEscaped(c, headline)) Bad("read headline from panel " + name);
        panel->SetHeadline(Trimmed(headline));
        for (;;) {
            if (!c.NextNonBlank(ch))
                Bad("search for text-start-character of the language-part of panel " + name);
            // Ends the panel. Between items, characters other than a quote or this brace are
            // skipped.
            if (ch == '}') break;
            if (ch == '"') ParseItem(c, *panel);
        }
    }
}

std::vector<std::string> LangReader::GetPanelNames() const {
    MscLockGuard guard(lock_);
    std::vector<std::string> names;
    for (const auto& [name, panel] : panels_) names.push_back(name);
    return names;
}

std::vector<std::pair<std::string, std::string>> LangReader::GetAllIDs() const {
    MscLockGuard guard(lock_);
    std::vector<std::pair<std::string, std::string>> ids;
    for (const auto& [name, panel] : panels_)
        if (panel)
            for (const auto& id : panel->GetIDs()) ids.emplace_back(name, id);
    return ids;
}

namespace {
std::mutex g_missMutex;
LangMissObserver g_missObserver;

void NoteMiss(const std::string& panel, const std::string& id) {
    std::lock_guard<std::mutex> lk(g_missMutex);
    // The watcher runs with g_missMutex held, and with the reader's lock too. It must not install
    // another watcher or cause another miss, as this mutex is not recursive.
    if (g_missObserver) g_missObserver(panel, id);
}
}  // namespace

void LangSetMissObserver(LangMissObserver observer) {
    std::lock_guard<std::mutex> lk(g_missMutex);
    g_missObserver = std::move(observer);
}

// Runs fn on the panel under the reader's lock and returns its answer by value, so texts are
// copied before the lock is released. Since every exception becomes the fallback, a look-up is
// usable while an error is being reported.
template <class Answer, class Fn>
Answer LangReader::LookUp(const std::string& panel, Answer fallback, Fn&& fn) {
    try {
        if (!MscSingleInstance<LangReader>::Exists()) return fallback;
        auto user = MscSingleInstance<LangReader>::GetUser();
        LangReader* reader = user.Get();
        std::string key = mscToUpperCopy(panel);
        MscLockGuard guard(reader->lock_);
        auto it = reader->panels_.find(key);
        if (it == reader->panels_.end() || !it->second) {
            // An empty identifier tells the watcher that the whole panel is unknown.
            NoteMiss(panel, "");
            return fallback;
        }
        return fn(*it->second, fallback);
    } catch (...) {
        return fallback;
    }
}

std::string LangReader::GetText(const std::string& panel, const std::string& id) {
    // The identifier is the fallback, so a text that is not in the file shows up as its own key.
    return LookUp<std::string>(panel, id, [&](const LangContainer& p, const std::string& fb) {
        const LangContainer::LangItem* item = p.GetItem(id);
        if (!item) NoteMiss(panel, id);
        return item ? item->GetText() : fb;
    });
}

std::string LangReader::GetDescription(const std::string& panel, const std::string& id) {
    return LookUp<std::string>(panel, id, [&](const LangContainer& p, const std::string& fb) {
        const LangContainer::LangItem* item = p.GetItem(id);
        if (!item) NoteMiss(panel, id);
        return item ? item->GetDescription() : fb;
    });
}

std::string LangReader::GetHeadline(const std::string& panel) {
    // Here the fallback is the panel name as the caller wrote it.
    return LookUp<std::string>(
        panel, panel, [](const LangContainer& p, const std::string&) { return p.GetHeadline(); });
}

uint16_t LangReader::GetNumberOfElements(const std::string& panel, const std::string& id) {
    return LookUp<uint16_t>(panel, 0, [&](const LangContainer& p, uint16_t fb) {
        const LangContainer::LangItem* item = p.GetItem(id);
        // An unknown identifier gives 0 without a note to the watcher; an unknown panel is still
        // noted by LookUp.
        return item ? item->GetNumberOfElements() : fb;
    });
}

std::string LangReader::GetElement(const std::string& panel, const std::string& id,
                                   uint16_t index) {
    return LookUp<std::string>(panel, id, [&](const LangContainer& p, const std::string& fb) {
        const LangContainer::LangItem* item = p.GetItem(id);
        if (!item) NoteMiss(panel, id);
        // Indexes count from 0. With two elements, index 2 gives null and so the identifier, and
        // no miss is noted because the item itself exists.
        const std::string* element = item ? item->GetElement(index) : nullptr;
        return element ? *element : fb;
    });
}
