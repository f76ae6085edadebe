/*
 * Reads and clears the scanner's error list and composes its header lines and numbered entries for
 * the window, the file and the printed record. The base class owns the window, the remembered
 * folder and the error box; the derived class adds the work on a list it is given and does not
 * delete. Loading, clearing, saving and printing each turn a failure into a box. Saving and
 * printing use the entries the list already holds, while the serial number and software version
 * are read from the scanner anew.
 */
#include "dialogs/diagnosis/vclerrorlistviewer.h"

#include <QPainter>
#include <QPrinter>
#include <stdexcept>

#include "authority/ath_interface.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vclerrorlistdialog.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "ERROR_LIST_DIALOG";
const char* const kPathSetting = "last_vq4error_path";
// Both are value identifiers for DgnManager::ReadValue and are read as element 0, the way the
// diagnosis window reads a value without elements.
constexpr uint16_t kSerialNumber = 3;
constexpr uint16_t kSoftwareVersion = 16;

bool Allowed(const char* action) {
    try {
        return AthInterface::IsActionAllowed(action);
    } catch (...) {
        return false;
    }
}
}  // namespace

// ---- the viewer of any error list ----------------------------------------------------------

VqDgnErrorListViewer::EX_CannotCreateDgnErrorListViewer::EX_CannotCreateDgnErrorListViewer()
    : EX_Base("VqDgnErrorListViewer::EX_CannotCreateDgnErrorListViewer") {
    GetStream() << "Error while creating the error-list-viewer.";
}

VqDgnErrorListViewer::VqDgnErrorListViewer() {
    // Nothing is loaded here: during this constructor a virtual call would reach the base
    // LoadErrorList, which throws. The derived constructor loads instead.
    window_ = VclGuiThread::Invoke([this] { return new TErrorListDialog(nullptr, this); });
    if (!window_) throw EX_CannotCreateDgnErrorListViewer();
}

VqDgnErrorListViewer::~VqDgnErrorListViewer() {
    // The lambda needs its own copy, because the member is already null when the window is
    // deleted.
    TErrorListDialog* window = window_;
    window_ = nullptr;
    VclGuiThread::Invoke([window] { delete window; });
}

void VqDgnErrorListViewer::ShowDialog() {
    TErrorListDialog* window = window_;
    VclGuiThread::Invoke([window] { window->exec(); });
}

void VqDgnErrorListViewer::GetLastPath(std::ostream& os) {
    try {
        os << VclDiagnosisReport::ReadPathSetting(kPathSetting);
    } catch (...) {
    }
}

void VqDgnErrorListViewer::SetLastPath(const std::string& directory) {
    VclDiagnosisReport::StorePathSetting(kPathSetting, directory);
}

void VqDgnErrorListViewer::PrintHeader(QPainter& painter, int left, int top, int right,
                                       int bottom) {
    // A QRect made from two points includes both corners: left 10 and right 109 give a box 100
    // pixels wide.
    VclDiagnosisReport::PrintHeader(painter, QRect(QPoint(left, top), QPoint(right, bottom)));
}

void VqDgnErrorListViewer::ShowError(const char* id) {
    SystemDialogs::MessageRequest box;
    box.caption = vclToCp1252(vclLangHeadline(kSection));
    box.text = vclToCp1252(vclLangText(kSection, id));
    box.icon = SystemDialogs::Icon::Error;
    SystemDialogs::ShowMessage(box);
}

// ---- the VQ4 scanner's error list ----------------------------------------------------------

VqDgnVQ4ErrorListViewer::VqDgnVQ4ErrorListViewer(DgnVQ4ErrorList* list) : list_(list) {
    // The base part has created the window by now, which loading needs. A failed read ends in a
    // box, so the viewer still comes into being and the operator can try a reload.
    LoadErrorList();
}

void VqDgnVQ4ErrorListViewer::LoadErrorList() {
    // Without the right no batch reaches the window, so its pane stays as it is and does not claim
    // that there are no errors.
    if (!Allowed("LOAD_ERRORBUFFER_FROM_VQ")) return;
    VclDiagnosisReport::ScopedProgress progress("LOAD_ERRORBUFFER_FROM_VQ");
    try {
        if (!list_) throw std::runtime_error("the diagnosis interface holds no error list");
        list_->SetWithTimestamp(1);
        // No answer is a failure here: the operator must not take the old list for the new one.
        list_->Read();
        // Texts and total are complete before the window is touched. When the read or this step
        // throws, the earlier list stays in the window and the box tells that it is not new.
        std::vector<std::string> lines = EntryLines();
        const uint16_t total = list_->GetTotal();
        TErrorListDialog* window = GetWindow();
        VclGuiThread::Invoke([&] {
            // Clearing takes effect at once, as does the total; the new lines follow at the
            // window's next timer tick.
            window->ClearList();
            window->SetErrorLines(std::move(lines));
            window->SetErrorNumber(total);
        });
    } catch (...) {
        // The destructor would close the progress window only after the box was answered, so it is
        // closed first.
        progress.Close();
        ShowError("msg_error_list_entries");
    }
}

