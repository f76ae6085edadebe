// Start-up, user-interface loop and shut-down of the operator program.

#include "app/hmi_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/cyclic.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/panel_builders.h"
#include "app/pc_config.h"
#include "app/program_exit.h"
#include "app/program_parts.h"
#include "app/startup_log.h"
#include "library/library.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

std::string programDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::string();
    return exe.parent_path().string();
}

bool readApplicationPath() {
    const std::string dir = programDirectory();
    if (dir.empty() || dir.size() >= sizeof session().application_path) return false;
    dir.copy(session().application_path, dir.size());
    session().application_path[dir.size()] = 0;
    return true;
}

// The configuration files beside the program, else the relative directory.
std::string startupDirectory() {
    const std::string dir = programDirectory();
    std::error_code error;
    if (!dir.empty() && fs::is_directory(fs::path(dir) / "config_files", error))
        return (fs::path(dir) / "config_files").string();
    return "./config_files";
}

int readSetting(const char* name, int fallback) {
    int value = fallback;
    return hmiLibrary().settings.readInt(name, &value) == 0 ? value : fallback;
}

// The window's place is that of its frame, as the operator sees and drags it: stored and
// restored the same way, so that a start puts the window exactly where the last one left it.
void restoreWindow() {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_FRAME_LEFT, &left);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_FRAME_TOP, &top);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &height);
    left = readSetting("Window-Left", left);
    top = readSetting("Window-Top", top);
    width = readSetting("Window-Width", width);
    height = readSetting("Window-Height", height);
    if (readSetting("Window-Max", 0) == 1) {
        uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MAXIMIZE);
    } else {
        uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_NORMAL);
        uiSetPanelSize(session().panelMain, height, width);
        uiSetPanelAttribute(session().panelMain, UI_ATTR_FRAME_LEFT, left);
        uiSetPanelAttribute(session().panelMain, UI_ATTR_FRAME_TOP, top);
        // Stored on a larger screen, or the default of one: this screen must show it whole.
        uiFitPanelToScreen(session().panelMain);
    }
    // A hidden panel reports no resize: lay it out for the size it starts with.
    layoutMainPanel(0, 0);
}

void storeWindow() {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int zoom = UI_WINDOW_NORMAL;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_FRAME_LEFT, &left);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_FRAME_TOP, &top);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &height);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, &zoom);
    hmiLibrary().settings.writeInt("Window-Left", left < 0 ? 0 : left);
    hmiLibrary().settings.writeInt("Window-Top", top < 0 ? 0 : top);
    hmiLibrary().settings.writeInt("Window-Width", width);
    hmiLibrary().settings.writeInt("Window-Height", height);
    hmiLibrary().settings.writeInt("Window-Max", zoom != UI_WINDOW_NORMAL ? 1 : 0);
}

// Tells the operator why the chain failed; returns 1 when the start-up is to run again.
int reportChainFailure(int code) {
    if (code == -7) {
        funcShowComFailure();
        return funcCallPcConfigDialog(1) == 1 ? 1 : 0;
    }
    if (code == -6 || (code <= -8 && code >= -13)) {
        funcCallMessagePopup("MSG_ERROR_INIT_DLLS");
        return 0;
    }
    // Without language texts only the fixed English words are left.
    const std::string title = "Initialize dll-functions (" + std::to_string(code) + ")";
    uiMessagePopup(title.c_str(), "Error while initialize dll-functions. Programm terminates.");
    return 0;
}

// The system's requests to end the program (SIGTERM at a desktop logout, SIGINT from a
// terminal) reach the event loop through a pipe: writing to it is all a handler may do. The
// fd lives where the handler can read it without a lock.
std::atomic<int>& endPipe() {
    static std::atomic<int> fd{-1};
    return fd;
}

void onEndSignal(int) {
    const int saved = errno;
    const int fd = endPipe().load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

// Installed while the program runs; the handlers in force before come back at its end.
class EndSignals {
  public:
    EndSignals() {
        if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipe_[0] = pipe_[1] = -1;
            return;
        }
        endPipe().store(pipe_[1]);
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &previous_[i]);
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { received(); });
    }
    ~EndSignals() {
        if (pipe_[0] < 0) return;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        endPipe().store(-1);
        notifier_.reset();
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

  private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT};

    void received() {
        char bytes[16];
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        funcEndProgramOnRequest();
    }

    int pipe_[2] = {-1, -1};
    struct sigaction previous_[std::size(kSignals)]{};
    std::unique_ptr<QSocketNotifier> notifier_;
    // Every modal window closes as its close box would while the program ends: nothing waits
    // for an answer then.
    EndWindowCloser windows_;
};

}  // namespace

int EventFunctionMainCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_END_TASK) return 0;
    funcExitProgram();
    // The session may not end the program behind the operator's back.
    return -1;
}

int PanelMainCallback(int panel, int, int event, void*, int eventData1, int eventData2) {
    switch (event) {
        case UI_EVENT_KEYPRESS:
            cmdFollowKey(eventData1);
            break;
        case UI_EVENT_CLOSE:
            funcExitProgram();
            break;
        case UI_EVENT_PANEL_SIZE:
            if (eventData1 < 800 || eventData2 < 500)
                uiSetPanelSize(panel, eventData2 < 500 ? 500 : eventData2,
                               eventData1 < 800 ? 800 : eventData1);
            layoutMainPanel(0, 0);
            break;
        default:
            break;
    }
    // Keys belong to the page that is shown.
    if (session().panelMain != 0 && uiGetActivePanel() == session().panelMain) {
        const int page = hmiActiveTabPage();
        if (page != 0) uiSetActivePanel(page);
    }
    hmiLibrary().system.doneStartup();
    return 0;
}

