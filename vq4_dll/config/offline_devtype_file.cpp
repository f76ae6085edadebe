#include "config/offline_devtype_file.h"

#include "foundation/exception_report.h"

namespace {
const char* const kSource = "src\\vclpreselectofflinedialog.cpp";
constexpr size_t kMaxLine = 255;

// A line of the list that cannot be taken, logged with its reason.
class EX_InvalidDeviceType : public EX_Base {
  public:
    EX_InvalidDeviceType(const std::string& line, const char* reason)
        : EX_Base("TPreselectOfflineDialog::EX_InvalidDeviceType") {
        GetStream() << "device type skipped (" << reason << "): " << line;
    }
};

void logSkipped(const std::string& line, const char* reason) {
    reportException(EX_InvalidDeviceType(line.substr(0, 80), reason), kSource, __LINE__);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Unsigned number of the base from the start of text: blanks first, for base 16 an optional
// "0x"; ends at the first character that is no digit (0 without digits). False when it does
// not fit the limit.
bool parseNumber(const std::string& text, int base, uint64_t limit, uint64_t& value) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x') i += 2;
    value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
        if (digit < 0) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > limit) return false;
    }
    return true;
}
}  // namespace

bool ParseDeviceTypeLine(const std::string& line, DeviceTypeLine& out) {
    const size_t first = line.find(';');
    if (first == std::string::npos) return false;
    const size_t second = line.find(';', first + 1);
    if (second == std::string::npos) return false;
    const size_t third = line.find(';', second + 1);
    uint64_t feature = 0;
    uint64_t distance = 0;
    if (!parseNumber(line.substr(first + 1, second - first - 1), 16, 0xFFFFFFFFu, feature)) {
        logSkipped(line, "feature word above 32 bits");
        return false;
    }
    // A distance that does not fit 16 bits would otherwise turn into a different one.
    if (!parseNumber(line.substr(second + 1), 10, 0xFFFF, distance)) {
        logSkipped(line, "maximum PSF distance above 65535");
        return false;
    }
    out.name = line.substr(0, first);
    out.data.feature_word = static_cast<uint32_t>(feature);
    out.data.max_psf_distance = static_cast<uint16_t>(distance);
    out.preselected = third != std::string::npos && line.find("sel", third) != std::string::npos;
    return true;
}

void ReadDeviceTypeLines(std::istream& in, const std::function<void(const DeviceTypeLine&)>& take) {
    std::string line;
    bool tooLong = false;
    const auto end = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        DeviceTypeLine parsed;
        if (tooLong || line.size() > kMaxLine) {
            logSkipped(line, "line longer than 255 characters");
        } else if (ParseDeviceTypeLine(line, parsed)) {
            take(parsed);
        }
        line.clear();
        tooLong = false;
    };
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n')
            end();
        else if (line.size() <= kMaxLine)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
    if (!line.empty()) end();
}
