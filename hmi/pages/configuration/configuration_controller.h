#pragma once
// The configuration page's controller: what the frame and the other pages ask of it.

#include <memory>

#include "app/page_controllers.h"
#include "pages/configuration/configuration_state.h"

// The one door into the page. Tests that put a controller of their own into the session derive
// from this one, so that the page's state stays where the page finds it.
class ConfigurationController : public ConfigurationPage {
  public:
    int initDll() override;
    int doneDll() override;
    int cfgDataValid() override;
    unsigned char cfgDataChanged(int oldPanel, int newPanel, int quitting) override;
    void showConfigDialog(int mode) override;
    void assistDownload(int ask) override;
    void scannerConfigRead() override;
    void rereadAfterFailedStore() override;
    void offerSaveBeforeReplace() override;
    void offerSaveAfterLevelDrop() override;
    void loadAndDisplaySFArea() override;
    int showProtectedArea(int index) override;
    int storeDefinedProtectedArea(int index) override;
    void changeParam() override;
    void formatParam() override;
    int showEchoPanel(unsigned short areaIndex) override;
    void transferProtectedAreas() override;

    ConfigurationPageState& state() { return state_; }

  private:
    ConfigurationPageState state_;
};

std::unique_ptr<ConfigurationPage> makeConfigurationController();
