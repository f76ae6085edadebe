// The initialisation chain of the library modules, its undo and the done chain; measurement
// reading on and off.

#include "app/hmi_chain.h"

#include <algorithm>
#include <string>

#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel_util.h"
#include "app/language.h"
#include "app/pc_config.h"
#include "app/program_session.h"
#include "app/reading.h"
#include "app/startup_log.h"
#include "library/library.h"
#include "ui/ui.h"

namespace {

// Brings the library modules up in table order at the start of a pass and takes them down in the
// opposite order at its end. initDllFunctions stops at the first negative result and returns the
// code of that row; undoDllFunctions looks up the same code among the done steps and runs from
// there on, so both tables must use matching codes. Several steps use the main panel in session()
// or the pages from framePages(), so both must be there while the chains run. Both tables can be
// changed until hmiRestoreChainSteps sets them back.
int initLibraryBasics(int, char**) {
    return hmiLibrary().system.initBasics();
}

// Lock logging is asked about only after the arguments were parsed without error; any result that
// is not negative is reported as 0.
int initCommandLine(int argc, char** argv) {
    const int r = hmiLibrary().system.analyzeCommandLine(argc, argv);
    if (r < 0) return r;
    if (hmiLibrary().system.lockLogging()) hmiLibrary().system.enableLockLogging();
    return 0;
}

int initPcSettings(int, char**) {
    char path[260];
    if (funcGetConfigurationFilesPath(path, sizeof path) != 0) return -1;
    const std::string layout = std::string(path) + "/vq4_pccfglayout.cfg";
    // The full name must fit 260 characters with its terminator, so 259 is the longest accepted; a
    // longer one fails the step.
    if (layout.size() >= sizeof path) return -1;
    return hmiLibrary().settings.init("VQ4-configprogram", layout.c_str());
}

int initErrorHandler(int, char**) {
    const std::string errorTexts = hmiResolvePath("config_files/vq4error_list.cfg");
    return hmiLibrary().system.initErrorHandler("error.log", errorTexts.c_str(), nullptr);
}

int initLanguageTexts(int, char**) {
    char path[260];
    char pattern[260];
    if (funcGetConfigurationFilesPath(path, sizeof path) != 0 ||
        funcGetLanguageFilesWildcard(pattern, sizeof pattern) != 0)
        return -1;
    const int r = hmiLibrary().texts.init(path, pattern);
    // Qt's own file and print dialogs speak the chosen language too.
    if (r == 0) hmiLibrary().texts.setSystemWindowsLanguage();
    return r;
}

int initContourModule(int, char**) {
    return hmiLibrary().contour.init(4);
}

// Reads saved settings, so it must run after the PC settings step.
int initStatusModule(int, char**) {
    const int r = hmiLibrary().link.initStatusModule(nullptr);
    if (r < 0) return r;
    int use190 = 0;
    // If the setting cannot be read, the library keeps the value it has. The menu mark below is
    // taken from the library, not from the setting, so it shows what is in force.
    if (hmiLibrary().settings.readInt("use-190-sf", &use190) == 0)
        hmiLibrary().link.setUse190SF(use190 != 0 ? 1 : 0);
    const int bar = uiGetPanelMenuBar(session().panelMain);
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_190, UI_ATTR_CHECKED,
                          hmiLibrary().link.use190SF() == 1 ? 1 : 0);
    int displayMsg = 0;
    // A setting that cannot be read counts as 0. The saved wish is only noted in the session here;
    // the menu mark starts cleared whatever its value.
    session().display_msg_request =
        hmiLibrary().settings.readInt("display-msg", &displayMsg) == 0 ? displayMsg : 0;
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_MSG, UI_ATTR_CHECKED, 0);
    return 0;
}

int initSerialLink(int, char**) {
    const int port = funcGetCom();
    const int baudRate = funcGetBaudrate();
    const int lineType = funcGetComtype();
    // Opening the link waits for the line to settle: the splash keeps painting meanwhile.
    const int r = uiRunLongCall([=] {
        // The call takes the port as one byte, so only the low eight bits are passed on. The
        // lambda holds copies of the three values and does not depend on the locals.
        return hmiLibrary().link.initSerialLink(static_cast<unsigned char>(port & 0xFF), baudRate,
                                                lineType, 100);
    });
    // The failure message names the port and why it cannot be opened.
    funcSetComFailurePort(r < 0 ? port : 0);
    return r;
}

int initMeasurement(int, char**) {
    framePages().measure->forgetMeasurements();
    const int r = hmiLibrary().link.initMeasurement(measure_func);
    if (r < 0) return r;
    // The measure timer is left switched off: this step prepares measurement but does not start
    // the reading.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 0);
    return 0;
}

int initDiagnosis(int, char**) {
    return framePages().diagnosis->initDll();
}

int initConfigurationManager(int, char**) {
    return framePages().configuration->initDll();
}

int initAuthority(int, char**) {
    return hmiLibrary().authority.init();
}

int initStatusViewer(int, char**) {
    return hmiLibrary().dialogs.initStatusViewer(funcStatusMsg);
}

