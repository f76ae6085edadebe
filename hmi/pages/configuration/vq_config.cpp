// The configuration page's binding of the library's configuration manager: its creation, the
// confirmation of a store, the configuration commands and the checks before a tab change or the
// end of the program (members of ConfigurationController).

#include "pages/configuration/vq_config.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/page_callbacks.h"
#include "app/pc_config.h"
#include "library/library.h"
#include "pages/configuration/configuration_controller.h"
#include "ui/ui.h"

namespace {

// Decimal text to a number; anything else is 0.
long number(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end == text ? 0 : value;
}

constexpr int kConfirmEntries = 14;
constexpr short kSafetyDataRequest = 99;
constexpr int kPathSize = 260;

// Runs f on the user-interface thread (at once when already there) and waits for it.
void onGui(const std::function<void()>& f) {
    if (uiIsGuiThread())
        f();
    else
        uiCallOnGui(f);
}

void message(const char* id) {
    onGui([id] { funcCallMessagePopup(id); });
}

bool connected(const ConfigurationLibrary& lib) {
    return lib.link.isConnect() == 1;
}

void renewTitle(const FrameServices& frame) {
    char title[200] = "";
    frame.readApplicationTitle(title, sizeof title);
    if (title[0] != 0 && frame.mainPanel() != 0)
        uiSetPanelAttribute(frame.mainPanel(), UI_ATTR_TITLE, title);
}

// Start directory of the file dialogs; empty when it cannot be read.
std::string lastConfigPath(const ConfigurationLibrary& lib) {
    char directory[kPathSize] = "";
    if (lib.settings.readString("LAST_CONFIG_PATH", directory, sizeof directory) < 0)
        directory[0] = 0;
    return directory;
}

void rememberConfigPath(const ConfigurationLibrary& lib, const std::string& file) {
    char directory[kPathSize] = "";
    std::snprintf(directory, sizeof directory, "%s", file.c_str());
    funcFormatFilePath(directory);
    lib.settings.writeString("LAST_CONFIG_PATH", directory);
}

// The configuration file the operator chooses (its directory remembered); empty: cancelled.
std::string chooseConfigFile(const ConfigurationLibrary& lib) {
    const std::string start = lastConfigPath(lib);
    const std::string path =
        lib.dialogs.openFileDialog("file_open_title", "configfiles", start.c_str());
    if (!path.empty()) rememberConfigPath(lib, path);
    return path;
}

// The question before the configuration is replaced says what is true for the marks that are
// set: changes in no file and not in the scanner are lost; changes saved to a file can be opened
// again; a configuration the scanner holds is only not saved to a file. The device mark chooses
// the words offline too, though only the file mark makes the question come there.
const char* replaceQuestionId(bool device, bool file) {
    if (device && file) return "MSG_QUESTION_LOAD_CFG";
    return device ? "MSG_QUESTION_LOAD_CFG_IN_FILE" : "MSG_QUESTION_LOAD_CFG_IN_SCANNER";
}

// Before the configuration is replaced: true when nothing would be lost or the operator
// agrees to replace it.
bool mayReplaceConfiguration(const ConfigurationLibrary& lib) {
    const bool online = connected(lib);
    const bool device = lib.configuration.cfgChangedVsDevice() == 1;
    const bool file = lib.configuration.cfgChangedVsFile() == 1;
    if (!(online && device) && !file) return true;
    const char* id = replaceQuestionId(device, file);
    char headline[100] = "";
    char text[500] = "";
    if (funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, sizeof text) < -1) {
        uiMessagePopup(
            "Error load language-text",
            (std::string("Error while loading language-text for the message: ") + id).c_str());
        return false;
    }
    return lib.dialogs.confirmDialog(headline, text) == 1;
}

bool differsFromScanner(const ConfigurationLibrary& lib) {
    return connected(lib) && lib.configuration.cfgChangedVsDevice() == 1;
}

bool unsavedChanges(const ConfigurationLibrary& lib) {
    return lib.configuration.cfgChangedVsFile() == 1;
}

// An ok/cancel question of the library: 1 ok; 0 cancelled or failed (after the message).
int askOkCancel(const FrameServices& frame, const ConfigurationLibrary& lib, const char* messageId,
                const char* questionId) {
    if (lib.dialogs.initOkCancelDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_OK_CANCEL_DIALOG");
        return 0;
    }
    if (frame.mainPanel() != 0) uiSetActivePanel(frame.mainPanel());
    const int answer = lib.dialogs.callOkCancelDialog(messageId, questionId);
    lib.dialogs.doneOkCancelDialog();
    if (answer < 0) funcCallMessagePopup("MSG_ERROR_CALL_OK_CANCEL_DIALOG");
    return answer == 1 ? 1 : 0;
}

