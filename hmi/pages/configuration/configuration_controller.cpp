#include "pages/configuration/configuration_controller.h"

#include "app/program_session.h"
#include "pages/configuration/configuration_state.h"
#include "pages/configuration/hmi_echo.h"
#include "pages/configuration/vq_config.h"

namespace {

class ConfigurationController final : public ConfigurationPage {
  public:
    int initDll() override { return initVqConfigDll(); }
    int doneDll() override { return doneVqConfigDll(); }
    int cfgDataValid() override { return funcCheckIfCfgDataValid(); }
    unsigned char cfgDataChanged(int oldPanel, int newPanel, int quitting) override {
        return funcCheckIfCfgDataChanged(oldPanel, newPanel, quitting);
    }
    void showConfigDialog(int mode) override { funcShowConfigDialog(mode); }
    void assistDownload(int ask) override { funcAssistDownload(ask); }
    void scannerConfigRead() override { hmiScannerConfigRead(); }
    void rereadAfterFailedStore() override { funcRereadAfterFailedStore(); }
    void offerSaveBeforeReplace() override { funcOfferSaveBeforeReplace(); }
    void offerSaveAfterLevelDrop() override { funcOfferSaveAfterLevelDrop(); }
    void loadAndDisplaySFArea() override { funcLoadAndDisplaySFArea(); }
    int showProtectedArea(int index) override { return funcShowProtectedArea(index); }
    int storeDefinedProtectedArea(int index) override {
        return funcStoreDefinedProtectedArea(index);
    }
    void changeParam() override { funcChangeParam(); }
    void formatParam() override { funcFormatParam(); }
    int showEchoPanel(unsigned short areaIndex) override { return funcShowVQ4EchoPanel(areaIndex); }

    ConfigurationPageState& state() { return state_; }

  private:
    ConfigurationPageState state_;
};

}  // namespace

std::unique_ptr<ConfigurationPage> makeConfigurationController() {
    return std::make_unique<ConfigurationController>();
}

ConfigurationPageState& configurationPageState() {
    return static_cast<ConfigurationController&>(*session().pages.configuration).state();
}
