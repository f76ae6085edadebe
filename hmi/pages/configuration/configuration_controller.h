#pragma once
// The configuration page: one object that owns what the page keeps of a pass. The frame and the
// other pages know it only as ConfigurationPage (app/page_controllers.h); its commands and the
// echo panel's buttons reach it through the callback data they were bound with.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "app/command_table.h"
#include "app/page_controllers.h"

struct ConfigurationPageTestPeer;  // tests/hmi: the tests' way to the page's state and work

class ConfigurationController : public ConfigurationPage {
  public:
    // The page's command rows run on it from here until it goes; a page made later (a test's)
    // takes them over until it goes itself.
    ConfigurationController();
    ~ConfigurationController() override;
    ConfigurationController(const ConfigurationController&) = delete;
    ConfigurationController& operator=(const ConfigurationController&) = delete;

    // ---- ConfigurationPage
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
    void changeParam() override;
    void formatParam() override;
    int showEchoPanel(unsigned short areaIndex) override;
    void transferProtectedAreas() override;

    // ---- the page's commands (configuration_commands.cpp): rows whose handlers run on the page
    // the table hands them as callback data (cmdBindRows).
    static std::span<const CommandRow> commandRows();
    int LoadConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
    int SaveConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
    int AssistConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    int ChangeConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    int PrintConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
    int LoadStdConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
    int OpenTransConfigCallback(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
    int FetchConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
    int TransferConfigCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);

    // ---- the echo panel (hmi_echo.cpp)
    // Shows the echo of field `areaIndex` (0..13) modally; callable from any thread (the panel
    // itself runs on the user-interface thread). 1 accepted, 0 refused or closed, -1 no contour
    // handle, -2 the echoed outline could not be read, -3 the panel could not be built.
    int funcShowVQ4EchoPanel(unsigned short areaIndex);
    // The panel's own callback and its buttons', installed with the page as their data.
    int EchoPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
    int OkEchoPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
    int CancelEchoPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);

  private:
    friend struct ConfigurationPageTestPeer;

    // The work the commands start: the seam through which tests run the commands without that
    // work. An empty entry is the page's own function (vq_config.h).
    struct Work {
        std::function<void()> loadConfigFromFile;
        std::function<void()> storeConfigToFile;
        std::function<void()> fetchConfig;
        std::function<void(int checkScanner)> transferConfig;
        // behind transferProtectedAreas()
        std::function<void()> transferPA;
    };

    int runEchoPanel(std::uint32_t area, unsigned short index);

    Work work_;
    // The echo of a configuration transfer: the operator's answer and the window's end.
    unsigned char cfg_confirm = 0;
    unsigned char confirm_exit = 0;
};
