/*
 * Collects the front, left and right size of a rectangular field and hands them out as checked
 * millimetre values. A table of rows ties each edit to its check, its result and the edit that
 * Return moves to, so focus changes, keys and the final check share one path. Leaving a filled
 * edit checks it at once; TakeValues checks all rows again and refuses empty ones. The distances
 * can therefore change before the dialog is confirmed, and GetDefineValues returns the flag that
 * tells whether they count.
 */
#include "dialogs/contour/vcldefcontourdialog.h"

#include <QKeyEvent>

#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "CONTOUR_DIALOG";
}  // namespace

TDefContourDialog::TDefContourDialog(QWidget* owner)
    : VclValuesDialog(owner, "src\\vcldefcontourdialog.cpp") {
    setObjectName("DefContourDialog");
    setFixedSize(277, 194);

    front_label_ = vclControl<QLabel>(this, "front_label_", 16, 24, 140, 24);
    front_edit_ = vclControl<QLineEdit>(this, "front_edit_", 168, 24, 90, 24);
    left_label_ = vclControl<QLabel>(this, "left_label_", 16, 64, 140, 24);
    left_edit_ = vclControl<QLineEdit>(this, "left_edit_", 168, 64, 90, 24);
    right_label_ = vclControl<QLabel>(this, "right_label_", 16, 104, 140, 24);
    right_edit_ = vclControl<QLineEdit>(this, "right_edit_", 168, 104, 90, 24);
    AddOkCancel(QRect(16, 150, 90, 28), QRect(168, 150, 90, 28));
    front_label_->setBuddy(front_edit_);
    left_label_->setBuddy(left_edit_);
    right_label_->setBuddy(right_edit_);
    front_edit_->setMaxLength(5);
    right_edit_->setMaxLength(5);
    left_edit_->setMaxLength(6);  // the minus sign besides five digits
    QWidget::setTabOrder(front_edit_, left_edit_);
    QWidget::setTabOrder(left_edit_, right_edit_);
    QWidget::setTabOrder(right_edit_, ok_button_);
    QWidget::setTabOrder(ok_button_, cancel_button_);

    using ContourEntry::Row;
    // The order is fixed: CheckFrontValue, CheckLeftValue and CheckRightValue use these indices,
    // and TakeValues checks from top to bottom. The null successor of the last row makes Return
    // press OK there.
    rows_[0] = {front_edit_, Row::Front, &front_distance_, left_edit_};
    rows_[1] = {left_edit_, Row::Left, &left_distance_, right_edit_};
    rows_[2] = {right_edit_, Row::Right, &right_distance_, nullptr};

    setWindowTitle(vclLangText(kSection, "DEF_CONTOUR_DIALOG"));
    // The labels carry the captions of the cut dialog's boxes.
    front_label_->setText(vclLangText(kSection, "front_check_"));
    left_label_->setText(vclLangText(kSection, "left_check_"));
    right_label_->setText(vclLangText(kSection, "right_check_"));

    // Every child is watched, not only the edits, because the press that exitGuard_ has to drop
    // lands on another control. Children created after this loop would not be covered.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TDefContourDialog::~TDefContourDialog() = default;

uint8_t TDefContourDialog::GetDefineValues(uint16_t& front, uint16_t& left, uint16_t& right) const {
    front = front_distance_;
    left = left_distance_;
    right = right_distance_;
    return Confirmed();
}

bool TDefContourDialog::CheckFrontValue() {
    return CheckRow(rows_[0]);
}
bool TDefContourDialog::CheckLeftValue() {
    return CheckRow(rows_[1]);
}
bool TDefContourDialog::CheckRightValue() {
    return CheckRow(rows_[2]);
}

bool TDefContourDialog::TakeValues() {
    for (RowControls& r : rows_) {
        // The check on leaving an edit skips empty text, so a missing value is first reported
        // here, one row at a time.
        if (r.edit->text().isEmpty()) {
            ShowWarningText("msg_value_not_given");
            r.edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (!CheckRow(r)) return false;
    }
    return true;
}

void TDefContourDialog::ShowWarningText(const std::string& id) {
    SystemDialogs::MessageRequest box;
    box.caption = vclToCp1252(windowTitle());
    box.text = LangReader::GetText(kSection, id);
    box.icon = SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(box);
}

bool TDefContourDialog::HandleKey(QObject*, int key, QWidget* next) {
    if (key == Qt::Key_Escape) {
        cancel_button_Click();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // A null, disabled or hidden successor counts as the end of the form, and the key then presses
    // OK.
    if (next && next->isEnabled() && next->isVisible())
        next->setFocus(Qt::TabFocusReason);
    else
        ok_button_Click();
    return true;
}

TDefContourDialog::RowControls* TDefContourDialog::FindRow(QObject* control) {
    for (RowControls& r : rows_)
        if (r.edit == control) return &r;
    return nullptr;
}

bool TDefContourDialog::eventFilter(QObject* watched, QEvent* event) {
    // This has to come first, or the base class could still act on a press that belongs to a
    // refused entry.
    if (exitGuard_.DropPress(event)) return true;
    RowControls* r = FindRow(watched);
    // Empty text may be left, so the rows can be filled in any order.
    if (r && event->type() == QEvent::FocusOut && ContourEntry::MovesInsideForm(event) &&
        !r->edit->text().isEmpty())
        Handle([&] {
            if (!CheckRow(*r)) exitGuard_.Refused(event);
        });
    if (VclValuesDialog::eventFilter(watched, event)) return true;
    if (r && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool used = false;
        Handle([&] { used = HandleKey(watched, key, r->next); });
        return used;
    }
    return false;
}

void TDefContourDialog::showEvent(QShowEvent* event) {
    VclValuesDialog::showEvent(event);
    front_edit_->setFocus(Qt::OtherFocusReason);
}
