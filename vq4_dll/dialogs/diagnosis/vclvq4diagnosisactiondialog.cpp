/*
 * Shows the scanner's service actions in a modal window, where a user can write a value, trigger
 * an action or restart the scanner. The constructor reads the list and fills the rows and entries_
 * in step, so the index stored in a row finds its entry. A double click then asks a question,
 * opens another window or fills the edit group, and writes end in WriteSelected(). A write or a
 * restart runs on a worker thread that sets done_ and idles until the window's timer has taken the
 * result and freed it. Progress arrives through static callbacks that find the window by g_window,
 * and the existence of a worker object is the busy state.
 */
#include "dialogs/diagnosis/vclvq4diagnosisactiondialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <mutex>
#include <new>

#include "authority/ath_interface.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "VQ4_DIAGNOSIS_ACTION_DIALOG";
const char* const kThreadName = "Diagnosis-Action-Thread";
// Used twice: the window's timer polls a worker at this interval, and a finished worker waits in
// steps of it.
constexpr int kTimerMs = 250;
// Item data of column 0: the row's index in entries_.
constexpr int kEntryRole = Qt::UserRole;

// The action IDs that action_view_DblClick() treats on their own; an ID not named here is edited
// as text.
constexpr uint16_t kAdjustWindowsSupervision = 5;
constexpr uint16_t kResetHourCounter = 7;
constexpr uint16_t kSetStandardConfig = 13;
constexpr uint16_t kSetAutoRebootType = 34;
// Any non-empty text switches the automatic restart on; the manager does not look further.
const char* const kAutoRebootOn = "Auto-Reboot aktivieren";

// The window the progress callbacks report to, and the lock that guards it together with the
// progress it holds: the callbacks run on the reporting thread, the timer on the GUI thread.
std::mutex g_windowMutex;
// Set before the callbacks are registered and cleared after they are withdrawn. A callback that
// finds it null drops its report.
TVQ4DiagnosisActionDialog* g_window = nullptr;

// A check that throws counts as a refusal, so neither the constructor nor a worker has to deal
// with a failing check.
bool Allowed(const char* action) {
    try {
        return AthInterface::IsActionAllowed(action);
    } catch (...) {
        return false;
    }
}

// The error boxes of the worker threads: system modal, without owner. The desktop provider
// hands them to the GUI thread.
void ShowWorkerError(const char* id) {
    // Swallows a failure of the texts or of the box: Run() must go on to set done_, or the window
    // would stay busy and could not be closed.
    try {
        SystemDialogs::MessageRequest box;
        box.caption = LangReader::GetText("MESSAGE_MAINPANEL", "ERROR-TITLE");
        box.text = LangReader::GetText(kSection, id);
        box.icon = SystemDialogs::Icon::Error;
        box.modality = SystemDialogs::Modality::System;
        SystemDialogs::ShowMessage(box);
    } catch (...) {
    }
}

// Waits for the window to take the result; Stop ends the wait.
void IdleUntilStopped(MscThread& thread) {
    while (!thread.IsStopRequested()) thread.Wait(kTimerMs);
}

// Takes the bytes one by one, zero bytes included; an empty answer gives an empty string.
std::string AsText(const DgnManager::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The stopping thread may have to serve a window operation of the worker while it ends.
template <class T>
void StopAndFree(std::unique_ptr<T>& thread) {
    // The destructor calls this for both workers, whether or not they exist.
    if (!thread) return;
    // Must come before reset(): the thread's own destructor calls the plain Stop(), which would be
    // the wrong way to wait on the GUI thread while the worker still needs it.
    VclGuiThread::StopThread(*thread);
    thread.reset();
}

// The labels stand just under the bar, which ends at 44 + 18 = 62. The right one starts at 199, so
// its edge, 199 + 60 = 259, meets the bar's, 4 + 255.
QLabel* PercentLabel(QWidget* parent, const char* name, int x, Qt::Alignment align,
                     const char* text) {
    auto* label = vclControl<QLabel>(parent, name, x, 64, 60, 18);
    label->setAlignment(align);
    label->setText(text);
    return label;
}
}  // namespace

