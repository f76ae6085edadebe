/*
 * Ties the configuration page to its command rows and passes the calls of the page interface on to
 * the functions that do the work. The constructor binds the rows to this object and the destructor
 * releases them, so commands reach the page only in between. The overrides add no checks of their
 * own; protected-area transfer alone takes the replaceable work entry.
 */
#include "pages/configuration/configuration_controller.h"

#include "app/page_work.h"

// lib_ copies a bundle of references and frame_ is a reference, so the library table and the frame
// services must outlive the page.
ConfigurationController::ConfigurationController(const ConfigurationLibrary& library,
                                                 const FrameServices& frame)
    : lib_(library), frame_(frame) {
    cmdBindRows(commandRows(), this);
}

ConfigurationController::~ConfigurationController() {
    // Passes this along with the rows, so the call names the page whose binding is to end.
    cmdUnbindRows(commandRows(), this);
}

int ConfigurationController::initDll() {
    return initVqConfigDll();
}
int ConfigurationController::doneDll() {
    return doneVqConfigDll();
}
int ConfigurationController::cfgDataValid() {
    return funcCheckIfCfgDataValid();
}
unsigned char ConfigurationController::cfgDataChanged(int oldPanel, int newPanel, int quitting) {
    return funcCheckIfCfgDataChanged(oldPanel, newPanel, quitting);
}
void ConfigurationController::showConfigDialog(int mode) {
    funcShowConfigDialog(mode);
}
void ConfigurationController::assistDownload(int ask) {
    funcAssistDownload(ask);
}
void ConfigurationController::scannerConfigRead() {
    hmiScannerConfigRead();
}
void ConfigurationController::rereadAfterFailedStore() {
    funcRereadAfterFailedStore();
}
void ConfigurationController::offerSaveBeforeReplace() {
    funcOfferSaveBeforeReplace();
}
void ConfigurationController::offerSaveAfterLevelDrop() {
    funcOfferSaveAfterLevelDrop();
}
void ConfigurationController::changeParam() {
    funcChangeParam();
}
void ConfigurationController::formatParam() {
    funcFormatParam();
}
int ConfigurationController::showEchoPanel(unsigned short areaIndex) {
    return funcShowVQ4EchoPanel(areaIndex);
}
void ConfigurationController::confirmEcho(short* flags) {
    confirmFunction(flags);
}
void ConfigurationController::transferProtectedAreas() {
    pageWork(work_.transferPA, *this, &ConfigurationController::funcTransferPA);
}
