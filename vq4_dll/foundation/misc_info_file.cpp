#include "foundation/misc_info_file.h"

#include <cstdint>
#include <fstream>

#include "foundation/msc_save_stream.h"

namespace MscInfoFile {

namespace {

// The next line without its end (a CR before the LF goes too); false at the end of the data
// and at a line longer than kMaxLineLength, which is not a line of this file: reading stops
// there, after at most kMaxLineLength + 2 characters of it.
bool ReadBoundedLine(std::istream& in, std::string& line) {
    line.clear();
    std::istream::int_type c = in.get();
    if (c == std::istream::traits_type::eof()) return false;
    while (c != std::istream::traits_type::eof() && c != '\n') {
        if (line.size() > kMaxLineLength) return false;  // room for one CR beyond the limit
        line.push_back(static_cast<char>(c));
        c = in.get();
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() <= kMaxLineLength;
}

}  // namespace

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    if (path.empty()) return lines;
    try {
        std::ifstream file(path, std::ios::binary);
        MscSaveIStream stream(file, true);
        if (!stream.good()) return lines;
        std::string line;
        while (ReadBoundedLine(stream, line)) lines.push_back(line);
    } catch (...) {
        // A damaged container counts as no file.
        lines.clear();
    }
    return lines;
}

int PositiveNumberOnLine(const std::string& path, size_t index) {
    std::vector<std::string> lines = ReadLines(path);
    if (index >= lines.size()) return -1;
    long value = mscReadLeadingNumber(mscGetQuotedText(lines[index]));
    return value > 0 ? static_cast<int>(value) : -1;
}

}  // namespace MscInfoFile

std::string mscGetQuotedText(const std::string& line) {
    size_t open = line.find('"');
    if (open == std::string::npos) return {};
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return line.substr(open + 1);
    return line.substr(open + 1, close - open - 1);
}

long mscReadLeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return 0;
        ++i;
        ++digits;
    }
    if (digits == 0) return 0;
    return static_cast<long>(negative ? -value : value);
}

std::string mscSubstituteFirst(const std::string& text, const std::string& argument) {
    size_t at = text.find("%s");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + argument + text.substr(at + 2);
}