// ---------------------------------------------------------------------------- worker threads

DiagnosisActionThread::DiagnosisActionThread(const DgnManager::DiagEntry& entry, std::string text)
    : MscThread(kThreadName),
      id_(entry.GetID()),
      element_(entry.GetElement()),
      value_(std::move(text)) {
    // Starts last, in this class's own constructor: the members that Run() uses are set by now,
    // and the call reaches this class's Run().
    Start();
}

DiagnosisActionThread::~DiagnosisActionThread() {
    // Ends Run() while value_ and done_ still exist; in the base class's destructor they would
    // already be gone.
    Stop();
}

// Writes the value, reads it back and reports the end through done_. Refusal and failure take the
// same way out, because the window leaves its busy state only when it sees done_.
void DiagnosisActionThread::Run() {
    // The button may have been offered at a level the user has left since.
    if (!Allowed("STORE_DIAGNOSIS")) {
        ShowWorkerError("message_not_allowed");
    } else {
        try {
            auto user = MscSingleInstance<DgnManager>::GetUser();
            DgnManager& manager = *user.Get();
            // value_ still holds the text handed to the constructor here; the read below replaces
            // it with the scanner's answer.
            manager.WriteValue(id_, DgnManager::WrittenValue(id_, value_), element_);
            MscProgress::SetAction("LOAD_NEW_DIAGNOSIS");
            try {
                // The flag follows the assignment, so a read that throws leaves hasNewValue_
                // false. A failure other than the invalid ID reaches the outer catch and shows the
                // error box.
                value_ = AsText(manager.ReadValue(id_, element_));
                hasNewValue_ = true;
            } catch (const DgnManager::EX_InvalidDiagnosisID&) {
                // An action without a readable value: written, the row stays as it is.
            }
        } catch (...) {
            ShowWorkerError("message_error");
        }
    }
    // Set after the last access to value_ and hasNewValue_: the atomic store publishes them, so
    // the GUI thread may read both without a lock once IsDone() is true.
    done_ = true;
    IdleUntilStopped(*this);
}

VQ4ResetThread::VQ4ResetThread() : MscThread(kThreadName) {
    Start();
}

VQ4ResetThread::~VQ4ResetThread() {
    Stop();
}

// Delivers no value, only done_, which is set after a refusal or a failure too.
void VQ4ResetThread::Run() {
    if (!Allowed("RESET_VAQUOLEX")) {
        ShowWorkerError("message_not_allowed");
    } else {
        try {
            auto base = MscSingleInstance<DgnManager>::GetUser();
            // The instance is held under its base type. With a manager of another type the cast
            // gives null, and the throw ends in the "reset_error" box like a failed restart.
            auto* vq4 = dynamic_cast<DgnVQ4Manager*>(base.Get());
            if (!vq4)
                throw MscSingleInstanceExceptions::EX_InstanceNotExists(
                    mscTypeName<DgnVQ4Manager>());
            // base stays in scope around this second user, so the manager it was found through is
            // held for the whole restart.
            MscSingleInstance<DgnVQ4Manager>::User user(vq4);
            user->ResetScanner();
        } catch (...) {
            ShowWorkerError("reset_error");
        }
    }
    done_ = true;
    IdleUntilStopped(*this);
}

// ---------------------------------------------------------------------------- the window

int TVQ4DiagnosisActionDialog::ShowModal() {
    // Builds, runs and deletes the window on the GUI thread, the only one on which Qt widgets may
    // be used. Only a failed allocation gives -1; the dialog's own result code is not passed on,
    // so a closed window gives 0.
    return VclGuiThread::Invoke([] {
        auto* dialog = new (std::nothrow) TVQ4DiagnosisActionDialog(nullptr);
        if (!dialog) return -1;
        dialog->exec();
        delete dialog;
        return 0;
    });
}