void hmiRegisterCallbacks() {
    // The commands' handlers are bound through the command table's rows; these are the
    // panels', controls' and timers' callbacks.
    static const UiCallbackEntry kEntries[] = {
        {"ShowMinAreaCallback", ShowMinAreaCallback},
        {"TabCtrlCallback", TabCtrlCallback},
        {"ButtonUpCallback", ButtonUpCallback},
        {"ButtonDownCallback", ButtonDownCallback},
        {"ButtonLeftCallback", ButtonLeftCallback},
        {"ButtonRightCallback", ButtonRightCallback},
        {"ButtonRoseCallback", ButtonRoseCallback},
        {"PanelMainCallback", PanelMainCallback},
        {"ErrorHandlerListCallback", ErrorHandlerListCallback},
        {"TimerStatusCallback", TimerStatusCallback},
        {"TimerConnectionCallback", TimerConnectionCallback},
        {"MessageCallback", MessageCallback},
        {"OkMessageCallback", OkMessageCallback},
        {"EventFunctionMainCallback", EventFunctionMainCallback},
    };
    uiRegisterCallbacks(kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]));
}

int hmiMain(int argc, char** argv) {
    bool ownRunTime = false;
    int result = 0;
    int restart = 0;
    std::unique_ptr<EndSignals> endSignals;
    do {
        restart = 1;
        // The splash is a window, and the pages register their callbacks with the panel layer
        // as the pass makes them: the application comes first.
        if (uiApplication() == nullptr) {
            if (uiInitRunTime(argc, argv) != UI_OK) {
                result = -1;
                break;
            }
            ownRunTime = true;
        }
        // Everything this pass sets up lives here and goes with it: a start-up again after the
        // operator corrected the port begins from a fresh state.
        const auto pass = std::make_unique<ProgramSession>();
        hmiStartupBegin();
        if (!endSignals) endSignals = std::make_unique<EndSignals>();
        const std::string startDir = startupDirectory();
        hmiLibrary().system.initStartup("VQ4-configprogram", "vq4_pccfglayout.cfg",
                                        startDir.c_str(), "LANGUAGE");
        // Shows the splash before the long initialisation begins.
        uiProcessDrawEvents();
        // Each pass registers again: the same names, and the run time may be a new one.
        hmiRegisterCallbacks();
        hmiRegisterPanelBuilders();

        HmiHooks& hooks = hmiHooks();
        if (hooks.duplicateInstance && hooks.duplicateInstance(hooks.instanceName.c_str()) == 1) {
            result = 0;
            break;
        }
        uiSetInstanceEnding(0);
        if (!readApplicationPath()) {
            result = -1;
            break;
        }
        session().panelMain = uiLoadPanel(0, kHmiMainUir, PANEL_MAIN);
        if (session().panelMain < 0) {
            session().panelMain = 0;
            result = -1;
            break;
        }
        // The operator may end the program at any moment: the close box asks also while the
        // program reads the scanner.
        uiSetPanelAttribute(session().panelMain, UI_ATTR_CLOSE_WHILE_BUSY, 1);
        funcSetStartFlag();

        const int chain = initDllFunctions(argc, argv);
        if (chain != 0) {
            hmiStartupStep("the initialisation chain failed (" + std::to_string(chain) +
                           "): the start-up stops");
            hmiLibrary().system.doneStartup();
            // Asked to end meanwhile: nothing more to tell, no port to choose.
            if (!hmiEndRequested() && reportChainFailure(chain) == 1) restart = 0;
            undoDllFunctions(chain);
        } else {
            // An end asked during the start-up: the main window does not come up only to vanish.
            if (hmiEndRequested()) {
                hmiStartupStep("the program was asked to end: the start-up stops");
            } else if (initMainPanel() < 0) {
                hmiStartupStep("the main window cannot be built: the start-up stops");
            } else {
                restoreWindow();
                uiInstallMainCallback(EventFunctionMainCallback, nullptr);
                hmiLibrary().dialogs.beginStatusAction("WAIT_FOR_CONNECTION");
                // The splash gives way once the main window is on the screen; without a window
                // manager nothing else would hide it.
                uiWhenPanelPainted(session().panelMain, [] {
                    hmiStartupStep("main window shown");
                    hmiStartupWatch(true, hmiHooks().startupStandingMs);
                    hmiLibrary().system.doneStartup();
                });
                if (hooks.mainPanelShown) {
                    // Runs once the loop has painted the panel: what the operator sees first.
                    uiWhenPanelPainted(session().panelMain, [] {
                        if (hmiHooks().mainPanelShown) hmiHooks().mainPanelShown();
                    });
                }
                if (!hmiEndRequested()) {
                    uiDisplayPanel(session().panelMain);
                    if (!hmiEndRequested()) uiRunUserInterface();
                    // Also after the keys that end it without a question.
                    uiSetInstanceEnding(1);
                    hmiStartupStep("the program ends");
                    storeWindow();
                }
                uiInstallMainCallback(nullptr, nullptr);
            }
            doneDllFunctions();
        }
        hmiStartupWatch(false);
        hmiLibrary().system.doneStartup();
        // The library is done; a next run in this process waits for the scanner again.
        if (hmiTakeEndedCallWaits()) hmiLibrary().link.endCallWaits(0);
        if (hmiTakeExitSuspendedTimers()) uiResumeTimerCallbacks();
        uiDiscardPanel(session().panelMain);
        session().panelMain = 0;
    } while (restart == 0);
    endSignals.reset();
    if (ownRunTime) uiCloseRunTime();
    return result;
}
