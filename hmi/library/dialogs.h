#pragma once
// The library's windows: questions and message boxes, file dialogs, the progress and status
// windows, and the dialogs of configuration, contour, diagnosis, authority and settings. A
// dialog module is opened with init*, shown with call* and released with done*; negative results
// are failures.

#include <cstdint>
#include <functional>
#include <string>

#include "library/types.h"

namespace library {

struct Dialogs {
    // the library's yes/no question: 1 yes, 0 no
    std::function<int(const char* headline, const char* text)> confirmDialog;
    // file dialogs: the chosen path, empty when cancelled
    std::function<std::string(const char* titleId, const char* extensionId, const char* dir)>
        openFileDialog;
    std::function<std::string(const char* titleId, const char* extensionId, const char* dir)>
        saveFileDialog;
    // the save dialog from the program's own folder
    std::function<std::string(const char* titleId, const char* extensionId)> saveFileName;
    // progress window
    std::function<int(const char* actionId)> initProgress;
    std::function<int(int percent)> setProgress;
    std::function<int()> doneProgress;
    std::function<int(bool visible)> showProgress;
    // status window and its actions
    std::function<int(StatusMessageCallback callback)> initStatusViewer;
    std::function<int()> doneStatusViewer;
    std::function<int(const char* actionId)> beginStatusAction;
    std::function<int()> endStatusAction;
    std::function<int(unsigned short* minSF, unsigned short* maxPSF, int withButtons)>
        showStatusInfo;
    // ok/cancel question
    std::function<int()> initOkCancelDialog;
    std::function<int(const char* messageId, const char* questionId)> callOkCancelDialog;
    std::function<int()> doneOkCancelDialog;
    // PC communication settings and the offline device-type choice
    std::function<int(int port, int baudRate, int lineType)> initPcConfigDialog;
    std::function<int(int* port, int* baudRate, int* lineType)> callPcConfigDialog;
    std::function<int()> donePcConfigDialog;
    std::function<int()> initPreselectOfflineDialog;
    std::function<int()> callPreselectOfflineDialog;
    std::function<int()> donePreselectOfflineDialog;
    // language
    std::function<int(int reload)> initLanguageDialog;
    std::function<int()> callLanguageDialog;
    std::function<int()> doneLanguageDialog;
    // login, password change, password set with the super password
    std::function<int()> initAuthorityDialog;
    std::function<int()> doneAuthorityDialog;
    std::function<int()> initPasswordDialog;
    std::function<int()> donePasswordDialog;
    std::function<int()> setPasswordWithSuperPassword;
    // couple selection: the 7 choices in and out; 1 accepted, 0 not, negative failure
    std::function<int(unsigned char* couples, int count)> sfSelectDialog;
    // echo of the safety data: 1 accepted, 0 not, negative not shown; then closed
    std::function<int(int kind, const char* section)> echoDialog;
    std::function<int()> doneEchoDialog;
    // changed-field list; the checked form: 1 confirmed with the ticks in `fields`
    std::function<int()> initChangedSfDialog;
    std::function<int()> callChangedSfDialog;
    std::function<int(unsigned char* fields, int count)> callCheckedChangedSfDialog;
    std::function<int()> doneChangedSfDialog;
    // not-saved and not-identical questions
    std::function<int()> initNotSavedDialog;
    std::function<int(const char* messageId, int transfer, int save, int connected)>
        callNotSavedDialog;
    std::function<int()> doneNotSavedDialog;
    std::function<int()> initNotIdenticDialog;
    std::function<int()> callNotIdenticDialog;
    std::function<int()> doneNotIdenticDialog;
    // configuration dialogs (parameter tree, assistant, print) and the answers to their hosts
    std::function<int(ConfigHostCallback changeParam, ConfigHostCallback formatParam, int mode)>
        initConfigDialog;
    std::function<int(int mode)> callConfigDialog;
    std::function<int(int* result, int mode)> configDialogReturn;
    std::function<int()> doneConfigDialog;
    std::function<int(int answer)> changeParamReturn;
    std::function<int(int answer, const char* text)> formatParamReturn;
    // contour dialogs: points of a field, cut, print of the active field
    std::function<int()> initContourDialog;
    std::function<int(std::uint32_t area, double maxDistance)> callDefineContourDialog;
    std::function<int(std::uint32_t area)> callCutContourDialog;
    std::function<int()> doneContourDialog;
    std::function<int(std::int32_t field)> printAreaDialog;
    // teach-in parameters: 1 accepted
    std::function<int(double startAngle, double stopAngle, std::uint16_t* scans,
                      std::uint16_t* offset, double* start, double* stop)>
        teachInDialog;
    std::function<int()> doneTeachInDialog;
    // diagnosis values and error list
    std::function<int()> initDiagnosisDialog;
    std::function<int()> callDiagnosisDialog;
    std::function<int()> doneDiagnosisDialog;
    std::function<int()> initErrorListDialog;
    std::function<int()> callErrorListDialog;
    std::function<int()> doneErrorListDialog;
    std::function<int()> errorHandlerDialog;
    // version window
    std::function<int(const char* configDirectory)> initVersionDialog;
    std::function<int()> callVersionDialog;
    std::function<int()> doneVersionDialog;
};

Dialogs defaultDialogs();

}  // namespace library
