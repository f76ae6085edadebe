/*
 * Connects the configuration viewer with the configuration manager. While the viewer runs, it
 * calls back here for changed parameters and for the text of its rows; the manager calls two hooks
 * for its report. Both ways sort parameters by path name into dates, switch definitions and values
 * with units, but rows read the temporary data set and the report its own. Init needs an existing
 * manager and must come before the call and return exports; done deletes the viewer.
 */
#include "vq4/vclconfig_itf.h"

#include <atomic>
#include <ostream>
#include <string>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_value_formats.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "dialogs/configuration/vclconfigdialog.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/exception_report.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

namespace {

using Parameter = VqCfgConfigLayout::Parameter;
using Manager = VqCfgVq4ConfigManager;

const char* const kSource = "src\\vclconfig_itf";
constexpr int kNoManager = -3;
// Tells the viewer that a finished text comes with the answer; an answer of 0 comes without one.
constexpr int kAnswerText = 2;

// Set as the last step of init, so that the exports which check it may use configViewer without
// testing for null.
std::atomic<bool> configDialogInitialised{false};
// Owned by this module from init to done. The callbacks take a local copy and test it, as they can
// run without going through the initialised check.
VqCfgConfigViewer* configViewer = nullptr;
// Kept for the caller; the library never calls them.
ConfigDialogHostFunction hostChangeParamFunction = nullptr;
ConfigDialogHostFunction hostFormatParamFunction = nullptr;

// Path names of the date and switch-definition parameters: the configuration's own date and
// those of protective fields 0 and 1 (the first field of every array element matches too).
bool IsDateGroup(const std::string& path, const std::string& field0, const std::string& field1) {
    // The empty test matters: a field without a name would otherwise match the bare path ".DATE".
    // If field0 were "A", the paths "SK-DATA.DATE" and "A.DATE" would match.
    return path == "SK-DATA.DATE" || (!field0.empty() && path == field0 + ".DATE") ||
           (!field1.empty() && path == field1 + ".DATE");
}

bool IsTimeGroup(const std::string& path, const std::string& field0, const std::string& field1) {
    return path == "SK-DATA.TIME" || (!field0.empty() && path == field0 + ".TIME") ||
           (!field1.empty() && path == field1 + ".TIME");
}

bool IsSwitchGroup(const std::string& path, const std::string& field0, const std::string& field1) {
    return (!field0.empty() && path == field0 + ".SWITCH_DEFINITION") ||
           (!field1.empty() && path == field1 + ".SWITCH_DEFINITION");
}

// The full name of the time word that belongs to a date word.
std::string TimeNameOf(std::string fullName) {
    // Replaces the first "DATE" only: "SK-DATA.DATE" becomes "SK-DATA.TIME", since "DATA" does not
    // match. A name without it comes back unchanged.
    const size_t at = fullName.find("DATE");
    if (at != std::string::npos) fullName.replace(at, 4, "TIME");
    return fullName;
}

struct FieldNames {
    std::string field0;
    std::string field1;
};

// Asks the manager on each use instead of keeping the names, so the groups follow the names the
// manager gives at that moment.
FieldNames FieldPaths(VqCfgConfigManager& manager) {
    return {manager.FormatSFName(0, false), manager.FormatSFName(1, false)};
}

// The text of a row whose value the viewer's list shows in its own form; false: the tree
// formats the value itself.
bool FormatRow(VqCfgConfigManager& manager, const Parameter* parameter, std::string& text) {
    const std::string path = parameter->GetPathName();
    const std::string fullName = parameter->GetFullName();
    // Rows show the temporary data set, not the one the report is written from.
    const uint8_t temporary = VqCfgConfigManager::TemporaryDataId();
    if (path == "SK-DATA.DUMMY_SWITCH_DEF" || path == "SK-DATA.DUMMY_START_DEF" ||
        path == "SK-DATA.DUMMY_MIN_VIOLATIONS") {
        // Returning true with an empty text makes the row blank; false would let the tree print
        // the raw value.
        text.clear();
        return true;
    }
    const FieldNames fields = FieldPaths(manager);
    if (IsDateGroup(path, fields.field0, fields.field1)) {
        std::string date, time;
        // A date needs both words. If either cannot be read, the tree formats the row itself.
        if (!manager.GetParameter(fullName, date, temporary) ||
            !manager.GetParameter(TimeNameOf(fullName), time, temporary))
            return false;
        // Where the time has a row of its own in the tree, the date row shows the day alone:
        // the time is shown once.
        const Parameter* timeRow = manager.FindParameterByFullName(TimeNameOf(fullName));
        text = timeRow && manager.IsParameterVisible(timeRow)
                   ? Manager::CreateDayString(date)
                   : Manager::CreateDateString(date, time);
        return true;
    }
    // A time row is formatted from its own word alone; the matching date is not needed.
    if (IsTimeGroup(path, fields.field0, fields.field1)) {
        std::string time;
        if (!manager.GetParameter(fullName, time, temporary)) return false;
        text = Manager::CreateTimeString(time);
        return true;
    }
    if (IsSwitchGroup(path, fields.field0, fields.field1)) {
        std::string word;
        if (!manager.GetParameter(fullName, word, temporary)) return false;
        text = Manager::CreateSwitchDefString(word);
        return true;
    }
    // Times and angles read as the report and the status information give them.
    if (Manager::HasUnitValue(path)) {
        std::string value;
        if (!manager.GetParameter(fullName, value, temporary)) return false;
        text = Manager::FormatUnitValue(path, value);
        return true;
    }
    return false;
}

void viewerChangeParamCallback(const Parameter* parameter) {
    vq4::Guard<int>(kSource, 0, [parameter] {
        if (!parameter || !MscSingleInstance<VqCfgConfigManager>::Exists()) return 0;
        // Each change is answered at once with kChangeOwnBox; the host's function is not asked.
        if (VqCfgConfigViewer* viewer = configViewer)
            viewer->ChangeParamReturn(VqCfgConfigViewer::kChangeOwnBox);
        return 0;
    });
}

// Answers a row in up to two steps: the finished text if FormatRow has one, then an answer of 0 in
// every case. The steps are guarded separately, so an exception while formatting cannot swallow
// the second.
void viewerFormatParamCallback(const Parameter* parameter) {
    if (!parameter || !MscSingleInstance<VqCfgConfigManager>::Exists()) return;
    VqCfgConfigViewer* viewer = configViewer;
    if (!viewer) return;
    vq4::Guard<int>(kSource, 0, [&] {
        // The manager is held only while the text is made; it is given back before the closing
        // answer.
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        std::string text;
        if (FormatRow(*manager.Get(), parameter, text))
            viewer->FormatParamReturn(kAnswerText, text);
        return 0;
    });
    // Also after a failure: the tree formats the row itself rather than leaving it out.
    vq4::Guard<int>(kSource, 0, [&] {
        viewer->FormatParamReturn(0, {});
        return 0;
    });
}

// Report texts of the date, switching, time and angle parameters.
bool reportFormatParameterHook(const Parameter* parameter, std::ostream& out) {
    if (!parameter) return false;
    try {
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        VqCfgConfigManager& manager = *user.Get();
        const std::string path = parameter->GetPathName();
        const std::string fullName = parameter->GetFullName();
        // The report chooses the data set, so its texts can differ from what the viewer's rows
        // show at the same time.
        const uint8_t dataSet = manager.GetReportDataId();
        const auto read = [&](const std::string& name) {
            std::string value;
            manager.GetParameter(name, value, dataSet);
            return value;
        };
        const FieldNames fields = FieldPaths(manager);
        if (IsDateGroup(path, fields.field0, fields.field1)) {
            // Date and time go out together in one text. Time paths have no date-like branch of
            // their own here, unlike in FormatRow. The text is complete before it is written, so
            // an exception while making it leaves no half value in the report.
            out << Manager::CreateDateString(read(fullName), read(TimeNameOf(fullName)));
            return true;
        }
        if (IsSwitchGroup(path, fields.field0, fields.field1)) {
            // Uses CreateSwitchString, which also takes the parameter, where the viewer's row is
            // made from the word alone.
            out << Manager::CreateSwitchString(parameter, read(fullName));
            return true;
        }
        if (Manager::HasUnitValue(path)) {
            out << Manager::FormatUnitValue(path, read(fullName));
            return true;
        }
    } catch (...) {
        // The report writes the value on its own; the log says why.
        reportNote("configuration report: " + parameter->GetFullName() +
                       " formatted as a plain value: " + caughtExceptionReason(),
                   kSource);
    }
    return false;
}

std::string BytesText(const DgnManager::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Device data of the report, read from the scanner while it is connected. A read that fails
// while the scanner is connected leaves its line out and says why in the log.
bool reportInfoValueHook(const std::string& key, std::string& out) {
    // Separates the two kinds of failure: before it is set, a missing module is passed over
    // silently; after it, an exception means a failed read and is logged.
    bool reading = false;
    try {
        auto base = MscSingleInstance<DgnManager>::GetUser();
        auto* dgn = dynamic_cast<DgnVQ4Manager*>(base.Get());
        if (!dgn)
            throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<DgnVQ4Manager>());
        auto statusBase = MscSingleInstance<StsInfoBase>::GetUser();
        auto* status = dynamic_cast<StsVQInfo*>(statusBase.Get());
        if (!status)
            throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<StsVQInfo>());
        out.clear();
        // Answered before the connection test, so the type appears in a report made without a
        // scanner. Both modules must exist even so.
        if (key == "typ") {
            out = "VQ4";
            return true;
        }
        // Without a connection the line is left out and nothing is logged, since reading is still
        // false.
        if (!status->IsConnected()) return false;
        reading = true;
        constexpr uint16_t kSerialNumber = 3, kSoftwareVersion = 16, kProductionComment = 4;
        if (key == "serial_number") {
            out = BytesText(dgn->ReadValue(kSerialNumber, 0));
        } else if (key == "version") {
            out = BytesText(dgn->ReadValue(kSoftwareVersion, 0));
        } else if (key == "productionComment") {
            out = BytesText(dgn->ReadValue(kProductionComment, 0));
        } else if (key == "with_dust" || key == "without_dust") {
            auto diagnosis = MscSingleInstance<DgnVQ4Diagnosis>::GetUser();
            DgnVQ4Diagnosis::DustToleranceZones zones;
            diagnosis->ReadDustToleranceZones(zones);
            // Both keys read the same zones; the key only selects which of the two lists is
            // written.
            out = DgnValueFormats::DustZoneList(zones, key == "with_dust");
        } else {
            return false;
        }
        return true;
    } catch (...) {
        // Without the diagnosis or status module there is nothing to tell.
        out.clear();
        if (reading)
            reportNote(
                "configuration report: \"" + key +
                    "\" left out, the scanner's value cannot be read: " + caughtExceptionReason(),
                kSource);
        return false;
    }
}

}  // namespace

