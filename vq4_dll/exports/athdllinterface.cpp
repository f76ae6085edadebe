// Interface module of the authority levels.
#include "vq4/athdllinterface.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "authority/ath_interface.h"
#include "authority/ath_maker_secrets.h"
#include "authority/ath_vq4_control.h"
#include "diagnosis/dgn_access_level.h"
#include "diagnosis/dgn_link.h"
#include "foundation/export_frame.h"
#include "foundation/msc_exit.h"
#include "foundation/startup.h"

namespace {

constexpr const char* kModule = "src\\athdllinterface";

struct Action {
    const char* name;
    uint16_t level;
};

// The rights of the commands, by minimum level, in registration order.
constexpr Action kActions[] = {
    {"CHANGE_PSF", 3},
    {"CHANGE_OSF", 3},
    {"CHANGE_PASSWORD", 3},
    {"CHANGE_PRODUCTION_PARAM", 5},
    {"CHANGE_CONFIG", 3},
    {"ASSIST_CONFIG", 3},
    {"LOAD_ERRORBUFFER_FROM_VQ", 1},
    {"CLEAR_ERRORBUFFER_AT_VQ", 5},
    {"CREATE_SERVICE_FILE", 1},
    {"DIVIDE_SERVICE_FILE", 3},
    {"LOAD_DIAGNOSIS_FROM_VQ", 3},
    {"GET_VQ_STATUS_INFO", 1},
    {"GET_DEVICESTATUS", 1},
    {"CHANGE_DIAGNOSIS", 6},
    {"STORE_SF_TO_FILE", 3},
    {"LOAD_SF_FROM_FILE", 3},
    {"STORE_CONFIG_TO_FILE", 3},
    {"LOAD_CONFIG_FROM_FILE", 2},
    {"PRINT_CONFIG", 2},
    {"SELECT_SF", 1},
    {"LOAD_CONFIG_FROM_VQ", 1},
    {"STORE_CONFIG_TO_VQ", 2},
    {"CONFIG_OPEN_TRANS", 2},
    {"TEACH-IN", 3},
    {"STORE_SF_TO_VQ", 3},
    {"LOAD_MEASURE_FROM_FILE", 1},
    {"STORE_MEASURE_TO_FILE", 1},
    {"DEFINE_PA_DISPLAY", 1},
    {"ZOOM", 1},
    {"UN-ZOOM", 1},
    {"VIEW_ALL", 1},
    {"CHANGE_AUTHORITY", 0},
    {"VIEW_PC_ERROR_LIST", 1},
    {"EXIT_PROGRAM", 0},
    {"VIEW_HELP", 0},
    {"SAVE_GRAPH", 1},
    {"SET_STANDARD_CONFIG", 3},
    {"INIT_WINDOW_MONITORING", 3},
    {"LOAD_SPW", 0},
    {"PROVE_SPW", 5},
    {"SET_PW_WITH_SPW", 0},
    {"RESET_VAQUOLEX", 3},
    {"STORE_DIAGNOSIS", 5},
    {"ENCODE_PASSWORD", 1},
    {"SET_DEVICE_TYPE", 5},
    {"SET_AUTO_REBOOT_TYPE", 5},
    {"SET_ADDITIONAL_FEATURE", 5},
};

// Held by initAuthorityDLL() and doneAuthorityDLL() for their whole run, so set-up and tear-down
// cannot overlap.
std::mutex g_mutex;
// Atomic because athGetLevelName() reads it without taking the mutex.
std::atomic<bool> g_initialised{false};
// Declared before g_control, so static destruction, which runs in reverse order, also drops the
// control first.
std::unique_ptr<AthVQ4Interface> g_interface;
std::unique_ptr<AthVQ4Control> g_control;
// Owns the text whose address athGetCurrentLevelDesc() hands to the host.
std::string g_levelDesc;

// The maker's secrets sit beside the device info file, in the configuration files.
std::string MakerSecretsPath() {
    const std::string info = Startup::GetDeviceInfoFilePath();
    if (!info.empty())
        return (std::filesystem::path(info).parent_path() / AthMakerSecrets::kFileName).string();
    // Without a device info path, the file is looked for in config_files, relative to the program.
    return Startup::ResolveProgramRelative(std::string("config_files/") +
                                           AthMakerSecrets::kFileName);
}

}  // namespace

