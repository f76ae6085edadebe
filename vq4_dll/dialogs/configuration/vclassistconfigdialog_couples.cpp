// The field couples of a vehicle (application 13), built while the assistant stores: one
// rectangular couple per used speed set, the stop-monitoring field of couple 7, and the start
// and switch definitions of the couples in use.
#include "cfgmanager/vq_cfg_config_manager.h"
#include "cfgmanager/vq_cfg_manager_services.h"
#include "contour/con_vq4_areas.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "CONFIGURATIONS_DIALOG";

// Every box opened through this helper is task modal. A caller that passes no buttons gets a plain
// Ok box and can ignore the returned answer.
SystemDialogs::Answer box(const std::string& caption, const std::string& text,
                          SystemDialogs::Icon icon,
                          SystemDialogs::Buttons buttons = SystemDialogs::Buttons::Ok) {
    SystemDialogs::MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    // The one question here replaces fields on Yes: No is preselected.
    if (buttons == SystemDialogs::Buttons::YesNo) request.defaultButton = 1;
    request.modality = SystemDialogs::Modality::Task;
    return SystemDialogs::ShowMessage(request);
}

void errorBox(const char* id) {
    box(LangReader::GetText("MESSAGE_MAINPANEL", "ERROR-TITLE"), LangReader::GetText(kSection, id),
        SystemDialogs::Icon::Error);
}
}  // namespace

int TAssistConfigDialog::CalculateFields(CMotionControl& motion, uint16_t& count) {
    if (ReadSpeedTable(motion, count) != 0 || ReadVehicleParameters(motion) != 0 ||
        CheckSpeedTable(motion, count) != 0 || CompleteBrakeDistances(motion, count) != 0 ||
        CalculatePsfDistances(motion, count) != 0 || CalculateOsfDistances(motion, count) != 0)
        return -1;
    return 0;
}

void TAssistConfigDialog::WriteRectangle(uint16_t field, const FieldGeometry& size,
                                         uint16_t rearDepth) {
    // Even field numbers are the protective fields and get kind 1, odd ones the warning fields
    // with kind 0: field 4 gives 1, field 5 gives 0.
    ConVQ4ConfigArea area(field % 2 == 0 ? 1 : 0);
    if (!manager_->GetContour(field, area, VqCfgConfigManager::TemporaryDataId())) return;
    area.ResetDistances();
    // Clipping is off only while the rectangle is built and its rear part limited. It is turned on
    // again before the contour goes back to the manager.
    area.SetUnclipped(true);
    area.MakeRectangleContour(size.length, size.left, size.right);
    area.LimitRearPart(rearDepth);
    area.SetUnclipped(false);
    manager_->SetContour(SFName(field), field, area, VqCfgConfigManager::TemporaryDataId());
}

void TAssistConfigDialog::WriteStopMonitoringField() {
    ConVQ4ConfigArea area(1);
    // Field 12 is the even field of couple 7, because couple k owns fields 2k-2 and 2k-1. If its
    // contour cannot be fetched, nothing is written.
    if (!manager_->GetContour(12, area, VqCfgConfigManager::TemporaryDataId())) return;
    // The 4000 stays in force when the status is of another type or fetching it throws, so the
    // circle is built in those cases too.
    double radius = 4000;
    try {
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        if (auto* vq4 = dynamic_cast<StsVQ4Info*>(status.Get()))
            radius = vq4->GetEffectiveMaxPSFDistance();
    } catch (...) {
    }
    area.MakeCircleContour(radius, radius);
    area.RefcontSegment(area.GetStopAngle(), area.GetStartAngle());
    manager_->SetContour(SFName(12), 12, area, VqCfgConfigManager::TemporaryDataId());
}