// Reads the whole list before it returns, so the window appears filled. The order counts: the
// widgets first, then g_window, the list, the callbacks that need g_window, and last the timer
// that needs everything.
TVQ4DiagnosisActionDialog::TVQ4DiagnosisActionDialog(QWidget* owner)
    : VclDialogBase(
          owner, "src\\vclvq4diagnosisactiondialog.cpp",
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("VQ4DiagnosisActionDialog");
    setFixedSize(767, 306);

    action_view_ = vclControl<QTreeWidget>(this, "action_view_", 8, 8, 480, 290);
    action_view_->setColumnCount(2);
    action_view_->setRootIsDecorated(false);
    action_view_->setUniformRowHeights(true);
    action_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    action_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    action_view_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    action_view_->header()->setStretchLastSection(true);

    change_param_group_box_ =
        vclControl<QGroupBox>(this, "change_param_group_box_", 496, 8, 263, 152);
    actual_label_ = vclControl<QLabel>(change_param_group_box_, "actual_label_", 8, 20, 247, 18);
    actual_edit_ = vclControl<QLineEdit>(change_param_group_box_, "actual_edit_", 8, 38, 247, 24);
    actual_edit_->setReadOnly(true);
    actual_edit_->setEnabled(false);
    change_label_ = vclControl<QLabel>(change_param_group_box_, "change_label_", 8, 66, 247, 18);
    change_edit_ = vclControl<QLineEdit>(change_param_group_box_, "change_edit_", 8, 84, 247, 24);
    accept_button_ =
        vclControl<QPushButton>(change_param_group_box_, "accept_button_", 8, 116, 110, 28);

    progress_panel_ = vclControl<QFrame>(this, "progress_panel_", 496, 166, 263, 92);
    progress_panel_->setFrameShape(QFrame::StyledPanel);
    action_label_ = vclControl<QLabel>(progress_panel_, "action_label_", 4, 4, 255, 36);
    action_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    action_label_->setWordWrap(true);
    action_progress_bar_ =
        vclControl<QProgressBar>(progress_panel_, "action_progress_bar_", 4, 44, 255, 18);
    // Takes the percentage as it is reported. QProgressBar ignores a value outside its range, so a
    // report above 100 would leave the bar where it stands.
    action_progress_bar_->setRange(0, 100);
    action_progress_bar_->setTextVisible(false);
    zero_percent_label_ =
        PercentLabel(progress_panel_, "zero_percent_label_", 4, Qt::AlignLeft, "0%");
    full_percent_label_ =
        PercentLabel(progress_panel_, "full_percent_label_", 199, Qt::AlignRight, "100%");

    reset_vq4_button_ = vclControl<QPushButton>(this, "reset_vq4_button_", 496, 270, 156, 28);
    close_button_ = vclControl<QPushButton>(this, "close_button_", 659, 270, 100, 28);
    // Enter in the edit only moves the focus: no button of this window is a default button.
    for (QPushButton* b : {accept_button_, reset_vq4_button_, close_button_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Runs as long as the window is open; a tick without a worker returns at once.
    action_timer_ = new QTimer(this);
    action_timer_->setObjectName("action_timer_");
    action_timer_->setInterval(kTimerMs);

    {
        std::lock_guard<std::mutex> lock(g_windowMutex);
        g_window = this;
    }

    setWindowTitle(vclLangText(kSection, "title"));
    close_button_->setText(ButtonText("close"));
    accept_button_->setText(ButtonText("accept"));
    action_view_->setHeaderLabels(
        {vclLangText(kSection, "action_name_"), vclLangText(kSection, "action_value_")});
    actual_label_->setText(vclLangText(kSection, "actual_label_"));
    change_label_->setText(vclLangText(kSection, "change_label_"));
    reset_vq4_button_->setText(vclLangText(kSection, "reset_vq4_button_"));
    // Stays hidden until a double click on an action that is edited as text.
    change_param_group_box_->setVisible(false);
    accept_button_->setEnabled(Allowed("STORE_DIAGNOSIS"));
    reset_vq4_button_->setEnabled(Allowed("RESET_VAQUOLEX"));

    {
        // The block ends this progress before the callbacks are registered below, so only the
        // reports of later writes and restarts are meant for this window's own panel.
        VclDiagnosisReport::ScopedProgress progress("LOAD_DIAGNOSIS_FROM_VQ");
        ReadActionList();
    }
    // Hides the progress panel, which is visible by default, and brings the progress fields to
    // their starting state.
    EnterIdle();
    MscProgress::SetStatusCallback(StatusCallback);
    MscProgress::SetActionCallback(ActionCallback);

    connect(close_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { close_button_Click(); }); });
    connect(accept_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { accept_button_Click(); }); });
    connect(reset_vq4_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { reset_vq4_button_Click(); }); });
    connect(action_view_, &QTreeWidget::itemDoubleClicked, this,
            [this] { Handle([this] { action_view_DblClick(); }); });
    // Enter alone writes nothing: the accept button must still be pressed.
    connect(change_edit_, &QLineEdit::returnPressed, this, [this] { accept_button_->setFocus(); });
    connect(action_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { action_timer_Timer(); }); });
    action_timer_->start();
}

