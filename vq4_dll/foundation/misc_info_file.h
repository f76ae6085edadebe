#pragma once

#include <string>
#include <vector>

// The device info file ("vq4info_<language>.dat", a scrambled save-stream container of text
// lines): splash labels, the default passwords of levels 2 and 3 on lines 7 and 8 and the
// maximum PSF and OSF distances on lines 9 and 10, each value between double quotes.
namespace MscInfoFile {

inline constexpr size_t kMaxLineLength = 998;

// The lines of the file's data. Reading ends at a line longer than kMaxLineLength; a missing
// or damaged file gives no lines. Never throws.
std::vector<std::string> ReadLines(const std::string& path);

// The value of line index (0-based) as a positive number, or -1 (no path, no file, too few
// lines, no number, a number of 0 or below).
int PositiveNumberOnLine(const std::string& path, size_t index);

}  // namespace MscInfoFile

// The text between the first double quote of the line and the next one (to the end of the
// line when there is no second one); empty when there is no quote at all.
std::string mscGetQuotedText(const std::string& line);

// Reads a decimal number at the start of the text (leading blanks and a sign allowed, stopping
// at the first other character); 0 when there are no digits. Values beyond the 32-bit range
// give 0 as well.
long mscReadLeadingNumber(const std::string& text);

// The text with its first "%s" replaced by the argument, taken literally: language texts are
// never used as format strings.
std::string mscSubstituteFirst(const std::string& text, const std::string& argument);