// The serial settings dialog of the assistant: true when the operator confirmed (the settings
// are applied, and stored when they could be applied); false ends the assistant.
bool assistSerialSettings(const ConfigurationLibrary& lib) {
    int port = funcGetCom();
    int baud = funcGetBaudrate();
    int type = funcGetComtype();
    if (lib.dialogs.initPcConfigDialog(port, baud, type) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG");
        return false;
    }
    const int chosen = lib.dialogs.callPcConfigDialog(&port, &baud, &type);
    bool confirmed = false;
    if (chosen < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG");
    } else if (chosen == 1) {
        confirmed = true;
        if (lib.link.setCommParameter(static_cast<unsigned char>(port), baud, type) < 0) {
            funcCallMessagePopup("MSG_ERROR_INIT_SERIAL_ITF");
        } else {
            lib.settings.writeInt("COM", port);
            lib.settings.writeInt("BAUDRATE", baud);
            lib.settings.writeInt("COMTYPE", type);
        }
    }
    lib.dialogs.donePcConfigDialog();
    return confirmed;
}

// The wait for the link: 11 steps of 400 ms under a progress window, off the user-interface
// thread so the windows keep painting.
void waitForConnection(const ConfigurationLibrary& lib) {
    lib.dialogs.initProgress("WAIT_FOR_CONNECTION");
    uiRunLongCall([&lib] {
        for (int step = 0; step <= 10; ++step) {
            lib.system.sleep(400);
            lib.dialogs.setProgress(step * 10);
        }
        return 0;
    });
    lib.dialogs.doneProgress();
}

// Until a scanner is connected or the operator gives up; true when connected.
bool assistConnection(const FrameServices& frame, const ConfigurationLibrary& lib) {
    while (!connected(lib)) {
        if (askOkCancel(frame, lib, "message_not_connect", "question_not_connect") != 1)
            return false;
        if (!assistSerialSettings(lib)) return false;
        waitForConnection(lib);
        if (connected(lib)) funcCyclicalProcessing();
    }
    return true;
}

char* copyText(const char* text, int* failure) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
        if (*failure == 0) *failure = -2;
        return nullptr;
    }
    std::memcpy(copy, text, size);
    return copy;
}

// Frees what the record owns (not the record itself).
void releaseRecord(CfgParameter& record) {
    for (char** text : {&record.text1, &record.text2, &record.text3, &record.text4}) {
        std::free(*text);
        *text = nullptr;
    }
    if (record.subRecords != nullptr) {
        for (unsigned int i = 0; i < record.subCount; ++i) releaseRecord(record.subRecords[i]);
        std::free(record.subRecords);
        record.subRecords = nullptr;
    }
}

// Copies into a cleared record; the first failure, 0 when all was copied.
int copyRecord(CfgParameter& to, const CfgParameter& from) {
    int failure = 0;
    to.text1 = copyText(from.text1, &failure);
    to.text2 = copyText(from.text2, &failure);
    to.text3 = copyText(from.text3, &failure);
    to.text4 = copyText(from.text4, &failure);
    to.typeCode = from.typeCode;
    to.subCount = from.subCount;
    to.flagByte = from.flagByte;
    to.subRecords = nullptr;
    if (failure != 0 || from.typeCode != 7 || from.subCount == 0) return failure;
    auto* subs = static_cast<CfgParameter*>(std::calloc(from.subCount, sizeof(CfgParameter)));
    if (subs == nullptr) return -3;
    to.subRecords = subs;
    for (unsigned int i = 0; i < from.subCount && failure == 0; ++i) {
        if (from.subRecords == nullptr) break;
        failure = copyRecord(subs[i], from.subRecords[i]);
    }
    return failure;
}

// A held copy of a request of the configuration dialogs, made anew for each request.
void holdCopy(CfgParameter*& held, unsigned char& flag, const CfgParameter* request) {
    funcDeleteCfgParameter(&held);
    held = new (std::nothrow) CfgParameter{};
    flag = 0;
    if (held == nullptr) return;
    if (funcCopyCfgParameter(&held, request) != 0) {
        funcDeleteCfgParameter(&held);
        return;
    }
    flag = 1;
}

}  // namespace

