#pragma once

// The printer choice of the library's printing windows. Qt's print dialog offers a PDF file in
// the folder the program was started in unless the printer names a file: here it offers
// "print.pdf" in a folder of the operator's, and a document printed into a file is named to the
// operator afterwards, so that nobody has to search for it.

#include <string>

class QPrinter;
class QWidget;

namespace VclPrintChoice {

// The PC setting that keeps the folder of the last printout into a file.
inline constexpr const char* kPathSetting = "LAST_PRINT_PATH";

// The file the print dialog offers: "print.pdf" in the folder last printed into while it exists
// (and lies outside the program's folder), else in the user's documents folder, else in the
// home folder.
std::string OfferedFile();

// Shows the print dialog for the printer. True when the operator accepted it; the folder of a
// file chosen to print into is remembered.
bool Ask(QPrinter& printer, QWidget* parent);

// After a document went whole to the printer: when it went into a PDF file, a box names the
// file.
void TellPrinted(const QPrinter& printer);

}  // namespace VclPrintChoice
