/*
 * Provides what diagnosis output needs: a progress window guard, small text and file helpers, and
 * the printing of a record over as many pages as it takes. PrintRecord gathers the head rows,
 * opens a RecordPages on the printer and feeds it line by line; RecordPages keeps the writing
 * position, starts new pages and draws their frame. Only Finish completes the job: if an exception
 * leaves PrintRecord earlier, the destructor of RecordPages aborts it.
 */
#include "dialogs/diagnosis/vcldiagnosisreport.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "diagnosis/dgn_manager.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vclprintlines.h"
#include "dialogs/system/vclprintlogo.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vcltext.h"
#include "foundation/ex_base.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"
#include "status/sts_vq4_info.h"

namespace VclDiagnosisReport {

// A progress window that already exists belongs to someone else and is left alone. own_ becomes
// true only when InitProgressDialog returns 0, and only then does Close end the window. A failure
// here is swallowed, so the work goes on without a progress display.
ScopedProgress::ScopedProgress(const char* actionId) {
    try {
        if (MscSingleInstance<VclProgressViewer>::Exists()) return;
        VclGuiServices::Install();  // the window hooks are installed from here on
        own_ = VclWindows::InitProgressDialog(actionId) == 0;
    } catch (...) {
        own_ = false;
    }
}

ScopedProgress::~ScopedProgress() {
    Close();
}

void ScopedProgress::Close() {
    if (!own_) return;
    // Cleared first, so that the destructor does nothing after an explicit Close.
    own_ = false;
    VclWindows::DoneProgressDialog();
}

// Keeps the trailing separator and accepts both kinds: "C:\data\diag.txt" gives "C:\data\", and a
// bare "diag.txt" gives an empty string.
std::string DirectoryOf(const std::string& fileName) {
    const size_t cut = fileName.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

// The text ends at the first zero byte, or at the end of the data when there is none: 53 33 00 41
// (hex) gives "S3".
std::string ScannerText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        if (b == 0) break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

// No model, a model of another type and an exception all count as not connected.
bool IsConnected() {
    try {
        auto base = MscSingleInstance<StsInfoBase>::GetUser();
        auto* model = dynamic_cast<StsVQInfo*>(base.Get());
        return model && model->IsConnected();
    } catch (...) {
        return false;
    }
}

std::string DateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

// A file that cannot be opened and a failed Commit are both reported as false, so the caller has
// to check the result.
bool WriteLines(const std::string& fileName, const std::vector<std::string>& lines) {
    MscFileWriter file{std::filesystem::path(fileName)};
    if (!file.IsOpen()) return false;
    for (const std::string& line : lines) file.Stream() << line << '\n';
    return file.Commit();
}

std::string AskSaveFile(const std::string& directory) {
    SystemDialogs::FileRequest request;
    request.kind = SystemDialogs::FileRequest::Kind::Save;
    // Titled and filtered as every other save dialog of the program, in the language in use.
    request.title = LangReader::GetText("MAIN_PANEL", "file_save_title");
    request.filters = {
        {LangReader::GetDescription("file-extentions", "textfiles") + " (*.txt)", "*.txt"}};
    request.defaultExtension = "txt";
    request.initialDirectory = directory;
    request.confirmOverwrite = true;
    return SystemDialogs::AskFile(request).value_or(std::string());
}

std::function<bool(QPrinter&, QWidget*)> choosePrinter = VclPrintChoice::Ask;

Page PageOf(QPainter& painter) {
    return Page{painter.device()->width(), painter.device()->height()};
}

void PrintHeader(QPainter& painter, const QRect& box) {
    painter.drawRect(box);
    VclPrintLogo::Draw(painter, box);
}

// Sizes follow the page in device pixels, so the layout keeps its proportions at each resolution:
// a page 7000 high gets a font of 100 pixels. The font stays set on the painter, and RecordPages
// takes its metrics from it.
void PrintPageFrame(QPainter& painter, const Page& page) {
    painter.setPen(QPen(Qt::black, std::max(1, page.W / 1000)));
    painter.setBrush(Qt::NoBrush);
    PrintHeader(painter, page.HeaderBox());
    painter.drawRect(page.Frame());
    QFont font("Courier");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(page.H / 70, 1));
    painter.setFont(font);
}

namespace {

const char* const kSource = "src\\vcldiagnosisreport.cpp";

// A level missing from the list is given as its number, and a failure as "?", so the record can
// still be printed.
std::string LevelName() {
    try {
        const uint16_t level = AthInterface::GetCurrentLevel();
        for (const AthControl::LevelItem& item : AthControl::GetLevelList())
            if (item.GetLevel() == level) return item.GetDisplayName();
        return std::to_string(level);
    } catch (...) {
        reportNote("service record: the authority level is unknown: " + caughtExceptionReason(),
                   kSource);
        return "?";
    }
}

}  // namespace

std::vector<Row> RecordHead() {
    constexpr uint16_t kSystemName = 1, kSerialNumber = 3;
    const auto label = [](const char* id) { return LangReader::GetText("SERVICE_RECORD", id); };
    std::vector<Row> rows;
    if (IsConnected()) {
        // Each value on its own: a type that cannot be read still leaves the serial number.
        const auto read = [](uint16_t item, const char* what) -> std::string {
            try {
                auto user = MscSingleInstance<DgnManager>::GetUser();
                const std::string text = ScannerText(user.Get()->ReadValue(item, 0));
                if (!text.empty()) return text;
                reportNote(std::string("service record: the scanner sent no ") + what, kSource);
            } catch (...) {
                reportNote(std::string("service record: the scanner's ") + what +
                               " cannot be read: " + caughtExceptionReason(),
                           kSource);
            }
            return "?";
        };
        rows.push_back({label("scanner"), read(kSystemName, "type")});
        rows.push_back({label("serial_number"), read(kSerialNumber, "serial number")});
    } else {
        rows.push_back({label("scanner"), LangReader::GetText("SERVICE_RECORD", "not_connected")});
    }
    rows.push_back({label("date"), DateText()});
    rows.push_back({label("authority_level"), LevelName()});
    return rows;
}

namespace {

// At most this many lines of one value: a value of the scanner's cannot fill pages.
constexpr size_t kMaxPieces = 100;

// The lines of one record, laid out on its pages as they come.
class RecordPages {
  public:
    // The frame has to be drawn before the metrics are made, because it sets the font they
    // measure. Lines are 1.1 font heights apart: 100 pixels give a step of 110.
    explicit RecordPages(QPrinter& printer) : printer_(printer) {
        if (!painter_.begin(&printer)) throw std::runtime_error("the printer cannot be opened");
        page_ = PageOf(painter_);
        PrintPageFrame(painter_, page_);
        metrics_ = std::make_unique<QFontMetrics>(painter_.font(), painter_.device());
        step_ = int(1.1 * std::max(page_.H / 70, 1));
        y_ = page_.Y(0.13);
    }
    ~RecordPages() {
        // No half record goes to the printer.
        if (painter_.isActive()) {
            // abort has to come before end, which would otherwise complete the job and send it
            // off.
            printer_.abort();
            painter_.end();
        }
    }
    RecordPages(const RecordPages&) = delete;
    RecordPages& operator=(const RecordPages&) = delete;

