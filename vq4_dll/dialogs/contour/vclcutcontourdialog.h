#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <cstdint>

#include "dialogs/system/vclvaluesdialog.h"

// The entry check of a distance row, shared by the cut and the define dialog: the text must be
// a whole number of millimetres, not negative (the left row takes either sign and means the
// same width), at most kContourMaxDistance.
namespace ContourEntry {

// The largest distance an entry may give, the start value of every distance and the value of
// a limit that is switched off (mm).
inline constexpr uint16_t kMaxDistance = 65000;

enum class Row { Front, Left, Right };

// true with the distance in `distance`; false after the error box was shown, with the focus
// back in the edit (an entry above the maximum also sets `distance` and the edit to it).
bool Check(QWidget* form, QLineEdit* edit, Row row, uint16_t& distance);

// The box for a text that is not a whole number.
void ShowIntConvertError(QWidget* form);

// A focus change of the operator inside the form; a message box or another window taking the
// focus for a while is none.
bool MovesInsideForm(const QEvent* focusEvent);

// When the check of a left edit fails because the mouse was pressed on another control, that
// press does nothing more: the error box took it, so no button is clicked and no box ticked.
class ExitGuard {
  public:
    void Refused(const QEvent* focusOut);
    // true for the press to drop.
    bool DropPress(const QEvent* event);

  private:
    bool dropPress_ = false;
};

}  // namespace ContourEntry

// How a protective field's contour is cut back: up to three limits, ahead of the scanner
// (front), to its left and to its right, each switched on by its box and given in millimetres.
// The window only collects the limits; its owner cuts the contour.
class TCutContourDialog : public VclValuesDialog {
    Q_OBJECT
  public:
    explicit TCutContourDialog(QWidget* owner);
    ~TCutContourDialog() override;

    // The texts of the three edits; the left extent, the negative x it is, shows as a distance.
    void SetStartValues(int32_t front, int32_t left, int32_t right);
    // The accepted flag; the left distance as a positive number.
    uint8_t GetCutValues(uint8_t& frontOn, uint16_t& frontDistance, uint8_t& leftOn,
                         uint16_t& leftDistance, uint8_t& rightOn, uint16_t& rightDistance) const;

    bool TakeValues() override;
    bool CheckFrontValue();
    bool CheckLeftValue();
    bool CheckRightValue();
    // Return and Enter press OK, Escape cancels. true when the key was used.
    bool HandleKey(QObject* sender, int key);

    QCheckBox* front_check_;
    QLineEdit* front_edit_;
    QCheckBox* left_check_;
    QLineEdit* left_edit_;
    QCheckBox* right_check_;
    QLineEdit* right_edit_;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct RowControls {
        QCheckBox* check;
        QLineEdit* edit;
        ContourEntry::Row row;
        uint8_t* on;
        uint16_t* distance;
    };
    RowControls* FindRow(QObject* control);
    bool CheckRow(RowControls& r);
    void EditEnter(RowControls& r);
    bool EditExit(RowControls& r);  // false when the check refused the text
    void CheckClick(RowControls& r);

    ContourEntry::ExitGuard exitGuard_;
    uint8_t front_on_ = 0;
    uint8_t left_on_ = 0;
    uint8_t right_on_ = 0;
    uint16_t front_distance_ = ContourEntry::kMaxDistance;
    uint16_t left_distance_ = ContourEntry::kMaxDistance;
    uint16_t right_distance_ = ContourEntry::kMaxDistance;
    RowControls rows_[3];
};
