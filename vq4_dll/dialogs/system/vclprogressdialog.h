#pragma once

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "dialogs/system/vcldialogbase.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"

// The progress window: the text of the running action and a percentage bar, on top of the
// operator program. The setters only store values, from any thread; the window's timer moves
// them into the controls on the GUI thread every 250 ms. While the window exists it receives
// the reports of the library-wide progress reporter.
class TProgressDialog : public VclDialogBase {
    Q_OBJECT
  public:
    // Through it the reporter callbacks find the open progress window; a second progress
    // window fails with EX_InstanceExists while it is being built.
    class SingleWrapper : public MscBase {
      public:
        explicit SingleWrapper(TProgressDialog* dialog);
        TProgressDialog* GetDialog() const { return dialog_; }

      private:
        MscSingleInstance<SingleWrapper> registration_;
        TProgressDialog* dialog_;
    };

    TProgressDialog(QWidget* owner, const std::string& actionId);
    ~TProgressDialog() override;

    void SetProgress(uint16_t percent);  // above 100 counts as 100
    void SetAction(const std::string& actionId);
    void SetVisibleFlag() { visibleFlag_ = 1; }
    void ClearVisibleFlag() { visibleFlag_ = 0; }
    void RequestClose() { closeFlag_ = 1; }

    uint16_t GetProgress() const { return percentage_; }
    std::string GetAction() const;
    bool IsClosed() const { return closed_; }

    QFrame* PanelLabel;
    QLabel* label_message_;
    QProgressBar* progress_action_;
    QLabel* Label_0P;
    QLabel* Label_100p;
    QTimer* close_timer_;

    void close_timer_Timer();

    // Lock between the reporter callbacks and the construction and destruction of the window.
    static MscLockable& ProgressLock();

  protected:
    void EscapePressed() override {}  // the window has no Cancel
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  public:
    void done(int result) override;

  private:
    void ShowValues();

    std::atomic<uint8_t> closeFlag_{0};
    std::unique_ptr<SingleWrapper> singleWrapper_;
    std::atomic<uint16_t> percentage_{0};
    mutable std::mutex actionMutex_;  // the text is never read while it is replaced
    std::string actionId_;
    std::atomic<uint8_t> visibleFlag_{1};
    std::atomic<bool> closed_{false};
};
