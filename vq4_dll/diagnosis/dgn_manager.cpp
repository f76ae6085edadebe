/*
 * Keeps the tables of diagnosis values and actions, writes the text report of all values, and
 * converts value texts between the scanner's form and the one shown to the user. Reading and
 * writing are left to a derived class: WriteReport walks the value table and calls the virtual
 * ReadValue for each row. ShownValue and WrittenValue are static and use neither table; they work
 * on the text, the id and the language in use. The tables have no lock of their own, so they must
 * not change while a report is being written.
 */
#include "diagnosis/dgn_manager.h"

#include <algorithm>
#include <cctype>

#include "diagnosis/dgn_value_formats.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_thread.h"

namespace {
constexpr const char* kLocation = "src\\dgnmanager";
constexpr const char* kShownSection = "DIAGNOSIS_DIALOG";

// Ids whose text the windows show otherwise than the report writes it.
constexpr uint16_t kVqId = 12;
constexpr uint16_t kScanDuration = 29;
constexpr uint16_t kDustToleranceZones = 31;
constexpr uint16_t kSetDeviceType = 32;
constexpr uint16_t kDeviceType = 33;
constexpr uint16_t kSetAutoRebootType = 34;
constexpr uint16_t kAutoRebootType = 35;
constexpr uint16_t kTdcResolution = 49;

// The language's text, or the fallback when the language file has none (a look-up that misses
// answers with the identifier).
std::string TextOr(const char* id, const std::string& fallback) {
    const std::string text = LangReader::GetText(kShownSection, id);
    return text.empty() || text == id ? fallback : text;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again; replacing "a" by "aa" would otherwise never end. An empty search text would
// match at every position and is turned away first.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty() || from == to) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A blank between a number and the unit written right after it ("40ms", "100mm").
std::string UnitApart(const std::string& text, const std::string& unit) {
    // In "40ms" the unit is found at index 2 right behind the digit 0, which gives "40 ms". A text
    // that already has the blank stays as it is, because the character before the unit is then no
    // digit.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsDigit(text[i - 1]) && text.compare(i, unit.size(), unit) == 0) shown += ' ';
        shown += text[i];
    }
    return shown;
}

// The language's separator in every decimal number of the text.
std::string SeparatorsOfNumbers(const std::string& text) {
    const char separator = mscDecimalSeparator();
    std::string shown = text;
    // The bounds guarantee a neighbour on both sides, even for an empty text. A point changes only
    // between two digits: with a comma as separator "0.5" becomes "0,5", while the point in "5."
    // stays.
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        if (shown[i] == '.' && IsDigit(shown[i - 1]) && IsDigit(shown[i + 1])) shown[i] = separator;
    return shown;
}

// The two labels inside a device type, as the scanner writes them and as the language names them.
struct DeviceTypeLabels {
    // The first two are fixed by the scanner's text form; the other two are looked up whenever an
    // object is built, so they follow a change of language. All four include the colon, which
    // WrittenValue relies on when it swaps them.
    std::string scannerType = "Type:";
    std::string scannerVersion = "Version:";
    std::string type = TextOr("type_label", "Type") + ":";
    std::string version = TextOr("version_label", "Version") + ":";
};
}  // namespace

DgnManager::EX_InvalidDiagnosisID::EX_InvalidDiagnosisID(uint16_t id)
    : EX_Base("DgnManager::EX_InvalidDiagnosisID") {
    GetStream() << "the given diagnosis-id " << id << " is invalid";
}

DgnManager::EX_InvalidDiagnosisValue::EX_InvalidDiagnosisValue(uint16_t id, uint16_t element)
    : EX_Base("DgnManager::EX_InvalidDiagnosisValue") {
    GetStream() << "cannot access the diagnosis value with the id " << id;
    // Element 0 is left out of the text, so a value with elements that was addressed without one
    // is reported by its id alone.
    if (element != 0) GetStream() << " and the element-number " << element;
}