// The timer stops first, so no tick meets a half-freed worker. The workers end before the
// callbacks are withdrawn, since they may report until then, and the members the callbacks write
// to still exist. g_window goes last, under the lock.
TVQ4DiagnosisActionDialog::~TVQ4DiagnosisActionDialog() {
    action_timer_->stop();
    StopAndFree(actionThread_);
    StopAndFree(resetThread_);
    MscProgress::SetStatusCallback(nullptr);
    MscProgress::SetActionCallback(nullptr);
    std::lock_guard<std::mutex> lock(g_windowMutex);
    // Leaves the pointer alone if another window has registered itself in the meantime.
    if (g_window == this) g_window = nullptr;
}

// Only stores the number: this runs on the reporting thread, which must not touch widgets. The
// next timer tick brings it to the bar.
void TVQ4DiagnosisActionDialog::StatusCallback(uint16_t percent) {
    std::lock_guard<std::mutex> lock(g_windowMutex);
    if (g_window) g_window->percent_ = percent;
}

// Looks the text up before taking the lock, so the GUI thread never waits for the language lookup.
// A key without a text is shown as it is.
void TVQ4DiagnosisActionDialog::ActionCallback(std::string key) {
    std::string text;
    try {
        text = LangReader::GetText("ACTION_STATUS", key);
    } catch (...) {
        text = key;
    }
    std::lock_guard<std::mutex> lock(g_windowMutex);
    if (g_window) g_window->actionText_ = std::move(text);
}

// Returns copies, so the caller works without the lock and the string cannot change while it is
// being used.
std::pair<uint16_t, std::string> TVQ4DiagnosisActionDialog::GetProgress() const {
    std::lock_guard<std::mutex> lock(g_windowMutex);
    return {percent_, actionText_};
}

