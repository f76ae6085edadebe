#include "pages/configuration/configuration_controller.h"

#include "app/program_session.h"
#include "pages/configuration/configuration_commands.h"
#include "pages/configuration/configuration_state.h"
#include "pages/configuration/hmi_echo.h"
#include "pages/configuration/vq_config.h"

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
void ConfigurationController::loadAndDisplaySFArea() {
    funcLoadAndDisplaySFArea();
}
int ConfigurationController::showProtectedArea(int index) {
    return funcShowProtectedArea(index);
}
int ConfigurationController::storeDefinedProtectedArea(int index) {
    return funcStoreDefinedProtectedArea(index);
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
void ConfigurationController::transferProtectedAreas() {
    configurationWork().transferPA();
}

std::unique_ptr<ConfigurationPage> makeConfigurationController() {
    return std::make_unique<ConfigurationController>();
}

ConfigurationPageState& configurationPageState() {
    return static_cast<ConfigurationController&>(*session().pages.configuration).state();
}
