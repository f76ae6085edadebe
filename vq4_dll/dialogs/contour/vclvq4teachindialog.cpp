/*
 * Lets the operator set the scan count, offset and angle segment of a teach-in. The members hold
 * the last accepted values: the constructor gives them defaults, LoadSettings overlays stored
 * settings that fit, and ShowValues writes them to the edits. TakeValues then asks for the right
 * again, has Validate carry the edits back into the members, and lets StoreSettings keep them for
 * next time. GetResult hands the members out together with the confirmed flag.
 */
#include "dialogs/contour/vclvq4teachindialog.h"

#include <QFont>
#include <QKeyEvent>
#include <QLocale>
#include <cmath>

#include "authority/ath_interface.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "foundation/pccfg_manager.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "VQ4_TEACH_IN_DIALOG";
constexpr int kMaxScans = 99;
constexpr int kMaxOffset = 999;

// An integer PC setting; false when there is none of that name and type.
bool readSetting(PcCfgManager& settings, const char* name, int32_t& value) {
    auto* parameter = settings.GetParameter(name);
    // Type 2 is the one read as IntegerParameter. static_cast checks nothing at run time, so this
    // test must come first; on false the caller's value is untouched.
    if (!parameter || parameter->GetType() != 2) return false;
    value = static_cast<PcCfgContainer::IntegerParameter*>(parameter)->GetValue();
    return true;
}

bool teachInAllowed() {
    try {
        return AthInterface::IsActionAllowed("TEACH-IN");
    } catch (...) {
        return false;  // without an authority module nobody holds the right
    }
}
}  // namespace

// The angle limits double as the first segment, so without usable settings the whole range is
// offered. ShowValues needs the edits and the final members, hence its place after LoadSettings.
TVq4TeachInDialog::TVq4TeachInDialog(QWidget* owner, double minAngle, double maxAngle)
    : VclValuesDialog(owner, "src\\vclvq4teachindialog.cpp"),
      min_angle_(minAngle),
      max_angle_(maxAngle),
      start_angle_(minAngle),
      stop_angle_(maxAngle) {
    setObjectName("Vq4TeachInDialog");
    setFixedSize(270, 231);

    panel_ = vclControl<QFrame>(this, "panel_", 8, 8, 254, 168);
    panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    number_scans_label_ = vclControl<QLabel>(panel_, "number_scans_label_", 12, 10, 230, 20);
    number_scans_edit_ = vclControl<QLineEdit>(panel_, "number_scans_edit_", 12, 30, 60, 24);
    offset_label_ = vclControl<QLabel>(panel_, "offset_label_", 12, 60, 230, 20);
    offset_edit_ = vclControl<QLineEdit>(panel_, "offset_edit_", 12, 80, 60, 24);
    angle_segment_label_ = vclControl<QLabel>(panel_, "angle_segment_label_", 12, 110, 230, 20);
    start_angle_edit_ = vclControl<QLineEdit>(panel_, "start_angle_edit_", 12, 130, 90, 24);
    label_ = vclControl<QLabel>(panel_, "label_", 112, 124, 24, 34);
    stop_angle_edit_ = vclControl<QLineEdit>(panel_, "stop_angle_edit_", 142, 130, 90, 24);
    AddOkCancel(QRect(8, 190, 90, 28), QRect(172, 190, 90, 28));
    number_scans_edit_->setMaxLength(2);
    offset_edit_->setMaxLength(3);
    start_angle_edit_->setMaxLength(6);
    stop_angle_edit_->setMaxLength(6);
    QFont bold = label_->font();
    bold.setBold(true);
    bold.setPointSize(20);
    label_->setFont(bold);
    label_->setText("-");
    label_->setAlignment(Qt::AlignCenter);
    QWidget::setTabOrder(number_scans_edit_, offset_edit_);
    QWidget::setTabOrder(offset_edit_, start_angle_edit_);
    QWidget::setTabOrder(start_angle_edit_, stop_angle_edit_);
    QWidget::setTabOrder(stop_angle_edit_, ok_button_);
    QWidget::setTabOrder(ok_button_, cancel_button_);

    setWindowTitle(vclLangHeadline(kSection));
    number_scans_label_->setText(vclLangText(kSection, "number_scans_label_"));
    offset_label_->setText(vclLangText(kSection, "offset_label_"));
    angle_segment_label_->setText(vclLangText(kSection, "angle_segment_label_"));
    ok_button_->setEnabled(teachInAllowed());

    LoadSettings();
    ShowValues();

    for (QLineEdit* e : {number_scans_edit_, offset_edit_, start_angle_edit_, stop_angle_edit_})
        e->installEventFilter(this);
}

TVq4TeachInDialog::~TVq4TeachInDialog() = default;

// Stops at the first setting that is absent or not an integer, so that one and those after it keep
// their defaults; a value out of range is only skipped. With nothing but a scan number of 5
// stored, the dialog offers 5 scans, offset 10 and the full angle range.
void TVq4TeachInDialog::LoadSettings() {
    try {
        auto settings = MscSingleInstance<PcCfgManager>::GetUser();
        int32_t v = 0;
        if (!readSetting(*settings.Get(), "TEACH_NUMBER_SCANS", v)) return;
        if (v >= 1 && v <= kMaxScans) number_of_scans_ = static_cast<uint16_t>(v);
        if (!readSetting(*settings.Get(), "TEACH_OFFSET", v)) return;
        if (v >= 1 && v <= kMaxOffset) scan_offset_ = static_cast<uint16_t>(v);
        if (!readSetting(*settings.Get(), "TEACH_START_ANGLE", v)) return;
        // Angles are stored as whole hundredths: 4525 stands for 45.25. The present limits may
        // differ from those it was stored under.
        if (v * 0.01 >= min_angle_ && v * 0.01 <= max_angle_) start_angle_ = v * 0.01;
        if (!readSetting(*settings.Get(), "TEACH_STOP_ANGLE", v)) return;
        if (v * 0.01 >= min_angle_ && v * 0.01 <= max_angle_) stop_angle_ = v * 0.01;
    } catch (...) {
        // No settings: the defaults stay.
    }
}

