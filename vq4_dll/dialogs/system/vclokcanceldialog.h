#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "dialogs/system/vcldialogbase.h"

// Answers of the question.
enum OkCancelDialogResult : uint8_t { OkCancelCancel = 0, OkCancelOk = 1 };

// A yes-or-no question: a message line and a question line, both identifiers of section
// "OK_CANCEL_DIALOG", and the buttons OK and Cancel.
class TOkCancelDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TOkCancelDialog(QWidget* owner);
    ~TOkCancelDialog() override;

    void SetMessage(const std::string& id);
    void SetQuestion(const std::string& id);
    uint8_t GetResult() const { return result_; }
    // A fresh question starts with Cancel as its answer.
    void ResetResult() { result_ = OkCancelCancel; }

    QFrame* message_panel_;
    QLabel* message_label_;
    QFrame* question_panel_;
    QLabel* question_label_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void ok_button_Click();
    void cancel_button_Click();

  protected:
    void EscapePressed() override { cancel_button_Click(); }

  private:
    uint8_t result_ = OkCancelCancel;
};
