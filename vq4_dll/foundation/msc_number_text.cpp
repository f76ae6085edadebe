/*
 * Converts numbers between the C form with a point and the form the operator sees. Output formats
 * a double as text, then swaps each point for the separator looked up in the language texts; input
 * goes the other way, reducing typed text to plain C form before parsing it. The separator is not
 * cached here, so each number shown asks LangReader again.
 */
#include "foundation/msc_number_text.h"

#include <cctype>
#include <charconv>

#include "foundation/lang_reader.h"

char mscDecimalSeparator() {
    const std::string text = LangReader::GetText("LANGUAGE_DIALOG", "decimal_separator");
    // A missing identifier answers with itself: then the point stays.
    return text.size() == 1 ? text[0] : '.';
}

std::string mscShownNumber(const std::string& cNumber) {
    const char separator = mscDecimalSeparator();
    std::string shown = cNumber;
    for (char& c : shown)
        if (c == '.') c = separator;
    return shown;
}

std::string mscShownNumber(double value) {
    // The C form whatever locale the process runs in: the separator is the language's alone.
    char text[64];
    // The result needs no error check: six significant digits with sign and exponent, such as
    // "-1.23457e-308", stay far below 64 characters.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return mscShownNumber(std::string(text, result.ptr));
}

bool mscReadDecimal(const std::string& text, double& value) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string plain;
    bool digits = false;
    bool mark = false;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            plain += c;
        } else if ((c == '.' || c == ',') && !mark) {
            // Either mark becomes a point, so "1,234" reads as 1.234, while "1,234.5" is refused
            // at its second mark.
            mark = true;
            plain += '.';
        } else if ((c == '-' || c == '+') && i == begin) {
            plain += c;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    // Read in C form whatever locale the process runs in.
    const char* first = plain.c_str();
    // from_chars accepts a leading minus but no plus.
    if (*first == '+') ++first;
    const auto result = std::from_chars(first, plain.c_str() + plain.size(), value);
    // A number out of double's range fails here and leaves value untouched.
    return result.ec == std::errc() && result.ptr == plain.c_str() + plain.size();
}
