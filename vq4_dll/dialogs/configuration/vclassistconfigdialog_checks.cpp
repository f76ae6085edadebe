// The assistant's field checks, change marks, restart choice, definition grids, keys and
// rights.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_number_text.h"
#include "platform/system_dialogs.h"
#include "vclconfigviewer.h"

namespace {
// Runs the assistant's interactive side: it checks typed numbers, records changes, toggles the
// start and switch definitions, moves the focus by key and keeps controls locked that the current
// rights do not allow. Widget events enter through eventFilter, which hands them to the exit
// checks and the key handlers and decides whether the widget still sees them. CheckEdit is the
// common number check, used when an edit is left and again by ValidateEdits. Both definition grids
// work on the same definition_rows_ and redraw through ShowDefinitions. The edit and combo
// bindings must be filled before these lookups find anything, and ApplyRights must run before
// SetEnabled can respect a lock.
const char* const kSection = "CONFIGURATIONS_DIALOG";

// One text id supplies both parts of the box: its description becomes the caption, its text the
// message.
void infoBox(const char* id) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetDescription(kSection, id);
    request.text = LangReader::GetText(kSection, id);
    request.icon = SystemDialogs::Icon::Information;
    request.modality = SystemDialogs::Modality::Task;
    SystemDialogs::ShowMessage(request);
}

// The mode of the viewer that opened the assistant; as assistant (1) when it cannot be asked.
int viewerMode(VqCfgConfigViewer* viewer) {
    if (viewer) return static_cast<int>(viewer->GetMode());
    return 1;
}

// A decimal comma or point whatever the machine's locale; then the forms the locales read.
bool toDouble(const QString& text, double& value) {
    if (mscReadDecimal(vclToCp1252(text), value)) return true;
    bool ok = false;
    value = QLocale::system().toDouble(text, &ok);
    if (!ok) value = QLocale::c().toDouble(text, &ok);
    return ok;
}