// Reads one value and adds one row. Element 0 stands for an action without elements. A failed read
// still gives a row, with a text in place of the value, so the action stays available.
void TVQ4DiagnosisActionDialog::AddRow(const DgnManager::DiagEntry& entry, uint16_t element,
                                       const std::string& name, DgnManager& manager) {
    // The entry is kept with its element set, because WriteSelected() hands it to the worker as it
    // is.
    DgnManager::DiagEntry copy = entry;
    copy.SetElement(element);
    std::string value;
    try {
        value = DgnManager::ShownValue(entry.GetID(),
                                       AsText(manager.ReadValue(entry.GetID(), element)));
    } catch (const DgnManager::EX_InvalidDiagnosisID&) {
        // The scanner keeps no readable value for this action: the row says so rather than
        // showing a failed read.
        value = LangReader::GetText(kSection, "value_not_readable");
    } catch (...) {
        // At the program's end the exception goes on to ReadActionList() and ends the whole list;
        // another error costs only this row its value.
        if (MscCallWaits::Ended()) throw;
        value = DgnManager::ShownReadError(element != 0);
    }
    auto* item = new QTreeWidgetItem(QStringList{vclFromCp1252(name), vclFromCp1252(value)});
    // A column too narrow for its text elides it: the whole text is then the tool tip.
    for (int column = 0; column < item->columnCount(); ++column)
        item->setToolTip(column, item->text(column));
    // The size before push_back() is the index the entry is about to get: 0 for the first row, 1
    // for the second. Both lines must stay in this order.
    item->setData(0, kEntryRole, QVariant::fromValue(static_cast<int>(entries_.size())));
    entries_.push_back(copy);
    // From here on the tree owns the item.
    action_view_->addTopLevelItem(item);
}

// Runs only from the constructor, so entries_ does not grow or move afterwards and pointers into
// it stay valid.
void TVQ4DiagnosisActionDialog::ReadActionList() {
    try {
        auto user = MscSingleInstance<DgnManager>::GetUser();
        DgnManager& manager = *user.Get();
        // Counts actions, not rows: an action with four elements adds four rows but makes one
        // step.
        MscProgress::Start(static_cast<uint32_t>(manager.GetNumberOfActions()));
        manager.BeforeLoading();
        for (const DgnManager::DiagEntry& entry : manager.GetActions()) {
            // The hour counter's row names the action, not the value the row shows.
            const std::string name = entry.GetID() == kResetHourCounter
                                         ? LangReader::GetText(kSection, "reset_hour_counter")
                                         : DgnManager::GetDisplayName(entry);
            // Elements count from 1: with three of them the rows are the name followed by 1, 2 and
            // 3. A count of 0 gives a single row with the bare name and element 0.
            const uint16_t count = entry.GetNumberOfElements();
            if (count == 0) {
                AddRow(entry, 0, name, manager);
            } else {
                for (uint16_t j = 1; j <= count; ++j)
                    AddRow(entry, j, name + " " + std::to_string(j), manager);
            }
            MscProgress::Advance(1);
        }
        manager.AfterLoading();
        MscProgress::Finish();
    } catch (...) {
        // The rows read so far stay.
    }
}

// Null when there is no usable selection, so callers must check. The pointer leads into entries_
// and is not theirs to free.
const DgnManager::DiagEntry* TVQ4DiagnosisActionDialog::SelectedEntry() const {
    const QTreeWidgetItem* item = action_view_->currentItem();
    // In Qt the current item and the selection are separate: a row can be current after its
    // selection was taken away, and then it must not be written.
    if (!item || !item->isSelected()) return nullptr;
    bool ok = false;
    const int index = item->data(0, kEntryRole).toInt(&ok);
    if (!ok || index < 0 || size_t(index) >= entries_.size()) return nullptr;
    return &entries_[size_t(index)];
}

// Also sets the start state in the constructor. The timer frees the worker before calling this, so
// IsBusy() is already false when the close button comes back.
void TVQ4DiagnosisActionDialog::EnterIdle() {
    progress_panel_->setVisible(false);
    {
        std::lock_guard<std::mutex> lock(g_windowMutex);
        percent_ = 0;
        // Otherwise the next job could briefly show the last text of this one.
        actionText_.clear();
    }
    action_progress_bar_->setValue(0);
    action_label_->clear();
    close_button_->setEnabled(true);
}

// Called just before the worker is created. Only the close button is disabled: the accept and
// reset buttons stay as they are, and their handlers return while IsBusy() is true.
void TVQ4DiagnosisActionDialog::EnterBusy() {
    progress_panel_->setVisible(true);
    {
        std::lock_guard<std::mutex> lock(g_windowMutex);
        percent_ = 0;
    }
    action_progress_bar_->setValue(0);
    close_button_->setEnabled(false);
}