    const Page& GetPage() const { return page_; }
    int Width(const QString& text) const { return metrics_->horizontalAdvance(text); }

    // Texts at their x on one line; a line that does not fit the page begins the next one.
    void Line(const std::vector<std::pair<int, QString>>& texts, bool bold = false) {
        if (y_ + step_ > page_.Y(0.92)) {
            if (!printer_.newPage()) throw std::runtime_error("no new page");
            PrintPageFrame(painter_, page_);
            y_ = page_.Y(0.13);
        }
        // Set for each line, after a possible page break: PrintPageFrame puts the plain font back,
        // and a bold line must not affect the next.
        QFont font = painter_.font();
        font.setBold(bold);
        painter_.setFont(font);
        // drawText takes the baseline, while y_ is the top of the line; the ascent makes up the
        // difference.
        for (const auto& [x, text] : texts)
            painter_.drawText(QPoint(x, y_ + metrics_->ascent()), text);
        y_ += step_;
    }
    // Only moves the position and never breaks the page. If it runs past the bottom, the next Line
    // starts a new page at the top and the gap is dropped.
    void Room(double lines) { y_ += int(lines * step_); }

    // Once the painter has ended it is no longer active, so the destructor does not abort the job.
    void Finish() {
        if (!painter_.end()) throw std::runtime_error("the record cannot be finished");
    }

  private:
    QPrinter& printer_;
    QPainter painter_;
    Page page_;
    std::unique_ptr<QFontMetrics> metrics_;
    int step_ = 0;
    int y_ = 0;
};

}  // namespace

void PrintRecord(QPrinter& printer, const std::string& title, const std::vector<Row>& rows,
                 const std::vector<std::string>& entries) {
    // Read before the printer is opened, so no print job is under way while the scanner is asked.
    const std::vector<Row> head = RecordHead();
    RecordPages pages(printer);
    const Page& page = pages.GetPage();
    const int left = page.X(0.05);
    const int right = page.X(0.96);
    const auto width = [&pages](const QString& s) { return pages.Width(s); };
    // One value column for the head and the rows: beside the widest label, but a label of more
    // than 70 % of the line is broken into lines rather than pushing the values off the page.
    int widest = 0;
    for (const std::vector<Row>* list :
         std::initializer_list<const std::vector<Row>*>{&head, &rows})
        for (const Row& row : *list) widest = std::max(widest, width(vclFromCp1252(row.label)));
    const int labelRoom = std::min(widest, int(0.7 * (right - left)));
    const int valueX = left + labelRoom + page.X(0.02);
    const auto table = [&](const std::vector<Row>& list) {
        for (const Row& row : list) {
            std::vector<QString> labels = vclPrintLines(vclFromCp1252(row.label), labelRoom, width);
            std::vector<QString> values =
                vclPrintLines(vclFromCp1252(row.value), right - valueX, width);
            if (values.size() > kMaxPieces) values.resize(kMaxPieces);
            // Label and value run side by side, and the longer one sets the height: one label
            // piece and three value pieces take three lines, the last two with the value alone. A
            // row with neither still takes one line.
            const size_t lines = std::max<size_t>(1, std::max(labels.size(), values.size()));
            for (size_t i = 0; i < lines; ++i) {
                std::vector<std::pair<int, QString>> texts;
                if (i < labels.size()) texts.emplace_back(left, labels[i]);
                if (i < values.size()) texts.emplace_back(valueX, values[i]);
                pages.Line(texts);
            }
        }
    };
    pages.Line({{left, vclFromCp1252(title)}}, true);
    pages.Room(0.5);
    table(head);
    pages.Room(1.0);
    table(rows);
    if (!entries.empty()) pages.Room(1.0);
    // Entries use the full width and, unlike the values above, are not cut at kMaxPieces.
    for (const std::string& entry : entries) {
        for (const QString& piece : vclPrintLines(vclFromCp1252(entry), right - left, width))
            pages.Line({{left, piece}});
        pages.Room(0.5);
    }
    // Has to stay the last step, since leaving without it discards the record.
    pages.Finish();
}

}  // namespace VclDiagnosisReport