// Builds the viewer on the existing configuration manager and hooks the report texts into that
// manager. A repeated call returns 0 and keeps the first viewer, its mode and the first host
// functions.
int initConfigDialogDLL(ConfigDialogHostFunction changeParamFunction,
                        ConfigDialogHostFunction formatParamFunction, int mode) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        if (configDialogInitialised) return 0;
        hostChangeParamFunction = changeParamFunction;
        hostFormatParamFunction = formatParamFunction;
        // The viewer and both hooks need the manager, so without one init stops with -3 and can be
        // called again later.
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return kNoManager;
        VclGuiServices::Install();
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        configViewer = new VqCfgConfigViewer(manager.Get(), &viewerChangeParamCallback,
                                             &viewerFormatParamCallback, mode);
        // Neither hook uses the viewer, so report texts do not depend on its being open.
        manager->SetFormatParameterHook(&reportFormatParameterHook);
        manager->SetInfoValueHook(&reportInfoValueHook);
        if (!configViewer) return vq4::kNotInitialised;
        configDialogInitialised = true;
        return 0;
    });
}

// Returns 0 when there is nothing to close, so it may be called repeatedly or without an init.
int doneConfigDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    if (!configDialogInitialised) return 0;
    VqCfgConfigViewer* viewer = configViewer;
    // Forgotten first: no later call may reach a half-destroyed viewer.
    configViewer = nullptr;
    configDialogInitialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [viewer] {
        delete viewer;
        return 0;
    });
}

