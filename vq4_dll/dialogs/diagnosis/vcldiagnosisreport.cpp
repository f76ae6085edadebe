#include "dialogs/diagnosis/vcldiagnosisreport.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "diagnosis/dgn_manager.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vclprintlogo.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vcltext.h"
#include "foundation/ex_base.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_single_instance.h"
#include "foundation/pccfg_manager.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"
#include "status/sts_vq4_info.h"

namespace VclDiagnosisReport {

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
    own_ = false;
    VclWindows::DoneProgressDialog();
}

std::string ReadPathSetting(const char* name) {
    try {
        auto user = MscSingleInstance<PcCfgManager>::GetUser();
        auto* p = user.Get()->GetParameter(name);
        if (!p || p->GetType() != 1) return {};
        return static_cast<PcCfgContainer::StringParameter*>(p)->GetValue();
    } catch (...) {
        return {};
    }
}

void StorePathSetting(const char* name, const std::string& directory) {
    try {
        MscSingleInstance<PcCfgManager>::GetUser().Get()->SetStringParameter(name, directory);
    } catch (...) {
        // The next dialog then starts in the folder it started in before.
    }
}

std::string DirectoryOf(const std::string& fileName) {
    const size_t cut = fileName.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

std::string ScannerText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        if (b == 0) break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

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

std::vector<std::string> RecordHeader(const std::string& title) {
    constexpr uint16_t kSystemName = 1, kSerialNumber = 3;
    const auto label = [](const char* id) {
        return LangReader::GetText("SERVICE_RECORD", id) + ": ";
    };
    std::vector<std::string> lines{title};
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
        lines.push_back(label("scanner") + read(kSystemName, "type"));
        lines.push_back(label("serial_number") + read(kSerialNumber, "serial number"));
    } else {
        lines.push_back(label("scanner") + LangReader::GetText("SERVICE_RECORD", "not_connected"));
    }
    lines.push_back(label("date") + DateText());
    lines.push_back(label("authority_level") + LevelName());
    return lines;
}

int PrintRecordHeader(QPainter& painter, const Page& page, const std::vector<std::string>& lines) {
    const int fh = std::max(page.H / 70, 1);
    const QFontMetrics metrics(painter.font(), painter.device());
    int y = page.Y(0.13);
    for (size_t i = 0; i < lines.size(); ++i) {
        QFont font = painter.font();
        // The title stands out.
        font.setBold(i == 0);
        painter.setFont(font);
        painter.drawText(QPoint(page.X(0.05), y + metrics.ascent()), vclFromCp1252(lines[i]));
        y += int((i == 0 ? 1.6 : 1.1) * fh);
    }
    QFont font = painter.font();
    font.setBold(false);
    painter.setFont(font);
    return y + fh;
}

}  // namespace VclDiagnosisReport
