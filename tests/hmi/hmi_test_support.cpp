/*
 * Lets the operator program be tested with nobody at the screen. A global environment starts the
 * user-interface run time once, and the fixtures replace library calls, dialogs and message
 * windows by lambdas that answer from fixture fields and record what was asked. These replacements
 * sit in tables shared by the whole process, so the base fixture restores the tables both before
 * and after a test. The recorder of the chain wraps the step tables for its own lifetime, and the
 * main panel fixture builds a real panel on top of the base fixture, whose set-up runs first and
 * whose tear-down runs last.
 */
#include "hmi_test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/authority.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/load_toolbar.h"
#include "app/panel_builders.h"
#include "app/startup_log.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "program_pages.h"

namespace hmitest {

namespace {

// The offscreen platform's own screen is 800 pixels wide, narrower than the main window may
// be; the windows are fitted to the screen, so the tests run on a 1280x1024 one.
void useScreenOfTheUsualSize() {
    // Only the exact value is replaced; an unset variable, another platform or a value that
    // already carries options stays as it is.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return;
    // The process number keeps test processes that share a working directory from writing over
    // each other's file.
    const std::string config =
        (std::filesystem::current_path() /
         ("offscreen_screen_" + std::to_string(QCoreApplication::applicationPid()) + ".json"))
            .string();
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything can read it.
    std::ofstream(config) << R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1280,)"
                          << R"( "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                          << R"( "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
}

class UiEnvironment : public ::testing::Environment {
  public:
    // The screen comes first because Qt reads the platform variable when the application object is
    // made. A failed start of the run time leaves the function at the assertion, so nothing is
    // registered on it.
    void SetUp() override {
        useScreenOfTheUsualSize();
        char name[] = "hmi_tests";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(UI_OK, uiInitRunTime(1, argv));
        hmiRegisterCallbacks();
        hmiRegisterPanelBuilders();
    }
    void TearDown() override { uiCloseRunTime(); }
};

// As main does, the composition root hands the frame the pages, here before any test is even
// named: some tests take their names from the command table.
[[maybe_unused]] const bool g_partsInstalled = [] {
    hmiInstallProgramParts(hmiProgramPages());
    return true;
}();

// GoogleTest owns the environment and deletes it; registering it during static initialisation puts
// it in place before the tests run.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Empty until the first set-up of the process fills it. As a local static it exists from its first
// use, whatever the order of static initialisation.
std::string& firstSettingsHome() {
    static std::string home;
    return home;
}

std::string text(int panel, int ctrl) {
    std::string value;
    uiGetCtrlVal(panel, ctrl, &value);
    return value;
}

}  // namespace

// The replacements last until the library is restored, so call this after the fixture's set-up,
// which would wipe them.
void fakeAFieldsEcho() {
    ProgramLibrary& lib = hmiLibrary();
    lib.configuration.sfName = [](int field) {
        return "SK-DATA.SF[" + std::to_string(field) + "]";
    };
    lib.configuration.echoParameter = [](const char* name, char* buffer, int length) {
        const std::string n = name;
        // The first match wins: a name holding both NAME and DATE gets the text of NAME, and a
        // name with none of the three words gets 17.
        const char* value = n.find("NAME") != std::string::npos   ? "Loading bay north"
                            : n.find("DATE") != std::string::npos ? "24.12.2026"
                            : n.find("TIME") != std::string::npos ? "12:30"
                                                                  : "17";
        std::snprintf(buffer, length, "%s", value);
        return 1;
    };
    lib.configuration.echoToleranceZone = [](int, char* buffer, int length) {
        std::snprintf(buffer, length, "120 mm");
        return 1;
    };
    lib.configuration.echoContour = [](int, std::uint32_t area) {
        // The contour module reports success as 0, whereas the echoes here answer 1, so the result
        // is translated.
        return conMakeCircleContour(area, 3.0, 3.0) == 0 ? 1 : -1;
    };
}

// A condition that already holds returns at once without handling an event. After the deadline it
// is asked once more, so a change during the last 2 ms wait still counts; with a time of 0 it is
// asked at most twice and nothing is waited for.
bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QTest::qWait(2);
    }
    return true;
}

bool frameWaiting() {
    return measurePeer().measure == 1 || measurePeer().measurement.pending();
}