// Works in two stages with different triggers: the rectangles are rebuilt when an input of the
// calculation changed, the definitions when the set of used couples may have changed. Either stage
// can run without the other.
void TAssistConfigDialog::BuildAutomaticCouples() {
    bool created = false;
    int error = 0;
    uint16_t count = 0;
    CMotionControl motion;

    // Taken before the calculation runs. Completing brake distances can set speed_grid_changed_
    // later on, which then still counts in the check before the definitions.
    const bool inputsChanged =
        sk_psf_min_violations_->isModified() || sk_osf_min_violations_->isModified() ||
        sk_ftsgeo_left_->isModified() || sk_ftsgeo_right_->isModified() ||
        sk_ftsgeo_addition_->isModified() || ftsgeo_instpos_changed_ ||
        sk_osf_lead_time_->isModified() || sk_fts_response_time_->isModified() ||
        sk_fts_brakewear_add_->isModified() || sk_fts_brakedist_add_->isModified() ||
        speed_grid_changed_ || sf7_stop_monitoring_changed_;
    if (inputsChanged) {
        // Building fields replaces protective fields: a right of its own.
        if (!VqCfgManagerServices::IsActionAllowed("CHANGE_PSF")) {
            box(LangReader::GetDescription(kSection, "msg_no_right_change_psf"),
                LangReader::GetText(kSection, "msg_no_right_change_psf"),
                SystemDialogs::Icon::Information);
        } else if (box(LangReader::GetText(kSection, "configurations_assist"),
                       LangReader::GetText(kSection, "msg_question_create_fp"),
                       SystemDialogs::Icon::Question,
                       SystemDialogs::Buttons::YesNo) == SystemDialogs::Answer::Yes) {
            // Set before the calculation, so that a failed attempt keeps its error and the speed
            // table is not read a second time below.
            created = true;
            error = CalculateFields(motion, count);
            if (error != 0) {
                errorBox("msg_error_create_fp");
            } else {
                // Speed set i owns couple i+1, thus fields 2i and 2i+1: the third set (i = 2)
                // writes fields 4 and 5. The warning field takes its rear depth from the
                // protective field, so both end at the same depth behind.
                for (int i = 0; i < count; ++i) {
                    WriteRectangle(static_cast<uint16_t>(2 * i), motion.psf[i],
                                   motion.psf[i].rear_depth);
                    WriteRectangle(static_cast<uint16_t>(2 * i + 1), motion.osf[i],
                                   motion.psf[i].rear_depth);
                }
            }
            // Item 0 of the box means on. The circle needs none of the calculated distances, and
            // it comes after the loop because i = 6 would address field 12 as well.
            if (sk_sf7_stop_monitoring_->currentIndex() == 0) WriteStopMonitoringField();
        }
    }

    if (!sf7_stop_monitoring_changed_ && !sf8_creeping_drive_changed_ && !speed_grid_changed_)
        return;
    if (!created) error = ReadSpeedTable(motion, count);
    // A count of 0 would give an empty mask and forbid every start, so the definitions are left as
    // they were.
    if (error != 0 || count == 0) {
        errorBox("msg_error_switch_fp");
        return;
    }
    switch_def_changed_ = true;
    start_def_changed_ = true;
    definition_rows_.fill(0);
    // One bit per couple in use: three speed sets give 7, stop monitoring adds bit 6 (64) for 71,
    // creeping drive adds bit 7 (128) for 199.
    uint16_t mask = static_cast<uint16_t>((1u << count) - 1);
    if (sk_sf7_stop_monitoring_->currentIndex() == 0) mask |= 1u << 6;
    // Couple 8 enters the mask as a target only. The loop below hands out rows to couples 1 to 7,
    // and each of these rows also holds its own bit, which ShowDefinitions reads as the permission
    // to start.
    if (sk_sf8_creeping_drive_->currentIndex() == 0) mask |= 1u << 7;
    // Every couple in use may start and switch to every other one in use.
    for (int k = 0; k < 7; ++k)
        if (mask & (1u << k)) definition_rows_[static_cast<size_t>(k)] = mask;
}
