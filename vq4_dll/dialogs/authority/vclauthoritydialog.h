#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "dialogs/system/vcldialogbase.h"

class QKeyEvent;

// The operator's login: a list of the authority levels and a password field. OK asks the
// authority control to enter the chosen level with the password (and, while a scanner is
// connected, to send it there); a refused password keeps the window open with a message.
class TAuthorityDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TAuthorityDialog(QWidget* owner);
    ~TAuthorityDialog() override;

    // The level-list index stored with the chosen entry; -1 when no entry is chosen.
    int32_t GetSelectedEntry() const { return selected_; }

    QLabel* authority_label_;
    QComboBox* authority_combo_;
    QLabel* password_label_;
    QLineEdit* password_edit_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void ok_button_Click();
    void cancel_button_Click();
    void authority_combo_Change();
    void authority_combo_KeyUp(QKeyEvent* event);
    void password_edit_KeyUp(QKeyEvent* event);

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillLevelList();
    void FitWidth();
    void ClearPassword();
    void ShowError(const char* messageId);

    int32_t selected_ = 0;
    QObject* keyDownOn_ = nullptr;  // the field in which Enter or Escape went down
};