// Clears both places that frameWaiting() looks at; clearing one alone could leave a frame waiting.
void dropFrames() {
    measurePeer().measurement.discard();
    measurePeer().measure = 0;
}

// When two tests run in one process, the variable names the second test's directory, but this
// still returns the first one's. Before any set-up it falls back to the variable, or to an empty
// string if that is unset.
std::string settingsHome() {
    if (!firstSettingsHome().empty()) return firstSettingsHome();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return xdg != nullptr ? xdg : "";
}

// Goes by the running executable, not the working directory, so it holds wherever the tests are
// started. It needs Linux's /proc and throws if the link cannot be read.
std::string programDirectory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// An identifier without a description comes back unchanged. The descriptions come from the
// language module, so its file has to be read first.
std::string hintOf(const char* menuId) {
    const char* d = langGetDescriptionFromID("MENU_MAIN", menuId);
    return d != nullptr ? d : menuId;
}

StartupLogSince::StartupLogSince() {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(hmiStartupLogPath(), error);
    // A log that does not exist yet counts as empty, so everything written later is reported as
    // new.
    from_ = error ? 0 : size;
}

// Reads afresh from the remembered offset to the end at each call: with 120 bytes at the start,
// the text begins with the 121st. A log that cannot be opened gives an empty string.
std::string StartupLogSince::text() const {
    std::ifstream in(hmiStartupLogPath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from_));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- HmiTest -----------------------------------------------------------------------------------

void HmiTest::SetUp() {
    // The state of one pass of the program, fresh for every test.
    pass_ = std::make_unique<ProgramSession>(makePages());
    // Settings of their own: tests run side by side in one working directory, and the settings
    // store takes its file at its first use in the process.
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterised tests contain slashes, which would nest directories:
        // "Sizes/LayoutTest" with a test ending in "/800x500" becomes one name with underscores.
        std::replace(name.begin(), name.end(), '/', '_');
        const std::filesystem::path dir = std::filesystem::current_path() / "xdg" / name;
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        if (firstSettingsHome().empty()) firstSettingsHome() = dir.string();
    }
    // Restoring has to come before the lambdas below are installed, or it would remove them again.
    hmiRestoreLibrary();
    hmiRestoreHooks();
    hmiRestoreChainSteps();
    // Every test process holds a name of its own, so that tests may run side by side.
    hmiHooks().instanceName = "vq4_hmi_test_" + std::to_string(QCoreApplication::applicationPid());

    ProgramLibrary& lib = hmiLibrary();
    // The lambdas capture the fixture and read its fields at each call, so a test may change
    // rights or connection at any moment. For the same reason they must be gone before the fixture
    // is destroyed.
    lib.authority.checkAction = [this](const char* action) {
        return rights.all || rights.allowed.count(action) != 0 ? 1 : 0;
    };
    lib.link.isConnect = [this] { return connected; };
    lib.link.vqType = [this] { return vqType; };
    lib.link.refcontAvailable = [this] { return refcont; };
    lib.link.nrOfProtectedAreas = [this] { return areas; };
    lib.dialogs.confirmDialog = [this](const char* headline, const char* text) {
        // Both lists grow with each question, a null text as an empty one, so the same index finds
        // the headline and its text.
        asked.push_back(headline != nullptr ? headline : "");
        askedTexts.push_back(text != nullptr ? text : "");
        return confirmAnswer;
    };
    lib.dialogs.initPcConfigDialog = [](int, int, int) { return -1; };
    lib.dialogs.initLanguageDialog = [](int) { return -1; };
    lib.dialogs.initAuthorityDialog = [] { return -1; };
    lib.dialogs.initPasswordDialog = [] { return -1; };

    // Message panels are read and closed as soon as they are shown; plain boxes answered.
    hmiHooks().messagePanelShown = [this](int panel) {
        Shown s;
        s.panel = true;
        uiGetPanelAttribute(panel, UI_ATTR_TITLE, &s.title);
        s.text = text(panel, PANEL_MESSAGE_TEXT);
        shown.push_back(s);
        // Title and text are copied by now; the simulated press of OK closes the panel and so has
        // to come last.
        OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
    };
    uiSetPopupHook([this](const UiPopupRequest& request, std::string*) {
        shown.push_back({false, request.title, request.message});
        return 1;
    });
}

PageControllers HmiTest::makePages() {
    return hmiProgramParts().makePageControllers();
}