bool toInt(const QString& text, long long& value) {
    bool ok = false;
    value = QLocale::system().toLongLong(text, &ok);
    if (!ok) value = QLocale::c().toLongLong(text, &ok);
    return ok;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

// --- bindings and rights -------------------------------------------------------------------

const TAssistConfigDialog::EditBinding* TAssistConfigDialog::FindEdit(const QLineEdit* edit) const {
    // A linear search by widget pointer. The result points into edits_, so it is valid only as
    // long as that vector is not changed; an edit without a binding gives null, which callers must
    // test.
    for (const EditBinding& b : edits_)
        if (b.edit == edit) return &b;
    return nullptr;
}

const TAssistConfigDialog::ComboBinding* TAssistConfigDialog::FindCombo(
    const QComboBox* box) const {
    for (const ComboBinding& b : combos_)
        if (b.box == box) return &b;
    return nullptr;
}

// Rebuilds read_only_ from the rights now in force and disables what is locked. It only disables:
// a control that is no longer locked is left in its present state, and enabling it is up to a
// later SetEnabled call.
void TAssistConfigDialog::ApplyRights() {
    read_only_.clear();
    auto lock = [this](QWidget* w, const std::string& parameter) {
        if (!IsReadOnly(parameter)) return;
        read_only_.push_back(w);
        w->setEnabled(false);
    };
    for (const EditBinding& b : edits_) lock(b.edit, b.parameter);
    for (const ComboBinding& b : combos_) lock(b.box, b.parameter);
    // The radio buttons have no binding of their own, so both are tied to the restart time
    // parameter.
    lock(wa_manu_, "sk-data.psf_wa_time");
    lock(wa_auto_, "sk-data.psf_wa_time");
    // One parameter stands for a whole group here: the definition of field 0 decides for both
    // grids and their clear buttons, and the first speed value below decides for the speed table
    // and its buttons.
    const std::string definition = SFName(0) + ".switch_definition";
    for (QWidget* w : std::initializer_list<QWidget*>{
             start_def_grid_, switch_def_grid_, clear_button_start_def_, clear_button_switch_def_})
        lock(w, definition);
    for (QWidget* w : std::initializer_list<QWidget*>{speed_grid_, speed_grid_clear_button_,
                                                      speed_grid_calculate_button_})
        lock(w, "sk-data.m.speed_sf1");
}

// Code that switches a control on should come through here, because a plain setEnabled(true) would
// open a control that ApplyRights has locked. Switching off works for locked and unlocked controls
// alike.
void TAssistConfigDialog::SetEnabled(QWidget* control, bool on) {
    const bool locked =
        std::find(read_only_.begin(), read_only_.end(), control) != read_only_.end();
    control->setEnabled(on && !locked);
}

// --- exit checks ---------------------------------------------------------------------------

TAssistConfigDialog::CheckOutcome TAssistConfigDialog::CheckEdit(QLineEdit* edit, EditKind kind,
                                                                 const char* parameter) {
    // The default outcome means "nothing to report". Text edits, untouched edits and parameters
    // without a layout entry leave with it, so a loaded value is never rewritten unless the
    // operator edited it.
    CheckOutcome out;
    if (kind == EditKind::Text || !edit->isModified()) return out;
    const auto* p = LayoutParameter(parameter);
    if (!p) return out;
    // Both bounds are taken as unsigned 16-bit numbers. For a Step40 edit they count steps, not
    // milliseconds, because the comparison below happens before the multiplication by 40.
    const double lower = static_cast<uint16_t>(p->GetMinimum());
    const double upper = static_cast<uint16_t>(p->GetMaximum());
    const QString text = edit->text().trimmed();
    double number = 0;
    // Infinity and NaN must be refused here: NaN would pass both bound comparisons, and converting
    // it to an integer is undefined. The text stays as typed when it is no number.
    if (!toDouble(text, number) || !std::isfinite(number)) {
        out.number = false;
        return out;
    }
    double v = 0;
    if (kind == EditKind::Plain) {
        // Decimals are cut off without a message: 12.7 becomes 12 and notExact stays false.
        v = std::trunc(number);
    } else {
        // Multiplying by 0.025 divides by 40 to get whole steps; a remainder then rounds up. For
        // 100 ms this gives 2, the remainder 20 raises it to 3, and the edit shows 120 with
        // notExact set. For 80 ms it gives 2 with no remainder, and 80 stays.
        v = std::trunc(number * 0.025);
        long long whole = 0;
        if (!toInt(text, whole)) {
            out.number = false;
            return out;
        }
        if (whole % 40 != 0) {
            v += 1;
            out.notExact = true;
        }
    }
    // Clamped while still floating point, so no value is too large to convert.
    if (v < lower) {
        out.tooSmall = true;
        v = lower;
    }
    if (v > upper) {
        out.tooLarge = true;
        v = upper;
    }
    // The corrected value goes back into the edit even when a flag is set, and is marked as
    // modified so that it still counts as a change. A second check of the same edit therefore
    // finds 120 instead of 100 and has no rounding to report.
    const long long result = static_cast<long long>(v) * (kind == EditKind::Step40 ? 40 : 1);
    SetEditText(edit, QString::number(result), true);
    return out;
}

void TAssistConfigDialog::EditExit(QLineEdit* edit) {
    const EditBinding* b = FindEdit(edit);
    // Cleared before the early return, so that the flag describes this exit and not an earlier
    // one.
    exit_reported_ = false;
    if (!b || b->kind == EditKind::Text) return;
    const CheckOutcome out = CheckEdit(edit, b->kind, b->parameter);
    if (!out.number) {
        exit_reported_ = true;
        showIntConvertError(this);
        return;
    }
    exit_reported_ = out.tooSmall || out.tooLarge || out.notExact;
    ShowRangeMessage(this, out.tooSmall, out.tooLarge, out.notExact, edit);
}

void TAssistConfigDialog::ShowRangeMessage(QWidget* window, bool tooSmall, bool tooLarge,
                                           bool notExact, QWidget* control) {
    (void)window;
    // Remembered before the branches below clear notExact, since the focus decision needs the
    // original flags.
    const bool any = tooSmall || tooLarge || notExact;
    if (tooSmall) {
        infoBox("msg_value_to_small");
        // A bound message replaces the rounding message: once the value was clamped, the rounding
        // no longer explains what the edit shows.
        notExact = false;
    }
    if (tooLarge) {
        infoBox("msg_value_to_large");
        notExact = false;
    }
    if (notExact) infoBox("msg_value_not_exact");
    if (any && control) control->setFocus(Qt::OtherFocusReason);
}

bool TAssistConfigDialog::ValidateEdits() {
    for (const EditBinding& b : edits_) {
        // Disabled edits are passed over, so a value the operator cannot reach does not block the
        // store.
        if (b.kind == EditKind::Text || !b.edit->isEnabled() || !b.edit->isModified()) continue;
        const CheckOutcome out = CheckEdit(b.edit, b.kind, b.parameter);
        // A corrected value also stops the run, although the edit already holds a valid number:
        // the operator sees the new value first and has to confirm again.
        if (out.number && !out.tooSmall && !out.tooLarge && !out.notExact) continue;
        // Show the page of the edit, so that the focus can reach it.
        for (int tab = 1; tab <= 18; ++tab)
            if (Page(tab)->isAncestorOf(b.edit)) {
                SetPage(tab);
                SetStructureCaption(static_cast<unsigned>(tab));
                // Keeps the navigation in step with the page just shown: page 10 has no way
                // forward and page 7 no way back. Hidden buttons are left alone.
                if (forward_button_->isVisible()) {
                    forward_button_->setEnabled(tab != 10);
                    backward_button_->setEnabled(tab != 7);
                }
            }
        if (!out.number) {
            showIntConvertError(this);
            b.edit->setFocus(Qt::OtherFocusReason);
        } else {
            ShowRangeMessage(this, out.tooSmall, out.tooLarge, out.notExact, b.edit);
        }
        return false;
    }
    return true;
}

// --- change handlers -----------------------------------------------------------------------

void TAssistConfigDialog::ComboChange(QComboBox* box) {
    // The binding points at the dialog's own change flag for this box, so one handler serves all
    // bound boxes; a box without a binding is ignored.
    if (const ComboBinding* b = FindCombo(box)) *b->changed = true;
}

void TAssistConfigDialog::sk_application_Change() {
    application_changed_ = true;
    // Passes 0 as restart and marks the change as the operator's, so the presets follow the newly
    // selected application.
    ApplyApplicationPresets(GetApplicationCode(), 0, true);
}

void TAssistConfigDialog::nsk_output_motion_Change() {
    output_motion_changed_ = true;
    UpdateOutputMotionControls(true);
}

void TAssistConfigDialog::wa_radio_button_Click() {
    // A checked but disabled automatic button does not open the time edit; this happens when
    // ApplyRights has locked both radio buttons.
    const bool timeOn = wa_auto_->isChecked() && wa_auto_->isEnabled();
    SetEnabled(sk_psf_wa_time_, timeOn);
    for (const char* name : {"sk_psf_wa_time_text_", "sk_psf_wa_time_unit_"})
        if (auto* w = findChild<QWidget*>(name)) w->setEnabled(timeOn);
    auto* startingText = findChild<QWidget*>("sk_starting_type_text_");
    if (!wa_manu_->isChecked()) {
        SetEnabled(sk_starting_type_, true);
        if (startingText) startingText->setEnabled(true);
        return;
    }
    // The message has to come before setCurrentIndex below, because it quotes the old selection as
    // the current text. It appears only while loading in mode 1; a click by the operator changes
    // the starting type without it.
    if (loading_ && sk_starting_type_->currentIndex() != 1 && viewerMode(viewer_) == 1) {
        // The loaded value is corrected: the operator is told which parameter changed from what
        // to what; the change is stored with OK like his own.
        const QString parameter = vclLangText("CONFIGURATION", "sk-data.starting_type");
        QString text = vclLangText(kSection, "msg_starting_type_auto_ch");
        text =
            text.arg(parameter, sk_starting_type_->currentText(), sk_starting_type_->itemText(1));
        SystemDialogs::MessageRequest request;
        request.caption = LangReader::GetDescription(kSection, "msg_starting_type_auto_ch");
        request.text = vclToCp1252(text);
        request.icon = SystemDialogs::Icon::Information;
        request.modality = SystemDialogs::Modality::Task;
        SystemDialogs::ShowMessage(request);
    }
    // Compared before the index is set, otherwise the difference would be gone and the correction
    // would not be marked for storing.
    if (sk_starting_type_->currentIndex() != 1) starting_type_changed_ = true;
    sk_starting_type_->setCurrentIndex(1);
    sk_starting_type_->setEnabled(false);
    if (startingText) startingText->setEnabled(false);
}

// --- definition grids ----------------------------------------------------------------------

void TAssistConfigDialog::ToggleStart(int column) {
    if (column < 0 || column >= field_pairs_) return;
    // The start permission of a field pair is the diagonal bit of its own row: column 2 flips bit
    // 2 (value 4) in row 2. The other bits of that row belong to the switch grid.
    definition_rows_[static_cast<size_t>(column)] ^= static_cast<uint16_t>(1u << column);
    ShowDefinitions();
}

void TAssistConfigDialog::ToggleSwitch(int column, int row) {
    // The diagonal is refused because those bits hold the start permissions. Negative values
    // arrive when the header row or column is current, since the callers subtract 1.
    if (column < 0 || column >= switch_columns_ || row < 0 || row >= switch_rows_ || column == row)
        return;
    // The row is the array index and the column the bit: row 0, column 2 flips the value 4 in
    // definition_rows_[0].
    definition_rows_[static_cast<size_t>(row)] ^= static_cast<uint16_t>(1u << column);
    ShowDefinitions();
}

void TAssistConfigDialog::start_def_grid_Click() {
    // Ignores selection events raised while the dialog itself is updating its controls.
    if (updating_) return;
    start_def_changed_ = true;
    // An arrow or tab key has moved the current cell, so this call only uses up the mark and
    // toggles nothing.
    if (key_navigation_) {
        key_navigation_ = false;
        return;
    }
    if (start_def_grid_->currentRow() == 1) ToggleStart(start_def_grid_->currentColumn());
}

void TAssistConfigDialog::switch_def_grid_Click() {
    if (updating_) return;
    switch_def_changed_ = true;
    if (key_navigation_) {
        key_navigation_ = false;
        return;
    }
    // Row 0 and column 0 of this grid are headers, so cell (1, 1) stands for index 0 in both
    // directions.
    ToggleSwitch(switch_def_grid_->currentColumn() - 1, switch_def_grid_->currentRow() - 1);
}

bool TAssistConfigDialog::start_def_grid_KeyDown(int key) {
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tab || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
        key == Qt::Key_Down)
        key_navigation_ = true;
    if (key == Qt::Key_Tab && start_def_grid_->currentColumn() == field_pairs_ - 1) {
        // The focus leaves the grid and no cell change follows to use up the mark; left set, it
        // would swallow the next real click.
        key_navigation_ = false;
        FocusNext(start_def_grid_, true);
        return true;
    }
    if (isEnter(key)) {
        ok_button_Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        cancel_button_Click();
        return true;
    }
    if (key == Qt::Key_Space) {
        // Space toggles directly instead of through the click handler, so a pending navigation
        // mark cannot suppress it.
        start_def_changed_ = true;
        if (start_def_grid_->currentRow() == 1) ToggleStart(start_def_grid_->currentColumn());
        return true;
    }
    return false;
}

