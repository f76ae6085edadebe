/*
 * Runs the parameter tree and the assistant as two forms over one configuration manager, both
 * created, executed and deleted on the GUI thread. Show prepares the temporary data, opens the
 * form of the mode and, after ok, passes through Accept, which reports the values the manager did
 * not take. While the tree is open, its requests arrive in ChangeParameter and FormatParameter,
 * and the replies go back through ChangeParamReturn and FormatParamReturn. PrintReport stands
 * apart from this cycle and needs only the report text and a printer.
 */
#include "dialogs/configuration/vclconfigviewer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <ostream>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/configuration/vclconfigdialog.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclprintlines.h"
#include "dialogs/system/vclprintlogo.h"
#include "dialogs/system/vcltext.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {

const char* const kSource = "src\\vclconfigviewer.cpp";
// Compared with the application number that ChangeParameter parses from the temporary data; it
// locks the table rows marked refusedAtFullAngle.
constexpr int kApplicationFullAngle = 13;

// Assistant pages of the parameters only the assistant changes.
struct AssistantParameter {
    const char* path;
    int page;
    bool refusedAtFullAngle;
};
// The paths are compared exactly, including case, so a row must be spelled as GetPathName returns
// it. The application row is not refused at full angle, so its page still opens while the
// application is 13.
constexpr AssistantParameter kAssistantParameters[] = {
    {"SK-DATA.APPLICATION", 1, false},
    {"SK-DATA.DUMMY_MIN_VIOLATIONS", 3, true},
    {"SK-DATA.DUMMY_SWITCH_DEF", 6, true},
    {"SK-DATA.DUMMY_START_DEF", 5, true},
};

// These paths are refused whatever the application is, and have no assistant page to lead to.
bool IsOutputMotion(const std::string& path) {
    return path == "NSK-DATA.OUTPUT_MOTION" || path == "NSK-DATA.OUTPUT_MOTION_2" ||
           path == "NSK-DATA.OUTPUT_MOTION_3";
}

void RefusalBox() {
    SystemDialogs::MessageRequest box;
    box.text = LangReader::GetText(configurationsDialogSection(), "msg_edit_only_with_assist");
    box.caption =
        LangReader::GetDescription(configurationsDialogSection(), "msg_edit_only_with_assist");
    box.icon = SystemDialogs::Icon::Error;
    box.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(box);
}

}  // namespace

// ---- unit helpers ----------------------------------------------------------------------------

const std::string& configurationsDialogSection() {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static const std::string& section = *new std::string("CONFIGURATIONS_DIALOG");
    return section;
}

const std::string& buttonsSection() {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static const std::string& section = *new std::string("BUTTONS");
    return section;
}

void writeConfigurationsHeadline(std::ostream& os) {
    os << LangReader::GetHeadline(configurationsDialogSection());
}

void writeLangText(const std::string& section, const std::string& id, std::ostream& os) {
    os << LangReader::GetText(section, id);
}

void writeLangDescription(const std::string& section, const std::string& id, std::ostream& os) {
    os << LangReader::GetDescription(section, id);
}

std::string parameterTreePath(const VqCfgConfigLayout::Parameter& parameter) {
    std::string path = parameter.GetLabel();
    // Runs until there is no parent, so the topmost label is included. Each step puts a label in
    // front: C below B below A becomes "A\B\C".
    for (const auto* p = parameter.GetParent(); p; p = p->GetParent())
        path = p->GetLabel() + "\\" + path;
    return path;
}

void tellValuesNotTaken(const std::vector<std::string>& shownNames) {
    if (shownNames.empty()) return;
    SystemDialogs::MessageRequest box;
    // This line end and the one before each name together leave an empty line between the message
    // and the list.
    box.text = LangReader::GetText(configurationsDialogSection(), "msg_not_taken_level") + "\n";
    for (const std::string& name : shownNames) box.text += "\n" + name;
    box.caption = LangReader::GetDescription(configurationsDialogSection(), "msg_not_taken_level");
    box.icon = SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(box);
}

