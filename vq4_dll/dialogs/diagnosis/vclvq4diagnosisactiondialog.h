#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagnosis/dgn_manager.h"
#include "dialogs/system/vcldialogbase.h"
#include "foundation/msc_thread.h"

// Writes one action value on its own thread and reads the value back. The window reads the
// result only after IsDone(); the thread then idles until it is stopped.
class DiagnosisActionThread : public MscThread {
  public:
    DiagnosisActionThread(const DgnManager::DiagEntry& entry, std::string text);
    ~DiagnosisActionThread() override;

    bool IsDone() const { return done_.load(); }
    // True when the value was written and its new value is in GetValue(); false when the
    // write was refused or failed (the row then keeps what it showed).
    bool HasNewValue() const { return hasNewValue_; }
    const std::string& GetValue() const { return value_; }
    uint16_t GetId() const { return id_; }

  protected:
    void Run() override;

  private:
    uint16_t id_;
    uint16_t element_;
    std::string value_;
    bool hasNewValue_ = false;
    std::atomic<bool> done_{false};
};

// Restarts the scanner on its own thread and waits for the link to come back.
class VQ4ResetThread : public MscThread {
  public:
    VQ4ResetThread();
    ~VQ4ResetThread() override;

    bool IsDone() const { return done_.load(); }

  protected:
    void Run() override;

  private:
    std::atomic<bool> done_{false};
};

// The scanner's service actions with their current values: a user of the maker's levels
// writes a value, triggers an action or restarts the scanner. Writes and the restart run on
// worker threads; meanwhile the window shows their progress and cannot be closed.
class TVQ4DiagnosisActionDialog : public VclDialogBase {
    Q_OBJECT
  public:
    // Reads the action list from the scanner (with the progress window up meanwhile).
    explicit TVQ4DiagnosisActionDialog(QWidget* owner);
    ~TVQ4DiagnosisActionDialog() override;

    QTreeWidget* action_view_;
    QGroupBox* change_param_group_box_;
    QLabel* actual_label_;
    QLineEdit* actual_edit_;
    QLabel* change_label_;
    QLineEdit* change_edit_;
    QPushButton* accept_button_;
    QFrame* progress_panel_;
    QLabel* action_label_;
    QProgressBar* action_progress_bar_;
    QLabel* zero_percent_label_;
    QLabel* full_percent_label_;
    QPushButton* reset_vq4_button_;
    QPushButton* close_button_;
    QTimer* action_timer_;

    void close_button_Click();
    void action_view_DblClick();
    void accept_button_Click();
    void reset_vq4_button_Click();
    void action_timer_Timer();

    // True while a write or a restart runs.
    bool IsBusy() const { return actionThread_ || resetThread_; }

    // The progress as the callbacks last stored it (percent, text of the action).
    std::pair<uint16_t, std::string> GetProgress() const;

    // Opens a new window modally and frees it: 0, or -1 when it could not be shown.
    static int ShowModal();

  public slots:
    // Refused while busy: a running write or restart must report its end to this window.
    void done(int result) override;

  protected:
    void EscapePressed() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    static void StatusCallback(uint16_t percent);
    static void ActionCallback(std::string key);

    void ReadActionList();
    void AddRow(const DgnManager::DiagEntry& entry, uint16_t element, const std::string& name,
                DgnManager& manager);
    const DgnManager::DiagEntry* SelectedEntry() const;
    // The name of the selected action, the title of its questions.
    std::string SelectedName() const;
    // Asks a question over this window; true for Yes.
    bool AskYes(const std::string& text);
    void WriteSelected();
    void EnterIdle();
    void EnterBusy();

    // The action of each row (with its element); a row holds its index.
    std::vector<DgnManager::DiagEntry> entries_;
    std::unique_ptr<DiagnosisActionThread> actionThread_;
    std::unique_ptr<VQ4ResetThread> resetThread_;
    // The row the running write belongs to.
    QTreeWidgetItem* writtenRow_ = nullptr;
    // Written by the progress callbacks on the reporting thread, read by the timer; both
    // under the module's lock.
    uint16_t percent_ = 0;
    std::string actionText_;
};
