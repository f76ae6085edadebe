#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/system/vcldialogbase.h"

// The serial port, the interface type (RS232 or RS422) and the baud rate with which the
// program talks to the scanner. The form hands the chosen values back; only a chosen device
// that the port map does not name yet is entered there, so that its port number reaches it.
class TPcConfigDialog : public VclDialogBase {
    Q_OBJECT
  public:
    struct combo_struct_T {
        QString text;
        int value = 0;
    };

    TPcConfigDialog(QWidget* owner, int port, int baudRate, int interfaceType);
    ~TPcConfigDialog() override;

    // Writes the values handed back; 1 after OK, else 0.
    uint8_t GetResult(int* port, int* baudRate, int* interfaceType) const;
    // A fresh showing starts with no answer.
    void ResetResult() { result_ = 0; }

    QGroupBox* options_group_;
    QLabel* com_label_;
    QComboBox* com_box_;
    QRadioButton* type_rs232_;
    QLabel* baudrate_label_;
    QComboBox* baudrate_box_;
    QRadioButton* type_rs422_;
    QLabel* baudrate422_label_;
    QComboBox* baudrate422_box_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void comtype_button_Click();
    void ok_button_Click();
    void cancel_button_Click();

    // The text of a port entry: "COM n", the device, the system's name of it and, for a port
    // that cannot be used, why.
    static QString PortText(int port, const std::string& device, const std::string& description,
                            int error);
    // Why a device cannot be used, in the operator's words.
    static std::string ReasonText(int error);

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct PortDevice {
        std::string device;
        bool needsMapEntry = false;
    };

    void FillTables(int currentPort);
    void FillComboBoxes();
    void SetTexts();
    void EnableBaudBoxes(bool rs422);
    bool com_box_KeyPress(int key);
    bool baudrate_box_KeyPress(int key);

    uint8_t result_ = 0;
    std::vector<combo_struct_T> port_table_;
    std::vector<PortDevice> port_devices_;  // beside port_table_
    std::vector<combo_struct_T> baud_table_232_;
    std::vector<combo_struct_T> baud_table_422_;
    unsigned port_count_ = 0;
    int port_ = 0;
    int baud_rate_ = 0;
    int interface_type_ = 232;
};
