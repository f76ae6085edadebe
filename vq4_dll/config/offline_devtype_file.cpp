/*
 * Turns a text list of device types into checked records, one line at a time. The reader collects
 * characters up to a line feed and gives each finished line to the parser, which cuts it at its
 * semicolons and checks every field before filling the result. A line that passes goes to the
 * caller's callback at once; one that fails is logged with its number and the reason, and reading
 * goes on. Nothing is kept between calls, and line numbers start at 1 in each call.
 */
#include "config/offline_devtype_file.h"

#include "foundation/exception_report.h"

namespace {
const char* const kSource = "src\\vclpreselectofflinedialog.cpp";
constexpr size_t kMaxLine = 255;

// Only the first 80 characters are shown, with control characters as question marks, so a binary
// line cannot break up the log entry.
void logSkipped(int lineNo, const std::string& line, const std::string& reason) {
    std::string shown;
    for (char c : line.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    reportNote(
        "device-type list line " + std::to_string(lineNo) + " skipped (" + reason + "): " + shown,
        kSource);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Text of the code page the files are written in: no control characters, none of the five
// bytes the code page leaves undefined. Binary bytes make no device type.
bool isPrintable(unsigned char c) {
    return c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

std::string trimmed(const std::string& text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The whole field is one unsigned number of the base (blanks around it allowed, "0x" before
// a hexadecimal one): at least one digit, nothing else, at most the limit.
bool parseNumber(const std::string& field, int base, uint64_t limit, uint64_t& value) {
    const std::string text = trimmed(field);
    size_t i = 0;
    // The prefix is skipped only when something follows it: a bare "0x" stays whole and is refused
    // at the x, which is no digit.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') i = 2;
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
        if (digit < 0) return false;
        // The limit is tested after each digit, so the 64-bit value cannot overflow however long
        // the field is. With limit 65535, "65536" reaches 6553 * 10 + 6 = 65536 and is refused.
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > limit) return false;
    }
    return true;
}
}  // namespace

bool ParseDeviceTypeLine(const std::string& line, DeviceTypeLine& out, std::string* reason) {
    const auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    const size_t first = line.find(';');
    if (first == std::string::npos) return refuse("no separator");
    const size_t second = line.find(';', first + 1);
    if (second == std::string::npos) return refuse("one separator only");
    const size_t third = line.find(';', second + 1);
    for (char c : line)
        if (!isPrintable(static_cast<unsigned char>(c))) return refuse("bytes that are no text");
    const std::string name = line.substr(0, first);
    if (trimmed(name).empty()) return refuse("no name");
    uint64_t feature = 0;
    if (!parseNumber(line.substr(first + 1, second - first - 1), 16, 0xFFFFFFFFu, feature))
        return refuse("feature word is no hexadecimal number of 32 bits");
    // A distance that does not fit 16 bits would otherwise turn into a different one.
    uint64_t distance = 0;
    const size_t distanceEnd = third == std::string::npos ? line.size() : third;
    if (!parseNumber(line.substr(second + 1, distanceEnd - second - 1), 10, 0xFFFF, distance))
        return refuse("maximum PSF distance is no number from 0 to 65535");
    // The result is written only after all checks, so a refused line leaves it untouched. The name
    // keeps its surrounding blanks.
    out.name = name;
    out.data.feature_word = static_cast<uint32_t>(feature);
    out.data.max_psf_distance = static_cast<uint16_t>(distance);
    // The search starts at the third semicolon, so "sel" within the name does not preselect the
    // type.
    out.preselected = third != std::string::npos && line.find("sel", third) != std::string::npos;
    return true;
}

void ReadDeviceTypeLines(std::istream& in, const std::function<void(const DeviceTypeLine&)>& take) {
    std::string line;
    bool tooLong = false;
    int lineNo = 0;
    const auto end = [&] {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        DeviceTypeLine parsed;
        std::string reason;
        // The length is tested first, so a line that was cut short while reading is never parsed.
        if (tooLong || line.size() > kMaxLine) {
            logSkipped(lineNo, line, "line longer than 255 characters");
        } else if (ParseDeviceTypeLine(line, parsed, &reason)) {
            take(parsed);
        } else if (!trimmed(line).empty()) {
            // An empty line is a gap, not a fault.
            logSkipped(lineNo, line, reason);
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
    // Takes a last line that has no line feed.
    if (!line.empty()) end();
}
