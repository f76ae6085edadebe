/*
 * Lets the operator choose a device type while offline and applies the choice to the status model
 * at once. The constructor builds the controls, reads the types from the device type file and
 * shows the data of the preselected one; each later choice in the combo box runs
 * ShowDeviceTypeData again. That method sets the type's features in the status model and then asks
 * the model which values and applications result. The combo entries carry indexes into
 * device_types_, so both are always refilled together.
 */
#include "dialogs/configuration/vclpreselectofflinedialog.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "config/vq_cfg_config_layout.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_single_instance.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace fs = std::filesystem;

namespace {
const char* const kSection = "PRESELECT_OFFLINE_DIALOG";
const char* const kSource = "src\\vclpreselectofflinedialog.cpp";
constexpr int kWidth = 458;
constexpr int kHeight = 475;

// Guards g_fileOverride, which DeviceTypeFile and SetDeviceTypeFile may use from different
// threads. An empty override means the file in the program directory.
std::mutex g_fileMutex;
fs::path g_fileOverride;

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, int x, int y) {
    auto* edit = vclControl<QLineEdit>(parent, name, x, y, 90, 24);
    edit->setReadOnly(true);
    // Keeps the display fields out of the tab order, so moving on with Enter or Tab does not stop
    // at them.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

// layout may be null; the dialog then works but lists no applications.
TPreselectOfflineDialog::TPreselectOfflineDialog(QWidget* owner, const VqCfgConfigLayout* layout)
    : VclDialogBase(owner, kSource, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      layout_(layout) {
    setObjectName("PreselectOfflineDialog");
    setFixedSize(kWidth, kHeight);

    devtype_label_ = vclControl<QLabel>(this, "devtype_label_", 16, 12, kWidth - 32, 20);
    devtype_combo_ = vclControl<QComboBox>(this, "devtype_combo_", 16, 34, kWidth - 32, 26);
    devtype_combo_->setMaxVisibleItems(7);
    preselect_hint_panel_ =
        vclControl<QFrame>(this, "preselect_hint_panel_", 16, 70, kWidth - 32, 72);
    preselect_hint_ =
        vclPanelLabel(preselect_hint_panel_, "preselect_hint_", Qt::AlignLeft | Qt::AlignTop);

    // The heights derive from kHeight: the box is 269 high and ends at 419, above the button at
    // 433. The list inside it starts at 122, is 129 high and ends at 251.
    dependent_data_box_ =
        vclControl<QGroupBox>(this, "dependent_data_box_", 16, 150, kWidth - 32, kHeight - 206);
    max_psf_dist_label_ =
        vclControl<QLabel>(dependent_data_box_, "max_psf_dist_label_", 16, 30, 250, 20);
    max_psf_dist_edit_ = readOnlyEdit(dependent_data_box_, "max_psf_dist_edit_", 272, 28);
    max_psf_unit_label_ =
        vclControl<QLabel>(dependent_data_box_, "max_psf_unit_label_", 370, 30, 50, 20);
    sf_number_label_ = vclControl<QLabel>(dependent_data_box_, "sf_number_label_", 16, 64, 250, 20);
    sf_number_edit_ = readOnlyEdit(dependent_data_box_, "sf_number_edit_", 272, 62);
    available_app_label_ =
        vclControl<QLabel>(dependent_data_box_, "available_app_label_", 16, 100, kWidth - 64, 20);
    available_app_ListBox_ = vclControl<QListWidget>(dependent_data_box_, "available_app_ListBox_",
                                                     16, 122, kWidth - 64, kHeight - 346);
    available_app_ListBox_->setFocusPolicy(Qt::NoFocus);
    ok_button_ = vclControl<QPushButton>(this, "ok_button_", 16, kHeight - 42, 109, 28);
    // Enter in the list moves on; it must not press a default button.
    ok_button_->setAutoDefault(false);
    // The filter sees the key presses of the combo box before the box itself does, which
    // eventFilter needs to turn Enter into a focus change.
    devtype_combo_->installEventFilter(this);

    // The order matters: SetTexts clears the value fields, so it must precede ShowDeviceTypeData,
    // and FitWidth measures the entries that ReadDeviceTypes has added. After a failed read the
    // operator has already seen a message, so no data are shown.
    SetTexts();
    if (ReadDeviceTypes() == 0) ShowDeviceTypeData();
    FitWidth();

    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so filling the
    // combo box does not trigger the handler.
    connect(devtype_combo_, &QComboBox::activated, this,
            [this] { Handle([this] { devtype_combo_Change(); }); });
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
}

TPreselectOfflineDialog::~TPreselectOfflineDialog() = default;

// The window grows with the longest device type of the file; what spans it grows along.
void TPreselectOfflineDialog::FitWidth() {
    // The 32 are the margins of 16 on both sides. If the longest entry needs 500, the window
    // becomes 532 wide and the listed controls grow by 74; with shorter entries it keeps kWidth.
    const int width = std::max(kWidth, vclComboWidth(devtype_combo_) + 32);
    const int grow = width - kWidth;
    if (grow <= 0) return;
    for (QWidget* w :
         {static_cast<QWidget*>(devtype_label_), static_cast<QWidget*>(devtype_combo_),
          static_cast<QWidget*>(preselect_hint_panel_), static_cast<QWidget*>(dependent_data_box_),
          static_cast<QWidget*>(available_app_label_),
          static_cast<QWidget*>(available_app_ListBox_)})
        w->resize(w->width() + grow, w->height());
    setFixedSize(width, kHeight);
}

fs::path TPreselectOfflineDialog::DeviceTypeFile() {
    {
        std::lock_guard<std::mutex> lock(g_fileMutex);
        // The path is copied while the lock is held, so a concurrent SetDeviceTypeFile cannot
        // change it during the copy.
        if (!g_fileOverride.empty()) return g_fileOverride;
    }
    return Startup::ProgramDirectory() / "config_files" / "vq4offlineDevType.cfg";
}

void TPreselectOfflineDialog::SetDeviceTypeFile(const fs::path& path) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    // An empty path brings the default file back. A dialog that has already read its types is not
    // refreshed.
    g_fileOverride = path;
}

void TPreselectOfflineDialog::SetTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("close"));
    devtype_label_->setText(vclLangText(kSection, "devtype_label_"));
    dependent_data_box_->setTitle(vclLangText(kSection, "dependent_data_box_"));
    max_psf_dist_label_->setText(vclLangText(kSection, "max_psf_dist_label_"));
    max_psf_unit_label_->setText(vclLangText(kSection, "max_psf_unit_label_"));
    sf_number_label_->setText(vclLangText(kSection, "sf_number_label_"));
    available_app_label_->setText(vclLangText(kSection, "available_app_label_"));
    preselect_hint_->setText(vclLangText(kSection, "preselect_hint_"));
    max_psf_dist_edit_->clear();
    sf_number_edit_->clear();
}

