#pragma once

// What the diagnosis values window and the scanner error list window share: the progress
// window of their scanner work, the remembered folders of their reports, the texts they take
// from the scanner, the text files they write, and the frame and head of their printed pages.

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/system/vclpathsetting.h"

class QPainter;
class QPrinter;
class QWidget;

namespace VclDiagnosisReport {

// Opens the progress window for one action unless another one is open (an enclosing operation
// owns it then); closes only the window it opened. Failures to open are ignored.
class ScopedProgress {
  public:
    explicit ScopedProgress(const char* actionId);
    ~ScopedProgress();
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;
    // Closes the window now, when this object opened it.
    void Close();

  private:
    bool own_ = false;
};

// The remembered folders of the reports (the system windows' path settings).
using VclPathSetting::ReadPathSetting;
using VclPathSetting::StorePathSetting;
// The folder part of a file name: up to and including its last separator ('/' or '\'); the
// empty text for a name without one.
std::string DirectoryOf(const std::string& fileName);

// A scanner text: the answer's bytes up to the first zero byte.
std::string ScannerText(const std::vector<uint8_t>& bytes);
// True while the status model reports a connected scanner; false without a model.
bool IsConnected();
// The local time as dd.mm.yyyy hh:mm.
std::string DateText();

// Writes the lines to the file, created or truncated: code page 1252 bytes, each line ended by
// LF. False when the file cannot be opened or written.
bool WriteLines(const std::string& fileName, const std::vector<std::string>& lines);

// Asks for the file to save a text report in (the program's save title, the language's filter
// of text files, extension "txt", overwrite prompt) starting in the folder; empty when
// cancelled.
std::string AskSaveFile(const std::string& directory);

// Chooses the printer (the print dialog); tests replace it to print into a PDF file.
extern std::function<bool(QPrinter&, QWidget*)> choosePrinter;

// The page geometry of the printed reports: width W and height H of the page in device pixels.
struct Page {
    int W = 0;
    int H = 0;
    int X(double f) const { return int(f * W); }
    int Y(double f) const { return int(f * H); }
    QRect HeaderBox() const { return QRect(QPoint(X(0.02), Y(0.02)), QPoint(X(0.98), Y(0.08))); }
    QRect Frame() const { return QRect(QPoint(X(0.02), Y(0.08)), QPoint(X(0.98), Y(0.98))); }
};
Page PageOf(QPainter& painter);
// The header box with the logo beside the program scaled uniformly into 0.45 of its width and
// 0.7 of its height and centred; without a readable logo only the box.
void PrintHeader(QPainter& painter, const QRect& box);
// Header box and page frame of a page, then the report font ("Courier", H / 70 pixels).
void PrintPageFrame(QPainter& painter, const Page& page);

// A row of a printed record: a label and its value (code page 1252); a row with neither is an
// empty line.
struct Row {
    std::string label;
    std::string value;
};

// The head of a printed service record: the scanner's type and serial number (read from the
// scanner while it is connected), date and time, and the authority level the program holds. A
// value that cannot be read shows as "?" and the log says why.
std::vector<Row> RecordHead();

// Prints a service record: the header box and page frame on every page, the title in bold, the
// record's head and then its rows as one table (every label as it is at the left margin, every
// value in one column beside it, the same on every page, a value too long for its line going
// on below in that column), then the entries, each broken to the width of the page. A page is
// begun only for a line that goes on it. Throws when the printer fails; a half record is
// given up, not printed.
void PrintRecord(QPrinter& printer, const std::string& title, const std::vector<Row>& rows,
                 const std::vector<std::string>& entries = {});

}  // namespace VclDiagnosisReport
