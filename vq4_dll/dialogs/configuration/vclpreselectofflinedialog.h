#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "config/offline_devtype_file.h"
#include "dialogs/system/vcldialogbase.h"

class VqCfgConfigLayout;

// The device type to work for while no scanner is connected: the chosen type's feature word
// and maximum PSF distance go into the status model at once (there is no cancel), and the
// form shows the number of protective fields, the distance and the applications of the type.
class TPreselectOfflineDialog : public VclDialogBase {
    Q_OBJECT
  public:
    TPreselectOfflineDialog(QWidget* owner, const VqCfgConfigLayout* layout);
    ~TPreselectOfflineDialog() override;

    // 0, or -1 after the read-error box (the types read before the error stay).
    int ReadDeviceTypes();
    void ShowDeviceTypeData();

    // One line of the list (config/offline_devtype_file.h).
    using DeviceTypeLine = ::DeviceTypeLine;
    static bool ParseDeviceTypeLine(const std::string& line, DeviceTypeLine& out) {
        return ::ParseDeviceTypeLine(line, out);
    }
    // The list's place: config_files/vq4offlineDevType.cfg in the program's directory.
    static std::filesystem::path DeviceTypeFile();
    // Overrides the list's place (tests); an empty path restores the default.
    static void SetDeviceTypeFile(const std::filesystem::path& path);

    const std::vector<T_DEVTYPE_DATA>& GetDeviceTypes() const { return device_types_; }

    QLabel* devtype_label_;
    QComboBox* devtype_combo_;
    QFrame* preselect_hint_panel_;
    QLabel* preselect_hint_;
    QGroupBox* dependent_data_box_;
    QLabel* max_psf_dist_label_;
    QLineEdit* max_psf_dist_edit_;
    QLabel* max_psf_unit_label_;
    QLabel* sf_number_label_;
    QLineEdit* sf_number_edit_;
    QLabel* available_app_label_;
    QListWidget* available_app_ListBox_;
    QPushButton* ok_button_;

    void devtype_combo_Change();
    void ok_button_Click();

  protected:
    // There is no cancel: the chosen type is in force already, so Escape closes as the close
    // button does.
    void EscapePressed() override { ok_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FitWidth();
    void SetTexts();
    void ShowDataNotSet();

    std::vector<T_DEVTYPE_DATA> device_types_;
    const VqCfgConfigLayout* layout_;
};
