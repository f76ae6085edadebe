#pragma once

#include <QListWidget>
#include <QPushButton>
#include <cstdint>

#include "dialogs/system/vcldialogbase.h"

// The operator's choice of field couples as a check list, one item per couple of the scanner.
class TVq4SfSelectDialog : public VclDialogBase {
    Q_OBJECT
  public:
    static constexpr int kMaxCouples = 8;

    // count entries of initial: non-zero = chosen; entries beyond the scanner's couples are
    // not offered and come back unchosen.
    TVq4SfSelectDialog(QWidget* owner, uint16_t count, const uint8_t* initial);
    ~TVq4SfSelectDialog() override;

    // Writes the choice into the first count entries of buffer (at most the eight couple
    // slots; entries beyond them keep their value); true when the operator pressed OK.
    bool GetSelection(uint8_t* buffer, uint16_t count) const;
    int32_t GetNumberOfCouples() const { return number_of_couples_; }

    QListWidget* check_list_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void ok_button_Click();
    void cancel_button_Click();
    void check_list_ClickCheck();

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    void showEvent(QShowEvent* event) override;

  private:
    bool CollectChecks();

    uint8_t couple_selected_[kMaxCouples] = {};
    uint8_t confirmed_ = 0;
    int32_t number_of_couples_ = 4;
};
