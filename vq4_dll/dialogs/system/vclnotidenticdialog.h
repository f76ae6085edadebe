#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "dialogs/system/vcldialogbase.h"

// Answers of the not-identical question.
enum NotIdenticDialogResult : uint8_t {
    NotIdenticCancel = 0,
    NotIdenticReload = 1,
    NotIdenticTransfer = 2,
};

// The configuration of the program is not the scanner's: reload it from the scanner, transfer
// it to the scanner, or stay.
class TNotIdenticDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TNotIdenticDialog(QWidget* owner);
    ~TNotIdenticDialog() override;

    uint8_t GetResult() const { return result_; }
    // A fresh question starts with Cancel as its answer.
    void ResetResult() { result_ = NotIdenticCancel; }

    QPushButton* cancel_button_;
    QPushButton* transfer_button_;
    QPushButton* reload_button_;
    QFrame* message_panel_;
    QLabel* message_label_;
    QFrame* question_panel_;
    QLabel* question_label_;

    void cancel_button_Click();
    void transfer_button_Click();
    void reload_button_Click();

  protected:
    void EscapePressed() override { cancel_button_Click(); }

  private:
    void SetAllTexts();

    uint8_t result_ = NotIdenticCancel;
};
