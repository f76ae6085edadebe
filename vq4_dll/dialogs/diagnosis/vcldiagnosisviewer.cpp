/*
 * Reads the scanner's diagnosis values into rows of name and text, gives them to a window that
 * lives on the GUI thread, and turns the window's rows into a text file or a printed record. The
 * constructor creates the window first and then loads, because loading ends by filling it. Saving
 * and printing take the rows back from the window and not from the scanner, so a report holds what
 * the last load left there.
 */
#include "dialogs/diagnosis/vcldiagnosisviewer.h"

#include <QPrinter>
#include <stdexcept>

#include "diagnosis/dgn_manager.h"
#include "dialogs/diagnosis/vcldiagnosisdialog.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kPathSetting = "last_diagnosis_path";
}  // namespace

VqDgnDiagnosisViewer::EX_CannotCreateDgnViewer::EX_CannotCreateDgnViewer()
    : EX_Base("VqDgnDiagnosisViewer::EX_CannotCreateDgnViewer") {
    GetStream() << "Error while creating the diagnosis-viewer.";
}

VqDgnDiagnosisViewer::VqDgnDiagnosisViewer(ListFilter filter, ActionCallback action)
    : filter_(filter), action_(action) {
    window_ = VclGuiThread::Invoke([this] { return new TDiagnosisDialog(nullptr, this); });
    if (!window_) throw EX_CannotCreateDgnViewer();
    LoadDiagnosis();
}

VqDgnDiagnosisViewer::~VqDgnDiagnosisViewer() {
    // The member is cleared before the window goes, so GetWindow gives null while the window is
    // being deleted; the lambda works on the local copy.
    TDiagnosisDialog* window = window_;
    window_ = nullptr;
    VclGuiThread::Invoke([window] { delete window; });
}

void VqDgnDiagnosisViewer::LoadDiagnosis() {
    std::vector<TDiagnosisDialog::Row> rows;
    int visited = 0;
    bool failed = false;
    VclDiagnosisReport::ScopedProgress progress("LOAD_DIAGNOSIS_FROM_VQ");
    try {
        auto user = MscSingleInstance<DgnManager>::GetUser();
        DgnManager& manager = *user.Get();
        manager.BeforeLoading();
        // The total counts every value, whether the filter lets it through or not; Advance below
        // runs for left-out values too, so the two stay in step.
        MscProgress::Start(manager.GetNumberOfValues());
        for (const DgnManager::DiagEntry& entry : manager.GetValues()) {
            ++visited;
            // Without a filter every value is listed.
            if (!filter_ || filter_(entry.GetID()) == 1) {
                std::string name;
                try {
                    name = DgnManager::GetDisplayName(entry);
                } catch (...) {
                    name = "???";
                }
                const uint16_t n = entry.GetNumberOfElements();
                // A value without elements is read as element 0; one with elements row by row.
                for (uint16_t j = n == 0 ? 0 : 1; j <= n; ++j) {
                    // With n == 0 the loop runs once, for j = 0, and the row has the plain name.
                    // With n == 3 it runs for j = 1, 2, 3 and the rows are "name 1", "name 2" and
                    // "name 3".
                    const std::string rowName = n == 0 ? name : name + " " + std::to_string(j);
                    try {
                        const DgnManager::Bytes answer = manager.ReadValue(entry.GetID(), j);
                        // An empty answer gives no row at all, unlike a failed read, which gives a
                        // row with an error text.
                        if (!answer.empty())
                            rows.emplace_back(
                                rowName,
                                DgnManager::ShownValue(entry.GetID(),
                                                       VclDiagnosisReport::ScannerText(answer)));
                    } catch (...) {
                        // One failed read must not stop the others, so it becomes a row and the
                        // loop goes on. When the waits were ended, each further read would be
                        // pointless, so the exception leaves LoadDiagnosis altogether.
                        if (MscCallWaits::Ended()) throw;
                        rows.emplace_back(rowName, DgnManager::ShownReadError(n != 0));
                    }
                }
            }
            MscProgress::Advance(1);
        }
        manager.AfterLoading();
        MscProgress::Finish();
    } catch (...) {
        // Ended by the program's end: no window, no message about values never read.
        if (MscCallWaits::Ended()) throw;
        failed = true;
    }
    // Closed by hand because the object lives until the end of the method, and the progress window
    // would otherwise still be open behind the message box.
    progress.Close();
    TDiagnosisDialog* window = window_;
    VclGuiThread::Invoke([&] {
        // Rows gathered before a failure are shown as well; after a failure both buttons keep the
        // state they had.
        window->SetRows(std::move(rows));
        if (!failed) window->save_button_->setEnabled(visited > 0);
        if (!failed) window->print_button_->setEnabled(visited > 0);
    });
    if (failed) {
        SystemDialogs::MessageRequest box;
        box.caption = vclToCp1252(vclLangHeadline("DIAGNOSIS_DIALOG"));
        box.text = vclToCp1252(vclLangText("DIAGNOSIS_DIALOG", "msg_error_diag_entries"));
        box.icon = SystemDialogs::Icon::Error;
        SystemDialogs::ShowMessage(box);
    }
}

void VqDgnDiagnosisViewer::ShowDialog() {
    TDiagnosisDialog* window = window_;
    VclGuiThread::Invoke([window] { window->exec(); });
}

void VqDgnDiagnosisViewer::GetLastPath(std::ostream& os) {
    try {
        os << VclDiagnosisReport::ReadPathSetting(kPathSetting);
    } catch (...) {
    }
}

void VqDgnDiagnosisViewer::SetLastPath(const std::string& directory) {
    VclDiagnosisReport::StorePathSetting(kPathSetting, directory);
}

size_t VqDgnDiagnosisViewer::ValueColumn() const {
    // The longest name plus 2 for the ": " after it. Names of 4 and 9 characters give 11; an empty
    // list gives 2, so the subtraction in ReportLines cannot drop below zero.
    size_t width = 0;
    for (const auto& row : window_->GetRows()) width = std::max(width, row.first.size());
    return width + 2;
}

std::vector<std::string> VqDgnDiagnosisViewer::ReportLines() const {
    const std::vector<TDiagnosisDialog::Row>& rows = window_->GetRows();
    // This is the length of the longest name, so the count of blanks below is never negative. With
    // a width of 9, a name of 4 gets ": " and 5 blanks, and its value starts after 11 characters,
    // just as for the name of 9.
    const size_t width = ValueColumn() - 2;
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const auto& row : rows)
        lines.push_back(row.first + ": " + std::string(width - row.first.size(), ' ') + row.second);
    return lines;
}

void VqDgnDiagnosisViewer::Print(QPrinter& printer) {
    std::vector<VclDiagnosisReport::Row> rows;
    // Names and values go over unpadded, since PrintRecord sets its own value column.
    for (const auto& [name, value] : window_->GetRows()) rows.push_back({name, value});
    VclDiagnosisReport::PrintRecord(printer, vclToCp1252(window_->windowTitle()), rows);
}

void VqDgnDiagnosisViewer::StoreToFile(const std::string& fileName) {
    const std::vector<std::string> lines = ReportLines();
    const bool written = VclDiagnosisReport::WriteLines(fileName, lines);
    // Stored before the result is looked at, so the chosen folder is remembered even when the
    // write failed.
    SetLastPath(VclDiagnosisReport::DirectoryOf(fileName));
    if (!written) throw std::runtime_error("the diagnosis report cannot be written: " + fileName);
}
