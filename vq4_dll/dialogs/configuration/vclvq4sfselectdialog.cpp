/*
 * Lets the operator tick field couples in a list and hands the choice back as an array of 0 and 1.
 * The constructor fixes how many couples are offered, takes over the initial choice and builds one
 * item per couple. From then on the check marks lead: CollectChecks() copies them into
 * couple_selected_ after each change and again on OK, and GetSelection() reads from there. Whether
 * the choice counts is kept apart from it, in confirmed_.
 */
#include "dialogs/configuration/vclvq4sfselectdialog.h"

#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "dialogs/system/vcltext.h"
#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "VQ4_SF_SELECT_DIALOG";
}  // namespace

// initial may be null, which starts with nothing ticked. With count 8 and four couples, entries 4
// to 7 of initial are ignored.
TVq4SfSelectDialog::TVq4SfSelectDialog(QWidget* owner, uint16_t count, const uint8_t* initial)
    : VclDialogBase(owner, "src\\vclvq4sfselectdialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("Vq4SfSelectDialog");
    setFixedSize(295, 223);

    check_list_ = new QListWidget(this);
    check_list_->setObjectName("check_list_");
    check_list_->setGeometry(16, 12, 263, 160);
    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(16, 184, 109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setGeometry(170, 184, 109, 28);
    // Return confirms the choice from the list as from anywhere else.
    ok_button_->setDefault(true);

    // Without a status model the four couples every scanner has.
    try {
        auto base = MscSingleInstance<StsInfoBase>::GetUser();
        // The clamp keeps the count within the eight slots of couple_selected_, which the loops
        // below index with it. A model of another type leaves the default of four, and a reported
        // 0 gives an empty list.
        if (auto* model = dynamic_cast<StsVQInfo*>(base.Get()))
            number_of_couples_ = std::clamp(model->GetNrOfProtectedAreaCouples(), 0, kMaxCouples);
    } catch (...) {
    }
    // Keeps the loop inside both arrays: initial has count entries, couple_selected_ has
    // kMaxCouples.
    const int entries = std::min<int>(count, kMaxCouples);
    for (int i = 0; i < entries; ++i)
        couple_selected_[i] = (i < number_of_couples_ && initial && initial[i] != 0) ? 1 : 0;

    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    const QString couple = vclLangText("CONFIGURATION", "SF");
    for (int i = 0; i < number_of_couples_; ++i) {
        auto* item = new QListWidgetItem(couple + " " + QString::number(i + 1), check_list_);
        // The item carries the zero-based index while its text counts from 1, so the item named 1
        // belongs to slot 0.
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(couple_selected_[i] ? Qt::Checked : Qt::Unchecked);
    }

    // Connected after the items are filled. Earlier, setData() would already run CollectChecks()
    // on an item not yet ticked and clear its slot before the check state is taken from it.
    connect(check_list_, &QListWidget::itemChanged, this,
            [this] { Handle([this] { check_list_ClickCheck(); }); });
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TVq4SfSelectDialog::~TVq4SfSelectDialog() = default;

// Only the confirmation is reset for a new showing; the ticks stay as they were last left, even
// after a cancel.
void TVq4SfSelectDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) confirmed_ = 0;
    VclDialogBase::showEvent(event);
    // The list is the first field: the keys move and tick in it at once.
    if (!event->spontaneous()) {
        if (check_list_->currentRow() < 0 && check_list_->count() > 0)
            check_list_->setCurrentRow(0);
        check_list_->setFocus(Qt::OtherFocusReason);
    }
}

bool TVq4SfSelectDialog::CollectChecks() {
    bool any = false;
    for (int row = 0; row < check_list_->count(); ++row) {
        const QListWidgetItem* item = check_list_->item(row);
        const int couple = item->data(Qt::UserRole).toInt();
        const bool ticked = item->checkState() == Qt::Checked;
        if (couple >= 0 && couple < kMaxCouples) couple_selected_[couple] = ticked ? 1 : 0;
        any = any || ticked;
    }
    return any;
}

// Fills the buffer whether or not OK was pressed, so the caller has to look at the result before
// using it. With four couples and count 10, slots 0 to 3 carry the choice and 4 to 7 become 0.
bool TVq4SfSelectDialog::GetSelection(uint8_t* buffer, uint16_t count) const {
    const int entries = std::min<int>(count, kMaxCouples);
    for (int i = 0; i < entries; ++i) buffer[i] = i < number_of_couples_ ? couple_selected_[i] : 0;
    return confirmed_ != 0;
}

void TVq4SfSelectDialog::check_list_ClickCheck() {
    CollectChecks();
}

void TVq4SfSelectDialog::ok_button_Click() {
    CollectChecks();
    confirmed_ = 1;
    accept();
}

void TVq4SfSelectDialog::cancel_button_Click() {
    confirmed_ = 0;
    reject();
}