void VqDgnVQ4ErrorListViewer::DeleteErrorList() {
    VclDiagnosisReport::ScopedProgress progress("CLEAR_ERRORBUFFER_AT_VQ");
    try {
        // The right is checked here too, not only by the hidden button.
        if (!Allowed("CLEAR_ERRORBUFFER_AT_VQ"))
            throw std::runtime_error("clearing the error list is not allowed");
        if (!list_) throw std::runtime_error("the diagnosis interface holds no error list");
        // A negative result is the failure sign of this call; it is turned into an exception to
        // reach the same box as the other failures.
        if (list_->ClearOnDevice() < 0) throw std::runtime_error("the scanner did not clear");
        // Reloads so that the window shows what the scanner holds after the clearing. The progress
        // window opened above is still open, so the load opens none of its own. A failed reload is
        // reported by LoadErrorList with its own text, not as a failed clearing.
        LoadErrorList();
    } catch (...) {
        progress.Close();
        ShowError("msg_error_delete_list");
    }
}

std::vector<VqDgnVQ4ErrorListViewer::HeaderLine> VqDgnVQ4ErrorListViewer::HeaderLines() {
    std::vector<HeaderLine> lines;
    try {
        auto user = MscSingleInstance<DgnManager>::GetUser();
        // The link is checked before each read, as it can go between the two. A line is added only
        // once its value has been read, so a failure leaves no half line, and a serial number
        // already added stays.
        if (VclDiagnosisReport::IsConnected())
            lines.push_back(
                {LangReader::GetText("ERROR_LIST_DIALOG", "serial_number"),
                 VclDiagnosisReport::ScannerText(user.Get()->ReadValue(kSerialNumber, 0))});
        if (VclDiagnosisReport::IsConnected())
            lines.push_back(
                {LangReader::GetText("DIAGNOSIS", "softwareVersion"),
                 VclDiagnosisReport::ScannerText(user.Get()->ReadValue(kSoftwareVersion, 0))});
    } catch (...) {
        // A lost link leaves the scanner's identity out; the report goes on with the date.
    }
    lines.push_back(
        {LangReader::GetText("ERROR_LIST_DIALOG", "date"), VclDiagnosisReport::DateText(), true});
    // Without a list the total is 0, matching the empty result of EntryLines.
    lines.push_back({LangReader::GetText("ERROR_LIST_DIALOG", "ERRORNUMBER"),
                     std::to_string(list_ ? list_->GetTotal() : 0), true});
    return lines;
}

std::vector<std::string> VqDgnVQ4ErrorListViewer::EntryLines() {
    std::vector<std::string> lines;
    if (!list_) return lines;
    DgnVQ4ErrorList::Iterator it(*list_);
    DgnVQ4ErrorItem item;
    // The number is the position in the held list, counted here from 1, and the iterator alone
    // decides where the list ends, not the total: two entries give "1. ..." and "2. ...".
    for (uint16_t k = 1; it.HasNext(); ++k) {
        it.Next(item);
        lines.push_back(std::to_string(k) + ". " + item.GetText());
    }
    return lines;
}

void VqDgnVQ4ErrorListViewer::SaveErrorList(std::string fileName) {
    try {
        std::vector<std::string> lines;
        for (const HeaderLine& line : HeaderLines()) {
            lines.push_back(line.label + ": " + line.value);
            // The date and the total are each followed by an empty line.
            if (line.roomAfter) lines.emplace_back();
        }
        for (std::string& entry : EntryLines()) lines.push_back(std::move(entry));
        if (!VclDiagnosisReport::WriteLines(fileName, lines))
            throw std::runtime_error("the error list cannot be written: " + fileName);
        // Reached only after a successful write, so a folder that could not be written to is not
        // remembered.
        SetLastPath(VclDiagnosisReport::DirectoryOf(fileName));
    } catch (...) {
        ShowError("msg_error_error_store_to_file");
    }
}

bool VqDgnVQ4ErrorListViewer::PrintErrorList(QPrinter& printer) {
    try {
        // The record's head names the scanner's serial number and the date: the file's own
        // lines for them are left out, the others are rows of the record's table.
        std::vector<VclDiagnosisReport::Row> rows;
        // Lines are recognised by their label text, so the text keys here must stay the same as in
        // HeaderLines; if only one side changed, the value would be printed twice. What remains is
        // the software version, when it was read, and the total.
        for (const HeaderLine& line : HeaderLines())
            if (line.label != LangReader::GetText(kSection, "serial_number") &&
                line.label != LangReader::GetText(kSection, "date"))
                rows.push_back({line.label, line.value});
        std::vector<std::string> entries = EntryLines();
        // An empty list says so.
        if (entries.empty())
            entries.push_back(LangReader::GetText("VQ4_ERROR_MESSAGES", "NO_ERROR"));
        // PrintRecord throws when the printer fails, so true is returned only for a record that
        // was printed to its end.
        VclDiagnosisReport::PrintRecord(printer, LangReader::GetHeadline(kSection), rows, entries);
        return true;
    } catch (...) {
        ShowError("msg_error_error_print");
        return false;
    }
}
