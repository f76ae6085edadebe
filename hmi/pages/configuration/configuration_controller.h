#pragma once
// The configuration page: one object that owns what the page keeps of a pass. The frame and the
// other pages know it only as ConfigurationPage (app/page_controllers.h); its commands and the
// echo panel's buttons reach it through the callback data they were bound with.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "app/command_table.h"
#include "app/frame_services.h"
#include "app/page_controllers.h"
#include "library/library.h"

struct CfgParameter;
struct ConfigurationPageTestPeer;  // tests/hmi: the tests' way to the page's state and work

// The library areas the page uses, handed by the composition root. They are entries of the
// program's one table, so an entry a test replaced there reaches the page too.
struct ConfigurationLibrary {
    explicit ConfigurationLibrary(ProgramLibrary& all)
        : link(all.link),
          configuration(all.configuration),
          contour(all.contour),
          authority(all.authority),
          dialogs(all.dialogs),
          texts(all.texts),
          settings(all.settings),
          system(all.system) {}
    library::LinkStatus& link;
    library::Configuration& configuration;
    library::Contour& contour;
    library::Authority& authority;
    library::Dialogs& dialogs;
    library::Texts& texts;
    library::Settings& settings;
    library::System& system;
};

class ConfigurationController : public ConfigurationPage {
  public:
    // The page's command rows run on it from here until it goes; a page made later (a test's)
    // takes them over until it goes itself.
    ConfigurationController(const ConfigurationLibrary& library, const FrameServices& frame);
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
    void confirmEcho(short* flags) override;

    // ---- the binding of the library's configuration manager (vq_config.cpp)
    // Creates the configuration manager with the layout file and the confirmation callback;
    // 0 or the negative result of the library, -2 when the layout path cannot be built.
    int initVqConfigDll();
    // Destroys the configuration manager; the library's result.
    int doneVqConfigDll();
    // The confirmation callback of a store, called by the library inside the store (on the
    // thread that stores): shows the scanner's echo (the safety data as a whole, or each requested
    // PSF) on the user-interface thread and answers 1 only when the operator accepted all of it.
    void confirmFunction(short* flags);

    // The change and format requests of the configuration dialogs: a copy is held until the
    // answer has been given.
    void changeParamFunction(CfgParameter* parameter);
    void formatParamFunction(CfgParameter* parameter);
    void funcChangeParam();
    void funcFormatParam();

    // Before a tab change (oldPanel -> newPanel) or the end of the program (both the active
    // page): asks about changes not transferred or not saved and, on entering the measure page,
    // about a configuration that differs from the scanner's, and carries out the choice. 1 the tab
    // change or exit may go on, 0 it must not.
    unsigned char funcCheckIfCfgDataChanged(int oldPanel, int newPanel, int quitting);
    // 1 when the configuration data are valid; on the operator's wish configuration files are
    // loaded until they are or the operator gives up (0).
    int funcCheckIfCfgDataValid();
    // The configuration dialogs: 0 parameter tree, 1 assistant, 5 print; the fields are redrawn.
    void funcShowConfigDialog(int mode);
    // The download assistant: connection (with the serial settings and a wait), device check,
    // configuration file, transfer. 1: ask first whether it should run.
    void funcAssistDownload(int ask);

    // ---- configuration commands (the library is asked afterwards for their outcome) ------------

    // Transfers the configuration to the scanner (non-zero: check first that the connected scanner
    // is the one the configuration belongs to). The echo is confirmed inside the store.
    void funcTransferConfig(int checkScanner);
    // Transfers the protective fields the operator ticks among the changed ones; the whole
    // configuration when it comes from a file or other data changed too.
    void funcTransferPA();
    // Fetches the configuration from the scanner (after asking when changes would be lost).
    void funcFetchConfig();
    // Loads a configuration file (offline after the device-type choice).
    void funcLoadConfigFromFile();
    // Saves the configuration to a file.
    void funcStoreConfigToFile();
    // 1 while a store runs (a second one is refused until it has ended).
    int hmiStoreRunning();

    // ---- the configuration data when the scanner or the level changes under them -------------

    // 1 while what the scanner holds is not known: a store failed although no echo was refused (a
    // link cut in the middle, an answer lost). A store that wrote, or a read of the scanner's
    // configuration, ends it.
    int hmiScannerConfigUnknown();
    // The configuration has been read from the scanner (the mark above ends).
    void hmiScannerConfigRead();
    // After a reconnection to the same scanner: when what it holds is not known, its configuration
    // is read anew and reported, after changes in no file were offered for saving.
    void funcRereadAfterFailedStore();
    // Before the configuration is replaced by a scanner's: changes in no file are offered for
    // saving (saving only), until they are saved or the operator lets them go. When the question
    // cannot be shown, the save dialog is offered once instead.
    void funcOfferSaveBeforeReplace();
    // Before a command replaces the configuration (the scanner's standard configuration): 1 when
    // nothing unsent or unsaved would be lost or the operator agrees to lose it, else 0.
    int funcMayReplaceConfiguration();
    // After the authority level fell: changes in no file are offered for saving, even without the
    // right to save. Kept ones are offered again by the next question before a tab change or the
    // end.
    void funcOfferSaveAfterLevelDrop();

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
    // Removes the recorded echo plot from the panel's graph.
    void funcDeleteEchoPlot(int panel);

  private:
    friend struct ConfigurationPageTestPeer;

    // What vq_config keeps of a pass.
    struct VqConfigState {
        std::atomic<int> wait_for_confirmation{0};
        std::atomic<bool> store_running{false};
        // An echo of the running store was refused (by the operator, or because it could not be
        // shown): the scanner throws the written data away and keeps what it held.
        std::atomic<bool> echo_refused{false};
        // A store failed without the operator's refusal (a link cut in the middle, an answer
        // lost): what the scanner holds is not known until it has been read again.
        bool scanner_config_unknown = false;
        // Changes in no file that the operator kept through a fall of the authority level:
        // saving them is offered at the next question even without the right to save.
        bool offer_save_without_right = false;
        unsigned char cfg_change_param = 0;
        CfgParameter* cfg_change_param_ptr = nullptr;
        unsigned char cfg_format_param = 0;
        CfgParameter* cfg_format_param_ptr = nullptr;
        // The operator refused an echo and was told that the scanner keeps its configuration;
        // the store's failure that follows needs no message of its own.
        std::atomic<bool> refusal_told{false};
    };
    VqConfigState& st() { return vq_config_; }

    // vq_config.cpp
    void tellRefusal();
    int confirmSafetyData();
    int confirmFields(const std::array<short, 14>& request);
    int runStore(const std::function<int()>& store);
    void tellStoreResult(int r, const char* failedId, const char* doneId);
    int storeConfiguration();
    unsigned char askNotSaved(bool transfer, bool save, bool online, bool* shown = nullptr,
                              const char* messageId = "message_config");
    unsigned char askNotIdentical();
    int offerSaving(const char* messageId = "message_config");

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

    ConfigurationLibrary lib_;
    const FrameServices& frame_;
    Work work_;
    VqConfigState vq_config_;
    // Plot handle recorded for funcDeleteEchoPlot; the outline and reference plots go with the
    // panel.
    int echo_plot = 0;
    // The echo of a configuration transfer: the operator's answer and the window's end.
    unsigned char cfg_confirm = 0;
    unsigned char confirm_exit = 0;
};