void ConfigurationController::tellRefusal() {
    message("MSG_CANCEL_ECHO_CONFIG_DATA");
    st().refusal_told = true;
}

// The echo of the safety data as a whole; the dialog module is closed on every path, so a
// failed confirmation never leaves the next one refused unseen.
int ConfigurationController::confirmSafetyData() {
    const ConfigurationLibrary& lib = lib_;
    const int shown = lib.dialogs.echoDialog(4, "sk-data");
    lib.dialogs.doneEchoDialog();
    if (shown > 0) return 1;
    if (shown == 0) tellRefusal();
    return 0;
}

// The echo of each requested PSF (even entries equal to 1), one after the other; the first
// refusal ends the series.
int ConfigurationController::confirmFields(const std::array<short, kConfirmEntries>& request) {
    int requested = 0;
    int confirmed = 0;
    for (int i = 0; i < kConfirmEntries; i += 2) {
        if (request[i] != 1) continue;
        ++requested;
        const int r = hmiHooks().echoPanel(i);
        if (r < 0) {
            message("MSG_ERROR_CALL_ECHO_PA");
        } else if (r == 1) {
            ++confirmed;
        } else {
            tellRefusal();
            break;
        }
    }
    return confirmed == requested ? 1 : 0;
}

// One store at a time, run off the user-interface thread; the confirmation inside it comes
// back to that thread. -1 when another store is still running.
int ConfigurationController::runStore(const std::function<int()>& store) {
    bool idle = false;
    if (!st().store_running.compare_exchange_strong(idle, true)) return -1;
    struct Release {
        std::atomic<bool>& running;
        ~Release() { running = false; }
    } release{st().store_running};
    st().echo_refused = false;
    st().refusal_told = false;
    const int r = uiRunLongCall(store);
    // 0 only: the scanner holds the data now (1 means nothing was written).
    if (r == 0)
        st().scanner_config_unknown = false;
    else if (r < 0 && !st().refusal_told)
        st().scanner_config_unknown = true;
    return r;
}

// The message of a store's result. A negative result never ends in the success message: a
// refused echo is the operator's choice, told already, and any other failure is told as one.
// 1: the library has told the operator already that nothing changed.
void ConfigurationController::tellStoreResult(int r, const char* failedId, const char* doneId) {
    if (r < 0) {
        if (!st().refusal_told) funcCallMessagePopup(failedId);
    } else if (r != 1) {
        funcCallMessagePopup(doneId);
    }
}

// The transfer of the whole configuration and its messages; the store's result.
int ConfigurationController::storeConfiguration() {
    const int r = runStore([this] { return lib_.configuration.cfgStore(); });
    tellStoreResult(r, "MSG_ERROR_TRANSFER_CONFIG_DATA", "MSG_OK_TRANSFER_CONFIG_DATA");
    if (r >= 0) renewTitle(frame_);
    return r;
}

// The not-saved question and the operator's choice; 1 when the change may go on. *shown, when
// given, tells whether the question could be shown at all.
unsigned char ConfigurationController::askNotSaved(bool transfer, bool save, bool online,
                                                   bool* shown, const char* messageId) {
    const ConfigurationLibrary& lib = lib_;
    if (shown != nullptr) *shown = false;
    if (lib.dialogs.initNotSavedDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_NOT_SAVED_DIALOG");
        return 0;
    }
    const int answer =
        lib.dialogs.callNotSavedDialog(messageId, transfer ? 1 : 0, save ? 1 : 0, online ? 1 : 0);
    if (answer < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_NOT_SAVED_DIALOG");
        lib.dialogs.doneNotSavedDialog();
        return 0;
    }
    if (shown != nullptr) *shown = true;
    unsigned char result = 0;
    switch (answer & 0x7F) {
        case 1:
            result = 1;
            break;
        case 2:
            funcStoreConfigToFile();
            result = lib.configuration.cfgChangedVsFile() == 0;
            break;
        case 3:
            funcTransferPA();
            result = !differsFromScanner(lib_);
            break;
        case 4:
            funcTransferPA();
            funcStoreConfigToFile();
            result = !differsFromScanner(lib_) && lib.configuration.cfgChangedVsFile() == 0;
            break;
        case 5:
            if (uiRunLongCall([&lib] { return lib.configuration.cfgLoadOld(); }) >= 0) {
                frame_.showFieldsOfNewConfiguration();
                result = 1;
            } else {
                funcCallMessagePopup("MSG_ERROR_LOAD_OLD_CONFIG_DATA");
            }
            break;
        default:
            break;
    }
    if ((answer & 0x80) != 0) lib.configuration.cfgSetVoteOut();
    lib.dialogs.doneNotSavedDialog();
    return result;
}

