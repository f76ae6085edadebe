#pragma once

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <atomic>
#include <cstdint>

#include "dialogs/system/vcldialogbase.h"

class VclMessageViewer;

// The message log window: the whole log, scrolled to its last line, in a small resizable tool
// window on top of the operator program. Its geometry is kept in the PC settings; on a PC's
// first use it sits in the lower right corner of the desktop. Ctrl+C (or the pop-up menu)
// clears the log.
class TMessageDialog : public VclDialogBase {
    Q_OBJECT
  public:
    TMessageDialog(QWidget* owner, VclMessageViewer* viewer);
    ~TMessageDialog() override;

    void SetRefreshFlag() { refreshFlag_ = 1; }
    void RequestClose() { closeFlag_ = 1; }
    bool IsClosed() const { return closed_; }

    QPlainTextEdit* msg_memo_;
    QTimer* timer_;
    QAction* clear_msg_action_;
    QMenu* popup_;

    void timer_Timer();
    void clear_msg_action_Execute();

    // Registry values of the window geometry (sub key "msg-dialog").
    static constexpr const char* kLeft = "msg-dialog\\left";
    static constexpr const char* kTop = "msg-dialog\\top";
    static constexpr const char* kWidth = "msg-dialog\\width";
    static constexpr const char* kHeight = "msg-dialog\\height";
    static constexpr const char* kFirst = "msg-dialog\\first";

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    void done(int result) override;

  private:
    void RestoreGeometry();
    void StoreGeometry();
    void Rebuild();

    VclMessageViewer* viewer_;
    std::atomic<uint8_t> refreshFlag_{0};
    std::atomic<uint8_t> closeFlag_{0};
    std::atomic<bool> closed_{false};
    // The corner placement of a first use is stored once the window shows with its frame.
    bool storeFirstPlacement_ = false;
};