void TVQ4DiagnosisActionDialog::close_button_Click() {
    reject();
}

// Follows the button's state, so Escape does nothing while a worker runs.
void TVQ4DiagnosisActionDialog::EscapePressed() {
    if (close_button_->isEnabled()) close_button_Click();
}

// QDialog sends accept() and reject() through here, so this one test covers the close button and
// Escape.
void TVQ4DiagnosisActionDialog::done(int result) {
    if (IsBusy()) return;
    VclDialogBase::done(result);
}

// The close button of the title bar arrives as an event, which has to be ignored explicitly or the
// window would go.
void TVQ4DiagnosisActionDialog::closeEvent(QCloseEvent* event) {
    if (IsBusy()) {
        event->ignore();
        return;
    }
    VclDialogBase::closeEvent(event);
}

// Converted back to cp1252, the encoding of the texts the message boxes take. Empty without a
// current row.
std::string TVQ4DiagnosisActionDialog::SelectedName() const {
    const QTreeWidgetItem* item = action_view_->currentItem();
    return item != nullptr ? vclToCp1252(item->text(0)) : std::string();
}

// Anything but a clear Yes counts as No. The default button is counted from 0, so 1 is the second
// one.
bool TVQ4DiagnosisActionDialog::AskYes(const std::string& text) {
    SystemDialogs::MessageRequest box;
    box.caption = SelectedName();
    box.text = text;
    box.buttons = SystemDialogs::Buttons::YesNo;
    box.icon = SystemDialogs::Icon::Question;
    box.defaultButton = 1;  // No
    return SystemDialogs::ShowMessage(box) == SystemDialogs::Answer::Yes;
}

// Decides by the action's ID: 5 opens its own window, 7 and 13 ask before they write, 34 offers
// on, off or cancel, and the rest go to the edit group, where nothing is written until accept.
void TVQ4DiagnosisActionDialog::action_view_DblClick() {
    if (!Allowed("STORE_DIAGNOSIS")) return;
    const DgnManager::DiagEntry* entry = SelectedEntry();
    if (!entry) return;
    switch (entry->GetID()) {
        case kAdjustWindowsSupervision:
            // Nothing is written from here, and the row keeps the value it shows.
            TVQ4WindowSupervisionDialog::ShowModal();
            return;
        case kResetHourCounter:
        case kSetStandardConfig: {
            // The action by the name of its row (the progress text would ask about something
            // already under way), in the language's own quotes, then what Yes does and what is
            // lost for good.
            const QTreeWidgetItem* item = action_view_->currentItem();
            std::string text = LangReader::GetText(kSection, "ask_message");
            // Replaces the two characters of the first placeholder; a text without one is used
            // unchanged.
            if (const size_t at = text.find("%1"); at != std::string::npos)
                text.replace(at, 2, vclToCp1252(item->text(0)));
            text += "\n\n";
            if (entry->GetID() == kResetHourCounter) {
                text += LangReader::GetText(kSection, "ask_reset_hour_counter");
                // The hours that go: only a value the scanner gave is worth naming.
                const std::string hours = vclToCp1252(item->text(1));
                // AddRow() stores exactly this text for a failed read of a row without elements,
                // so comparing the shown text is enough to recognise it.
                if (!hours.empty() && hours != DgnManager::ShownReadError(false))
                    text += "\n" + LangReader::GetText("DIAGNOSIS", "hourCounter") + ": " + hours;
            } else {
                text += LangReader::GetText(kSection, "ask_set_standard_config");
            }
            if (AskYes(text)) WriteSelected();
            return;
        }
        case kSetAutoRebootType: {
            // change_edit_ only carries the value to WriteSelected() here, so the group must not
            // be open and show it.
            change_param_group_box_->setVisible(false);
            SystemDialogs::MessageRequest box;
            box.caption = SelectedName();
            box.text = LangReader::GetText(kSection, "ask_auto_reboot");
            box.buttons = SystemDialogs::Buttons::YesNoCancel;
            box.icon = SystemDialogs::Icon::Question;
            box.defaultButton = 2;  // Cancel
            const SystemDialogs::Answer answer = SystemDialogs::ShowMessage(box);
            if (answer == SystemDialogs::Answer::Yes) {
                // Yes sends the non-empty text and No an empty one. Cancel touches neither the
                // edit nor the scanner.
                change_edit_->setText(kAutoRebootOn);
                WriteSelected();
            } else if (answer == SystemDialogs::Answer::No) {
                change_edit_->clear();
                WriteSelected();
            }
            return;
        }
        default: {
            // Not null here: SelectedEntry() has already found an entry through the same current
            // item.
            const QTreeWidgetItem* item = action_view_->currentItem();
            change_param_group_box_->setTitle(item->text(0));
            actual_edit_->setText(item->text(1));
            // Editing starts from the value as the row shows it, and accept sends the text in that
            // same form.
            change_edit_->setText(item->text(1));
            change_param_group_box_->setVisible(true);
            change_edit_->setFocus();
            return;
        }
    }
}