bool askDiscardChanges() {
    SystemDialogs::MessageRequest box;
    box.text = LangReader::GetText(configurationsDialogSection(), "ask_discard_changes");
    box.caption = LangReader::GetDescription(configurationsDialogSection(), "ask_discard_changes");
    box.buttons = SystemDialogs::Buttons::YesNo;
    box.icon = SystemDialogs::Icon::Question;
    box.defaultButton = 1;  // No
    // Every answer other than Yes counts as keeping the changes.
    return SystemDialogs::ShowMessage(box) == SystemDialogs::Answer::Yes;
}

// ---- viewer ----------------------------------------------------------------------------------

std::function<std::filesystem::path()> VqCfgConfigViewer::logoFile = [] {
    return VclPrintLogo::file();
};

VqCfgConfigViewer::EX_CannotCreateViewer::EX_CannotCreateViewer()
    : EX_Base("VqCfgConfigViewer::EX_CannotCreateViewer") {
    GetStream() << "Error while creating the config-viewer.";
}

VqCfgConfigViewer::EX_NoAssistant::EX_NoAssistant() : EX_Base("VqCfgConfigViewer::EX_NoAssistant") {
    GetStream() << "The configuration assistant is not available.";
}

// The manager is checked before its first use, and the temporary data are prepared before a form
// is created on them. An exception from creating either form reaches the caller as
// EX_CannotCreateViewer.
VqCfgConfigViewer::VqCfgConfigViewer(VqCfgConfigManager* manager, ParamCallback changeCallback,
                                     ParamCallback formatCallback, int mode)
    : manager_(manager),
      change_callback_(changeCallback),
      format_callback_(formatCallback),
      mode_(mode) {
    if (!manager_) throw EX_CannotCreateViewer();
    manager_->PrepareTemporaryData();
    try {
        config_dialog_ =
            VclGuiThread::Invoke([this] { return new TConfigDialog(nullptr, manager_, this); });
        assist_dialog_ = VclGuiThread::Invoke(
            [this] { return new TAssistConfigDialog(nullptr, manager_, this); });
    } catch (...) {
        // The destructor does not run when a constructor throws, so a tree dialog that was created
        // before the assistant failed has to be deleted here, again on the GUI thread.
        TConfigDialog* dialog = config_dialog_;
        config_dialog_ = nullptr;
        if (dialog) VclGuiThread::Invoke([dialog] { delete dialog; });
        throw EX_CannotCreateViewer();
    }
    // Only the tree dialog is required here. A null assistant shows up later, as EX_NoAssistant
    // from RunAssistant or GetAssistResult.
    if (!config_dialog_) throw EX_CannotCreateViewer();
}

VqCfgConfigViewer::~VqCfgConfigViewer() {
    // The members are cleared before the forms are deleted, so a ChangeParamReturn or
    // FormatParamReturn that arrives during the deletion finds no dialog. The lambda therefore
    // works on the copies.
    TConfigDialog* config = config_dialog_;
    TAssistConfigDialog* assist = assist_dialog_;
    config_dialog_ = nullptr;
    assist_dialog_ = nullptr;
    try {
        VclGuiThread::Invoke([config, assist] {
            delete config;
            delete assist;
        });
    } catch (...) {
        // Without an application no form was ever created.
    }
}

bool VqCfgConfigViewer::RunAssistant(int page) {
    if (!assist_dialog_) throw EX_NoAssistant();
    TAssistConfigDialog* assist = assist_dialog_;
    return VclGuiThread::Invoke([assist, page] {
        // Page 0 means no particular page: the assistant then opens without OpenOnPage. The
        // table's pages are all above 0.
        if (page > 0) assist->OpenOnPage(page);
        assist->exec();
        return assist->GetResult() == 1;
    });
}

int VqCfgConfigViewer::GetAssistResult() const {
    if (!assist_dialog_) throw EX_NoAssistant();
    return assist_dialog_->GetResult();
}

void VqCfgConfigViewer::Show(int mode) {
    // Repeated on each call and for every mode, before any form opens.
    manager_->PrepareTemporaryData();
    if (mode == ConfigModeAssistant) {
        // A cancelled assistant hands nothing over; only a result of 1 leads to Accept.
        if (RunAssistant(0)) Accept();
        return;
    }
    TConfigDialog* dialog = config_dialog_;
    if (mode == ConfigModePrint) {
        // Printing uses the handler of the tree dialog's print button without showing the dialog,
        // so neither Accept nor RestoreApplication follows.
        VclGuiThread::Invoke([dialog] { dialog->print_button_Click(); });
        return;
    }
    VclGuiThread::Invoke([dialog] { dialog->exec(); });
    // The result is meaningful only after exec has returned. 1 stands for ok; anything else is
    // treated as a cancel and brings the status model back to the actual application.
    if (dialog->GetResult() == 1) {
        Accept();
        return;
    }
    RestoreApplication();
}

