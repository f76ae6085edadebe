// The assistant's pages and the temporary data set: loading, presets, storing and the start
// and switch definitions.
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <sstream>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "cfgmanager/vq_cfg_manager_services.h"
#include "contour/con_vq4_areas.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {
// Float text of the platform's general form: whole numbers without a point.
std::string floatText(double value) {
    std::ostringstream os;
    // The default stream format keeps six significant digits, so 2000 * 0.025 becomes "50" and
    // tiny binary remainders vanish. StoreRestart depends on this when it compares the text with
    // the stored one.
    os << value;
    return os.str();
}

// The number of an edit in the operator's notation, or in the plain C notation.
double editNumber(const QLineEdit* edit) {
    bool ok = false;
    // The system notation goes first, as the same text can mean different numbers: with German
    // settings "2.000" is two thousand, in C notation it is two.
    double v = QLocale::system().toDouble(edit->text().trimmed(), &ok);
    if (!ok) v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // Neither StoreRestart nor StoreMinViolations catches this, so StoreConfiguration ends at that
    // point, with the parameters before it already written to the temporary set.
    if (!ok) throw std::invalid_argument("no number in " + edit->objectName().toStdString());
    return v;
}

bool parseWord(const std::string& text, uint16_t& value) {
    try {
        size_t used = 0;
        // stol throws on text without a number and on values out of range; both end as false with
        // value untouched. Text after the number is ignored, so "50 x" gives 50.
        const long v = std::stol(text, &used);
        if (used == 0) return false;
        value = static_cast<uint16_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

void messageBox(const std::string& caption, const std::string& text, SystemDialogs::Icon icon,
                SystemDialogs::Modality modality) {
    SystemDialogs::MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    request.modality = modality;
    SystemDialogs::ShowMessage(request);
}
}  // namespace

// --- access to the manager -----------------------------------------------------------------

const VqCfgConfigLayout::Parameter* TAssistConfigDialog::LayoutParameter(
    const std::string& name) const {
    // May be null, either without a manager or for a name the layout lacks, so callers test it
    // before use.
    return manager_ ? manager_->GetLayout().FindParameter(name) : nullptr;
}

// Reads from the temporary data set, as WriteParameter writes to it. A value stored earlier in the
// same run is therefore seen at once, which StoreApplication makes use of.
bool TAssistConfigDialog::ReadParameter(const std::string& name, std::string& out) const {
    return manager_ && manager_->GetParameter(name, out, VqCfgConfigManager::TemporaryDataId());
}

void TAssistConfigDialog::WriteParameter(const std::string& name, const std::string& value) {
    if (manager_) manager_->SetParameter(name, value, VqCfgConfigManager::TemporaryDataId());
}

bool TAssistConfigDialog::IsReadOnly(const std::string& name) const {
    // Without a manager everything counts as read-only, so the store methods that ask first give
    // up before they need it.
    return !manager_ || manager_->IsParameterReadOnly(LayoutParameter(name));
}

bool TAssistConfigDialog::IsLocked(const QWidget* control) const {
    return std::find(read_only_.begin(), read_only_.end(), control) != read_only_.end();
}

// The level may have fallen since the pages were loaded (another scanner on the line sets it
// back); a control locked at loading was never the operator's to change.
bool TAssistConfigDialog::MayStore(const std::string& name, const QWidget* control) {
    if (!IsReadOnly(name)) return true;
    const VqCfgConfigLayout::Parameter* p = LayoutParameter(name);
    // Only a refusal the operator could not foresee is noted, once per parameter, in not_taken_. A
    // locked control is passed over silently.
    if (p && !IsLocked(control)) {
        const std::string shown = parameterTreePath(*p);
        if (std::find(not_taken_.begin(), not_taken_.end(), shown) == not_taken_.end())
            not_taken_.push_back(shown);
    }
    return false;
}

// field is the number of a single field, not of a couple: couple k consists of 2k-2 and 2k-1.
// Without a manager the name is empty.
std::string TAssistConfigDialog::SFName(int field) const {
    return manager_ ? manager_->FormatSFName(static_cast<uint16_t>(field), true) : std::string();
}

void TAssistConfigDialog::SetEditText(QLineEdit* edit, const QString& text, bool modified) {
    edit->setText(text);
    // Must follow setText, because Qt clears the modified mark whenever the text is set from code.
    edit->setModified(modified);
}

void TAssistConfigDialog::SetEditText(QLineEdit* edit, const QString& text) {
    // A text set by the program leaves the edit's modified mark as it was.
    SetEditText(edit, text, edit->isModified());
}

void TAssistConfigDialog::SelectItem(QComboBox* box, int index, bool* changed) {
    // A preset for an item the box does not have changes neither the selection nor the flag.
    // Otherwise the flag is set even if the item was already selected.
    if (index >= box->count()) return;
    box->setCurrentIndex(index);
    if (changed) *changed = true;
}

// --- loading -------------------------------------------------------------------------------

void TAssistConfigDialog::WriteSelectionValue(std::ostream& os, const std::string& shownText,
                                              const VqCfgConfigLayout::Parameter* parameter) const {
    // Goes from the shown, translated text back to the number of the item; the first item with
    // that text wins. No match, a null parameter or an exception gives "0", so a caller that must
    // tell this from a real 0 has to check for a match first, as StoreCombo does.
    try {
        if (parameter)
            for (const auto* item : parameter->GetMembers())
                if (LangReader::GetText("CONFIGURATION", item->GetFullName()) == shownText) {
                    os << item->GetCount();
                    return;
                }
    } catch (...) {
    }
    os << "0";
}

void TAssistConfigDialog::LoadEdit(const EditBinding& binding) {
    std::string value;
    if (!ReadParameter(binding.parameter, value)) return;
    // Texts are kept padded with zero bytes to their length.
    value = value.substr(0, value.find('\0'));
    // Loaded texts are marked unmodified, because StoreEdit writes only what is marked as
    // modified.
    SetEditText(binding.edit, vclFromCp1252(value), false);
    // For a text parameter GetCount is its length and limits the typing. For the members of a
    // selection the same call gives the stored number of the item.
    if (binding.kind == EditKind::Text)
        if (const auto* p = LayoutParameter(binding.parameter))
            binding.edit->setMaxLength(static_cast<int>(p->GetCount()));
}

void TAssistConfigDialog::LoadCombo(const ComboBinding& binding) {
    std::string value;
    if (!ReadParameter(binding.parameter, value)) return;
    const auto* parameter = LayoutParameter(binding.parameter);
    if (!parameter) return;
    binding.box->clear();
    // Stays -1 when no item has the stored number. The box then shows no selection instead of a
    // wrong one.
    int chosen = -1;
    int i = 0;
    for (const auto* item : parameter->GetMembers()) {
        binding.box->addItem(vclLangText("CONFIGURATION", item->GetFullName()));
        // The last matching item wins.
        if (std::to_string(item->GetCount()) == value) chosen = i;
        ++i;
    }
    binding.box->setCurrentIndex(chosen);
}

// Fills two boxes in step: the visible applications and, at the same index, their resolution
// texts. An application the device does not offer is left out of both, which is why the index is
// counted in shown and not taken from the layout.
void TAssistConfigDialog::LoadApplication(uint16_t restart) {
    std::string value;
    if (!ReadParameter("sk-data.application", value)) return;
    const auto* parameter = LayoutParameter("sk-data.application");
    if (!parameter) return;
    sk_application_->clear();
    sk_app_resolution_mem_->clear();
    int shown = 0;
    std::string storedLabel;
    bool found = false;
    for (const auto* item : parameter->GetMembers()) {
        const std::string id = item->GetFullName();
        const std::string itemValue = std::to_string(item->GetCount());
        const std::string t = LangReader::GetText("CONFIGURATION", id);
        // Remembered before the availability test, so that the message below can name a stored
        // application that is not offered.
        if (itemValue == value) storedLabel = t;
        // Without a usable status each application is offered.
        bool offered = true;
        try {
            auto status = MscSingleInstance<StsInfoBase>::GetUser();
            if (auto* vq = dynamic_cast<StsVQInfo*>(status.Get()))
                offered = vq->IsApplicationAvailable(static_cast<int>(item->GetCount()));
        } catch (...) {
        }
        if (!offered) continue;
        sk_application_->addItem(vclFromCp1252(t));
        sk_app_resolution_mem_->addItem(vclLangDescription("CONFIGURATION", id));
        if (itemValue == value) {
            found = true;
            // The selection has to be set before the presets run, since they copy the current
            // index to the resolution box, whose entry was added just above.
            sk_application_->setCurrentIndex(shown);
            uint16_t code = 0;
            parseWord(value, code);
            ApplyApplicationPresets(code, restart, false);
        }
        if (item->GetCount() == 13) application13_available_ = true;
        ++shown;
    }
    // Reached when the stored application is unknown or not offered. No presets have run then, and
    // the selection is cleared.
    if (!found) {
        sk_application_->setCurrentIndex(-1);
        messageBox(
            LangReader::GetDescription("MESSAGE_MAINPANEL", "MSG_ERROR_LOAD_CONFIG_DATA"),
            LangReader::GetText("MESSAGE_MAINPANEL", "msg-incompatible-application") + "\n\n" +
                LangReader::GetDescription("MESSAGE_MAINPANEL", "msg-incompatible-application") +
                storedLabel,
            SystemDialogs::Icon::Error, SystemDialogs::Modality::System);
    }
    FitApplicationBox();
}

void TAssistConfigDialog::LoadMinViolations(QLineEdit* edit, const char* parameter) {
    std::string value;
    if (!ReadParameter(parameter, value)) return;
    uint16_t steps = 0;
    if (!parseWord(value, steps)) return;
    // The data set counts in steps of 40, the edit shows the product: a stored 4 appears as 160.
    // StoreMinViolations goes back with the factor 0.025.
    SetEditText(edit, QString::number(static_cast<uint16_t>(steps * 40)), false);
}

// Turns words with one bit per field into rows with one bit per couple, using only the even
// fields: the word 21 (bits 0, 2 and 4) becomes the row 7 (bits 0, 1 and 2). The bits are added to
// definition_rows_ without clearing it, so the rows must be zero beforehand.
void TAssistConfigDialog::LoadDefinitions() {
    for (int j = 0; j < switch_rows_; ++j) {
        std::string value;
        if (!ReadParameter(SFName(2 * j) + ".switch_definition", value)) continue;
        uint16_t word = 0;
        if (!parseWord(value, word)) continue;
        for (int m = 0; m < switch_columns_; ++m)
            if (word & (1u << (2 * m)))
                definition_rows_[static_cast<size_t>(j)] |= static_cast<uint16_t>(1u << m);
    }
    ShowDefinitions();
}

void TAssistConfigDialog::LoadSpeedGrid() {
    const QSignalBlocker quiet(speed_grid_);
    for (int column = 1; column <= 2; ++column) {
        const std::string prefix = column == 1 ? "sk-data.m.speed_sf" : "sk-data.m.brakedist_sf";
        for (int r = 1; r < speed_grid_->rowCount(); ++r) {
            std::string value;
            if (ReadParameter(prefix + std::to_string(r), value))
                speed_grid_->item(r, column)->setText(vclFromCp1252(value));
        }
    }
}

void TAssistConfigDialog::LoadConfiguration() {
    // Takes loading_ back on every way out, including an exception from one of the loads.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{loading_};
    loading_ = true;
    // Both helpers use the result of the lookup without testing it, so a control passed to them
    // must have an entry in the bindings.
    auto edit = [this](QLineEdit* e) { LoadEdit(*FindEdit(e)); };
    auto box = [this](QComboBox* b) { LoadCombo(*FindCombo(b)); };
    edit(nsk_name_);
    edit(nsk_description_);
    edit(nsk_output_start_);
    edit(nsk_output_stop_);
    edit(nsk_output_resolution_);
    box(nsk_baudrate_);
    box(nsk_alarm_signaling_);
    box(sk_starting_type_);
    // 255 stands for a manual restart. It is also the answer when the parameter is missing or is
    // no number.
    uint16_t restart = 255;
    std::string value;
    if (ReadParameter("sk-data.psf_wa_time", value) && !parseWord(value, restart)) restart = 255;
    // Comes before the minimum violations because the presets of an application may put their own
    // text into that edit. The stored value loaded next then replaces it.
    LoadApplication(restart);
    LoadMinViolations(sk_psf_min_violations_, "sk-data.psf_min_violations");
    LoadMinViolations(sk_osf_min_violations_, "sk-data.osf_min_violations");
    box(sk_dust_enable_);
    LoadDefinitions();
    box(nsk_output_motion_);
    // Only enables or disables the two dependent edits; their stored values are loaded right
    // after.
    if (nsk_output_motion_->currentIndex() >= 0) UpdateOutputMotionControls(false);
    edit(nsk_output_motion_2_);
    edit(nsk_output_motion_3_);
    edit(sk_ftsgeo_left_);
    edit(sk_ftsgeo_right_);
    edit(sk_ftsgeo_addition_);
    box(sk_ftsgeo_instpos_);
    edit(sk_osf_lead_time_);
    edit(sk_fts_response_time_);
    edit(sk_fts_brakewear_add_);
    edit(sk_fts_brakedist_add_);
    LoadSpeedGrid();
    box(sk_sf7_stop_monitoring_);
    box(sk_sf8_creeping_drive_);
    box(sk_dust_vq4_fts_speed_);
    box(sk_dust_rod_object_size_);
    edit(sk_dust_rod_object_speed_);
}

// --- presets -------------------------------------------------------------------------------

void TAssistConfigDialog::ApplyApplicationPresets(uint16_t code, uint16_t restart,
                                                  bool userChange) {
    // Labels and units are found by object name, formed from the name of the edit plus "text_" or
    // "unit_". One that does not exist is skipped.
    auto labelsOf = [this](const char* base) {
        return std::vector<QWidget*>{findChild<QWidget*>(QString(base) + "text_"),
                                     findChild<QWidget*>(QString(base) + "unit_")};
    };
    auto enableField = [&](QLineEdit* e, const char* base, bool on) {
        SetEnabled(e, on);
        for (QWidget* w : labelsOf(base))
            if (w) w->setEnabled(on);
    };
    auto radios = [this](bool manual) {
        // Both off is a state of its own, which exclusive buttons cannot hold.
        wa_manu_->setAutoExclusive(false);
        wa_auto_->setAutoExclusive(false);
        wa_manu_->setChecked(manual);
        wa_auto_->setChecked(!manual);
        wa_manu_->setAutoExclusive(true);
        wa_auto_->setAutoExclusive(true);
    };
    // Leaves the box alone if item 0 is already selected, so that the changed flag is not set for
    // nothing.
    auto startingType0 = [this] {
        if (sk_starting_type_->currentIndex() != 0)
            SelectItem(sk_starting_type_, 0, &starting_type_changed_);
    };

    // Starts from everything enabled, because the previous application may have locked these
    // controls. The cases below lock again what theirs requires.
    enableField(sk_psf_min_violations_, "sk_psf_min_violations_", true);
    SetEnabled(wa_manu_, true);
    SetEnabled(wa_auto_, true);
    if (userChange) {
        // Setting the mark first is enough: the two-argument SetEditText keeps it when it replaces
        // the text. StoreRestart then writes the time even if it equals the stored one.
        sk_psf_wa_time_->setModified(true);
        radios(true);
        SetEditText(sk_psf_wa_time_, "2000");
    } else if (restart == 255) {
        // With a manual restart there is no stored time to show, so 2000 is offered in case the
        // operator switches to automatic. Otherwise the stored steps are shown times 40, so 50
        // appears as 2000.
        radios(true);
        SetEditText(sk_psf_wa_time_, "2000");
    } else {
        radios(false);
        SetEditText(sk_psf_wa_time_, QString::number(static_cast<uint16_t>(restart * 40)));
    }

    switch (code) {
        // Manual restart only. The emptied time does no harm when storing, because StoreRestart
        // reads the edit only if the manual button is off.
        case 1:
            SetEditText(sk_psf_wa_time_, "");
            enableField(sk_psf_wa_time_, "sk_psf_wa_time_", false);
            radios(true);
            wa_manu_->setEnabled(false);
            wa_auto_->setEnabled(false);
            break;
        // Automatic restart with a fixed time. This holds on loading too: if the set contains
        // another time, StoreRestart finds the difference and replaces it.
        case 2:
            SetEditText(sk_psf_wa_time_, "2000");
            enableField(sk_psf_wa_time_, "sk_psf_wa_time_", false);
            radios(false);
            wa_manu_->setEnabled(false);
            wa_auto_->setEnabled(false);
            if (userChange) startingType0();
            break;
        // On loading, the 80 is only provisional, as LoadMinViolations runs afterwards. When the
        // operator picks the application, the mark makes sure the value is stored.
        case 8:
            SetEditText(sk_psf_min_violations_, "80");
            enableField(sk_psf_min_violations_, "sk_psf_min_violations_", false);
            if (userChange) sk_psf_min_violations_->setModified(true);
            break;
        case 13:
            // A configuration that is merely loaded keeps its own values; the presets belong to a
            // fresh choice of this application.
            if (!userChange) break;
            radios(false);
            SetEditText(sk_psf_wa_time_, "2000");
            startingType0();
            // The edits are marked as modified, which stores them and also makes
            // BuildAutomaticCouples treat the inputs of the field calculation as changed.
            SetEditText(sk_psf_min_violations_, "160", true);
            SetEditText(sk_ftsgeo_left_, "100", true);
            SetEditText(sk_ftsgeo_right_, "100", true);
            SetEditText(sk_ftsgeo_addition_, "200", true);
            SelectItem(sk_ftsgeo_instpos_, 2, &ftsgeo_instpos_changed_);
            SetEditText(sk_fts_response_time_, "300", true);
            SetEditText(sk_fts_brakewear_add_, "10", true);
            SetEditText(sk_fts_brakedist_add_, "10", true);
            SelectItem(sk_dust_enable_, 0, &dust_enable_changed_);
            // Item 1 is off for both boxes: BuildAutomaticCouples adds couples 7 and 8 only for
            // item 0.
            SelectItem(sk_sf7_stop_monitoring_, 1, &sf7_stop_monitoring_changed_);
            SelectItem(sk_sf8_creeping_drive_, 1, &sf8_creeping_drive_changed_);
            SetEditText(sk_osf_min_violations_, "200", true);
            SetEditText(sk_osf_lead_time_, "1500", true);
            ClearSpeedColumn(1);
            ClearSpeedColumn(2);
            if (nsk_output_motion_->currentIndex() != 0 && nsk_output_motion_->count() > 0) {
                nsk_output_motion_->setCurrentIndex(0);
                nsk_output_motion_Change();
            }
            break;
        case 160:
            if (!userChange) break;
            radios(false);
            // One step: StoreRestart turns 40 into 1.
            SetEditText(sk_psf_wa_time_, "40");
            startingType0();
            break;
        default:
            break;
    }
    // The resolution text is read from the hidden companion box, so its index has to follow the
    // application first.
    sk_app_resolution_mem_->setCurrentIndex(sk_application_->currentIndex());
    SetEditText(sk_app_resolution_, sk_app_resolution_mem_->currentText());
    // Runs last, when the switch has settled which radio button is on.
    wa_radio_button_Click();
}

void TAssistConfigDialog::UpdateOutputMotionControls(bool preset) {
    const bool on = nsk_output_motion_->currentIndex() == 0;
    SetEnabled(nsk_output_motion_2_, on);
    SetEnabled(nsk_output_motion_3_, on);
    for (const char* name : {"nsk_output_motion_2_text_", "nsk_output_motion_3_text_"})
        if (auto* l = findChild<QWidget*>(name)) l->setEnabled(on);
    // While loading, the stored values must survive, so only the enabling is done. After a change
    // by the operator both edits get fixed values, marked as modified so that StoreEdit writes
    // them.
    if (!preset) return;
    SetEditText(nsk_output_motion_2_, on ? "14" : "0", true);
    SetEditText(nsk_output_motion_3_, on ? "514" : "0", true);
}

// --- storing -------------------------------------------------------------------------------

void TAssistConfigDialog::StoreEdit(QLineEdit* edit) {
    const EditBinding* b = FindEdit(edit);
    // MayStore has to stay the last condition. It notes refused parameters for the operator, and
    // one that was not changed must not show up there.
    if (!b || !edit->isModified() || !MayStore(b->parameter, edit)) return;
    WriteParameter(b->parameter, vclToCp1252(edit->text()));
}

void TAssistConfigDialog::StoreCombo(QComboBox* box) {
    const ComboBinding* b = FindCombo(box);
    if (!b || !*b->changed || !MayStore(b->parameter, box)) return;
    const auto* parameter = LayoutParameter(b->parameter);
    if (!parameter) return;
    // A shown text that names no item changes nothing.
    const std::string shown = vclToCp1252(box->currentText());
    // Checked beforehand because WriteSelectionValue answers "0" for an unknown text, and that
    // would be stored as if it had been chosen.
    const bool matches = std::any_of(
        parameter->GetMembers().begin(), parameter->GetMembers().end(), [&](const auto* item) {
            return LangReader::GetText("CONFIGURATION", item->GetFullName()) == shown;
        });
    if (!matches) return;
    std::ostringstream os;
    WriteSelectionValue(os, shown, parameter);
    WriteParameter(parameter->GetFullName(), os.str());
}

void TAssistConfigDialog::StoreApplication() {
    if (!application_changed_) return;
    StoreCombo(sk_application_);
    // If the application could not be stored, the fields must stay as they are, since they would
    // no longer fit the application in the set.
    if (IsReadOnly("sk-data.application")) return;
    std::string value;
    // Reads back what the set now holds. The fields follow the stored application, not the text
    // shown in the box, which may have been refused.
    ReadParameter("sk-data.application", value);
    uint16_t code = 0;
    parseWord(value, code);
    AdjustFields(code, value);
}

void TAssistConfigDialog::AdjustFields(uint16_t code, const std::string& value) {
    uint16_t limitDistance = 0;
    bool haveLimit = false;
    try {
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        if (auto* vq = dynamic_cast<StsVQInfo*>(status.Get())) {
            // The status is told of the new application for every code, even if no field has to be
            // adjusted, and answers with the distance limit.
            limitDistance = vq->SetApplication(value);
            haveLimit = true;
        }
    } catch (...) {
    }
    // Without a known limit nothing is limited.
    const bool limit = (code == 32 || code == 64 || code == 128) && haveLimit && limitDistance > 0;
    // Codes 64 and 128 get both treatments, 32 only the limit and 8 only the segment.
    const bool refcont = code == 8 || code == 64 || code == 128;
    if (!limit && !refcont) return;
    // Rebuilding protective fields is a right of its own, refused without the authority module.
    if (!VqCfgManagerServices::IsActionAllowed("CHANGE_PSF")) {
        messageBox(LangReader::GetDescription("CONFIGURATIONS_DIALOG", "msg_no_right_change_psf"),
                   LangReader::GetText("CONFIGURATIONS_DIALOG", "msg_no_right_change_psf"),
                   SystemDialogs::Icon::Information, SystemDialogs::Modality::Task);
        return;
    }
    for (int i = 0; i < field_pairs_; ++i) {
        ConVQ4ConfigArea area(1);
        // Only the even, protective fields are touched; the warning fields keep their shape. A
        // field whose contour cannot be fetched is skipped.
        const auto field = static_cast<uint16_t>(2 * i);
        if (!manager_->GetContour(field, area, VqCfgConfigManager::TemporaryDataId())) continue;
        // The distances are limited first, so the segment step works on the shortened contour.
        if (limit) area.LimitDistances(limitDistance);
        if (refcont) area.RefcontSegment(area.GetStopAngle(), area.GetStartAngle());
        manager_->SetContour(SFName(field), field, area, VqCfgConfigManager::TemporaryDataId());
    }
}

void TAssistConfigDialog::StoreRestart() {
    const char* const name = "sk-data.psf_wa_time";
    // The lock of the manual button stands for the whole restart group, including the time.
    if (IsLocked(wa_manu_)) return;
    std::string current;
    // An empty text differs from each possible new value, so a parameter that could not be read is
    // written.
    if (!ReadParameter(name, current)) current.clear();
    // Manual restart is stored as 255, a time in steps of 40: 2000 * 0.025 gives "50". The edit is
    // evaluated only in the automatic case.
    const std::string next =
        wa_manu_->isChecked() ? "255" : floatText(editNumber(sk_psf_wa_time_) * 0.025);
    // The comparison catches a switch between the radio buttons, which leaves the time edit
    // unmodified.
    if ((sk_psf_wa_time_->isModified() || next != current) && MayStore(name, wa_manu_))
        WriteParameter(name, next);
}

void TAssistConfigDialog::StoreMinViolations(QLineEdit* edit, const char* parameter) {
    if (!edit->isModified() || !MayStore(parameter, edit)) return;
    // The reverse of LoadMinViolations: 160 * 0.025 is stored as "4".
    WriteParameter(parameter, floatText(editNumber(edit) * 0.025));
    WriteParameter("SK-DATA.DUMMY_MIN_VIOLATIONS", "0");
}

void TAssistConfigDialog::StoreDefinitions() {
    if (!switch_def_changed_ && !start_def_changed_) return;
    // The right is checked once, for the first field, and holds for all words written below. That
    // way the definitions are stored as a whole or not at all.
    if (!MayStore(SFName(0) + ".switch_definition", switch_def_grid_)) return;
    for (int j = 0; j < switch_rows_; ++j) {
        const std::string word = std::to_string(GetSwitchWord(j));
        // Both fields of a couple get the same word. LoadDefinitions depends on this, as it reads
        // only the even one.
        WriteParameter(SFName(2 * j) + ".switch_definition", word);
        WriteParameter(SFName(2 * j + 1) + ".switch_definition", word);
    }
    if (switch_def_changed_) WriteParameter("SK-DATA.DUMMY_SWITCH_DEF", "0");
    if (start_def_changed_) WriteParameter("SK-DATA.DUMMY_START_DEF", "0");
}

void TAssistConfigDialog::StoreSpeedGrid() {
    // The first speed stands for the whole table here, so speeds and brake distances are written
    // together or not at all.
    if (!speed_grid_changed_ || !MayStore("sk-data.m.speed_sf1", speed_grid_)) return;
    for (int column = 1; column <= 2; ++column) {
        const std::string prefix = column == 1 ? "sk-data.m.speed_sf" : "sk-data.m.brakedist_sf";
        for (int r = 1; r < speed_grid_->rowCount(); ++r)
            WriteParameter(prefix + std::to_string(r),
                           vclToCp1252(speed_grid_->item(r, column)->text()));
    }
}

void TAssistConfigDialog::StoreConfiguration() {
    // Taken from the dialog before anything is written, and used below to decide whether the
    // couples are built.
    const uint16_t code = GetApplicationCode();
    StoreEdit(nsk_name_);
    StoreEdit(nsk_description_);
    StoreEdit(nsk_output_start_);
    StoreEdit(nsk_output_stop_);
    StoreEdit(nsk_output_resolution_);
    StoreCombo(nsk_baudrate_);
    StoreCombo(nsk_alarm_signaling_);
    StoreApplication();
    StoreRestart();
    StoreCombo(sk_starting_type_);
    StoreMinViolations(sk_psf_min_violations_, "sk-data.psf_min_violations");
    StoreMinViolations(sk_osf_min_violations_, "sk-data.osf_min_violations");
    StoreCombo(sk_dust_enable_);
    StoreCombo(nsk_output_motion_);
    StoreEdit(nsk_output_motion_2_);
    StoreEdit(nsk_output_motion_3_);
    // Has to run before StoreSpeedGrid and StoreDefinitions: it may complete brake distances in
    // the grid, and it fills definition_rows_ and sets the flags they look at. It takes its inputs
    // from the controls, so the vehicle data need not be stored yet.
    if (code == 13) BuildAutomaticCouples();
    StoreEdit(sk_ftsgeo_left_);
    StoreEdit(sk_ftsgeo_right_);
    StoreEdit(sk_ftsgeo_addition_);
    StoreCombo(sk_ftsgeo_instpos_);
    StoreEdit(sk_osf_lead_time_);
    StoreEdit(sk_fts_response_time_);
    StoreEdit(sk_fts_brakewear_add_);
    StoreEdit(sk_fts_brakedist_add_);
    StoreSpeedGrid();
    StoreCombo(sk_sf7_stop_monitoring_);
    StoreCombo(sk_sf8_creeping_drive_);
    StoreDefinitions();
    StoreCombo(sk_dust_vq4_fts_speed_);
    StoreCombo(sk_dust_rod_object_size_);
    StoreEdit(sk_dust_rod_object_speed_);
}

// --- start and switch definitions ----------------------------------------------------------

void TAssistConfigDialog::ShowDefinitions() {
    // Labels of rows not in use are emptied, as the loop below writes only the first switch_rows_
    // of them.
    for (int i = switch_rows_; i < 7; ++i)
        switch_allowed_fp_labels_[static_cast<size_t>(i)]->setText("");
    bool target8 = false;
    const std::string from = LangReader::GetText("VQ4_SWITCH_DEF_DIALOG", "switch_allowed_from");
    const std::string to = LangReader::GetText("VQ4_SWITCH_DEF_DIALOG", "switch_allowed_to");
    const std::string fp = LangReader::GetText("VQ4_SWITCH_DEF_DIALOG", "fp");
    auto cell = [](QTableWidget* g, int row, int column, const char* t) {
        if (QTableWidgetItem* item = g->item(row, column)) item->setText(t);
    };
    // Row j lists the couples that couple j+1 may switch to. Row 0 and column 0 of the grid are
    // headings, hence the offset of 1. A row of 7 for couple 2 gives a label naming couples 1 and
    // 3.
    for (int j = 0; j < switch_rows_; ++j) {
        const uint16_t row = definition_rows_[static_cast<size_t>(j)];
        std::string label = from + " " + fp + std::to_string(j + 1) + " " + to + " ";
        bool any = false;
        for (int m = 0; m < switch_columns_; ++m) {
            if (!(row & (1u << m))) {
                cell(switch_def_grid_, j + 1, m + 1, "");
                continue;
            }
            cell(switch_def_grid_, j + 1, m + 1, "x");
            // The bit of the couple itself is the permission to start, not a switch, so it is left
            // out of the label.
            if (m != j) {
                if (any) label += ", ";
                label += fp + std::to_string(m + 1);
                any = true;
                if (m == 7) target8 = true;
            }
        }
        if (!any) label = LangReader::GetText("VQ4_SWITCH_DEF_DIALOG", "switch_not_allowed");
        switch_allowed_fp_labels_[static_cast<size_t>(j)]->setText(vclFromCp1252(label));
    }
    std::string start = LangReader::GetText("VQ4_SWITCH_DEF_DIALOG", "start_allowed_with") + " ";
    bool any = false;
    for (int k = 0; k < field_pairs_; ++k) {
        // Starting is read from the diagonal: couple k+1 may start if row k has bit k set. This
        // grid has no heading column, so k is used without an offset.
        if (definition_rows_[static_cast<size_t>(k)] & (1u << k)) {
            cell(start_def_grid_, 1, k, "x");
            if (any) start += ", ";
            start += fp + std::to_string(k + 1);
            any = true;
        } else {
            cell(start_def_grid_, 1, k, "");
        }
    }
    QPalette pal = start_allowed_label_->palette();
    if (!any) {
        start = LangReader::GetText("VQ4_SWITCH_DEF_DIALOG", "start_not_allowed");
        pal.setColor(QPalette::WindowText, Qt::red);
    } else {
        // The normal colour is taken from the dialog, because the label's own palette may still
        // hold the red of an earlier call.
        pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    }
    start_allowed_label_->setPalette(pal);
    start_allowed_label_->setText(vclFromCp1252(start));
    // Must come after the loop above, which has put "x" or an empty text into the diagonal cells.
    for (int i = 0; i < switch_rows_; ++i) cell(switch_def_grid_, i + 1, i + 1, "-");
    if (target8) {
        // The hint label doubles as memory: the warning appears only when couple 8 becomes a
        // target, not on each redraw while it stays one. isHidden also answers correctly while the
        // page with the label is not on display.
        if (switch_allowed_to_fp8_label_->isHidden())
            messageBox(vclToCp1252(switch_def_label_->text()),
                       LangReader::GetText("CONFIG_HINT", "sf.switch_to_fp8"),
                       SystemDialogs::Icon::Warning, SystemDialogs::Modality::Task);
        switch_allowed_to_fp8_label_->setVisible(true);
    } else {
        switch_allowed_to_fp8_label_->setVisible(false);
    }
}

void TAssistConfigDialog::ClearSpeedColumn(int column) {
    // Column 0 holds the row labels and must not be cleared.
    if (column < 1 || column >= speed_grid_->columnCount()) return;
    const QSignalBlocker quiet(speed_grid_);  // resetting is no edit of the operator
    // Input columns fall back to "0", which ReadSpeedTable accepts as an unused row, while the
    // calculated ones become empty.
    for (int r = 1; r < speed_grid_->rowCount(); ++r)
        speed_grid_->item(r, column)->setText(column <= 2 ? "0" : "");
    // The first speed set keeps the lowest valid speed.
    if (column == 1) speed_grid_->item(1, 1)->setText("200");
}