// Angles are written in the default locale, the one TakeAngle parses with, so a decimal comma
// shown here can be read back.
void TVq4TeachInDialog::ShowValues() {
    const QLocale locale;
    number_scans_edit_->setText(QString::number(number_of_scans_));
    offset_edit_->setText(QString::number(scan_offset_));
    start_angle_edit_->setText(locale.toString(start_angle_, 'g', 15));
    stop_angle_edit_->setText(locale.toString(stop_angle_, 'g', 15));
}

// The outputs are filled in either case; only the returned flag tells whether the values were
// confirmed.
uint8_t TVq4TeachInDialog::GetResult(uint16_t& numberOfScans, uint16_t& scanOffset,
                                     double& startAngle, double& stopAngle) const {
    numberOfScans = number_of_scans_;
    scanOffset = scan_offset_;
    startAngle = start_angle_;
    stopAngle = stop_angle_;
    return Confirmed();
}

void TVq4TeachInDialog::ShowWarning(const char* id) {
    SystemDialogs::MessageRequest box;
    box.caption = vclToCp1252(windowTitle());
    box.text = LangReader::GetText(kSection, id);
    box.icon = SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(box);
}

// Writes to value only when the number lies in 1 to maximum; otherwise the edit gets the old value
// back. Text that is no number becomes -1 and shares the warning for negative input. With a
// maximum of 99, "ab" and "-5" are not valid, 0 is out of bounds and 12 is taken.
bool TVq4TeachInDialog::TakeCount(QLineEdit* edit, int maximum, uint16_t& value) {
    bool isNumber = false;
    int n = edit->text().trimmed().toInt(&isNumber, 10);
    if (!isNumber) n = -1;
    const char* warning = nullptr;
    if (n < 0)
        warning = "msg_value_not_valid";
    else if (n >= 1 && n <= maximum)
        value = static_cast<uint16_t>(n);
    else
        warning = "msg_value_out_of_bounds";
    if (!warning) return true;
    ShowWarning(warning);
    edit->setText(QString::number(value));
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

// Works like TakeCount, with both limits included: for a range of 0 to 180, 180 is accepted and
// 180.5 is out of bounds.
bool TVq4TeachInDialog::TakeAngle(QLineEdit* edit, double& value) {
    bool isNumber = false;
    const double a = QLocale().toDouble(edit->text().trimmed(), &isNumber);
    const char* warning = nullptr;
    if (!isNumber)
        warning = "msg_value_not_valid";
    else if (a >= min_angle_ && a <= max_angle_)
        value = a;
    else
        warning = "msg_value_out_of_bounds";
    if (!warning) return true;
    ShowWarning(warning);
    edit->setText(QLocale().toString(value, 'g', 15));
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

// Stops at the first refusal, so one warning appears at a time; values accepted before it stay in
// the members. The segment is compared last because it needs both new angles, and 10 to 10 is
// refused as well.
bool TVq4TeachInDialog::Validate() {
    if (!TakeCount(number_scans_edit_, kMaxScans, number_of_scans_)) return false;
    if (!TakeCount(offset_edit_, kMaxOffset, scan_offset_)) return false;
    if (!TakeAngle(start_angle_edit_, start_angle_)) return false;
    if (!TakeAngle(stop_angle_edit_, stop_angle_)) return false;
    if (start_angle_ >= stop_angle_) {
        ShowWarning("msg_invalid_start_stop_segment");
        stop_angle_edit_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Writes the names LoadSettings reads: 45.259 times 100 is cut to 4525 and offered next time as
// 45.25.
void TVq4TeachInDialog::StoreSettings() {
    try {
        auto settings = MscSingleInstance<PcCfgManager>::GetUser();
        settings->SetIntegerParameter("TEACH_NUMBER_SCANS", number_of_scans_);
        settings->SetIntegerParameter("TEACH_OFFSET", scan_offset_);
        // Truncated toward zero: the stored angle never lies beyond the one confirmed.
        settings->SetIntegerParameter("TEACH_START_ANGLE",
                                      static_cast<int32_t>(std::trunc(start_angle_ * 100.0)));
        settings->SetIntegerParameter("TEACH_STOP_ANGLE",
                                      static_cast<int32_t>(std::trunc(stop_angle_ * 100.0)));
    } catch (...) {
        // The values are used all the same; only the offer of the next teach-in is lost.
    }
}

bool TVq4TeachInDialog::TakeValues() {
    // The level may have fallen while the window was open (another scanner on the line sets it
    // back): then nothing is taken, not even the values offered next time.
    if (!teachInAllowed()) {
        ShowWarning("msg_no_right_teach_in");
        cancel_button_Click();
        return false;
    }
    // StoreSettings writes the members, which match the accepted edits only after Validate has
    // succeeded.
    if (!Validate()) return false;
    StoreSettings();
    return true;
}

bool TVq4TeachInDialog::eventFilter(QObject* watched, QEvent* event) {
    if (VclValuesDialog::eventFilter(watched, event)) return true;
    // Enter in an edit moves on in the tab order, never to a default button.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    // The step is made on release because the press was swallowed above. Were the focus moved on
    // the press, the release would reach the next edit and move it a second time.
    if (event->type() == QEvent::KeyRelease && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return false;
}
