// Serial-port settings and the PC communication settings dialog.

#include "app/pc_config.h"

#include <string>

#include "app/hmi_message.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/program_session.h"
#include "library/library.h"

namespace {

// This module's state of the running pass.
struct PcConfigState {
    // Port that could not be opened, 0 for none; funcShowComFailure clears it when it reads it.
    int com_failure_port = 0;
};

PcConfigState& st() {
    return session().state<PcConfigState>();
}

// An out-of-range value is replaced by the fallback, not clamped: a stored COM of 65 gives 1,
// while 64 is still accepted.
int readInt(const char* name, int fallback, int low, int high, bool checkRange) {
    int value = 0;
    if (hmiLibrary().settings.readInt(name, &value) != 0) return fallback;
    if (checkRange && (value < low || value > high)) return fallback;
    return value;
}

}  // namespace

int funcGetCom() {
    return readInt("COM", kDefaultCom, 1, 64, true);
}

int funcGetBaudrate() {
    return readInt("BAUDRATE", kDefaultBaudrate, 4800, 768000, true);
}

int funcGetComtype() {
    // The two zeros are no limits: with checkRange false, whatever integer is stored is returned.
    return readInt("COMTYPE", kDefaultComtype, 0, 0, false);
}

int funcCallPcConfigDialog(int atStart) {
    ProgramLibrary& lib = hmiLibrary();
    int port = funcGetCom();
    int baudRate = funcGetBaudrate();
    int lineType = funcGetComtype();
    if (lib.dialogs.initPcConfigDialog(port, baudRate, lineType) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG");
        return 0;
    }
    int result = 0;
    const int answer = lib.dialogs.callPcConfigDialog(&port, &baudRate, &lineType);
    if (answer < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG");
    } else if (answer == 1) {
        const int applied =
            lib.link.setCommParameter(static_cast<unsigned char>(port & 0xFF), baudRate, lineType);
        // At start-up a negative result is ignored and the settings are stored regardless. Later,
        // a refused set leaves the stored settings as they were, yet the function still returns 1
        // because the operator confirmed.
        if (atStart == 0 && applied < 0) {
            funcCallMessagePopup("MSG_ERROR_INIT_SERIAL_ITF");
        } else {
            hmiLibrary().settings.writeInt("COM", port);
            hmiLibrary().settings.writeInt("BAUDRATE", baudRate);
            hmiLibrary().settings.writeInt("COMTYPE", lineType);
        }
        result = 1;
    }
    // Reached on every path after a successful init, including a failed call, so each init is
    // paired with one done.
    lib.dialogs.donePcConfigDialog();
    return result;
}

void funcSetComFailurePort(int port) {
    st().com_failure_port = port;
}

void funcShowComFailure() {
    const int port = st().com_failure_port;
    // Cleared before anything is shown, so a second call without a new failure gives only the
    // general message.
    st().com_failure_port = 0;
    const std::string detail = port != 0 ? hmiLibrary().link.portFailureText(port) : std::string();
    char headline[100];
    char text[500];
    // The texts are fetched only when there is a detail to append; if either is lacking, the plain
    // popup stands in.
    if (detail.empty() || funcGetLanguageMainPanelMessage("MSG_ERROR_INIT_COM", headline,
                                                          sizeof headline, text, sizeof text) < 0) {
        funcCallMessagePopup("MSG_ERROR_INIT_COM");
        return;
    }
    funcShowMessagePanel(headline, (std::string(text) + "\n" + detail).c_str());
}

int funcPreselectOfflineDeviceType() {
    ProgramLibrary& lib = hmiLibrary();
    if (lib.link.isConnect() == 1) return 0;
    if (lib.dialogs.initPreselectOfflineDialog() < 0) return 0;
    // The dialog's outcome is not looked at: 1 means it was shown, not that a type was chosen.
    lib.dialogs.callPreselectOfflineDialog();
    lib.dialogs.donePreselectOfflineDialog();
    return 1;
}