// Returns 0 after a complete read and -1 after an error, which has then already been reported.
int TPreselectOfflineDialog::ReadDeviceTypes() {
    device_types_.clear();
    devtype_combo_->clear();
    const fs::path path = DeviceTypeFile();
    int chosen = 0;
    try {
        MscSaveIFStream in(path, std::ios::in, true);
        ReadDeviceTypeLines(in, [&](const DeviceTypeLine& type) {
            // Taken before the entry is added, so the count equals the new entry's index. Without
            // a preselected type the first entry is chosen; with several, the last one marked
            // wins.
            if (type.preselected) chosen = devtype_combo_->count();
            // The shipped types name a text of the language file; a name of the operator's
            // own that the file does not know is shown as written.
            devtype_combo_->addItem(vclLangText(kSection, type.name), devtype_combo_->count());
            device_types_.push_back(type.data);
        });
        // Closed inside the try block, so an error raised on closing is reported like a read
        // error.
        in.Close();
    } catch (...) {
        SystemDialogs::MessageRequest box;
        box.caption = "Error";
        box.text = "Error during supplying the dialog data.\n(Perhaps could not find file '" +
                   path.string() + "' or file is corrupt)";
        box.icon = SystemDialogs::Icon::Error;
        box.modality = SystemDialogs::Modality::System;
        SystemDialogs::ShowMessage(box);
        return -1;
    }
    // Skipped for a file without types; the index then stays at -1 and ShowDeviceTypeData reports
    // that no data are set.
    if (devtype_combo_->count() > 0) devtype_combo_->setCurrentIndex(chosen);
    return 0;
}

void TPreselectOfflineDialog::ShowDataNotSet() {
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription(kSection, "msg_data_not_set");
    box.text = LangReader::GetText(kSection, "msg_data_not_set");
    box.icon = SystemDialogs::Icon::Error;
    box.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(box);
}

void TPreselectOfflineDialog::ShowDeviceTypeData() {
    // Cleared before anything can fail, so the values of the previous type do not remain beside an
    // error message.
    max_psf_dist_edit_->clear();
    sf_number_edit_->clear();
    available_app_ListBox_->clear();
    try {
        const int chosen = devtype_combo_->currentIndex();
        if (chosen < 0) throw std::runtime_error("no device type chosen");
        // The entry's data, not its position, is the index into device_types_, and it is checked
        // before use.
        const int index = devtype_combo_->itemData(chosen).toInt();
        if (index < 0 || static_cast<size_t>(index) >= device_types_.size())
            throw std::runtime_error("device type outside the list");
        const T_DEVTYPE_DATA type = device_types_[static_cast<size_t>(index)];
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        auto* vq4 = dynamic_cast<StsVQ4Info*>(status.Get());
        if (!vq4) throw std::runtime_error("no status model of the VQ4");
        // Both values are set before the model is queried, since the number of couples and the
        // available applications are read back from it below.
        vq4->SetAdditionalFeature(static_cast<int32_t>(type.feature_word));
        vq4->SetMaxPSFDistance(type.max_psf_distance);
        const int couples = vq4->GetNrOfProtectedAreaCouples();
        // A count of 7 is shown as 8; other counts are shown unchanged.
        sf_number_edit_->setText(QString::number(couples == 7 ? 8 : couples));
        max_psf_dist_edit_->setText(QString::number(type.max_psf_distance));
        const VqCfgConfigLayout::Parameter* application =
            layout_ ? layout_->FindParameter("sk-data.application") : nullptr;
        // Without a layout or an application parameter the list stays empty, and no message
        // appears.
        if (!application) return;
        for (const VqCfgConfigLayout::Parameter* item : application->GetMembers()) {
            // Only the lower 16 bits of the count are passed on as the application number: 0x1000D
            // would ask for application 13.
            if (!vq4->IsApplicationAvailable(static_cast<int>(item->GetCount() & 0xFFFF))) continue;
            available_app_ListBox_->addItem(vclLangText("CONFIGURATION", item->GetFullName()));
        }
    } catch (...) {
        ShowDataNotSet();
    }
}

void TPreselectOfflineDialog::devtype_combo_Change() {
    ShowDeviceTypeData();
}

void TPreselectOfflineDialog::ok_button_Click() {
    // Nothing is left to apply here, because each choice went to the status model when it was
    // made.
    accept();
}

bool TPreselectOfflineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == devtype_combo_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Handle([this] { focusNextChild(); });
            // Reporting the event as handled keeps Enter from reaching the combo box. All other
            // events go on to the base class.
            return true;
        }
    }
    return VclDialogBase::eventFilter(watched, event);
}
