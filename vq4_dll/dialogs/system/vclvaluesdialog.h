#pragma once

#include <QPushButton>
#include <QRect>
#include <cstdint>

#include "dialogs/system/vcldialogbase.h"

// A form that collects values for its owner: OK hands them over once the form has taken them
// (a refused value keeps the form open), Cancel, Escape and the close box drop them, and each
// showing starts unconfirmed. The owner reads Confirmed() through the form's own getter.
class VclValuesDialog : public VclDialogBase {
    Q_OBJECT
  public:
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;

    void FormActivate();
    void ok_button_Click();
    void cancel_button_Click();

  protected:
    VclValuesDialog(QWidget* owner, const char* source);

    // The two buttons at their places, with their texts and handlers. Return presses OK only
    // where okIsDefault says so; otherwise the form decides what Return does.
    void AddOkCancel(const QRect& ok, const QRect& cancel, bool okIsDefault = false);
    // Takes the values for OK; false after the operator was told why not.
    virtual bool TakeValues() = 0;
    uint8_t Confirmed() const { return confirmed_; }

    void EscapePressed() override { cancel_button_Click(); }
    void showEvent(QShowEvent* event) override;

  private:
    uint8_t confirmed_ = 0;
};
