/*
 * Carries texts between the library's code page 1252 bytes and Qt strings by way of UTF-16; the
 * language look-ups pass through vclFromCp1252.
 */
#include "dialogs/system/vcltext.h"

#include "foundation/lang_reader.h"
#include "foundation/msc_cp1252.h"

QString vclFromCp1252(const std::string& bytes) {
    return QString::fromStdU16String(mscCp1252ToUtf16(bytes));
}

std::string vclToCp1252(const QString& text) {
    // The view borrows the buffer of text, which outlives the call; size() counts UTF-16 units,
    // not characters.
    return mscUtf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<size_t>(text.size())));
}

QString vclLangText(const std::string& section, const std::string& id) {
    return vclFromCp1252(LangReader::GetText(section, id));
}

QString vclLangHeadline(const std::string& section) {
    return vclFromCp1252(LangReader::GetHeadline(section));
}

QString vclLangDescription(const std::string& section, const std::string& id) {
    return vclFromCp1252(LangReader::GetDescription(section, id));
}