DgnManager::EX_CannotFindDiagnosisValue::EX_CannotFindDiagnosisValue(const std::string& name)
    : EX_Base("DgnManager::EX_CannotFindDiagnosisValue") {
    GetStream() << "cannot find a diagnosis value with the name " << name;
}

// Registers this object under the base type, so that users of MscSingleInstance<DgnManager> reach
// the derived manager's overrides.
DgnManager::DgnManager() : registration_(std::make_unique<MscSingleInstance<DgnManager>>(this)) {}

DgnManager::~DgnManager() = default;

void DgnManager::AddValue(const DiagEntry& entry) {
    values_.push_back(entry);
    // Must stay in step with the list: WriteReport takes this count as its progress total and
    // advances once per entry.
    ++valueCount_;
}

void DgnManager::AddAction(const DiagEntry& entry) {
    actions_.push_back(entry);
}

void DgnManager::ClearActions() {
    actions_.clear();
}

void DgnManager::ClearValues() {
    values_.clear();
    valueCount_ = 0;
}

std::string DgnManager::GetDisplayName(const DiagEntry& entry) {
    return LangReader::GetText("DIAGNOSIS", entry.GetName());
}

uint16_t DgnManager::GetValueId(const std::string& name) const {
    for (const auto& entry : values_)
        if (entry.GetName() == name) return entry.GetID();
    throw EX_CannotFindDiagnosisValue(name);
}

// A value with 2 elements accepts 1 and 2 and refuses 0 and 3; a value without elements accepts 0
// alone. The loop does not stop at the first match, so if several entries carry the id, the
// element must suit them all.
void DgnManager::CheckValueAccess(uint16_t id, uint16_t element) const {
    for (const auto& entry : values_) {
        if (entry.GetID() != id) continue;
        if (entry.GetNumberOfElements() > 0 && element == 0)
            throw EX_InvalidDiagnosisValue(id, element);
        if (element > entry.GetNumberOfElements()) throw EX_InvalidDiagnosisValue(id, element);
    }
}

void DgnManager::BeforeLoading() {}

void DgnManager::AfterLoading() {}

// A derived class has to override this. Otherwise WriteReport catches the exception row by row and
// writes the error mark for the values.
DgnManager::Bytes DgnManager::ReadValue(uint16_t, uint16_t) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

DgnManager::Bytes DgnManager::WriteValue(uint16_t, const std::string&, uint16_t) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

void DgnManager::WriteReport(std::ostream& os) {
    // The first pass finds the longest label, and it must count labels exactly as the second pass
    // builds them: name, blank, element number. "Temp" with 12 elements needs 4 + 1 + 2 = 7. A
    // label longer than the width would make the unsigned subtraction in the padding wrap round to
    // a huge number.
    size_t width = 0;
    for (const auto& entry : values_) {
        const std::string name = GetDisplayName(entry);
        if (entry.GetNumberOfElements() == 0) {
            width = std::max(width, name.size());
        } else {
            for (uint16_t k = 1; k <= entry.GetNumberOfElements(); ++k)
                width = std::max(width, name.size() + 1 + std::to_string(k).size());
        }
    }

    // The value is read before anything of its line is written, so a failed read cannot leave half
    // a line. With width 7, the label "Temp 1" gets one blank of padding besides the one after the
    // colon.
    auto line = [&](const std::string& label, uint16_t id, uint16_t element) {
        std::string value;
        try {
            const Bytes bytes = ReadValue(id, element);
            value.assign(bytes.begin(), bytes.end());
        } catch (...) {
            // Once the program ends, the rest is not read, and a record without it not written.
            if (MscCallWaits::Ended()) throw;
            value = kReportReadError;
        }
        os << label << ": " << std::string(width - label.size(), ' ') << value << "\n";
    };

    MscProgress::Start(valueCount_);
    for (const auto& entry : values_) {
        const std::string name = GetDisplayName(entry);
        if (entry.GetNumberOfElements() == 0) {
            line(name, entry.GetID(), 0);
        } else {
            for (uint16_t k = 1; k <= entry.GetNumberOfElements(); ++k)
                line(name + " " + std::to_string(k), entry.GetID(), k);
        }
        // Counts entries, not elements, to match the total given to Start: a value with 12
        // elements advances the progress by one.
        MscProgress::Advance(1);
    }
    MscProgress::Finish();
}

