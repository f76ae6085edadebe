#pragma once

#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <string>

#include "dialogs/contour/vclcutcontourdialog.h"
#include "dialogs/system/vclvaluesdialog.h"

// The three sizes of a rectangular protective field: its depth ahead of the scanner (front)
// and its widths to the left and to the right, in millimetres. Every row must be filled in;
// the window only collects and checks the numbers.
class TDefContourDialog : public VclValuesDialog {
    Q_OBJECT
  public:
    explicit TDefContourDialog(QWidget* owner);
    ~TDefContourDialog() override;

    // The accepted flag; the left distance as a positive number.
    uint8_t GetDefineValues(uint16_t& front, uint16_t& left, uint16_t& right) const;

    bool TakeValues() override;
    bool CheckFrontValue();
    bool CheckLeftValue();
    bool CheckRightValue();
    // A warning with the text of the identifier (section "CONTOUR_DIALOG").
    void ShowWarningText(const std::string& id);
    bool HandleKey(QObject* sender, int key, QWidget* next);

    QLabel* front_label_;
    QLineEdit* front_edit_;
    QLabel* left_label_;
    QLineEdit* left_edit_;
    QLabel* right_label_;
    QLineEdit* right_edit_;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct RowControls {
        QLineEdit* edit;
        ContourEntry::Row row;
        uint16_t* distance;
        QWidget* next;
    };
    RowControls* FindRow(QObject* control);
    bool CheckRow(RowControls& r) { return ContourEntry::Check(this, r.edit, r.row, *r.distance); }

    ContourEntry::ExitGuard exitGuard_;
    uint16_t front_distance_ = ContourEntry::kMaxDistance;
    uint16_t left_distance_ = ContourEntry::kMaxDistance;
    uint16_t right_distance_ = ContourEntry::kMaxDistance;
    RowControls rows_[3];
};
