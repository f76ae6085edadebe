#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/system/vcldialogbase.h"

// Setting a lost scanner password with its super password, on three pages: reading the
// scanner's super-password code, setting a new password with the super password, and, at the
// maker's level, deriving the super password from a code. The derivation is a keyed hash
// under the maker's key, read from the service key medium; the program holds no key.
class TVQ4SetPWWithSPW : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TVQ4SetPWWithSPW(QWidget* owner);
    ~TVQ4SetPWWithSPW() override;

    // Replaces the 8-character code by its derived 8 digits and capitals; false (code left
    // as it is) without a key or for a code of another length.
    static bool DeriveProvedCode(std::string& code, const std::vector<uint8_t>& key);
    // The maker's key from the medium that holds the level-5 key file: the first word of
    // "vq4spw.key" beside "vq4su5.dat", 64 hexadecimal digits; nothing without one.
    static std::optional<std::vector<uint8_t>> ReadMakerKey();

    QTabWidget* page_control_;
    QWidget* get_spw_tab_;
    QWidget* set_new_pw_tab_;
    QWidget* prove_spw_tab_;
    QLabel* get_spw_message_label_;
    QLabel* get_spw_label_;
    QPushButton* generate_spw_button_;
    QLabel* set_pw_message_label_;
    QLabel* pspw_label_;
    QLineEdit* pspw_edit_;
    QLabel* new_pw_label_;
    QLineEdit* new_pw_edit_;
    QLabel* confirm_pw_label_;
    QLineEdit* confirm_pw_edit_;
    QLabel* length_label_;
    QPushButton* set_pw_button_;
    QLabel* prove_message_label_;
    QLabel* non_proved_label_;
    QLineEdit* non_proved_edit_;
    QLabel* proved_label_;
    QPushButton* prove_button_;
    QPushButton* close_button_;

    void close_button_Click();
    void page_control_Change();
    void generate_spw_button_Click();
    void pspw_edit_Change();
    void new_pw_edit_Change();
    void confirm_pw_edit_Change();
    void set_pw_button_Click();
    void non_proved_edit_Change();
    void prove_button_Click();
    // True when the key was taken by the filter.
    bool edit_KeyPress(QLineEdit* edit, QKeyEvent* event);

  protected:
    void EscapePressed() override { close_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // An error box with the text of messageId and, on a line of its own, the reason's.
    void ShowError(const char* messageId, const char* reasonId = nullptr);
    // Says that the new password is set, for which level, and that the code is spent.
    void ShowPasswordSet();

    int32_t minLength_ = 6;
};