// Answers 0 on success, -4 when already initialised and -5 without the diagnosis link; a failed
// allocation answers kNotInitialised.
int initAuthorityDLL() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised) return -4;
    // The control created below is given dgnSendAccessLevel, so the diagnosis link has to exist
    // first.
    if (!DgnLink::Exists()) return -5;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            g_interface.reset(new (std::nothrow) AthVQ4Interface());
            if (!g_interface) return vq4::kNotInitialised;
            g_control.reset(new (std::nothrow) AthVQ4Control(
                &readScannerLevelPassword, Startup::GetDeviceInfoFilePath(), true,
                MakerSecretsPath(), &dgnSendAccessLevel));
            if (!g_control) {
                // Undoes the first step, so a failed start leaves neither object behind and a
                // later call can begin afresh.
                g_interface.reset();
                return vq4::kNotInitialised;
            }
            for (const auto& action : kActions)
                g_interface->RegisterAction(action.name, action.level);
            AthInterface::SetNewAuthorityLevel(0, "", false);
            // Set only after both objects, the action table and level 0 are in place, because the
            // other exports take this flag as the sign that they may use them.
            g_initialised = true;
            // The mutex is still held here and is not recursive, so the registered function, which
            // locks it again, must not run from within this call.
            MscExit::Started(MscExit::kAuthority, [] { doneAuthorityDLL(); });
            return 0;
        },
        [] {
            // The clean-up step given to Guard() drops the control before the interface, the
            // reverse of their creation, as the normal tear-down does.
            g_control.reset();
            g_interface.reset();
        });
}

int doneAuthorityDLL() {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return vq4::kNotInitialised;
    // Cleared before the objects go, so calls arriving from now on are refused; it also stays
    // cleared if the tear-down throws.
    g_initialised = false;
    MscExit::Done(MscExit::kAuthority);
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            g_control.reset();
            g_interface.reset();
            // The pointer handed out by athGetCurrentLevelDesc() points into this string, so the
            // host must not read it after this.
            g_levelDesc.clear();
            return 0;
        },
        [] {
            g_control.reset();
            g_interface.reset();
        });
}

int athCheckAction(const char* action) {
    return vq4::Export(kModule, g_initialised, [action] {
        // A null name gets the same answer as an action that is not allowed.
        if (!action) return 0;
        return g_interface->CheckAction(action) ? 1 : 0;
    });
}

int athSetNewAuthorityLevel(unsigned short level, const char* password) {
    return vq4::Export(kModule, g_initialised, [&] {
        // A null password is passed on as an empty one.
        return AthInterface::SetNewAuthorityLevel(level, password ? password : "", true);
    });
}

int athGetNumberOfLevels() {
    return vq4::Export(kModule, g_initialised,
                       [] { return static_cast<int>(AthInterface::GetNumberOfLevels()); });
}

int athGetLevelName(unsigned short index, char* buffer, unsigned short length) {
    // A missing or empty buffer is answered with 0 before the module state is looked at. It also
    // ensures that length - 1 below cannot wrap.
    if (!buffer || length == 0) return 0;
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (!g_initialised) return vq4::kNotInitialised;
    return vq4::Guard<int>(kModule, vq4::kException, [&] {
        const std::vector<AthControl::LevelItem> levels = AthControl::GetLevelList();
        // The index counts from 0; one past the last level gets the same code as a module that is
        // not initialised.
        if (index >= levels.size()) return vq4::kNotInitialised;
        const std::string name = levels[index].GetDisplayName();
        // Longer names are cut to leave room for the final zero: with length 4, "Service" arrives
        // as "Ser".
        const size_t n = std::min<size_t>(name.size(), static_cast<size_t>(length) - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
        buffer[length - 1] = '\0';
        return 0;
    });
}

int athGetCurrentLevel() {
    return vq4::Export(kModule, g_initialised,
                       [] { return static_cast<int>(AthInterface::GetCurrentLevel()); });
}

int athGetCurrentLevelDesc(const char** text) {
    return vq4::Export(kModule, g_initialised, [text] {
        if (!text) return -3;
        // Kept in the module-wide string so that the pointer outlives this call; the next call
        // replaces the text, so the host should copy it if it needs it longer.
        g_levelDesc = AthVQ4Control::GetLevelDisplayName(AthInterface::GetCurrentLevel(),
                                                         AthControl::GetLevelList());
        *text = g_levelDesc.c_str();
        return 0;
    });
}

int athUpdateAccessLevel() {
    return vq4::Export(kModule, g_initialised, [] {
        // UpdateAccessLevel() is static and called without an object, so the existence of the
        // interface instance is tested first.
        if (!MscSingleInstance<AthInterface>::Exists()) return vq4::kNotInitialised;
        AthVQ4Interface::UpdateAccessLevel();
        return 0;
    });
}
