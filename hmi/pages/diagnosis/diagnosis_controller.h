#pragma once
// The diagnosis page: one object that owns what the page keeps of a pass, made by the composition
// root with the page it works with. The frame knows it only as DiagnosisPage
// (app/page_controllers.h); its commands and its named callback reach it through the callback
// data they were registered with.

#include <functional>
#include <span>

#include "app/command_table.h"
#include "app/frame_services.h"
#include "app/page_controllers.h"
#include "library/library.h"

struct DiagnosisPageTestPeer;  // tests/hmi: the tests' way to the page's work

// The library areas the page uses, handed by the composition root. They are entries of the
// program's one table, so an entry a test replaced there reaches the page too.
struct DiagnosisLibrary {
    explicit DiagnosisLibrary(ProgramLibrary& all)
        : link(all.link), diagnosis(all.diagnosis), dialogs(all.dialogs), settings(all.settings) {}
    library::LinkStatus& link;
    library::Diagnosis& diagnosis;
    library::Dialogs& dialogs;
    library::Settings& settings;
};

class DiagnosisController : public DiagnosisPage {
  public:
    // The configuration page says whether there is a configuration to put into a service file.
    // The page's command rows run on it from here until it goes.
    DiagnosisController(const DiagnosisLibrary& library, const FrameServices& frame,
                        ConfigurationPage& configuration);
    ~DiagnosisController() override;
    DiagnosisController(const DiagnosisController&) = delete;
    DiagnosisController& operator=(const DiagnosisController&) = delete;

    // ---- DiagnosisPage: the library's diagnosis module at start-up and shut-down.
    int initDll() override;
    int doneDll() override;

    // ---- the page's commands (diagnosis_commands.cpp): rows whose handlers run on the page that
    // the table hands them as callback data (cmdBindRows).
    static std::span<const CommandRow> commandRows();
    int ErrorListLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
    int StatusInfoLoadCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
    int ServiceFileCreateCallback(int panel, int control, int event, void* callbackData,
                                  int eventData1, int eventData2);
    int WindowEqualizeCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
    int ResetVQ(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
    // F6 and F7 on this page.
    int DiagnosisValuesKey(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
    int DivideServiceFileKey(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    // The diagnosis values, bound by name; the page, as DiagnosisPage, is its data (registered by
    // the composition root).
    int DiagnosisLoadCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
    static int DiagnosisLoadCallbackOf(int panel, int control, int event, void* callbackData,
                                       int eventData1, int eventData2);

    // ---- the work of the commands once their checks passed (diagnosis.cpp)
    // The diagnosis values dialog of the connected scanner.
    void funcShowDiagnosisValues();
    // The scanner's error list dialog.
    void funcShowErrorList();
    // Writes the service file of the connected scanner (configuration, error list, diagnosis).
    void funcStoreCoDiCollectionToFile();
    // Splits a service file into its parts; needs no scanner.
    void funcDivideCoDiCollectionFile();

  private:
    friend struct DiagnosisPageTestPeer;

    // The work the commands start: the seam through which tests run the commands without that
    // work. An empty entry is the page's own function.
    struct Work {
        std::function<void()> showDiagnosisValues;
        std::function<void()> showErrorList;
        std::function<void()> storeServiceFile;
        std::function<void()> divideServiceFile;
    };

    DiagnosisLibrary lib_;
    const FrameServices& frame_;
    ConfigurationPage* configuration;
    Work work_;
};
