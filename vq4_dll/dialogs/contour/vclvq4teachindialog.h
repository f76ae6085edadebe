#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <string>

#include "dialogs/system/vclvaluesdialog.h"

// The parameters of a teach-in: the number of scans, the offset and the angle segment inside
// the field's angle range. The last confirmed values are kept as PC settings "TEACH_*" and
// offered again, as far as they suit the next field's range.
class TVq4TeachInDialog : public VclValuesDialog {
    Q_OBJECT
  public:
    TVq4TeachInDialog(QWidget* owner, double minAngle, double maxAngle);
    ~TVq4TeachInDialog() override;

    // The values shown last (also after a cancel); the result is the confirmed flag.
    uint8_t GetResult(uint16_t& numberOfScans, uint16_t& scanOffset, double& startAngle,
                      double& stopAngle) const;

    bool Validate();
    void StoreSettings();

    QFrame* panel_;
    QLabel* number_scans_label_;
    QLineEdit* number_scans_edit_;
    QLabel* offset_label_;
    QLineEdit* offset_edit_;
    QLabel* angle_segment_label_;
    QLineEdit* start_angle_edit_;
    QLabel* label_;
    QLineEdit* stop_angle_edit_;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // OK takes nothing once the right has gone; the values taken are offered next time.
    bool TakeValues() override;

  private:
    void LoadSettings();
    void ShowValues();
    void ShowWarning(const char* id);
    bool TakeCount(QLineEdit* edit, int maximum, uint16_t& value);
    bool TakeAngle(QLineEdit* edit, double& value);

    uint16_t number_of_scans_ = 1;
    uint16_t scan_offset_ = 10;
    double min_angle_;
    double max_angle_;
    double start_angle_;
    double stop_angle_;
};
