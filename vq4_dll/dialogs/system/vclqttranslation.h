#pragma once

#include <string>

// Qt's own windows (file, print and font dialogs, the buttons of standard boxes) speak the
// program's language through Qt's translations. The locale comes from the header of the
// language file ("GERMAN" 2 "de_DE").
namespace VclQtTranslation {

// The locale name of a language file's header; empty when the header names none or the file
// cannot be read.
std::string LocaleOfLanguageFile(const std::string& path);
// Installs Qt's translations for the locale of the language file in place of those installed
// before; a locale without translations (English) leaves Qt's own texts. Runs on the GUI
// thread. Returns true when translations were installed.
bool Apply(const std::string& languageFilePath);

}  // namespace VclQtTranslation