void VqCfgConfigViewer::Accept() {
    std::vector<std::string> notTaken;
    // AcceptTemporaryData returns the parameters it left out. An empty result leads to no message,
    // because tellValuesNotTaken returns at once.
    for (const Parameter* p : manager_->AcceptTemporaryData())
        notTaken.push_back(parameterTreePath(*p));
    tellValuesNotTaken(notTaken);
}

// After a cancel the status model follows the application of the actual data again.
void VqCfgConfigViewer::RestoreApplication() {
    // A failure is logged and goes no further: the dialog has closed already.
    vq4::Guard<int>(kSource, 0, [this] {
        std::string application;
        if (!manager_->GetParameter("sk-data.application", application,
                                    VqCfgConfigManager::ActualDataId()))
            return 0;
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        // The handle in status stays alive while the cast pointer is used. A status model of
        // another type is left alone.
        if (auto* vq = dynamic_cast<StsVQInfo*>(status.Get())) vq->SetApplication(application);
        return 0;
    });
}

// Decides in a fixed order: refusal, nothing for structures and array elements, assistant page,
// callback, own change box. For example, SK-DATA.DUMMY_START_DEF brings the refusal box while the
// application is 13, but with application 12 it opens page 5.
void VqCfgConfigViewer::ChangeParameter(const Parameter* parameter) {
    if (!parameter) return;
    const std::string path = parameter->GetPathName();
    std::string application;
    bool fullAngle = false;
    // An unreadable application is logged and refuses nothing.
    vq4::Guard<int>(kSource, 0, [&] {
        // Read from the temporary set, so an application changed in this session counts before it
        // has been accepted. If std::stoi throws on a value that is not a number, fullAngle stays
        // false.
        if (manager_->GetParameter("sk-data.application", application,
                                   VqCfgConfigManager::TemporaryDataId()))
            fullAngle = std::stoi(application) == kApplicationFullAngle;
        return 0;
    });
    const AssistantParameter* assistant = nullptr;
    for (const auto& a : kAssistantParameters)
        if (path == a.path) assistant = &a;
    // Tested before the type check below, so the operator gets the refusal box even when the
    // parameter is a structure or an array element.
    if ((assistant && assistant->refusedAtFullAngle && fullAngle) || IsOutputMotion(path)) {
        RefusalBox();
        return;
    }
    if (parameter->GetType() == VqCfgConfigLayout::STRUCTURE || parameter->IsArrayElement()) return;
    if (assistant) {
        // The tree is answered only after ok in the assistant; after a cancel no ChangeParamReturn
        // is sent from here.
        if (RunAssistant(assistant->page)) ChangeParamReturn(kChangedInAssistant);
        return;
    }
    // With a callback set, nothing is answered here. Without one the tree is told at once to use
    // its own change box.
    if (change_callback_)
        change_callback_(parameter);
    else
        ChangeParamReturn(kChangeOwnBox);
}

void VqCfgConfigViewer::FormatParameter(const Parameter* parameter) {
    if (!parameter) return;
    // Without a callback the row request is still answered, with 0 and an empty text.
    if (format_callback_)
        format_callback_(parameter);
    else
        FormatParamReturn(0, {});
}

void VqCfgConfigViewer::ChangeParamReturn(int answer) {
    if (config_dialog_) config_dialog_->ChangeParamReturn(answer);
}

void VqCfgConfigViewer::FormatParamReturn(int answer, const std::string& text) {
    if (config_dialog_) config_dialog_->FormatParamReturn(answer, text);
}

// ---- printing --------------------------------------------------------------------------------

void VqCfgConfigViewer::PrintPageHeader(QPainter& painter, int left, int top, int right,
                                        int bottom) {
    // Built from two corner points because the arguments are positions; the four-number form of
    // QRect would take the last two as width and height.
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    painter.drawRect(box);
    // logoFile is called for each header drawn, so a replaced function takes effect from the next
    // page on.
    VclPrintLogo::Draw(painter, box, logoFile());
}

