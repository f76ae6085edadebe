/*
 * Provides the steps a report needs around its own content: a progress window, remembered folders,
 * scanner and date text, a text file and a framed print page. For a file, AskSaveFile() yields the
 * name, WriteLines() writes it, and DirectoryOf() cuts out the folder that StorePathSetting() can
 * keep. For print, choosePrinter sets up the printer, and PrintPageFrame() draws header and frame
 * and leaves the painter with the text font. Trouble with settings, the status model or the logo
 * ends in an empty or false answer or is dropped, so it does not stop a report.
 */
#include "dialogs/vcldiagnosisreport.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "dialogs/vclprogressviewer.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_single_instance.h"
#include "foundation/pccfg_manager.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"
#include "vq4/vclprogress_itf.h"

namespace VclDiagnosisReport {

ScopedProgress::ScopedProgress(const char* actionId) {
    try {
        // A progress window that already exists belongs to another caller, so this object neither
        // opens nor later closes one.
        if (MscSingleInstance<VclProgressViewer>::Exists()) return;
        own_ = initProgressDialogDLL(actionId) == 0;
    } catch (...) {
        own_ = false;
    }
}

ScopedProgress::~ScopedProgress() {
    Close();
}

void ScopedProgress::Close() {
    if (!own_) return;
    // Cleared before the call, so an early Close() followed by the destructor ends the window only
    // once.
    own_ = false;
    doneProgressDialogDLL();
}

std::string ReadPathSetting(const char* name) {
    try {
        auto user = MscSingleInstance<PcCfgManager>::GetUser();
        auto* p = user.Get()->GetParameter(name);
        // The type test guards the cast below; a parameter of another type reads as empty, like a
        // missing one.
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
    // The separator stays: "a/b.txt" gives "a/", while a bare "b.txt" gives an empty text.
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
        // A status model of another kind gives null here and counts as not connected.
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
    request.filters = {{"textfiles (*.txt)", "*.txt"}};
    request.defaultExtension = "txt";
    request.initialDirectory = directory;
    request.confirmOverwrite = true;
    // A request that yields no file becomes an empty name, so callers must test for that before
    // writing.
    return SystemDialogs::AskFile(request).value_or(std::string());
}

std::function<bool(QPrinter&, QWidget*)> choosePrinter = [](QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("print_dialog_");
    return dialog.exec() == QDialog::Accepted;
};

Page PageOf(QPainter& painter) {
    return Page{painter.device()->width(), painter.device()->height()};
}

void PrintHeader(QPainter& painter, const QRect& box) {
    painter.drawRect(box);
    try {
        const QImage logo(
            QString::fromStdString((std::filesystem::current_path() / "flogo.bmp").string()));
        if (logo.isNull()) return;
        // The smaller ratio keeps the logo's proportions inside 45% of the width and 70% of the
        // height. A 1000 x 200 box and a 300 x 100 logo give min(450/300, 140/100) = 1.4, so about
        // 420 x 140 around the centre.
        const float s = std::min(float(int(box.width() * 0.45)) / float(logo.width()),
                                 float(int(box.height() * 0.7)) / float(logo.height()));
        const int cx = (box.left() + box.right()) / 2, cy = (box.top() + box.bottom()) / 2;
        const float hw = logo.width() * s * 0.5f, hh = logo.height() * s * 0.5f;
        painter.drawImage(
            QRect(QPoint(int(cx - hw), int(cy - hh)), QPoint(int(cx + hw), int(cy + hh))), logo);
    } catch (...) {
        // A page without its logo is still a page.
    }
}

void PrintPageFrame(QPainter& painter, const Page& page) {
    painter.setPen(QPen(Qt::black, std::max(1, page.W / 1000)));
    painter.setBrush(Qt::NoBrush);
    PrintHeader(painter, page.HeaderBox());
    painter.drawRect(page.Frame());
    QFont font("Courier");
    font.setStyleHint(QFont::Monospace);
    // The letter height follows the page, 100 pixels for a height of 7000; Qt needs a pixel size
    // above zero, hence the lower limit of 1.
    font.setPixelSize(std::max(page.H / 70, 1));
    painter.setFont(font);
}

}  // namespace VclDiagnosisReport
