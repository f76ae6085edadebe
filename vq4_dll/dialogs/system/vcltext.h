#pragma once

// Texts at the boundary between the library (single-byte code page 1252, as the files hold
// them) and Qt (Unicode), and the language-file look-ups of the forms.

#include <QString>
#include <string>

QString vclFromCp1252(const std::string& bytes);
// Characters outside code page 1252 become '?'.
std::string vclToCp1252(const QString& text);

// Language texts as Qt strings; a missing section or identifier yields the identifier itself.
QString vclLangText(const std::string& section, const std::string& id);
QString vclLangHeadline(const std::string& section);
QString vclLangDescription(const std::string& section, const std::string& id);