// The not-identical question and the operator's choice; 1 when the change may go on.
unsigned char ConfigurationController::askNotIdentical() {
    const ConfigurationLibrary& lib = lib_;
    if (lib.dialogs.initNotIdenticDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_NOT_IDENTIC_DIALOG");
        return 0;
    }
    const int answer = lib.dialogs.callNotIdenticDialog();
    unsigned char result = 0;
    if (answer < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_NOT_IDENTIC_DIALOG");
    } else if (answer == 1 || answer == 2) {
        if (answer == 1)
            funcFetchConfig();
        else
            funcTransferConfig(1);
        result = !differsFromScanner(lib_);
    }
    lib.dialogs.doneNotIdenticDialog();
    return result;
}

// The not-saved question about changes in no file, offering saving them only: the data are about
// to be replaced by the scanner's or can no longer be changed, so a transfer is no choice. 1 the
// changes are in a file now or the operator let them go; 0 the operator kept them; -1 the
// question could not be shown and the save dialog was offered instead.
int ConfigurationController::offerSaving(const char* messageId) {
    bool shown = false;
    const unsigned char result = askNotSaved(false, true, connected(lib_), &shown, messageId);
    if (shown) return result == 1 ? 1 : 0;
    funcStoreConfigToFile();
    return -1;
}

int ConfigurationController::hmiStoreRunning() {
    return st().store_running ? 1 : 0;
}

int funcCopyCfgParameter(CfgParameter** copy, const CfgParameter* source) {
    if (source == nullptr || copy == nullptr || *copy == nullptr) return -1;
    CfgParameter& to = **copy;
    to = CfgParameter{};
    const int r = copyRecord(to, *source);
    if (r != 0) releaseRecord(to);
    return r;
}

void funcDeleteCfgParameter(CfgParameter** copy) {
    if (copy == nullptr || *copy == nullptr) return;
    releaseRecord(**copy);
    delete *copy;
    *copy = nullptr;
}

void ConfigurationController::changeParamFunction(CfgParameter* parameter) {
    holdCopy(st().cfg_change_param_ptr, st().cfg_change_param, parameter);
    funcChangeParam();
}

void ConfigurationController::funcChangeParam() {
    lib_.dialogs.changeParamReturn(0);
    funcDeleteCfgParameter(&st().cfg_change_param_ptr);
    st().cfg_change_param = 0;
}

void ConfigurationController::formatParamFunction(CfgParameter* parameter) {
    holdCopy(st().cfg_format_param_ptr, st().cfg_format_param, parameter);
    funcFormatParam();
}

void ConfigurationController::funcFormatParam() {
    lib_.dialogs.formatParamReturn(0, "");
    funcDeleteCfgParameter(&st().cfg_format_param_ptr);
    st().cfg_format_param = 0;
}

int ConfigurationController::initVqConfigDll() {
    char path[260];
    if (funcGetConfigurationFilesPath(path, sizeof path) < 0) return -2;
    static const char kLayout[] = "/vq4cfglayout.cfg";
    if (std::strlen(path) + std::strlen(kLayout) >= sizeof path) return -2;
    std::strcat(path, kLayout);
    return lib_.configuration.initManager(path, hmiConfirmFunction, 3);
}

int ConfigurationController::doneVqConfigDll() {
    return lib_.configuration.doneManager();
}

void ConfigurationController::confirmFunction(short* flags) {
    const ConfigurationLibrary& lib = lib_;
    if (flags == nullptr) {
        lib.configuration.cfgSetConfirmation(0);
        return;
    }
    std::array<short, kConfirmEntries> request{};
    std::copy_n(flags, kConfirmEntries, request.begin());
    st().wait_for_confirmation = 1;
    int cursor = UI_CURSOR_DEFAULT;
    onGui([&] {
        cursor = uiGetMouseCursor();
        uiSetMouseCursor(UI_CURSOR_DEFAULT);
    });
    lib.dialogs.showProgress(false);

    const int answer =
        request[0] == kSafetyDataRequest ? confirmSafetyData() : confirmFields(request);
    if (answer != 1) st().echo_refused = true;
    lib.configuration.cfgSetConfirmation(answer);

    st().wait_for_confirmation = 0;
    onGui([cursor] { uiSetMouseCursor(cursor); });
    lib.dialogs.showProgress(true);
}