void TVQ4DiagnosisActionDialog::accept_button_Click() {
    WriteSelected();
}

// The common end of the writes: takes the selected row and the text in change_edit_, so a caller
// with a fixed value must put it there first.
void TVQ4DiagnosisActionDialog::WriteSelected() {
    if (IsBusy()) return;
    const DgnManager::DiagEntry* entry = SelectedEntry();
    if (!entry) return;
    // Only after the entry is found: without a worker, no timer tick would bring the window back
    // to idle.
    EnterBusy();
    // Remembered because the user may select another row while the write runs; the new value still
    // belongs to this one.
    writtenRow_ = action_view_->currentItem();
    // Before the start: the worker's own actions follow this one.
    MscProgress::SetAction("STORE_DIAGNOSIS");
    // Creating the thread starts it and makes IsBusy() true. It copies the ID, the element and the
    // text, so it shares nothing with the list or the edit.
    actionThread_ =
        std::make_unique<DiagnosisActionThread>(*entry, vclToCp1252(change_edit_->text()));
}

// Follows the order of WriteSelected(): the busy state, the progress text, then the thread, which
// starts on creation.
void TVQ4DiagnosisActionDialog::reset_vq4_button_Click() {
    if (IsBusy()) return;
    EnterBusy();
    MscProgress::SetAction("RESET_VAQUOLEX");
    resetThread_ = std::make_unique<VQ4ResetThread>();
}

// The one place where a worker's result reaches the widgets, at most about one interval after
// done_ is set.
void TVQ4DiagnosisActionDialog::action_timer_Timer() {
    if (!IsBusy()) return;
    const auto [percent, text] = GetProgress();
    action_progress_bar_->setValue(percent);
    action_label_->setText(vclFromCp1252(text));
    if (actionThread_ && actionThread_->IsDone()) {
        // A refused or failed write, or an action without a readable value, brings no new value,
        // and the row keeps its text.
        if (actionThread_->HasNewValue() && writtenRow_) {
            writtenRow_->setText(1, vclFromCp1252(DgnManager::ShownValue(
                                        actionThread_->GetId(), actionThread_->GetValue())));
            writtenRow_->setToolTip(1, writtenRow_->text(1));
        }
        writtenRow_ = nullptr;
        // After the value has been copied to the row, since GetValue() refers to the thread's own
        // string, and before EnterIdle(), so the close button returns only when done() will accept
        // it.
        StopAndFree(actionThread_);
        change_param_group_box_->setVisible(false);
        EnterIdle();
    }
    // A restart has no result to show, so the rows stay as they are.
    if (resetThread_ && resetThread_->IsDone()) {
        StopAndFree(resetThread_);
        EnterIdle();
    }
}