bool TAssistConfigDialog::switch_def_grid_KeyDown(int key) {
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tab || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
        key == Qt::Key_Down)
        key_navigation_ = true;
    // Tab leaves the grid only from the last cell. Because of the headers the last column is
    // switch_columns_ itself, not one less as in the start grid.
    if (key == Qt::Key_Tab && switch_def_grid_->currentColumn() == switch_columns_ &&
        switch_def_grid_->currentRow() == switch_rows_) {
        key_navigation_ = false;
        FocusNext(switch_def_grid_, true);
        return true;
    }
    if (key == Qt::Key_Escape) {
        cancel_button_Click();
        return true;
    }
    if (key == Qt::Key_Space) {
        switch_def_changed_ = true;
        ToggleSwitch(switch_def_grid_->currentColumn() - 1, switch_def_grid_->currentRow() - 1);
        return true;
    }
    return false;
}

void TAssistConfigDialog::clear_button_start_def_Click() {
    start_def_changed_ = true;
    // Removes just the diagonal bits and keeps the switch permissions: row 1 with the value 7
    // becomes 5.
    for (int i = 0; i < field_pairs_; ++i)
        definition_rows_[static_cast<size_t>(i)] &= static_cast<uint16_t>(~(1u << i));
    ShowDefinitions();
}