int doneStatusViewer() {
    return hmiLibrary().dialogs.doneStatusViewer();
}

int doneAuthority() {
    return hmiLibrary().authority.done();
}

// Reading is stopped before the module is closed, and the module is closed even if stopping
// failed. The smaller result keeps a failure visible: -1 and 0 give -1.
int doneMeasurement() {
    const int stopped = stopReading();
    const int done = hmiLibrary().link.doneMeasurement();
    return std::min(stopped, done);
}

int doneStatusModule() {
    return hmiLibrary().link.doneStatusModule();
}

// The visibility of each field is stored as traceVisible0, traceVisible1 and so on. This must come
// before settings.done(), and the protective-field page must still exist. Failed writes are not
// reported; only the result of done() counts.
int donePcSettings() {
    for (int i = 0; i < kProtectedAreaCount; ++i) {
        const std::string name = "traceVisible" + std::to_string(i);
        hmiLibrary().settings.writeInt(name.c_str(), framePages().protect->field(i).visible);
    }
    return hmiLibrary().settings.done();
}

// The order of the rows sets the order of the calls, not the codes: -13 stands between -6 and -7.
// A new row needs its place after the modules it uses and, if it must be undone, a done step with
// the same code in the mirrored place.
std::vector<HmiInitStep> defaultInitSteps() {
    return {
        {"library basics", -1, initLibraryBasics},
        {"command line", -1, initCommandLine},
        {"PC settings", -3, initPcSettings},
        {"error handler", -4, initErrorHandler},
        {"language texts", -5, initLanguageTexts},
        {"contour module", -6, initContourModule},
        {"status module", -13, initStatusModule},
        {"serial link", -7, initSerialLink},
        {"measurement", -8, initMeasurement},
        {"diagnosis", -9, initDiagnosis},
        {"configuration manager", -10, initConfigurationManager},
        {"authority", -11, initAuthority},
        {"status viewer", -12, initStatusViewer},
    };
}

// Last initialised first.
std::vector<HmiDoneStep> defaultDoneSteps() {
    return {
        {"status viewer", -12, doneStatusViewer},
        {"authority", -11, doneAuthority},
        {"configuration manager", -10, [] { return framePages().configuration->doneDll(); }},
        {"diagnosis", -9, [] { return framePages().diagnosis->doneDll(); }},
        {"measurement", -8, doneMeasurement},
        {"serial link", -7, [](auto... a) { return hmiLibrary().link.doneSerialLink(a...); }},
        {"status module", -13, doneStatusModule},
        {"contour module", -6, [](auto... a) { return hmiLibrary().contour.done(a...); }},
        {"language texts", -5, [](auto... a) { return hmiLibrary().texts.done(a...); }},
        {"error handler", -4, [](auto... a) { return hmiLibrary().system.doneErrorHandler(a...); }},
        {"PC settings", -3, donePcSettings},
        {"library basics", -1, [](auto... a) { return hmiLibrary().system.doneBasics(a...); }},
    };
}

}  // namespace

// Gives out the table itself, not a copy, so a replaced step stays in force for later passes until
// hmiRestoreChainSteps is called.
std::vector<HmiInitStep>& hmiInitSteps() {
    static std::vector<HmiInitStep> steps = defaultInitSteps();
    return steps;
}

std::vector<HmiDoneStep>& hmiDoneSteps() {
    static std::vector<HmiDoneStep> steps = defaultDoneSteps();
    return steps;
}

void hmiRestoreChainSteps() {
    hmiInitSteps() = defaultInitSteps();
    hmiDoneSteps() = defaultDoneSteps();
}

int initDllFunctions(int argc, char** argv) {
    for (const HmiInitStep& step : hmiInitSteps()) {
        const int r = step.run(argc, argv);
        // Logged before the result is tested, so the failing step is in the log too, with its own
        // result.
        hmiStartupStep(std::string(step.name) + " (" + std::to_string(r) + ")");
        // The caller gets the code of the row, not the module's result: a serial link that fails
        // with -2 is returned as -7, which is what undoDllFunctions needs.
        if (r < 0) return step.code;
    }
    return 0;
}

void undoDllFunctions(int code) {
    // The library basics also undo the command line (-1) and the unused -2.
    if (code == -2) code = -1;
    auto& rows = hmiDoneSteps();
    // The row of the failed step itself is included: -7 runs the serial link's done step, then the
    // status module and so on down to the library basics. A code without a row finds the end of
    // the table, and nothing is run.
    auto first = std::find_if(rows.begin(), rows.end(),
                              [code](const HmiDoneStep& row) { return row.code == code; });
    for (auto it = first; it != rows.end(); ++it) it->run();
}

int doneDllFunctions() {
    // Every done step runs even after one failed, so that the PC settings are always stored;
    // the first failing step gives the result.
    int result = 0;
    // If the serial link and the PC settings both fail, the result is -7, because the serial
    // link's row comes first.
    for (const HmiDoneStep& row : hmiDoneSteps())
        if (row.run() < 0 && result == 0) result = row.code;
    uiBeep();
    return result;
}