void HmiTest::TearDown() {
    // The hook captures this fixture and must not outlive it. Panels are discarded while the
    // session still exists, because the main panel's handle is read from it.
    uiSetPopupHook(nullptr);
    uiSetMouseCursor(UI_CURSOR_DEFAULT);
    while (uiGetTimerSuspendCount() > 0) uiResumeTimerCallbacks();
    if (session().panelMain != 0) uiDiscardPanel(session().panelMain);
    uiDiscardAllPanels();
    pass_.reset();
    hmiRestoreChainSteps();
    hmiRestoreHooks();
    hmiRestoreLibrary();
    // The instance name a program run took, and the settings file, are the process's: the next
    // test starts without them (the settings store reads its file again once the file changed).
    uiReleaseInstance();
    // A language a test chose stays in the settings store's memory once its file is gone: the
    // next test starts in English, as it would on a fresh settings file.
    const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
    // If the settings module does not start, the language is left alone and the test does not fail
    // for it.
    if (initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()) == 0) {
        pcCfgWriteIntParameter("LANGUAGE", 1);
        donePcCfgManagerDLL();
    }
    // With an error code, a test that never wrote settings does not throw here over the absent
    // file.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(settingsHome()) / "Tarvo" / "settings.reg", ec);
}

int HmiTest::runProgram(const std::function<void()>& onShown) {
    // The callback is copied because the hook stays installed after this function returns. The
    // quit is posted, not called, so it is handled by the loop after the callback is done; if the
    // program ends before showing its panel, neither happens.
    hmiHooks().mainPanelShown = [onShown] {
        if (onShown) onShown();
        // Whatever the test did, the loop ends here unless it ended already.
        uiPostToGui([] { uiQuitUserInterface(0); });
    };
    char name[] = "hmi_tests";
    char source[] = "-source";
    char simulate[] = "simulate";
    // The closing null follows the argv convention and is not counted in the 3 passed on.
    char* argv[] = {name, source, simulate, nullptr};
    return hmiMain(3, argv);
}

void HmiTest::grant(std::initializer_list<const char*> actions) {
    for (const char* a : actions) rights.allowed.insert(a);
}

void HmiTest::grantAll() {
    rights.all = true;
}

// ---- ChainRecorder -----------------------------------------------------------------------------

ChainRecorder::ChainRecorder(std::set<std::string> real) {
    // Starting from the real steps keeps a new recorder from wrapping the lambdas of an earlier
    // one, which may point to an object that is gone.
    hmiRestoreChainSteps();
    for (HmiInitStep& step : hmiInitSteps()) {
        const std::string name = step.name;
        auto original = step.run;
        const bool keep = real.count(name) != 0;
        // The order is: note the name, run the test's callback, then give the fixed answer, and
        // only without one call the real step or answer 0. A step named in `real` that also has an
        // answer of -5 is therefore recorded and returns -5 without touching the library.
        step.run = [this, name, original, keep](int argc, char** argv) {
            inits.push_back(name);
            if (auto it = onInit.find(name); it != onInit.end()) it->second();
            if (auto it = initAnswers_.find(name); it != initAnswers_.end()) return it->second;
            return keep ? original(argc, argv) : 0;
        };
    }
    for (HmiDoneStep& row : hmiDoneSteps()) {
        const std::string name = row.name;
        auto original = row.run;
        const bool keep = real.count(name) != 0;
        // Works like the init steps but has no callback before the answer.
        row.run = [this, name, original, keep] {
            dones.push_back(name);
            if (auto it = doneAnswers_.find(name); it != doneAnswers_.end()) return it->second;
            return keep ? original() : 0;
        };
    }
}

// The installed steps hold a pointer to this object, so they must go with it; keep the recorder
// alive for the whole program run.
ChainRecorder::~ChainRecorder() {
    hmiRestoreChainSteps();
}

// Looked up when the step runs, so it may be set after construction. A name that matches no step
// has no effect and is not reported.
void ChainRecorder::answer(const std::string& step, int result) {
    initAnswers_[step] = result;
}

void ChainRecorder::answerDone(const std::string& row, int result) {
    doneAnswers_[row] = result;
}

// ---- MainPanelTest -----------------------------------------------------------------------------