// All positions are fractions of the device size, so the layout follows paper and resolution. With
// a height of 7000 the font is 100 high, the line step 110, the text starts at 910 and the limit
// is 6440. The title moves the first report line to 1170, so the first page takes 48 unbroken
// lines and each later page 51.
void VqCfgConfigViewer::PrintReport(const std::string& report, QPrinter& printer) {
    QPainter painter;
    // Thrown before the try block, so a printer that never opened is not aborted.
    if (!painter.begin(&printer)) throw std::runtime_error("the printer cannot be opened");
    try {
        const int W = painter.device()->width();
        const int H = painter.device()->height();
        const int textLeft = int(0.05 * W), textRight = int(0.96 * W);
        const int textTop = int(0.13 * H), bottomLimit = int(0.92 * H);
        const int frameLeft = int(0.02 * W), frameRight = int(0.98 * W);
        const int frameTop = int(0.02 * H), headerBottom = int(0.08 * H),
                  frameBottom = int(0.98 * H);
        painter.setPen(QPen(Qt::black, std::max(1, W / 1000)));
        painter.setBrush(Qt::NoBrush);
        const auto drawFrame = [&] {
            PrintPageHeader(painter, frameLeft, frameTop, frameRight, headerBottom);
            painter.drawRect(
                QRect(QPoint(frameLeft, headerBottom), QPoint(frameRight, frameBottom)));
        };
        drawFrame();

        QFont font("Courier");
        font.setStyleHint(QFont::Monospace);
        // Qt does not accept a pixel size of 0 or less, which a very small height would otherwise
        // give.
        font.setPixelSize(std::max(H / 70, 1));
        painter.setFont(font);
        // Measured for the printer, not the screen; the width test and the line breaking depend on
        // it.
        const QFontMetrics metrics(font, painter.device());
        const int fontHeight = std::max(H / 70, 1);
        const int step = std::max(int(1.1 * fontHeight), 1);
        const auto width = [&](const QString& s) { return metrics.horizontalAdvance(s); };
        int y = textTop;
        bool pageFull = false;
        const auto write = [&](const QString& s) {
            // drawText expects the baseline, while y is the top of the line, so the ascent is
            // added.
            painter.drawText(textLeft, y + metrics.ascent(), s);
            y += step;
        };
        // The report's title heads its first page, as the other printouts' titles do.
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(textLeft, y + metrics.ascent(), vclLangHeadline("PRINT_CONFIG_DIALOG"));
        painter.setFont(font);
        y += int(1.6 * fontHeight) + fontHeight;

        const QString text = vclFromCp1252(report);
        qsizetype start = 0;
        // A final line end adds no empty line, since start then equals the size. An empty report
        // prints the title alone.
        while (start < text.size()) {
            qsizetype end = text.indexOf('\n', start);
            // The last line is printed even without its line end.
            if (end < 0) end = text.size();
            QString line = text.mid(start, end - start);
            if (line.endsWith('\r')) line.chop(1);
            start = end + 1;
            // A page break comes only when there is another line to print.
            if (pageFull) {
                // The new page starts blank, so the frame and header are drawn again before y
                // returns to the top.
                printer.newPage();
                drawFrame();
                y = textTop;
                pageFull = false;
            }
            if (textLeft + width(line) <= textRight) {
                write(line);
            } else {
                // Broken between words; a continuation starts below the value after ": ".
                const qsizetype colon = line.indexOf(": ");
                // For "Speed: 100" the colon is at 5, so continuations are indented by 7 and begin
                // below the 1. Without ": " the indent is 2.
                const QString indent(colon < 0 ? 2 : int(colon + 2), ' ');
                for (const QString& piece :
                     vclPrintLines(line, textRight - textLeft, width, indent))
                    write(piece);
            }
            // Tested once per report line, after all its pieces, so a broken line is not divided
            // between two pages.
            if (y > bottomLimit) pageFull = true;
        }
        painter.end();
    } catch (...) {
        // Aborted before the painter ends, because ending the painter first would finish the job
        // as if it were complete.
        printer.abort();
        if (painter.isActive()) painter.end();
        throw;
    }
}