void funcCreateDateString(const char* timeWord, const char* dateWord, const char* year, char* out) {
    if (out == nullptr) return;
    const long time = number(timeWord);
    const long date = number(dateWord);
    const long hour = (time >> 8) & 0xFF;
    const long minute = time & 0xFF;
    const long month = (date >> 8) & 0xFF;
    const long day = date & 0xFF;
    std::snprintf(out, 28, "%02ld.%02ld.%ld %02ld:%02ld", day, month, number(year), hour, minute);
}

unsigned char ConfigurationController::funcCheckIfCfgDataChanged(int oldPanel, int newPanel, int) {
    const ConfigurationLibrary& lib = lib_;
    const bool online = connected(lib_);
    const bool mayTransfer = lib.authority.checkAction("STORE_CONFIG_TO_VQ") == 1;
    const bool maySave = lib.authority.checkAction("STORE_CONFIG_TO_FILE") == 1;
    const bool votedOut = lib.configuration.cfgVoteOut() == 1;
    // A change the operator may not act on is not reported.
    const bool transfer = online && mayTransfer && lib.configuration.cfgChangedVsDevice() == 1;
    const bool unsaved = lib.configuration.cfgChangedVsFile() == 1;
    if (!unsaved) st().offer_save_without_right = false;
    const bool save = (maySave || st().offer_save_without_right) && unsaved;

    unsigned char result = 0;
    if (oldPanel != newPanel &&
        (newPanel == frame_.configurationTab() || newPanel == frame_.protectTab()))
        result = 1;
    else if (votedOut || (!transfer && !save))
        result = 1;
    else
        result = askNotSaved(transfer, save, online);
    if (result == 1) st().offer_save_without_right = false;

    if (!differsFromScanner(lib_) && lib.configuration.cfgDataFromFile() == 0) return result;
    if (result == 1 && connected(lib_) && newPanel == frame_.measureTab() &&
        oldPanel != frame_.measureTab())
        result = askNotIdentical();
    return result;
}

int ConfigurationController::funcCheckIfCfgDataValid() {
    for (;;) {
        const int valid = lib_.configuration.cfgValid();
        if (valid == 1) return 1;
        if (valid != 2) return 0;
        funcLoadConfigFromFile();
    }
}

void ConfigurationController::funcShowConfigDialog(int mode) {
    const ConfigurationLibrary& lib = lib_;
    if (lib.dialogs.initConfigDialog(hmiConfigChangeParam, hmiConfigFormatParam, mode) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG");
        return;
    }
    if (lib.dialogs.callConfigDialog(mode) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG");
    } else {
        int result = 0;
        lib.dialogs.configDialogReturn(&result, mode);
        funcDrawAllProtectedAreas();
    }
    lib.dialogs.doneConfigDialog();
}

void ConfigurationController::funcAssistDownload(int ask) {
    const ConfigurationLibrary& lib = lib_;
    if (ask == 1 && askOkCancel(frame_, lib_, "message_request_downloadassist",
                                "question_request_downloadassist") != 1)
        return;
    if (!assistConnection(frame_, lib_)) return;
    if (funcVqDgnCompareVQID() != 1) {
        funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
        return;
    }
    // The file replaces the program's configuration as a load does.
    if (!mayReplaceConfiguration(lib_)) return;
    if (frame_.mainPanel() != 0) uiSetActivePanel(frame_.mainPanel());
    const std::string path = chooseConfigFile(lib_);
    if (path.empty()) return;
    lib_.system.takeLastErrorReason();
    if (uiRunLongCall([&] { return lib.configuration.cfgLoadFromFile(path.c_str()); }) < 0) {
        funcCallLoadFailurePopup("MSG_ERROR_LOAD_CONFIG_DATA");
        return;
    }
    frame_.showFieldsOfNewConfiguration();
    if (askOkCancel(frame_, lib_, "message_transfer_config", "question_transfer_config") != 1)
        return;
    if (!connected(lib_)) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    storeConfiguration();
}

void ConfigurationController::funcTransferConfig(int checkScanner) {
    if (!connected(lib_)) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    // Only a scanner known to be the configuration's own is written; a failed check stops too.
    if (checkScanner != 0 && funcVqDgnCompareVQID() != 1) {
        funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
        return;
    }
    storeConfiguration();
}