void MainPanelTest::SetUp() {
    HmiTest::SetUp();
    const std::string dir = programDirectory();
    // The strict comparison leaves room for the closing zero, which copy() does not write.
    ASSERT_LT(dir.size(), sizeof session().application_path);
    dir.copy(session().application_path, dir.size());
    session().application_path[dir.size()] = 0;
    const std::string config = dir + "/config_files";
    // Settings, language and contours are started before the panel is loaded and initialised. A
    // failed assertion ends the set-up here and skips the test body, but the tear-down still runs.
    ASSERT_EQ(0,
              initPcCfgManagerDLL("VQ4-configprogram", (config + "/vq4_pccfglayout.cfg").c_str()));
    ASSERT_EQ(0, initLanguageDLL(config.c_str(), "vq4language_*.cfg"));
    ASSERT_EQ(0, langReadFromFile((config + "/vq4language_english.cfg").c_str()));
    ASSERT_EQ(0, initContourDLL(4));
    session().panelMain = uiLoadPanel(0, kHmiMainUir, PANEL_MAIN);
    ASSERT_GT(session().panelMain, 0);
    funcSetStartFlag();
    ASSERT_EQ(0, initMainPanel());
    uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_NORMAL);
    // Height comes before width: the panel is 1024 wide and 768 high.
    uiSetPanelSize(session().panelMain, 768, 1024);
    uiDisplayPanel(session().panelMain);
    layoutMainPanel(0, 0);
}

void MainPanelTest::TearDown() {
    if (session().panelMain != 0) uiDiscardPanel(session().panelMain);
    // Zeroing the handle keeps the base tear-down from discarding the panel twice. The modules
    // then close in reverse order, before the base opens the settings module again to reset the
    // language.
    session().panelMain = 0;
    doneContourDLL();
    doneLanguageDLL();
    donePcCfgManagerDLL();
    HmiTest::TearDown();
}

// A failed read is reported as a test failure here, whereas checked() silently answers false.
bool MainPanelTest::dimmed(int menuItem) const {
    int value = -1;
    EXPECT_EQ(UI_OK, uiGetMenuBarAttribute(uiGetPanelMenuBar(session().panelMain), menuItem,
                                           UI_ATTR_DIMMED, &value));
    return value == 1;
}

bool MainPanelTest::checked(int menuItem) const {
    int value = -1;
    uiGetMenuBarAttribute(uiGetPanelMenuBar(session().panelMain), menuItem, UI_ATTR_CHECKED,
                          &value);
    return value == 1;
}

// Finds the item by its hint text, so it depends on the loaded language. Valid positions start at
// 1.
int MainPanelTest::toolItem(const char* menuId) const {
    int position = -1;
    if (loadToolbarState().toolbar <= 0) return -1;
    uiToolbarGetIndexFromDescription(loadToolbarState().toolbar, hintOf(menuId).c_str(), &position);
    return position;
}

// A missing item fails the test here; toolShown() takes it as simply not shown.
bool MainPanelTest::toolDimmed(const char* menuId) const {
    const int position = toolItem(menuId);
    EXPECT_GT(position, 0) << menuId;
    int value = -1;
    uiToolbarGetItemAttribute(loadToolbarState().toolbar, position, UI_ATTR_DIMMED, &value);
    return value == 1;
}

bool MainPanelTest::toolShown(const char* menuId) const {
    const int position = toolItem(menuId);
    if (position <= 0) return false;
    int value = -1;
    uiToolbarGetItemAttribute(loadToolbarState().toolbar, position, UI_ATTR_VISIBLE, &value);
    return value == 1;
}

std::vector<std::string> MainPanelTest::toolHints() const {
    std::vector<std::string> hints;
    int count = 0;
    uiToolbarGetNumItems(loadToolbarState().toolbar, &count);
    // Toolbar items count from 1, so the last index is the count itself.
    for (int i = 1; i <= count; ++i) {
        std::string hint;
        uiToolbarGetItemHint(loadToolbarState().toolbar, i, &hint);
        hints.push_back(hint);
    }
    return hints;
}

// Set-up leaves the start flag on; a test that needs the state after the start calls this itself.
void MainPanelTest::endStartPhase() {
    funcResetStartFlag();
    funcSetMenu(-1);
    enableTabPanel(-1);
}

int MainPanelTest::page() const {
    return hmiActiveTabPage();
}

}  // namespace hmitest
