#pragma once

// Code page 1252, in which the library's files hold their texts, to Unicode and back. Free of
// Qt, so that the forms, the graph package and the tools share one table.

#include <string>
#include <string_view>

// Every byte has a code point; the five unassigned ones keep their C1 code points.
std::u16string mscCp1252ToUtf16(std::string_view bytes);
// Characters outside code page 1252 become '?'.
std::string mscUtf16ToCp1252(std::u16string_view text);