void ConfigurationController::funcTransferPA() {
    const ConfigurationLibrary& lib = lib_;
    if (!connected(lib_)) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    if (funcVqDgnCompareVQID() != 1) {
        funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
        return;
    }
    if (lib.configuration.cfgDataFromFile() == 1 || lib.configuration.cfgSkDataNotStored() == 1 ||
        lib.configuration.cfgNskDataNotStored() == 1) {
        // More than the fields changed: the whole configuration goes.
        funcTransferConfig(0);
    } else if (lib.dialogs.initChangedSfDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_TRANSFER_CONFIG_DATA");
    } else {
        std::array<unsigned char, kConfirmEntries> fields{};
        const int chosen = lib.dialogs.callCheckedChangedSfDialog(fields.data(), kConfirmEntries);
        lib.dialogs.doneChangedSfDialog();
        if (chosen == 1) {
            const int r = runStore([&] {
                return lib.configuration.cfgStoreCheckedSF(fields.data(), kConfirmEntries);
            });
            tellStoreResult(r, "MSG_ERROR_TRANSFER_SF_DATA", "MSG_OK_TRANSFER_SF_DATA");
        }
    }
    funcDrawAllProtectedAreas();
}

void ConfigurationController::funcFetchConfig() {
    if (!connected(lib_)) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    if (!mayReplaceConfiguration(lib_)) return;
    const int r = uiRunLongCall([this] { return lib_.configuration.loadConfig(); });
    if (r >= 0) st().scanner_config_unknown = false;
    funcCallMessagePopup(r >= 0 ? "MSG_OK_FETCH_CONFIG_DATA" : "MSG_ERROR_FETCH_CONFIG_DATA");
}

void ConfigurationController::funcLoadConfigFromFile() {
    if (!mayReplaceConfiguration(lib_)) return;
    // Offline the file is read for the device type the operator chooses.
    if (!connected(lib_)) funcPreselectOfflineDeviceType();
    const std::string path = chooseConfigFile(lib_);
    if (path.empty()) return;
    lib_.system.takeLastErrorReason();
    const int r = uiRunLongCall([&] { return lib_.configuration.cfgLoadFromFile(path.c_str()); });
    if (r < 0) {
        funcCallLoadFailurePopup("MSG_ERROR_LOAD_CONFIG_DATA");
        return;
    }
    funcCallMessagePopup("MSG_OK_LOAD_CONFIG_DATA");
    frame_.showFieldsOfNewConfiguration();
}

void ConfigurationController::funcStoreConfigToFile() {
    const std::string start = lastConfigPath(lib_);
    const std::string path =
        lib_.dialogs.saveFileDialog("file_save_title", "configfiles", start.c_str());
    if (path.empty()) return;
    rememberConfigPath(lib_, path);
    const int r = uiRunLongCall([&] { return lib_.configuration.cfgStoreToFile(path.c_str()); });
    if (r < 0)
        funcCallMessagePopup("MSG_ERROR_SAVE_CONFIG_DATA");
    else if (r != 1)
        funcCallMessagePopup("MSG_OK_SAVE_CONFIG_DATA");
}

int ConfigurationController::funcMayReplaceConfiguration() {
    return mayReplaceConfiguration(lib_) ? 1 : 0;
}

int ConfigurationController::hmiScannerConfigUnknown() {
    return st().scanner_config_unknown ? 1 : 0;
}

void ConfigurationController::hmiScannerConfigRead() {
    st().scanner_config_unknown = false;
}

void ConfigurationController::funcOfferSaveBeforeReplace() {
    // The data go whatever the answer: cancelling only brings the question back.
    while (unsavedChanges(lib_) && offerSaving("message_config_replaced") == 0) {
    }
    st().offer_save_without_right = false;
}

void ConfigurationController::funcOfferSaveAfterLevelDrop() {
    if (!unsavedChanges(lib_)) return;
    // Kept in memory: the next question (a tab change, the end) offers saving them again.
    if (offerSaving() != 1 && unsavedChanges(lib_)) st().offer_save_without_right = true;
}

void ConfigurationController::funcRereadAfterFailedStore() {
    if (!st().scanner_config_unknown) return;
    funcOfferSaveBeforeReplace();
    const int r = uiRunLongCall([this] { return lib_.configuration.loadConfig(); });
    // A failed read leaves the mark: the next reconnection tries again.
    if (r >= 0) st().scanner_config_unknown = false;
    funcCallMessagePopup(r >= 0 ? "MSG_OK_FETCH_CONFIG_DATA" : "MSG_ERROR_FETCH_CONFIG_DATA");
}
