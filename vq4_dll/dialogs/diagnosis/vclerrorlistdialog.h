#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/system/vcldialogbase.h"

class VqDgnErrorListViewer;

// The scanner's error list: one line per error, the total the scanner reported, and reload,
// delete (for the maker's levels), save and print.
class TErrorListDialog : public VclDialogBase {
    Q_OBJECT
  public:
    TErrorListDialog(QWidget* owner, VqDgnErrorListViewer* viewer);
    ~TErrorListDialog() override;

    // Empties the list and the total.
    void ClearList();
    // Hands a batch of lines (code page 1252) to the timer, which shows it; a newer batch
    // replaces one still waiting.
    void SetErrorLines(std::vector<std::string> lines);
    // The total, shown only while the error list may be read.
    void SetErrorNumber(uint16_t n);

    QFrame* error_panel_;
    QPlainTextEdit* error_list_;
    QFrame* number_panel_;
    QLabel* number_label_;
    QLineEdit* number_edit_;
    QFrame* delete_panel_;
    QLabel* delete_label_;
    QPushButton* delete_button_;
    QPushButton* reload_button_;
    QPushButton* close_button_;
    QPushButton* save_button_;
    QPushButton* print_button_;
    QTimer* timer_;

    void reload_button_Click();
    void delete_button_Click();
    void save_button_Click();
    void print_button_Click();
    void close_button_Click();
    void timer_Timer();

    VqDgnErrorListViewer* viewer_;

  protected:
    void EscapePressed() override { close_button_Click(); }

  private:
    uint8_t lines_ready_ = 0;
    std::vector<std::string> error_lines_;
};
