#include "dialogs/system/vclprintchoice.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <filesystem>

#include "dialogs/system/vclpathsetting.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/misc_info_file.h"
#include "platform/system_dialogs.h"

namespace VclPrintChoice {

namespace {

// The file a printer writes into; empty when it prints on paper.
QString OutputFile(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return {};
    return printer.outputFileName();
}

}  // namespace

std::string OfferedFile() {
    const std::string folder =
        SystemDialogs::SaveStartFolder(VclPathSetting::ReadPathSetting(kPathSetting));
    return (std::filesystem::path(folder) / "print.pdf").string();
}

bool Ask(QPrinter& printer, QWidget* parent) {
    // Naming the file also switches the printer to PDF output, and the dialog then opens on
    // "print to file": the printer's own output is put back, so that a machine with a printer
    // still starts on it.
    const bool onPaper = printer.outputFormat() == QPrinter::NativeFormat;
    printer.setOutputFileName(QString::fromLocal8Bit(OfferedFile()));
    if (onPaper) printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("print_dialog_");
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString file = OutputFile(printer);
    if (!file.isEmpty())
        VclPathSetting::StorePathSetting(
            kPathSetting, QFileInfo(file).absolutePath().toLocal8Bit().toStdString());
    return true;
}

void TellPrinted(const QPrinter& printer) {
    const QString file = OutputFile(printer);
    // Only a file that is there is told.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription("DIALOGS", "msg_printed_to_file");
    box.text = mscSubstituteFirst(
        LangReader::GetText("DIALOGS", "msg_printed_to_file"),
        vclToCp1252(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
    box.icon = SystemDialogs::Icon::Information;
    SystemDialogs::ShowMessage(box);
}

}  // namespace VclPrintChoice