std::string DgnManager::ShownReadError(bool element) {
    return element ? TextOr("element_error", "----- error -----")
                   : TextOr("value_error", kReportReadError);
}

// Works on a copy and changes only the parts it recognises; a text without them comes back
// unchanged from the cases handled here. Ids without a case of their own go to DgnValueFormats.
std::string DgnManager::ShownValue(uint16_t id, const std::string& text) {
    switch (id) {
        case kVqId: {
            // "CRC: 4660  #: ABC": the checksum and the scanner's own name, parted as a list.
            std::string shown = text;
            // With the fallback label the example becomes "CRC: 4660, Identifier: ABC".
            ReplaceAll(shown, "  #: ", ", " + TextOr("identifier_label", "Identifier") + ": ");
            return shown;
        }
        case kSetDeviceType:
        case kDeviceType: {
            // A blank after each label, as after every other label of the window.
            const DeviceTypeLabels labels;
            std::string shown = text;
            // The bracket is part of the search, so the word is replaced only where it opens a
            // bracketed part: "[Type:X" becomes "[Type: X" with the fallback label.
            ReplaceAll(shown, "[" + labels.scannerType, "[" + labels.type + " ");
            ReplaceAll(shown, "[" + labels.scannerVersion, "[" + labels.version + " ");
            return shown;
        }
        case kSetAutoRebootType:
        case kAutoRebootType: {
            std::string shown = text;
            // Searching with the parentheses limits the exchange to the whole state mark and
            // leaves the same word elsewhere in the text alone.
            ReplaceAll(shown, "(ENABLED)", "(" + TextOr("reboot_enabled", "ENABLED") + ")");
            ReplaceAll(shown, "(DISABLED)", "(" + TextOr("reboot_disabled", "DISABLED") + ")");
            ReplaceAll(shown, "(UNDEF)", "(" + TextOr("reboot_undefined", "UNDEF") + ")");
            return shown;
        }
        case kScanDuration:
            return UnitApart(text, "ms");
        case kDustToleranceZones:
            return UnitApart(text, "mm");
        case kTdcResolution:
            // The separators are exchanged last, on the text that already has its labels.
            return SeparatorsOfNumbers(DgnValueFormats::ShownLabels(id, text, TextOr));
        default:
            return DgnValueFormats::ShownLabels(id, text, TextOr);
    }
}

// Undoes what ShownValue did to a device type and passes other ids through untouched. With "Typ"
// as the language's label, "[Typ: X" first loses the blank and then becomes "[Type:X". The blank
// test looks at the text written so far, so a run of blanks after a colon disappears completely.
std::string DgnManager::WrittenValue(uint16_t id, const std::string& typed) {
    if (id != kSetDeviceType && id != kDeviceType) return typed;
    const DeviceTypeLabels labels;
    std::string written;
    // The window shows a blank after each label; the scanner's form has none.
    for (size_t i = 0; i < typed.size(); ++i)
        if (!(typed[i] == ' ' && !written.empty() && written.back() == ':')) written += typed[i];
    // The language's labels become the scanner's; the scanner's stay as they are.
    if (written.find(labels.scannerType) == std::string::npos)
        ReplaceAll(written, labels.type, labels.scannerType);
    // Tested apart from the type label, so a text may mix the scanner's form of one with the
    // language's form of the other.
    if (written.find(labels.scannerVersion) == std::string::npos)
        ReplaceAll(written, labels.version, labels.scannerVersion);
    return written;
}
