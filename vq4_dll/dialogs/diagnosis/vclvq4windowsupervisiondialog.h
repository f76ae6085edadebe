#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/system/vcldialogbase.h"

// Starts the calibration of the scanner's front-window supervision and shows what it returns:
// six items of LED 1 to LED 6 in one grid, of the reference LEDs 0 and 7 in another. Below the
// maker's levels the calibration asks for its password, used once. Until a calibration the grids
// are empty; when none can start (no right, no calibration password set up) the message says why
// and the button is off, as it is while a calibration runs.
class TVQ4WindowSupervisionDialog : public VclDialogBase {
    Q_OBJECT
  public:
    explicit TVQ4WindowSupervisionDialog(QWidget* owner);
    ~TVQ4WindowSupervisionDialog() override;

    QFrame* value_panel_;
    QLabel* value_label_;
    QTableWidget* value_grid_;
    QFrame* ref_panel_;
    QLabel* ref_label_;
    QTableWidget* ref_grid_;
    QFrame* message_panel_;
    QLabel* message_label_;
    QLabel* password_label_;
    QLineEdit* password_edit_;
    QPushButton* adjust_button_;
    QPushButton* close_button_;

    void adjust_button_Click();
    void close_button_Click();

    // The secrets file that holds the calibration password's hash; tests point it elsewhere.
    static std::string (*secretsPath)();

    // Opens a new window modally and frees it: 0, or -1 when it could not be shown.
    static int ShowModal();

  protected:
    void EscapePressed() override { close_button_Click(); }

  private:
    // The right to calibrate, asked when the window opens and again at the click.
    static bool MayAdjust();
    static bool IsMaker();
    // The secrets file holds a calibration password for the levels below the maker's.
    static bool CalibrationPasswordSetUp();
    // The button on when a calibration can start, the password field on when one is asked.
    void EnableControls();
    // True when the typed password matches the configured one (no password: nothing matches).
    bool PasswordAccepted();
    void ShowMessage(const char* id, const QColor& color);
    // Fills the grids from the 98 answer bytes.
    void ShowValues(const std::vector<uint8_t>& answer);
};
