#pragma once

// The manuals of the help menu are kept as Markdown text in manuals/ and printed to PDF with
// Qt's PDF writer. A line "{{error-table|<function>|<number>|<message>}}" in a source stands
// for the table of the scanner's error codes: each (function, number) pair of the error-text
// file with its message from the language file, under the three column headings given.

#include <QString>
#include <stdexcept>
#include <string>

namespace manuals {

struct Sources {
    std::string markdown;       // the manual's text (UTF-8)
    std::string languageFile;   // packed language file; needed only for an error table
    std::string errorListFile;  // error-text file as plain text; likewise
};

// The Markdown with the error table put in; std::runtime_error when a table is asked for
// and the files cannot be read.
QString Expand(const Sources& sources);

// Prints the Markdown to an A4 PDF file with page numbers; the title is the first heading, the
// creator the program's name in the manual's language. std::runtime_error when the file cannot
// be written.
void WritePdf(const QString& markdown, const QString& pdfPath,
              const QString& creator = "VQ4 configuration program");
// The program's name in a packed language file (the main window's headline); the English name
// when the file gives none.
QString ProgramName(const std::string& languageFile);

}  // namespace manuals
