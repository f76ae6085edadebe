/*
 * Lets the operator choose a serial port, an interface type and a baud rate. FillTables searches
 * the ports and builds the tables, FillComboBoxes copies them into the lists in the same order,
 * and OK uses a list's index to look up the value in its table. A port whose device needs an entry
 * in the port map gets one before the choice is accepted. GetResult then hands out the stored
 * values.
 */
#include "dialogs/system/vclpcconfigdialog.h"

#include <errno.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <memory>

#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "platform/registry.h"
#include "platform/serial_enum.h"
#include "platform/serial_port.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "PC_CONFIG_DIALOG";
constexpr int kWidth = 520;
constexpr int kHeight = 295;

// The text is what the list shows; the number beside it is what GetResult returns.
const TPcConfigDialog::combo_struct_T kBaud232[] = {{"9600 Baud", 9600},
                                                    {"19200 Baud", 19200},
                                                    {"38400 Baud", 38400},
                                                    {"57600 Baud", 57600},
                                                    {"115200 Baud", 115200}};
// The RS-422 converters run at 109714 baud, shown by its rounded name.
const TPcConfigDialog::combo_struct_T kBaud422[] = {{"19200 Baud", 19200},
                                                    {"38400 Baud", 38400},
                                                    {"57600 Baud", 57600},
                                                    {"109700 Baud", 109714},
                                                    {"115200 Baud", 115200}};

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The first entry whose value matches, else the first one.
void choose(QComboBox* box, const std::vector<TPcConfigDialog::combo_struct_T>& table,
            unsigned count, int value) {
    // An empty list gets -1, no selection. Otherwise the first entry stands until a match is
    // found: 109714 is not in the RS-232 table, so that list shows 9600 Baud.
    box->setCurrentIndex(count > 0 ? 0 : -1);
    for (unsigned i = 0; i < count; ++i) {
        if (table[i].value == value) {
            box->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
}
}  // namespace

TPcConfigDialog::TPcConfigDialog(QWidget* owner, int port, int baudRate, int interfaceType)
    : VclDialogBase(
          owner, "src\\vclpcconfigdialog.cpp",
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("PcConfigDialog");
    setFixedSize(kWidth, kHeight);

    options_group_ = vclControl<QGroupBox>(this, "options_group_", 8, 8, kWidth - 16, 236);
    com_label_ = vclControl<QLabel>(options_group_, "com_label_", 16, 24, kWidth - 48, 20);
    com_box_ = vclControl<QComboBox>(options_group_, "com_box_", 16, 46, kWidth - 48, 26);
    type_rs232_ = vclControl<QRadioButton>(options_group_, "type_rs232_", 16, 118, 110, 24);
    baudrate_label_ = vclControl<QLabel>(options_group_, "baudrate_label_", 150, 96, 200, 20);
    baudrate_box_ = vclControl<QComboBox>(options_group_, "baudrate_box_", 150, 118, 180, 26);
    type_rs422_ = vclControl<QRadioButton>(options_group_, "type_rs422_", 16, 186, 110, 24);
    baudrate422_label_ =
        vclControl<QLabel>(options_group_, "baudrate422_label_", 150, 164, 200, 20);
    baudrate422_box_ = vclControl<QComboBox>(options_group_, "baudrate422_box_", 150, 186, 180, 26);
    ok_button_ = vclControl<QPushButton>(this, "ok_button_", 8, kHeight - 40, 109, 28);
    cancel_button_ =
        vclControl<QPushButton>(this, "cancel_button_", kWidth - 117, kHeight - 40, 109, 28);
    // Enter belongs to the lists (next list or OK), not to a default button.
    ok_button_->setAutoDefault(false);
    cancel_button_->setAutoDefault(false);
    // The filter sees key presses before the lists do, which lets Enter move on or confirm.
    for (QComboBox* box : {com_box_, baudrate_box_, baudrate422_box_})
        box->installEventFilter(this);

    // Must run first: the port choice, the lists and the state of the OK button below all depend
    // on port_count_ and the tables.
    FillTables(port);
    // Any value other than 422 is taken as 232.
    interface_type_ = interfaceType == 422 ? 422 : 232;
    // The given port stays when the list offers it; an empty list leaves it as it is.
    port_ = port_count_ > 0 ? port_table_[0].value : port;
    // With ports 1 and 3 listed, a given 3 is kept, while a given 7 falls back to 1.
    for (unsigned i = 0; i < port_count_; ++i)
        if (port_table_[i].value == port) port_ = port;
    // Kept even when no table has this rate; the lists then show their first entry, and OK
    // replaces the value with the selected one.
    baud_rate_ = baudRate;
    type_rs422_->setChecked(interface_type_ == 422);
    type_rs232_->setChecked(interface_type_ != 422);
    EnableBaudBoxes(interface_type_ == 422);
    FillComboBoxes();
    SetTexts();
    // Without a port there is nothing to confirm.
    ok_button_->setEnabled(port_count_ > 0);

    connect(type_rs232_, &QRadioButton::clicked, this,
            [this] { Handle([this] { comtype_button_Click(); }); });
    connect(type_rs422_, &QRadioButton::clicked, this,
            [this] { Handle([this] { comtype_button_Click(); }); });
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TPcConfigDialog::~TPcConfigDialog() = default;

// Builds the reason from up to three parts. EACCES gives the program's words, the system text in
// brackets and the group hint; EBUSY gives the first two; an error without words of its own gives
// the system text alone.
std::string TPcConfigDialog::ReasonText(int error) {
    if (error == ENOTTY) return LangReader::GetText(kSection, "msg_not_serial_device");
    // The reasons an operator meets in the program's words, the system's text after them for
    // whoever looks further; rarer reasons keep the system's text alone.
    const char* words = error == EBUSY                                         ? "msg_port_busy"
                        : error == ENOENT || error == ENODEV || error == ENXIO ? "msg_no_such_port"
                        : error == EACCES || error == EPERM                    ? "msg_no_port_right"
                                                                               : nullptr;
    std::string text = serialSystemErrorText(error);
    if (words) text = LangReader::GetText(kSection, words) + " (" + text + ")";
    if (error == EACCES || error == EPERM)
        text += " - " + LangReader::GetText(kSection, "msg_dialout_group");
    return text;
}

// Port 3 on "/dev/ttyUSB0" with description "USB Serial" and error 0 reads "COM 3    /dev/ttyUSB0
// USB Serial". A description equal to the device is left out, and a nonzero error adds its reason
// in square brackets.
QString TPcConfigDialog::PortText(int port, const std::string& device,
                                  const std::string& description, int error) {
    QString text = "COM " + QString::number(port) + "    " + vclFromCp1252(device);
    if (!description.empty() && description != device)
        text += "    " + QString::fromStdString(description);
    if (error != 0) text += "    [" + vclFromCp1252(ReasonText(error)) + "]";
    return text;
}

void TPcConfigDialog::FillTables(int currentPort) {
    // Stays null when the window cannot be created, hence the checks before each SetProgress;
    // otherwise the window is destroyed when the function returns.
    std::unique_ptr<VclProgressViewer> progress;
    try {
        progress = std::make_unique<VclProgressViewer>("SEARCH_PC_SERIAL_INTERFACE");
    } catch (...) {
        // The search runs without its progress window.
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Qt stacks override cursors, so each one set needs one restore. The destructor does that on
    // every way out, also when the port search throws.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;

    // The two vectors run in parallel: ok_button_Click uses one index for both, so they are
    // cleared and filled together.
    port_table_.clear();
    port_devices_.clear();
    const std::vector<SerialSystemPort> system = serialSystemPorts();
    if (progress) progress->SetProgress(50);
    for (const SerialPortEntry& entry : serialListPorts(currentPort, system, serialPortMap())) {
        port_table_.push_back(
            {PortText(entry.port, entry.device, entry.description, entry.error), entry.port});
        // An entry is needed when the device is neither mapped yet nor the default device of its
        // port number.
        port_devices_.push_back(
            {entry.device, !entry.mapped && entry.device != serialDefaultDevice(entry.port)});
    }
    port_count_ = static_cast<unsigned>(port_table_.size());
    if (progress) progress->SetProgress(100);

    baud_table_232_.assign(std::begin(kBaud232), std::end(kBaud232));
    baud_table_422_.assign(std::begin(kBaud422), std::end(kBaud422));
}

// Items are added in table order, because the index of a list entry is later used as the index
// into its table.
void TPcConfigDialog::FillComboBoxes() {
    com_box_->clear();
    for (unsigned i = 0; i < port_count_; ++i) com_box_->addItem(port_table_[i].text);
    baudrate_box_->clear();
    for (const combo_struct_T& e : baud_table_232_) baudrate_box_->addItem(e.text);
    baudrate422_box_->clear();
    for (const combo_struct_T& e : baud_table_422_) baudrate422_box_->addItem(e.text);
    // Selection comes after filling, since an index can only be set for an item that exists.
    choose(com_box_, port_table_, port_count_, port_);
    // Both rate lists look for the same rate, each in its own table: 9600 selects 9600 Baud here,
    // but the RS-422 list has no such entry and shows 19200 Baud.
    choose(baudrate_box_, baud_table_232_, static_cast<unsigned>(baud_table_232_.size()),
           baud_rate_);
    choose(baudrate422_box_, baud_table_422_, static_cast<unsigned>(baud_table_422_.size()),
           baud_rate_);
}

void TPcConfigDialog::SetTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    options_group_->setTitle(vclLangText(kSection, "options_group_"));
    com_label_->setText(vclLangText(kSection, "com_label_"));
    baudrate_label_->setText(vclLangText(kSection, "baudrate_label_"));
    baudrate422_label_->setText(vclLangText(kSection, "baudrate_label_"));
    type_rs232_->setText("RS-232");
    type_rs422_->setText("RS-422");
}

// Exactly one of the two rate lists is enabled at a time; com_box_KeyPress relies on this to
// decide where Enter leads.
void TPcConfigDialog::EnableBaudBoxes(bool rs422) {
    baudrate_box_->setEnabled(!rs422);
    baudrate_label_->setEnabled(!rs422);
    baudrate422_box_->setEnabled(rs422);
    baudrate422_label_->setEnabled(rs422);
}

// A null pointer skips that value. The outputs are filled after a cancel too, and
// comtype_button_Click changes the interface type before OK is pressed, so the caller must look at
// the returned result first.
uint8_t TPcConfigDialog::GetResult(int* port, int* baudRate, int* interfaceType) const {
    if (port) *port = port_;
    if (baudRate) *baudRate = baud_rate_;
    if (interfaceType) *interfaceType = interface_type_;
    return result_;
}

// Serves both radio buttons, so it reads the state of one instead of asking which was clicked.
void TPcConfigDialog::comtype_button_Click() {
    const bool rs422 = type_rs422_->isChecked();
    EnableBaudBoxes(rs422);
    interface_type_ = rs422 ? 422 : 232;
}

void TPcConfigDialog::ok_button_Click() {
    const int chosen = com_box_->currentIndex();
    // Enter in a list calls this method directly, even while the OK button is disabled, so an
    // empty list with index -1 has to be caught here.
    if (chosen < 0 || static_cast<unsigned>(chosen) >= port_count_) return;
    const int port = port_table_[chosen].value;
    const PortDevice& device = port_devices_[chosen];
    // The link finds a device only through the port map.
    if (device.needsMapEntry && !SetSerialPortDevice(port, device.device)) {
        SystemDialogs::MessageRequest box;
        box.caption = LangReader::GetDescription(kSection, "msg_port_map_not_written");
        box.text = LangReader::GetText(kSection, "msg_port_map_not_written") + "\n" +
                   RegistryStore::DefaultFilePath().string();
        box.icon = SystemDialogs::Icon::Error;
        SystemDialogs::ShowMessage(box);
        // The dialog stays open with the stored port, rate and result untouched, so the operator
        // can pick another port or cancel.
        return;
    }
    port_ = port;
    const bool rs422 = type_rs422_->isChecked();
    // Table and list are chosen by the same flag, so the index fits: entry 3 of the RS-422 list,
    // "109700 Baud", yields 109714.
    const auto& table = rs422 ? baud_table_422_ : baud_table_232_;
    const int baud = (rs422 ? baudrate422_box_ : baudrate_box_)->currentIndex();
    if (baud >= 0 && static_cast<size_t>(baud) < table.size()) baud_rate_ = table[baud].value;
    interface_type_ = rs422 ? 422 : 232;
    result_ = 1;
    accept();
}

void TPcConfigDialog::cancel_button_Click() {
    result_ = 0;
    reject();
}

// With RS-232 chosen, Enter moves on to the rate list; with RS-422 that list is disabled, so Enter
// confirms at once. The return value tells eventFilter whether the key was used up.
bool TPcConfigDialog::com_box_KeyPress(int key) {
    if (!isEnter(key)) return false;
    if (baudrate_box_->isEnabled() && baudrate_box_->isVisible())
        baudrate_box_->setFocus(Qt::TabFocusReason);
    else
        ok_button_Click();
    return true;
}

// Handles both rate lists; they are the last step, so Enter confirms.
bool TPcConfigDialog::baudrate_box_KeyPress(int key) {
    if (!isEnter(key)) return false;
    ok_button_Click();
    return true;
}

bool TPcConfigDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool handled = false;
        if (watched == com_box_)
            Handle([&] { handled = com_box_KeyPress(key); });
        else if (watched == baudrate_box_ || watched == baudrate422_box_)
            Handle([&] { handled = baudrate_box_KeyPress(key); });
        // Returning true keeps the key from the list and from the dialog's own Enter handling;
        // other keys and events go on to the base class.
        if (handled) return true;
    }
    return VclDialogBase::eventFilter(watched, event);
}
