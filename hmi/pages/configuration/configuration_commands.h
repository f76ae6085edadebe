#pragma once
// The commands the configuration page owns, each a row of the command table beside its handler.

#include <functional>
#include <span>

#include "app/command_table.h"

std::span<const CommandRow> configurationCommandRows();

// The work the page's commands start once their checks passed: the seam through which tests run
// the commands without that work. By default each entry calls the page's own function; tests
// replace entries and put them back with restoreConfigurationWork(). Declared here, with the page,
// so that no other page reaches it.
struct ConfigurationWork {
    std::function<void()> loadConfigFromFile;
    std::function<void()> storeConfigToFile;
    std::function<void()> fetchConfig;
    std::function<void(int checkScanner)> transferConfig;
    // behind the page's transferProtectedAreas()
    std::function<void()> transferPA;
};
ConfigurationWork& configurationWork();
void restoreConfigurationWork();

// The handlers of the rows.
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
int OpenTransConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int FetchConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int TransferConfigCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
