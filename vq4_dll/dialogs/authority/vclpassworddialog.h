#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <cstdint>
#include <string>

#include "dialogs/system/vcldialogbase.h"

class QKeyEvent;

// Change of a scanner level password: the operator chooses one of the offered levels and types
// the new password twice. Both edits are masked, take only digits, capitals and blanks, and
// are emptied whenever the window comes up again.
class TPasswordDialog : public VclDialogBase {
    Q_OBJECT
  public:
    TPasswordDialog(QWidget* owner, const QStringList& levelNames, int32_t minLength,
                    int32_t maxLength);
    ~TPasswordDialog() override;

    bool IsAccepted() const { return result_ == 1; }
    // Copies the new and the repeated password (code page 1252) into strings the caller wipes
    // after use, and returns the result flag.
    uint8_t GetPasswords(std::string& newPassword, std::string& repeatedPassword) const;
    // The chosen level name; empty without names or without a valid choice.
    QString GetSelectedLevelName() const;
    // Overwrites the confirmed passwords the window still holds.
    void WipePasswords();

    QLabel* pw_selection_label_;
    QComboBox* pw_selection_box_;
    QLabel* new_password_label_;
    QLineEdit* new_password_edit_;
    QLabel* repeat_password_label_;
    QLineEdit* repeat_password_edit_;
    QLabel* length_label_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void FormActivate();
    void ok_button_Click();
    void cancel_button_Click();
    void new_password_edit_Change();
    void repeat_password_edit_Change();
    // True when the key was taken by the filter (dropped or acted on).
    bool password_edit_KeyPress(QLineEdit* edit, QKeyEvent* event);

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowBox(const char* messageId, bool error);

    int32_t maxLength_;
    int32_t minLength_;
    QStringList levelNames_;
    uint8_t result_ = 0;
    std::string newPassword_;
    std::string repeatedPassword_;
};
