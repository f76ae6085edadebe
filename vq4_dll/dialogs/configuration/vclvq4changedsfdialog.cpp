/*
 * Shows which protective fields have a changed outline and hands back the operator's choice of
 * fields to transfer. The mode has to be set before the list is prepared, because the filling
 * reads it to decide which fields appear and which boxes start ticked. In check list mode the
 * boxes are copied into a tick array indexed by field, and the result is read from that array
 * together with the confirmation flag that the buttons set. Separately, mouse events record a
 * position over the list, and a timer uses it to show the stored name of the field there.
 */
#include "dialogs/configuration/vclvq4changedsfdialog.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/system/vcltext.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "VQ4_CHANGED_SF_DIALOG";
}  // namespace

TVQ4ChangedSfDialog::TVQ4ChangedSfDialog(QWidget* owner, VqCfgVq4ConfigManager* manager)
    : VclDialogBase(owner, "src\\vclvq4changedsfdialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      config_manager_(manager),
      manager_use_(std::make_unique<MscSingleInstance<VqCfgConfigManager>::User>(manager)) {
    setObjectName("VQ4ChangedSfDialog");
    setFixedSize(337, 298);

    check_list_ = new QListWidget(this);
    check_list_->setObjectName("check_list_");
    check_list_->setGeometry(16, 12, 305, 232);
    // Without tracking, Qt reports mouse moves only while a button is held, and the hint would not
    // follow a resting mouse.
    check_list_->setMouseTracking(true);
    check_list_->viewport()->setMouseTracking(true);
    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(16, 256, 109, 28);
    transfer_button_ = new QPushButton(this);
    transfer_button_->setObjectName("transfer_button_");
    // Shares its rectangle with the OK button; SetMode keeps just one of the two visible.
    transfer_button_->setGeometry(16, 256, 109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setGeometry(212, 256, 109, 28);
    hint_ = new VclRestingHint(this);
    hint_text_ = hint_->Label();
    hint_timer_ = hint_->Timer();

    setMouseTracking(true);
    for (QWidget* w : {static_cast<QWidget*>(ok_button_), static_cast<QWidget*>(transfer_button_),
                       static_cast<QWidget*>(cancel_button_)})
        w->setMouseTracking(true);
    check_list_->viewport()->installEventFilter(this);

    try {
        // If the status model cannot be obtained or is of another type, the count keeps its
        // initial value of 8. The clamp keeps field indexes within the 14 entries of field_ticks_.
        auto base = MscSingleInstance<StsInfoBase>::GetUser();
        if (auto* model = dynamic_cast<StsVQInfo*>(base.Get()))
            number_of_fields_ = std::clamp(model->GetNrOfProtectedAreas(), 0, kMaxFields);
    } catch (...) {
    }

    cancel_button_->setText(ButtonText("cancel"));
    ok_button_->setText(ButtonText("ok"));
    transfer_button_->setText(ButtonText("transfer"));
    SetMode(InformationMode);

    connect(check_list_, &QListWidget::itemChanged, this,
            [this] { Handle([this] { check_list_ClickCheck(); }); });
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(transfer_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { transfer_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
    connect(hint_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { hint_timer_Timer(); }); });
    hint_timer_->start();
}

TVQ4ChangedSfDialog::~TVQ4ChangedSfDialog() = default;

// Switches title, buttons and list access, but leaves the rows alone, so Prepare has to follow for
// the list to match the new mode. Disabling the list is what makes the information mode read-only.
void TVQ4ChangedSfDialog::SetMode(uint8_t mode) {
    mode_ = mode;
    const bool checkList = mode == CheckListMode;
    setWindowTitle(checkList ? vclLangText(kSection, "HEADLINE_TRANSFER_SF_DIALOG")
                             : vclLangHeadline(kSection));
    check_list_->setEnabled(checkList);
    transfer_button_->setVisible(checkList);
    cancel_button_->setVisible(checkList);
    ok_button_->setVisible(!checkList);
}

void TVQ4ChangedSfDialog::Prepare() {
    std::fill(std::begin(field_ticks_), std::end(field_ticks_), uint8_t{0});
    FillList();
    confirmed_ = 0;
}

void TVQ4ChangedSfDialog::FillList() {
    // Filling in an item makes the list emit itemChanged. In check list mode that would run
    // CollectChecks on a half-built row, whose missing check state counts as unticked.
    const QSignalBlocker quiet(check_list_);
    check_list_->clear();
    const VqCfgConfigLayout& layout = config_manager_->GetLayout();
    const bool checkList = mode_ == CheckListMode;
    for (int i = 0; i < number_of_fields_; ++i) {
        const auto field = static_cast<uint16_t>(i);
        // The name form asked for with true addresses the parameter of this field; the form with
        // false serves below as the key of the display text.
        const auto* outline =
            layout.FindParameter(config_manager_->CalcSFName(field, true) + ".outline");
        if (!outline) continue;
        if (checkList && !outline->IsChangedVsDevice()) continue;
        field_ticks_[i] = 1;
        const QString text =
            vclLangText("CONFIGURATION", config_manager_->CalcSFName(field, false)) + " " +
            QString::number(config_manager_->CalcSFNumber(field) + 1);
        auto* item = new QListWidgetItem(text, check_list_);
        // Skipped fields make row and field index differ: if only fields 2 and 5 changed, rows 0
        // and 1 carry 2 and 5. Later lookups therefore go through this value and not the row.
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A check list starts fully ticked, since it holds only changed fields. In information
        // mode a difference from either the device or the file is enough for a tick.
        const bool ticked = checkList || outline->IsChangedVsDevice() || outline->IsChangedVsFile();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (!checkList) return;
    const bool any = check_list_->count() > 0;
    // Enabling comes before focusing because a disabled button cannot take the focus. With no
    // changed field, Cancel gets it.
    transfer_button_->setEnabled(any);
    (any ? transfer_button_ : cancel_button_)->setFocus();
}

// Copies each row's box into field_ticks_ and tells whether at least one is ticked. Fields without
// a row are not touched and keep the zero from Prepare.
bool TVQ4ChangedSfDialog::CollectChecks() {
    bool any = false;
    for (int row = 0; row < check_list_->count(); ++row) {
        const QListWidgetItem* item = check_list_->item(row);
        const int field = item->data(Qt::UserRole).toInt();
        const bool ticked = item->checkState() == Qt::Checked;
        if (field >= 0 && field < kMaxFields) field_ticks_[field] = ticked ? 1 : 0;
        any = any || ticked;
    }
    return any;
}

bool TVQ4ChangedSfDialog::GetResult(uint8_t* buffer, uint16_t count) const {
    // The buffer needs room for count entries, and it is filled even when the answer is not
    // confirmed, so the caller has to check the return value. With 8 fields and a count of 10,
    // entries 8 and 9 become 0.
    for (int i = 0; i < count; ++i) buffer[i] = i < number_of_fields_ ? field_ticks_[i] : 0;
    return confirmed_ != 0;
}

std::string TVQ4ChangedSfDialog::GetFieldName(int field) const {
    // A name that cannot be read, whether by a false return or an exception, comes back as an
    // empty string.
    try {
        std::string name;
        const std::string parameter =
            config_manager_->CalcSFName(static_cast<uint16_t>(field), true) + ".name";
        if (config_manager_->GetParameter(parameter, name, VqCfgConfigManager::ActualDataId()))
            return name.substr(0, name.find('\0'));  // the name field is padded with zeros
    } catch (...) {
    }
    return {};
}

void TVQ4ChangedSfDialog::ok_button_Click() {
    confirmed_ = 1;
    accept();
}

void TVQ4ChangedSfDialog::transfer_button_Click() {
    // The boxes are read once more on closing; with none ticked the dialog is accepted but
    // GetResult still returns false.
    confirmed_ = CollectChecks() ? 1 : 0;
    accept();
}

void TVQ4ChangedSfDialog::cancel_button_Click() {
    confirmed_ = 0;
    reject();
}

void TVQ4ChangedSfDialog::check_list_ClickCheck() {
    // Keeps the transfer button usable only while at least one box is ticked.
    if (mode_ != CheckListMode) return;
    transfer_button_->setEnabled(CollectChecks());
}

bool TVQ4ChangedSfDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == check_list_->viewport()) {
            // The position is relative to the viewport, which is what itemAt expects in the timer
            // handler.
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            mouse_over_list_ = 1;
            mouse_x_ = p.x();
            mouse_y_ = p.y();
        } else if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
            mouse_over_list_ = 0;
        }
    } else if (event->type() == QEvent::Leave && watched == check_list_->viewport()) {
        // Once the mouse has left the viewport, no further move over it arrives to clear the flag.
        mouse_over_list_ = 0;
    }
    return VclDialogBase::eventFilter(watched, event);
}

void TVQ4ChangedSfDialog::hint_timer_Timer() {
    // The stored name of the field under the mouse.
    const auto fieldName = [this](QPoint at) {
        QListWidgetItem* item = check_list_->itemAt(at);
        return item ? vclFromCp1252(GetFieldName(item->data(Qt::UserRole).toInt())) : QString();
    };
    // The name is passed as a function of the position, so the configuration is queried only if
    // the hint calls it.
    hint_->Tick(mouse_over_list_ != 0, check_list_->viewport(), QPoint(mouse_x_, mouse_y_),
                fieldName, VclRestingHint::Side::BelowMouse);
}