void TAssistConfigDialog::clear_button_switch_def_Click() {
    switch_def_changed_ = true;
    // The counterpart of the start clear: the diagonal bit survives, so with four columns row 1
    // with the value 7 becomes 2.
    for (int i = 0; i < switch_rows_; ++i)
        for (int j = 0; j < switch_columns_; ++j)
            if (j != i)
                definition_rows_[static_cast<size_t>(i)] &= static_cast<uint16_t>(~(1u << j));
    ShowDefinitions();
}

// --- keys ----------------------------------------------------------------------------------

void TAssistConfigDialog::FocusNext(QWidget* from, bool tabStopOnly) {
    // The focus chain is a ring, so the walk ends when it returns to its start; if nothing
    // suitable was found, the focus stays where it is. With tabStopOnly, widgets that take the
    // focus only by click are passed over.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != this) continue;
        const Qt::FocusPolicy policy = w->focusPolicy();
        if (policy == Qt::NoFocus || (tabStopOnly && !(policy & Qt::TabFocus))) continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void TAssistConfigDialog::winControl_KeyUp(QWidget* sender, int key) {
    // Escape is the form's at its press (EscapePressed): its release would cancel a second
    // time, and after the discard question it arrives here once the question is answered.
    if (isEnter(key)) FocusNext(sender, false);
}

bool TAssistConfigDialog::IsEditOrCombo(QObject* object) const {
    for (const EditBinding& b : edits_)
        if (b.edit == object) return true;
    for (const ComboBinding& b : combos_)
        if (b.box == object) return true;
    // This box is compared by pointer as well, so Enter moves on from it whether or not it has a
    // binding.
    return object == sk_app_resolution_mem_;
}

bool TAssistConfigDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // PageControl_ starts as null and is dereferenced below, so events that arrive during
    // construction must not get past this point.
    if (!sk_dust_rod_object_speed_) return VclDialogBase::eventFilter(watched, event);  // building
    // Tabs cannot change the page: only the navigation buttons and OpenOnPage do.
    if (watched == PageControl_->tabBar() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::Wheel)) {
        // A wheel turn is swallowed silently, while a mouse press also runs the page change
        // handler.
        if (type != QEvent::Wheel) Handle([this] { PageControl_Changing(); });
        return true;
    }
    if (watched == PageControl_ && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // These Ctrl combinations are the keyboard way to switch tabs, so they are stopped like
        // the mouse.
        if (key->modifiers() & Qt::ControlModifier &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
             key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
            Handle([this] { PageControl_Changing(); });
            return true;
        }
    }
    if (type == QEvent::FocusOut && !in_exit_check_) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a popup is no exit from the edit.
        if (edit && FindEdit(edit) && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            // EditExit can open a message and put the focus back, which raises further focus
            // events; the mark keeps them from starting a nested check. The event itself still
            // goes on to the edit below.
            in_exit_check_ = true;
            Handle([&] { EditExit(edit); });
            in_exit_check_ = false;
        }
    }
    if (type == QEvent::KeyPress && (watched == start_def_grid_ || watched == switch_def_grid_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool swallow = false;
        Handle([&] {
            swallow = watched == start_def_grid_ ? start_def_grid_KeyDown(key)
                                                 : switch_def_grid_KeyDown(key);
        });
        if (swallow) return true;
    }
    // Only key presses and the loss of focus are offered to the speed table; when it reports an
    // event as handled, the grid does not see it.
    if (watched == speed_grid_ && (type == QEvent::KeyPress || type == QEvent::FocusOut) &&
        SpeedGridEvent(event))
        return true;
    // Enter acts on release here and moves the focus on, which in turn runs the exit check of the
    // edit being left.
    if (type == QEvent::KeyRelease && IsEditOrCombo(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* sender = static_cast<QWidget*>(watched);
        Handle([&] { winControl_KeyUp(sender, key); });
    }
    return VclDialogBase::eventFilter(watched, event);
}
