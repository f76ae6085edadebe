/*
 * Asks at which front, left and right distance a contour is to be cut. Each row joins a check box
 * and an edit to the flag and distance they fill, and rows_ lets one set of methods serve all
 * three. The event filter keeps a row consistent: entering an edit ticks its box, and leaving it
 * checks the value or, when it is empty, unticks the box. TakeValues() goes through all rows once
 * more, and GetCutValues() hands out what was stored. The entry check and the guard for a refused
 * exit are in ContourEntry.
 */
#include "dialogs/contour/vclcutcontourdialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <cstdlib>

#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "CONTOUR_DIALOG";

// The left edit takes the minus sign besides the five digits, so that the widest contour and
// the reset to the maximum show whole.
constexpr int kEditLength = 5;
constexpr int kLeftEditLength = 6;

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

namespace ContourEntry {

// Focus also changes when the window is deactivated or a popup opens, for instance by the message
// box of a refused value. Such a change must not tick a box or check the value a second time. The
// event has to be a FocusIn or FocusOut, as it is cast without a test.
bool MovesInsideForm(const QEvent* focusEvent) {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(focusEvent)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void ExitGuard::Refused(const QEvent* focusOut) {
    // The press that moved the focus is delivered right after the focus change.
    dropPress_ = static_cast<const QFocusEvent*>(focusOut)->reason() == Qt::MouseFocusReason;
}

// Swallows a single press and disarms itself, so the next click works normally. Without it the
// click that left a refused edit would still act on the control it hit, although the focus has
// been put back.
bool ExitGuard::DropPress(const QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !dropPress_) return false;
    dropPress_ = false;
    return true;
}

// The one box for an entry that is no whole number, shared with the assistant.
void ShowIntConvertError(QWidget* form) {
    TAssistConfigDialog::showIntConvertError(form);
}

// Reads one edit into distance and returns false when the operator has to look at it again; the
// focus is then back in the edit. Text that is no number, empty text included, leaves distance
// unchanged. A minus sign is accepted for the left row alone: -850 becomes 850 there and is
// refused in the other two.
bool Check(QWidget* form, QLineEdit* edit, Row row, uint16_t& distance) {
    bool isNumber = false;
    int value = edit->text().trimmed().toInt(&isNumber, 10);
    if (!isNumber || (row != Row::Left && value < 0)) {
        ShowIntConvertError(form);
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (row == Row::Left && value < 0) value = -value;
    // Tested while the value is still an int: 70000 cast to 16 bits first would become 4464 and
    // could pass.
    if (value > kMaxDistance) {
        SystemDialogs::MessageRequest box;
        box.caption = LangReader::GetText("MESSAGE_MAINPANEL", "ERROR-TITLE");
        box.text = LangReader::GetText(kSection, "msg_value_too_large");
        box.icon = SystemDialogs::Icon::Error;
        box.modality = SystemDialogs::Modality::System;
        SystemDialogs::ShowMessage(box);
        // The limit is put into both the result and the edit, yet the check still fails, so the
        // operator sees the changed number before it is used.
        distance = kMaxDistance;
        edit->setText(QString::number(int{kMaxDistance}));
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    distance = static_cast<uint16_t>(value);
    return true;
}

}  // namespace ContourEntry

TCutContourDialog::TCutContourDialog(QWidget* owner)
    : VclValuesDialog(owner, "src\\vclcutcontourdialog.cpp") {
    setObjectName("CutContourDialog");
    setFixedSize(294, 194);

    front_check_ = vclControl<QCheckBox>(this, "front_check_", 16, 24, 150, 24);
    front_edit_ = vclControl<QLineEdit>(this, "front_edit_", 184, 24, 90, 24);
    left_check_ = vclControl<QCheckBox>(this, "left_check_", 16, 64, 150, 24);
    left_edit_ = vclControl<QLineEdit>(this, "left_edit_", 184, 64, 90, 24);
    right_check_ = vclControl<QCheckBox>(this, "right_check_", 16, 104, 150, 24);
    right_edit_ = vclControl<QLineEdit>(this, "right_edit_", 184, 104, 90, 24);
    // Return presses OK from every row (the rows' own handling calls it); Tab walks the rows.
    AddOkCancel(QRect(16, 150, 90, 28), QRect(184, 150, 90, 28), true);
    for (QCheckBox* box : {front_check_, left_check_, right_check_})
        box->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
    for (QLineEdit* edit : {front_edit_, left_edit_, right_edit_}) edit->setMaxLength(kEditLength);
    // Has to follow the loop, which has just given this edit the shorter length too.
    left_edit_->setMaxLength(kLeftEditLength);
    QWidget::setTabOrder(front_check_, front_edit_);
    QWidget::setTabOrder(front_edit_, left_check_);
    QWidget::setTabOrder(left_check_, left_edit_);
    QWidget::setTabOrder(left_edit_, right_check_);
    QWidget::setTabOrder(right_check_, right_edit_);
    QWidget::setTabOrder(right_edit_, ok_button_);
    QWidget::setTabOrder(ok_button_, cancel_button_);

    using ContourEntry::Row;
    // The order is fixed, since CheckFrontValue(), CheckLeftValue() and CheckRightValue() use the
    // indices 0, 1 and 2. The rows point into this object, and the handlers connected below keep
    // references to them, which stay valid because rows_ is a member.
    rows_[0] = {front_check_, front_edit_, Row::Front, &front_on_, &front_distance_};
    rows_[1] = {left_check_, left_edit_, Row::Left, &left_on_, &left_distance_};
    rows_[2] = {right_check_, right_edit_, Row::Right, &right_on_, &right_distance_};

    setWindowTitle(vclLangText(kSection, "CUT_CONTOUR_DIALOG"));
    front_check_->setText(vclLangText(kSection, "front_check_"));
    left_check_->setText(vclLangText(kSection, "left_check_"));
    right_check_->setText(vclLangText(kSection, "right_check_"));

    // Also when the program ticks or unticks a box, so that box and edit stay in step.
    for (RowControls& r : rows_)
        connect(r.check, &QCheckBox::toggled, this,
                [this, &r] { Handle([this, &r] { CheckClick(r); }); });
    // Has to stay behind the creation of the controls. The filter goes on the buttons too, because
    // a press to be dropped can land on any child.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TCutContourDialog::~TCutContourDialog() = default;

// Fills in the texts without ticking a box, so a distance shown here is not yet a limit to cut at.
void TCutContourDialog::SetStartValues(int32_t front, int32_t left, int32_t right) {
    front_edit_->setText(QString::number(front));
    left_edit_->setText(QString::number(std::abs(left)));
    right_edit_->setText(QString::number(right));
}

// Hands out the stored values in either case; the result tells whether they were confirmed.
uint8_t TCutContourDialog::GetCutValues(uint8_t& frontOn, uint16_t& frontDistance, uint8_t& leftOn,
                                        uint16_t& leftDistance, uint8_t& rightOn,
                                        uint16_t& rightDistance) const {
    frontOn = front_on_;
    frontDistance = front_distance_;
    leftOn = left_on_;
    leftDistance = left_distance_;
    rightOn = right_on_;
    rightDistance = right_distance_;
    return Confirmed();
}

// Switches the row on only once its value has passed. Switching it off is left to TakeValues().
bool TCutContourDialog::CheckRow(RowControls& r) {
    if (!ContourEntry::Check(this, r.edit, r.row, *r.distance)) return false;
    *r.on = 1;
    return true;
}

bool TCutContourDialog::CheckFrontValue() {
    return CheckRow(rows_[0]);
}
bool TCutContourDialog::CheckLeftValue() {
    return CheckRow(rows_[1]);
}
bool TCutContourDialog::CheckRightValue() {
    return CheckRow(rows_[2]);
}

// Stops at the first refused row, so the operator gets one message at a time and the rows after it
// keep their earlier values. The edit of an unticked row is not read: the row is stored as off
// with the largest distance.
bool TCutContourDialog::TakeValues() {
    for (RowControls& r : rows_) {
        if (!r.check->isChecked()) {
            *r.on = 0;
            *r.distance = ContourEntry::kMaxDistance;
        } else if (!CheckRow(r)) {
            return false;
        }
    }
    return true;
}

// True means the key is used up and goes no further, so Return is not handled a second time by a
// default button.
bool TCutContourDialog::HandleKey(QObject*, int key) {
    if (key == Qt::Key_Escape) {
        cancel_button_Click();
        return true;
    }
    if (!isEnter(key)) return false;
    // OK wherever it is pressed: the values are checked row by row as a click checks them.
    ok_button_Click();
    return true;
}

// Ticking an unticked box runs CheckClick(), which sets the focus to the edit that already has it.
// For a ticked box setChecked() emits nothing.
void TCutContourDialog::EditEnter(RowControls& r) {
    r.check->setChecked(true);
}

// An emptied edit is a valid way to switch the row off. False means the value was refused and the
// focus has gone back to the edit.
bool TCutContourDialog::EditExit(RowControls& r) {
    if (!r.edit->text().isEmpty()) return CheckRow(r);
    r.check->setChecked(false);
    return true;
}

// Ticking leads into the edit, and entering the edit ticks the box. This does not go round in
// circles, because toggled is emitted only when the state really changes.
void TCutContourDialog::CheckClick(RowControls& r) {
    if (r.check->isChecked())
        r.edit->setFocus(Qt::OtherFocusReason);
    else
        r.edit->setText(QString());
}

// Gives null for a control that belongs to no row, such as the OK and cancel buttons.
TCutContourDialog::RowControls* TCutContourDialog::FindRow(QObject* control) {
    for (RowControls& r : rows_)
        if (r.check == control || r.edit == control) return &r;
    return nullptr;
}

// The order matters: a press to be dropped is stopped before anything else sees it, focus changes
// are handled without being consumed, and the base class gets the event before the row's keys do.
bool TCutContourDialog::eventFilter(QObject* watched, QEvent* event) {
    if (exitGuard_.DropPress(event)) return true;
    RowControls* r = FindRow(watched);
    const bool inForm = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                        ContourEntry::MovesInsideForm(event);
    if (r && watched == r->edit && inForm && event->type() == QEvent::FocusIn)
        Handle([&] { EditEnter(*r); });
    if (r && watched == r->edit && inForm && event->type() == QEvent::FocusOut)
        Handle([&] {
            // By now the focus is back in the edit, but if the mouse caused the exit its press is
            // still to come, so the guard is told.
            if (!EditExit(*r)) exitGuard_.Refused(event);
        });
    if (VclValuesDialog::eventFilter(watched, event)) return true;
    if (r && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool used = false;
        // The flag stays false unless HandleKey() reports the key as used, and the event then goes
        // on to the control.
        Handle([&] { used = HandleKey(watched, key); });
        return used;
    }
    return false;
}

void TCutContourDialog::showEvent(QShowEvent* event) {
    VclValuesDialog::showEvent(event);
    // Each showing starts at the first row's box, so that no edit ticks its box by itself.
    front_check_->setFocus(Qt::OtherFocusReason);
}
