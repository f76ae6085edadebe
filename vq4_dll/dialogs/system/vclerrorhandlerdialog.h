#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs/system/vcldialogbase.h"

// The program errors the library's error handler keeps (at most ten), one line each. Closing
// it with its button or Escape clears the error flag of the status model; the close box leaves
// the flag set.
class TErrorHandlerDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TErrorHandlerDialog(QWidget* owner);
    ~TErrorHandlerDialog() override;

    QFrame* error_panel_;
    QPlainTextEdit* error_list_;
    QPushButton* close_button_;

    void close_button_Click();

  protected:
    void EscapePressed() override { close_button_Click(); }

  private:
    void FillList();
};

// Registers the dialog as the error interface's window (errShowErrorHandlerDialog).
void vclRegisterErrorHandlerDialog();
