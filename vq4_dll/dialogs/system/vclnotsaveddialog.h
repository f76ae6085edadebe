#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "dialogs/system/vcldialogbase.h"

// Answers of the not-saved question (the exported header names them too).
enum NotSavedDialogResult : uint8_t {
    NotSavedCancel = 0,
    NotSavedOk = 1,
    NotSavedSave = 2,
    NotSavedTransfer = 3,
    NotSavedTransferAndSave = 4,
    NotSavedReject = 5,
    NotSavedVoteOut = 0x80,
};

// What to do with a configuration that differs from the scanner's or from the file: transfer
// it, save it, both, neither, or reject the changes; and whether to ask again. The form only
// collects the answer.
class TNotSavedDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TNotSavedDialog(QWidget* owner);
    ~TNotSavedDialog() override;

    // message: identifier of section "NOT_SAVED_DIALOG".
    void SetMessage(const std::string& id);
    void SetTransferEnabled(bool on) { transfer_checkBox_->setEnabled(on); }
    void SetSaveEnabled(bool on) { save_checkBox_->setEnabled(on); }
    void SetTransferChecked(bool on) { transfer_checkBox_->setChecked(on); }
    void SetSaveChecked(bool on) { save_checkBox_->setChecked(on); }
    void SetRejectVisible(bool on) { reject_button_->setVisible(on); }
    void SetVoteOutVisible(bool on) { voteOut_checkBox_->setVisible(on); }
    void SetVoteOutChecked(bool on) { voteOut_checkBox_->setChecked(on); }
    uint8_t GetResult() const { return result_; }
    // A fresh question starts with Cancel as its answer, so that the close box never returns
    // the answer of an earlier question.
    void ResetResult() { result_ = NotSavedCancel; }

    QCheckBox* transfer_checkBox_;
    QCheckBox* save_checkBox_;
    QCheckBox* voteOut_checkBox_;
    QPushButton* ok_button_;
    QPushButton* reject_button_;
    QPushButton* cancel_button_;
    QFrame* message_panel_;
    QLabel* message_label_;
    QFrame* question_panel_;
    QLabel* question_label_;

    void ok_button_Click();
    void reject_button_Click();
    void cancel_button_Click();
    void checkBox_Click();

  protected:
    void EscapePressed() override { cancel_button_Click(); }

  private:
    void SetAllTexts();

    uint8_t result_ = NotSavedCancel;
};