int callConfigDialog(int mode) {
    return vq4::Export(kSource, configDialogInitialised, [mode] {
        configViewer->Show(mode);
        return 0;
    });
}

// Where the result comes from depends on the mode: printing has none and gives 0, the assistant
// has its own, and every other mode takes that of the configuration dialog. Pass the mode the
// dialog was called with.
int getConfigDialogReturn(int* result, int mode) {
    return vq4::Export(kSource, configDialogInitialised, [result, mode] {
        // A null result pointer gives the same code as a missing init.
        if (!result) return vq4::kNotInitialised;
        VqCfgConfigViewer* viewer = configViewer;
        if (mode == ConfigModePrint) {
            *result = 0;
        } else if (mode == ConfigModeAssistant) {
            *result = viewer->GetAssistResult();
        } else {
            *result = viewer->GetConfigDialog()->GetResult();
        }
        return 0;
    });
}

int setConfigDialogChangeParamReturn(int answer) {
    return vq4::Export(kSource, configDialogInitialised, [answer] {
        configViewer->ChangeParamReturn(answer);
        return 0;
    });
}

int setConfigDialogFormatParamReturn(int answer, const char* text) {
    return vq4::Export(kSource, configDialogInitialised, [answer, text] {
        // A null text is passed to the viewer as an empty one.
        configViewer->FormatParamReturn(answer, text ? std::string(text) : std::string());
        return 0;
    });
}
