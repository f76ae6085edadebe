// The commands of the main panel: every menu item (and the toolbar buttons bound to them) reaches
// its work with the checks it needs first, the keys of the main panel, the field-selection
// popup, teach-in, and the mnemonics and shortcuts of the menus.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>

#include "app/authority.h"
#include "app/command_table.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/frame_services.h"
#include "app/graph_view.h"
#include "app/hmi_commands.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel_util.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "configuration_page_peer.h"
#include "diagnosis_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "pages/configuration/configuration_controller.h"
#include "plot/plot_widget.h"
#include "program_pages.h"
#include "protect_page_peer.h"
#include "support/drawn_texts.h"

using namespace hmitest;

namespace {

// The texts of a message as the message panel shows it.
std::string messageText(const char* id) {
    char headline[100] = "";
    char text[500] = "";
    funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, sizeof text);
    return text;
}

// The configuration page with the four services the commands ask of it answered by the test once
// it set them; the rest, and what it did not set, is the page's own.
class RecordedConfiguration final : public ConfigurationController {
  public:
    RecordedConfiguration()
        : ConfigurationController(ConfigurationLibrary(hmiLibrary()), hmiFrameServices()) {}
    std::function<int()> valid;
    std::function<unsigned char(int oldPage, int newPage, int quitting)> changed;
    std::function<void(int mode)> dialog;
    std::function<void(int ask)> assist;

    int cfgDataValid() override {
        return valid ? valid() : ConfigurationController::cfgDataValid();
    }
    unsigned char cfgDataChanged(int oldPage, int newPage, int quitting) override {
        return changed ? changed(oldPage, newPage, quitting)
                       : ConfigurationController::cfgDataChanged(oldPage, newPage, quitting);
    }
    void showConfigDialog(int mode) override {
        dialog ? dialog(mode) : ConfigurationController::showConfigDialog(mode);
    }
    void assistDownload(int ask) override {
        assist ? assist(ask) : ConfigurationController::assistDownload(ask);
    }
};

// The work behind every page's commands as the program starts with it (on a page that is one
// object, an empty entry is the page's own function).
void restoreEveryPagesWork() {
    protectPeer().work = {};
    configurationPeer().work = {};
    diagnosisPeer().work = {};
    measurePeer().work = {};
}

class PanelCommandsTest : public MainPanelTest {
  protected:
    PageControllers makePages() override {
        return hmiMakeProgramPages(std::make_unique<RecordedConfiguration>());
    }
    void SetUp() override {
        MainPanelTest::SetUp();
        // The cyclic processing is not under test: its timer would run inside the commands'
        // own event loops.
        for (int timer : {PANEL_MAIN_TIMER_STATUS, PANEL_MAIN_TIMER_MEASURE})
            uiSetCtrlAttribute(session().panelMain, timer, UI_ATTR_ENABLED, 0);
        restoreEveryPagesWork();
        // The composition root made the pass's pages around the test's configuration page.
        RecordedConfiguration* recorded =
            dynamic_cast<RecordedConfiguration*>(framePages().configuration.get());
        ASSERT_NE(nullptr, recorded);
        recorded->valid = [this] { return valid; };
        recorded->changed = [this](int, int, int quitting) {
            record("changed?" + std::to_string(quitting));
            return mayLeave;
        };
        recorded->dialog = [this](int mode) { record("configDialog" + std::to_string(mode)); };
        recorded->assist = [this](int ask) { record("assistDownload" + std::to_string(ask)); };
        configuration = recorded;
        auto& cw = configurationPeer().work;
        cw.loadConfigFromFile = recorder("loadConfig");
        cw.storeConfigToFile = recorder("storeConfig");
        cw.fetchConfig = recorder("fetch");
        cw.transferConfig = [this](int check) { record("transfer" + std::to_string(check)); };
        cw.transferPA = recorder("transferPA");
        ProtectController::Work& c = protectPeer().work;
        hmiLibrary().configuration.setStandardConfig = answering("standardConfig");
        c.loadAreaFromFile = answering("loadArea");
        c.storeAreaToFile = answering("storeArea");
        c.defineContourDialog = answering("defineContour");
        c.cutContourDialog = answering("cutContour");
        c.deleteContour = answering("deleteContour");
        c.printAreaDialog = answering("printArea");
        hmiLibrary().dialogs.initChangedSfDialog = answering("changedSfInit");
        hmiLibrary().dialogs.callChangedSfDialog = answering("changedSfCall");
        hmiLibrary().dialogs.doneChangedSfDialog = answering("changedSfDone");
        hmiLibrary().dialogs.teachInDialog = [this](double startAngle, double stopAngle,
                                                    std::uint16_t* scans, std::uint16_t* offset,
                                                    double* start, double* stop) {
            record("teachInDialog");
            dialogAngles = {startAngle, stopAngle};
            *scans = 7;
            *offset = 120;
            *start = 10.5;
            *stop = 150.0;
            return teachInAccepted;
        };
        hmiLibrary().dialogs.doneTeachInDialog = answering("teachInDone");
        hmiLibrary().link.teachInStart = [this](std::uint32_t area, std::uint16_t scans,
                                                std::uint16_t offset, double start, double stop) {
            record("teachInStart");
            teachIn = {static_cast<double>(area), static_cast<double>(scans),
                       static_cast<double>(offset), start, stop};
            return result;
        };
        hmiLibrary().link.teachInStop = answering("teachInStop");
        auto& dw = diagnosisPeer().work;
        dw.showDiagnosisValues = recorder("diagnosisValues");
        dw.showErrorList = recorder("errorList");
        dw.storeServiceFile = recorder("serviceFile");
        dw.divideServiceFile = recorder("divideServiceFile");
        hmiLibrary().diagnosis.windowCheckAdjustment = answering("windowCheck");
        hmiLibrary().diagnosis.resetScanner = answering("reset");
        hmiLibrary().dialogs.setPasswordWithSuperPassword = answering("superPassword");
        hmiLibrary().dialogs.saveFileName = [this](const char* title, const char* extension) {
            record(std::string("saveFile ") + title + " " + extension);
            return savePath;
        };
        measurePeer().work.setBackground = [this](const char* path) {
            record(std::string("background ") + path);
            return 0;
        };
        ProgramLibrary& lib = hmiLibrary();
        lib.diagnosis.compareVQID = [this] { return sameScanner; };
        lib.dialogs.showStatusInfo = [this](unsigned short*, unsigned short*, int withButtons) {
            record("statusInfo" + std::to_string(withButtons));
            return 0;
        };
        lib.dialogs.sfSelectDialog = [this](unsigned char*, int) { return record("sfSelect"), 0; };
        lib.dialogs.initPasswordDialog = [this] { return record("password"), 0; };
        lib.dialogs.initAuthorityDialog = [this] { return record("login"), 0; };
        // The language and interface dialogs are cancelled.
        lib.dialogs.initLanguageDialog = [this](int) { return record("language"), 0; };
        lib.dialogs.callLanguageDialog = [] { return 0; };
        lib.dialogs.doneLanguageDialog = [] { return 0; };
        lib.dialogs.initPcConfigDialog = [this](int, int, int) { return record("pcConfig"), 0; };
        lib.dialogs.callPcConfigDialog = [](int*, int*, int*) { return 0; };
        lib.dialogs.donePcConfigDialog = [] { return 0; };
        lib.dialogs.confirmDialog = [this](const char*, const char*) {
            return record("question"), confirmAnswer;
        };
        lib.authority.currentLevel = [this] { return level; };
        connected = 1;
        vqType = 4;  // the long-range scanner, which offers teach-in
    }
    void TearDown() override {
        restoreEveryPagesWork();
        configuration = nullptr;
        MainPanelTest::TearDown();
    }

    void record(const std::string& name) { calls.push_back(name); }
    std::function<void()> recorder(const std::string& name) {
        return [this, name] { record(name); };
    }
    std::function<int()> answering(const std::string& name) {
        return [this, name] { return record(name), result; };
    }

    int bar() const { return uiGetPanelMenuBar(session().panelMain); }

    // Sets the menu for the first page on which the item has a right of its own: offered with
    // every right, refused with none. False when there is no such page.
    bool offerWithItsRight(int item) {
        const Rights kept = rights;
        bool found = false;
        for (int page : {session().handleMeasure, session().handleConfig, session().handleProtect,
                         session().handleDiagnosis}) {
            funcSetMenu(page);
            rights.all = true;
            const int withAll = funcMenuItemAllowed(item);
            rights = Rights{};
            const int withNone = funcMenuItemAllowed(item);
            if (withAll == 1 && withNone == 0) {
                found = true;
                break;
            }
        }
        rights = kept;
        return found;
    }

    // Sets the menu for the first page that offers the item; false when none does.
    bool offerItem(int item) {
        for (int page : {session().handleMeasure, session().handleConfig, session().handleProtect,
                         session().handleDiagnosis}) {
            funcSetMenu(page);
            if (funcMenuItemAllowed(item) == 1 && !dimmed(item)) return true;
        }
        return false;
    }

    // Chooses the item in the menu bar as the operator would.
    void choose(int item) {
        QAction* action = uiGetMenuAction(bar(), item);
        ASSERT_NE(nullptr, action);
        ASSERT_TRUE(action->isEnabled()) << hmiMenuName(item);
        action->trigger();
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }

    void typeKeys(const char* keys) {
        for (const char* k = keys; *k; ++k)
            PanelMainCallback(session().panelMain, 0, UI_EVENT_KEYPRESS, nullptr, *k, 0);
    }
    void pressKey(int key) {
        PanelMainCallback(session().panelMain, 0, UI_EVENT_KEYPRESS, nullptr, key, 0);
    }

    // Quits by `quit` in the program's loop, refused by the configuration page first, then
    // allowed; how often the page was asked, -1 when the loop did not end.
    int quitRefusedThenAllowed(const std::function<void()>& quit) {
        int asks = 0;
        configuration->changed = [&](int, int, int quitting) {
            EXPECT_EQ(1, quitting);
            ++asks;
            return mayLeave;
        };
        bool gaveUp = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            gaveUp = true;
            uiQuitUserInterface(0);
        });
        // The loop ends only by the second quit: the refused first one must leave it running.
        uiPostToGui([&] {
            mayLeave = 0;
            quit();
            uiPostToGui([&] {
                mayLeave = 1;
                quit();
            });
        });
        deadline.start(30000);
        uiRunUserInterface();
        return gaveUp ? -1 : asks;
    }

    std::vector<std::string> calls;
    RecordedConfiguration* configuration = nullptr;  // the pass's configuration page
    int valid = 1;
    int sameScanner = 1;
    int result = 0;  // answer of the library calls and dialogs
    int teachInAccepted = 1;
    unsigned char mayLeave = 1;
    int level = 3;
    std::string savePath;
    std::vector<double> dialogAngles;
    std::vector<double> teachIn;
};

// What each command needs before it runs and what it then calls.
struct CommandCase {
    int item;
    bool needsValidData;
    bool needsConnection;
    bool needsSameScanner;
    std::vector<std::string> calls;
    // Goes on only when the scanner is known to be the same one: a comparison that could not
    // be made stops it too.
    bool needsKnownScanner = false;
};

const std::vector<CommandCase>& commandCases() {
    static const std::vector<CommandCase> cases = {
        {MENU_MAIN_FILE_OPEN_PA, true, false, false, {"loadArea"}},
        {MENU_MAIN_FILE_SAVE_PA, true, false, false, {"storeArea"}},
        {MENU_MAIN_FILE_LOAD_CONFIG, false, false, false, {"loadConfig"}},
        {MENU_MAIN_FILE_SAVE_CONFIG, true, false, false, {"storeConfig"}},
        // Unsaved changes are offered first, as by the keys and the close box.
        {MENU_MAIN_FILE_EXIT, false, false, false, {"changed?1", "question"}},
        {MENU_MAIN_VIEW_GRAPH_SAVE, false, false, false, {"saveFile file_save_title bitmapfiles"}},
        {MENU_MAIN_OPTIONS_PC_CONFIG_INTE, false, false, false, {"pcConfig"}},
        {MENU_MAIN_OPTIONS_PC_CONFIG_LANG, false, false, false, {"language"}},
        {MENU_MAIN_OPTIONS_SHOW_PA, false, false, false, {"sfSelect"}},
        {MENU_MAIN_CONFIG_ASSIST, true, false, false, {"configDialog1"}},
        {MENU_MAIN_CONFIG_CHANGE, true, false, false, {"configDialog0"}},
        {MENU_MAIN_CONFIG_PRINT, true, false, false, {"configDialog5"}},
        {MENU_MAIN_CONFIG_LOAD_STD, false, true, true, {"standardConfig"}, true},
        {MENU_MAIN_CONFIG_OPENTRANS, false, false, false, {"assistDownload0"}},
        {MENU_MAIN_CONFIG_FETCH, false, false, false, {"fetch"}},
        {MENU_MAIN_CONFIG_TRANSFER, false, false, false, {"transfer1"}},
        {MENU_MAIN_PROTECT_CHANGED_AREA,
         false,
         false,
         false,
         {"changedSfInit", "changedSfCall", "changedSfDone"}},
        {MENU_MAIN_PROTECT_DEFINE_POINTS, true, false, false, {"defineContour"}},
        {MENU_MAIN_PROTECT_DEFINE_TEACHIN,
         false,
         true,
         false,
         {"teachInDialog", "teachInDone", "teachInStart"}},
        {MENU_MAIN_PROTECT_CHANGE_CUT, true, false, false, {"cutContour"}},
        {MENU_MAIN_PROTECT_DELETE, true, false, false, {"deleteContour"}},
        {MENU_MAIN_PROTECT_PRINTPA, true, false, false, {"printArea"}},
        {MENU_MAIN_PROTECT_TRANSFER, true, false, false, {"transferPA"}},
        {MENU_MAIN_DIAGNOSIS_ERROR_LIST, false, false, false, {"errorList"}},
        {MENU_MAIN_DIAGNOSIS_STSINFO, false, true, false, {"statusInfo1"}},
        {MENU_MAIN_DIAGNOSIS_SERVICE_CREA, false, false, false, {"serviceFile"}},
        {MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, false, true, false, {"windowCheck"}},
        {MENU_MAIN_DIAGNOSIS_RESET_VQ, false, true, false, {"reset"}},
        {MENU_MAIN_SECURITY_CHANGE_AUTHOR, false, false, false, {"login"}},
        {MENU_MAIN_SECURITY_CHANGE_PW, false, true, true, {"password"}},
        {MENU_MAIN_SECURITY_DETERMINE_PW, false, false, false, {"superPassword"}},
    };
    return cases;
}

}  // namespace

TEST_F(PanelCommandsTest, EveryMenuItemReachesItsWorkOnceItsChecksPass) {
    grantAll();
    endStartPhase();
    result = 1;  // the library found nothing to do: no message of the command's own
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(hmiMenuName(c.item));
        ASSERT_TRUE(offerItem(c.item));
        calls.clear();
        shown.clear();
        choose(c.item);
        EXPECT_EQ(c.calls, calls);
        EXPECT_EQ(std::vector<std::string>{}, messages());
    }
}

// The configuration page's commands run on the page they are bound to: the pass's (here the
// test's, which the composition root was handed), or a newer one while it lives, then the pass's
// again; a row run without its page (past the table) does nothing.
TEST_F(PanelCommandsTest, TheConfigurationCommandsRunOnThePageTheyAreBoundTo) {
    const std::initializer_list<int> kItems = {
        MENU_MAIN_FILE_LOAD_CONFIG, MENU_MAIN_FILE_SAVE_CONFIG, MENU_MAIN_CONFIG_OPENTRANS,
        MENU_MAIN_CONFIG_FETCH,     MENU_MAIN_CONFIG_TRANSFER,  MENU_MAIN_CONFIG_ASSIST,
        MENU_MAIN_CONFIG_CHANGE,    MENU_MAIN_CONFIG_PRINT,     MENU_MAIN_CONFIG_LOAD_STD};
    auto owners = [&] {
        std::vector<const void*> seen;
        for (int id : kItems) {
            const CommandRow* row = cmdFind(id);
            seen.push_back(row != nullptr ? cmdOwnerOf(*row) : row);
        }
        return seen;
    };
    const std::vector<const void*> ours(kItems.size(), configuration);
    EXPECT_EQ(ours, owners());

    grantAll();
    endStartPhase();
    ASSERT_TRUE(offerItem(MENU_MAIN_CONFIG_CHANGE));
    const CommandRow* change = cmdFind(MENU_MAIN_CONFIG_CHANGE);
    ASSERT_NE(nullptr, change);
    change->handler(session().panelMain, change->id, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(std::vector<std::string>{}, calls) << "a row without its page ran";
    {
        RecordedConfiguration other;
        other.valid = [] { return 1; };
        other.dialog = [this](int mode) { record("other's dialog" + std::to_string(mode)); };
        EXPECT_EQ(std::vector<const void*>(kItems.size(), &other), owners());
        change->handler(session().panelMain, change->id, UI_EVENT_COMMIT, cmdOwnerOf(*change), 0,
                        0);
    }
    EXPECT_EQ(ours, owners());
    choose(MENU_MAIN_CONFIG_CHANGE);
    EXPECT_EQ((std::vector<std::string>{"other's dialog0", "configDialog0"}), calls);
}

TEST_F(PanelCommandsTest, ACommandWhoseCheckFailsStopsWithTheChecksMessage) {
    grantAll();
    endStartPhase();
    const struct {
        const char* name;
        bool CommandCase::*needs;
        std::function<void()> fail;
        const char* message;  // nullptr: the check has spoken itself
    } checks[] = {
        {"invalid data", &CommandCase::needsValidData, [this] { valid = 0; }, nullptr},
        {"no scanner", &CommandCase::needsConnection, [this] { connected = 0; },
         "MSG_WNG_VQ_NOT_CONNECT"},
        {"another scanner", &CommandCase::needsSameScanner, [this] { sameScanner = 0; },
         "MSG_CONNECTED_VQ_CHANGED"},
        {"comparison failed", &CommandCase::needsKnownScanner, [this] { sameScanner = -1; },
         "MSG_CONNECTED_VQ_CHANGED"},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.name);
        valid = 1;
        connected = 1;
        sameScanner = 1;
        check.fail();
        int guarded = 0;
        for (const CommandCase& c : commandCases()) {
            if (!(c.*check.needs)) continue;
            ++guarded;
            SCOPED_TRACE(hmiMenuName(c.item));
            ASSERT_TRUE(offerItem(c.item));
            calls.clear();
            shown.clear();
            choose(c.item);
            EXPECT_EQ(std::vector<std::string>{}, calls);
            const std::vector<std::string> expected =
                check.message != nullptr ? std::vector<std::string>{messageText(check.message)}
                                         : std::vector<std::string>{};
            EXPECT_EQ(expected, messages());
        }
        EXPECT_GT(guarded, 0);
    }
    // A failed comparison of the scanners lets the other commands go on.
    valid = connected = 1;
    sameScanner = -1;
    ASSERT_TRUE(offerItem(MENU_MAIN_SECURITY_CHANGE_PW));
    calls.clear();
    choose(MENU_MAIN_SECURITY_CHANGE_PW);
    EXPECT_EQ(std::vector<std::string>{"password"}, calls);
}

namespace {

// A rule that asks the level: an action or the authority level, on some page or on all.
bool needsARight(const CmdRight& r) {
    return r.rule == CmdRule::Action || r.rule == CmdRule::Level ||
           r.rule == CmdRule::TeachInRight || r.rule == CmdRule::Refcont;
}

bool hasARight(const CommandRow& row) {
    const CmdRights& r = row.rights;
    return needsARight(r.basic) || needsARight(r.measure) || needsARight(r.config) ||
           needsARight(r.protect) || needsARight(r.diagnosis);
}

}  // namespace

TEST_F(PanelCommandsTest, EveryCommandWithARightAsksItAgainWhenItRunsAndBeepsWhenRefused) {
    refcont = 1;  // the reference-contour commands are offered
    grantAll();
    endStartPhase();

    // The menu commands whose rows ask a right are exactly those that some page offers with
    // every right and refuses with none.
    std::set<int> withARight;
    std::set<int> found;
    for (const CommandRow* row : cmdMenuRows()) {
        if (row->isMenu) continue;
        if (hasARight(*row)) withARight.insert(row->id);
        if (offerWithItsRight(row->id)) found.insert(row->id);
    }
    EXPECT_EQ(withARight, found);
    EXPECT_EQ(46u, withARight.size());

    // Whatever a command would open is seen and closed, so that a command that forgot its right
    // cannot hold the test in a modal loop.
    std::vector<std::string> windows;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windows.push_back(modal->objectName().toStdString());
            modal->close();
        }
    });
    closer.start(10);

    for (int item : withARight) {
        SCOPED_TRACE(hmiMenuName(item));
        // Help offers only the manuals shipped beside the program.
        int visible = 1;
        uiGetMenuBarAttribute(bar(), item, UI_ATTR_VISIBLE, &visible);
        if (visible == 0) continue;
        ASSERT_TRUE(offerWithItsRight(item));
        // The same rule dims the item.
        rights.all = true;
        funcSetMenu(-1);
        EXPECT_FALSE(dimmed(item));
        UiCallbackFn callback = nullptr;
        void* owner = nullptr;
        ASSERT_EQ(UI_OK, uiGetMenuCallback(bar(), item, &callback, &owner));
        ASSERT_NE(nullptr, callback);
        EXPECT_EQ(cmdFind(item)->handler, callback);
        EXPECT_EQ(cmdOwnerOf(*cmdFind(item)), owner);
        // The level fell before the menus were renewed: the item still looks enabled.
        rights.all = false;
        ASSERT_EQ(0, funcMenuItemAllowed(item));
        calls.clear();
        shown.clear();
        windows.clear();
        const int beeps = uiGetBeepCount();
        callback(session().panelMain, item, UI_EVENT_COMMIT, owner, bar(), 0);
        EXPECT_EQ(beeps + 1, uiGetBeepCount());
        EXPECT_EQ(std::vector<std::string>{}, calls);
        EXPECT_EQ(std::vector<std::string>{}, messages());
        EXPECT_EQ(std::vector<std::string>{}, windows);
        EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
        EXPECT_EQ(0, protectPeer().panelPaSelect);
        // Renewed for the fallen level, the menu dims it.
        funcSetMenu(-1);
        EXPECT_TRUE(dimmed(item));
        // Whatever ran is undone before the next command.
        if (protectPeer().panelPaSelect != 0)
            protectPage().CmdPaCancelCallback(protectPeer().panelPaSelect, 0, UI_EVENT_COMMIT,
                                              nullptr, 0, 0);
        protectPage().funcSetToDefineMode(DEFINE_MODE_NONE);
        rights.all = true;
    }
}

TEST_F(PanelCommandsTest, TheCommandTableHoldsEveryMenuItemButtonAndKeyExactlyOnce) {
    refcont = 1;
    grantAll();
    endStartPhase();
    std::set<int> ids;
    for (const CommandRow* row : cmdRows()) {
        EXPECT_TRUE(ids.insert(row->id).second) << "two rows for " << row->id;
        // A menu only holds items; everything else runs something.
        EXPECT_EQ(row->isMenu, row->handler == nullptr)
            << row->id << " " << (row->text ? row->text : "");
    }

    // The menu bar: each title and item is one row, in one place among its siblings, under a
    // menu that is a row itself, and runs that row's handler.
    const QMenuBar* menuBar =
        qobject_cast<QMainWindow*>(uiGetPanelWidget(session().panelMain))->menuBar();
    ASSERT_NE(nullptr, menuBar);
    std::set<const QAction*> inBar;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator()) continue;
            inBar.insert(a);
            if (a->menu() != nullptr) collect(a->menu()->actions());
        }
    };
    collect(menuBar->actions());
    std::set<const QAction*> ofRows;
    std::set<std::pair<int, int>> places;
    for (const CommandRow* row : cmdRows()) {
        if (row->place != CmdPlace::Menu) continue;
        SCOPED_TRACE(row->text);
        const QAction* action = uiGetMenuAction(bar(), row->id);
        ASSERT_NE(nullptr, action);
        EXPECT_TRUE(ofRows.insert(action).second);
        EXPECT_TRUE(places.insert({row->parent, row->order}).second);
        if (row->parent != 0) {
            ASSERT_NE(nullptr, cmdFind(row->parent));
            EXPECT_TRUE(cmdFind(row->parent)->isMenu);
        }
        EXPECT_NE(nullptr, langGetTextFromID("MENU_MAIN", row->text));
        if (row->isMenu) continue;
        UiCallbackFn callback = nullptr;
        void* owner = nullptr;
        ASSERT_EQ(UI_OK, uiGetMenuCallback(bar(), row->id, &callback, &owner));
        EXPECT_EQ(row->handler, callback);
        // A page's item runs on the page of the pass, the frame's on none.
        EXPECT_EQ(cmdOwnerOf(*row), owner);
    }
    EXPECT_EQ(inBar, ofRows);

    // Every toolbar: each item is the button of exactly one row that lists the page, and each
    // such row has its button there; the button is dimmed by the row's right on that page.
    vqType = 4;
    const struct {
        int handle;
        CmdPage page;
        unsigned bit;
    } pages[] = {{session().handleMeasure, CmdPage::Measure, kOnMeasure},
                 {session().handleConfig, CmdPage::Config, kOnConfig},
                 {session().handleProtect, CmdPage::Protect, kOnProtect},
                 {session().handleDiagnosis, CmdPage::Diagnosis, kOnDiagnosis}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.handle);
        rights.all = true;
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, p.handle, 1);
        ASSERT_EQ(p.handle, hmiActiveTabPage());
        std::multiset<std::string> buttons;
        for (const std::string& hint : toolHints())
            if (!hint.empty()) buttons.insert(hint);
        std::multiset<std::string> listed;
        for (const CommandRow* row : cmdRows())
            if ((row->tool.pages & p.bit) != 0) listed.insert(hintOf(row->text));
        EXPECT_EQ(listed, buttons);
        for (const CommandRow* row : cmdRows()) {
            if ((row->tool.pages & p.bit) == 0 || !needsARight(cmdRightOn(*row, p.page))) continue;
            SCOPED_TRACE(row->text);
            rights.all = true;
            enableTabPanel(p.handle);
            EXPECT_FALSE(toolDimmed(row->text));
            rights.all = false;
            enableTabPanel(p.handle);
            EXPECT_TRUE(toolDimmed(row->text));
        }
    }

    // A button of its own asks its right again when it runs.
    rights.all = false;
    for (const CommandRow* row : cmdRows()) {
        if (row->place != CmdPlace::Toolbar) continue;
        SCOPED_TRACE(row->text);
        ASSERT_TRUE(hasARight(*row));
        const int beeps = uiGetBeepCount();
        calls.clear();
        row->handler(session().panelMain, 0, UI_EVENT_COMMIT, cmdOwnerOf(*row), 0, 0);
        EXPECT_EQ(beeps + 1, uiGetBeepCount());
        EXPECT_EQ(std::vector<std::string>{}, calls);
    }

    // Keys: each key row takes a key or the window's sequences; one with a right is refused on
    // its page without it and runs with it.
    std::set<int> keys;
    for (const CommandRow* row : cmdRows()) {
        if (row->place != CmdPlace::Key) continue;
        SCOPED_TRACE(row->id);
        EXPECT_TRUE(row->key != 0 || row->shortcut != nullptr);
        if (row->key > 0) {
            EXPECT_TRUE(keys.insert(row->key).second);
        }
        if (!hasARight(*row)) continue;
        for (const auto& p : pages) {
            if (!needsARight(cmdRightOn(*row, p.page))) continue;
            uiTabSetActivePage(session().panelMain, session().mainTabCtrl, p.handle, 1);
            for (const bool withRight : {true, false}) {
                rights.all = withRight;
                level = withRight ? 5 : 0;
                calls.clear();
                const int beeps = uiGetBeepCount();
                pressKey(row->key);
                EXPECT_EQ(withRight ? beeps : beeps + 1, uiGetBeepCount());
                EXPECT_EQ(withRight ? 1u : 0u, calls.size());
            }
        }
    }
    rights.all = true;

    // The popup's entries are rows of its panel.
    int popupRows = 0;
    for (const CommandRow* row : cmdRows())
        if (row->place == CmdPlace::Popup && row->parent == PANEL_PA_SELECT) ++popupRows;
    EXPECT_EQ(3, popupRows);
}

TEST_F(PanelCommandsTest, EveryToolbarButtonRunsTheCommandOfItsMenuItem) {
    grantAll();
    endStartPhase();
    int clicked = 0;
    for (int page : {session().handleMeasure, session().handleConfig, session().handleProtect,
                     session().handleDiagnosis}) {
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, page, 1);
        ASSERT_EQ(page, hmiActiveTabPage());
        for (const CommandCase& c : commandCases()) {
            int ctrl = -1;
            uiToolbarGetCtrlFromDescription(loadToolbarState().toolbar,
                                            hintOf(hmiMenuName(c.item)).c_str(), &ctrl);
            if (ctrl <= 0) continue;
            SCOPED_TRACE(hmiMenuName(c.item));
            auto* button = qobject_cast<QAbstractButton*>(uiGetCtrlWidget(page, ctrl));
            ASSERT_NE(nullptr, button);
            if (!button->isEnabled() || !button->isVisible()) continue;
            calls.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(c.calls, calls);
            ++clicked;
            // The command may have rebuilt the toolbar.
            uiTabSetActivePage(session().panelMain, session().mainTabCtrl, page, 1);
        }
    }
    EXPECT_GE(clicked, 8);
}

TEST_F(PanelCommandsTest, LibraryResultsGiveTheCommandsMessages) {
    grantAll();
    endStartPhase();
    const struct {
        int item;
        int result;
        const char* message;  // nullptr: none
    } cases[] = {
        {MENU_MAIN_CONFIG_LOAD_STD, 0, "MSG_OK_SET_STANDARD_CONFIG"},
        {MENU_MAIN_CONFIG_LOAD_STD, 1, nullptr},  // the operator declined
        {MENU_MAIN_CONFIG_LOAD_STD, -3, "MSG_ERROR_SET_STANDARD_CONFIG"},
        {MENU_MAIN_DIAGNOSIS_RESET_VQ, 0, nullptr},
        {MENU_MAIN_DIAGNOSIS_RESET_VQ, -4, "MSG_ERROR_WHILE_RESET_VQ"},
        {MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, 0, nullptr},
        {MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, -4, "MSG_ERROR_WHILE_WINCHECK_ADJUSTMENT"},
        {MENU_MAIN_PROTECT_DEFINE_TEACHIN, -4, "MSG_ERROR_WHILE_TEACH_IN"},
        // Information only: a dialog that cannot be built says nothing.
        {MENU_MAIN_PROTECT_CHANGED_AREA, -2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(hmiMenuName(c.item)) + " " + std::to_string(c.result));
        ASSERT_TRUE(offerItem(c.item));
        result = c.result;
        shown.clear();
        calls.clear();
        choose(c.item);
        const std::vector<std::string> expected =
            c.message != nullptr ? std::vector<std::string>{messageText(c.message)}
                                 : std::vector<std::string>{};
        EXPECT_EQ(expected, messages());
    }
    // Neither the call nor the release of a changed-field list that was not built.
    EXPECT_EQ(std::vector<std::string>{"changedSfInit"}, calls);
}

TEST_F(PanelCommandsTest, TeachInRunsWithTheDialogsValuesOnTheActiveField) {
    grantAll();
    endStartPhase();
    funcSetAndShowActualAreaCouple(4);
    ASSERT_TRUE(offerItem(MENU_MAIN_PROTECT_DEFINE_TEACHIN));
    const ProtectedAreaRecord& field = framePages().protect->field(4);
    choose(MENU_MAIN_PROTECT_DEFINE_TEACHIN);
    EXPECT_EQ((std::vector<double>{field.startAngle, field.stopAngle}), dialogAngles);
    EXPECT_EQ((std::vector<double>{static_cast<double>(static_cast<std::uint32_t>(field.area)), 7,
                                   120, 10.5, 150.0}),
              teachIn);

    // Cancelled: the dialog is released and nothing starts; not built: nothing to release.
    for (const int answer : {0, -2}) {
        SCOPED_TRACE(answer);
        teachInAccepted = answer;
        calls.clear();
        ASSERT_TRUE(offerItem(MENU_MAIN_PROTECT_DEFINE_TEACHIN));
        choose(MENU_MAIN_PROTECT_DEFINE_TEACHIN);
        const std::vector<std::string> expected =
            answer == 0 ? std::vector<std::string>{"teachInDialog", "teachInDone"}
                        : std::vector<std::string>{"teachInDialog"};
        EXPECT_EQ(expected, calls);
    }
}

TEST_F(PanelCommandsTest, TheEndOfATeachInStoresTheTaughtFieldOrSaysItFailed) {
    grantAll();
    endStartPhase();
    funcSetAndShowActualAreaCouple(2);
    std::vector<int> stored;
    hmiLibrary().configuration.setContour = [&](const char*, int field, std::uint32_t) {
        stored.push_back(field);
        return 1;
    };
    hmiLibrary().configuration.getContour = [](int, std::uint32_t) { return 1; };

    result = -4;
    protectPage().funcStopTeachIn();
    EXPECT_EQ(std::vector<std::string>{messageText("MSG_ERROR_WHILE_TEACH_IN")}, messages());
    EXPECT_TRUE(stored.empty());

    result = 0;
    shown.clear();
    protectPage().funcStopTeachIn();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(std::vector<int>{2}, stored);
    EXPECT_NE(0, framePages().protect->field(2).plot);

    // The level fell while the scanner taught: the taught field is not stored, the field is
    // read back from the configuration, and the refusal is heard.
    stored.clear();
    std::vector<int> readBack;
    hmiLibrary().configuration.getContour = [&](int field, std::uint32_t) {
        readBack.push_back(field);
        return 1;
    };
    rights = hmitest::Rights{};
    const int beeps = uiGetBeepCount();
    protectPage().funcStopTeachIn();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(std::vector<int>{2}, readBack);
    EXPECT_EQ(beeps + 1, uiGetBeepCount());
    EXPECT_TRUE(shown.empty());
}

TEST_F(PanelCommandsTest, TheSelectionPopupListsTheFieldsAndMakesTheChosenOneActive) {
    grantAll();
    endStartPhase();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
    funcSetAndShowActualAreaCouple(1);
    areas = 6;  // a scanner with three couples
    ASSERT_TRUE(offerItem(MENU_MAIN_PROTECT_SELECT_AREA));
    choose(MENU_MAIN_PROTECT_SELECT_AREA);
    ASSERT_GT(protectPeer().panelPaSelect, 0);
    EXPECT_TRUE(uiGetPanelWidget(protectPeer().panelPaSelect)->isVisible());
    int count = 0;
    uiGetNumListItems(protectPeer().panelPaSelect, PANEL_PA_RING, &count);
    ASSERT_EQ(6, count);
    std::string label;
    uiGetLabelFromIndex(protectPeer().panelPaSelect, PANEL_PA_RING, 5, &label);
    EXPECT_EQ(framePages().protect->field(5).name, label);
    int index = -1;
    uiGetCtrlIndex(protectPeer().panelPaSelect, PANEL_PA_RING, &index);
    EXPECT_EQ(1, index);
    // A second request while it is open opens no second popup.
    const int popup = protectPeer().panelPaSelect;
    choose(MENU_MAIN_PROTECT_SELECT_AREA);
    EXPECT_EQ(popup, protectPeer().panelPaSelect);

    uiSetCtrlIndex(protectPeer().panelPaSelect, PANEL_PA_RING, 4);
    QTest::mouseClick(
        qobject_cast<QAbstractButton*>(uiGetCtrlWidget(protectPeer().panelPaSelect, PANEL_PA_OK)),
        Qt::LeftButton);
    EXPECT_EQ(0, protectPeer().panelPaSelect);
    EXPECT_EQ(4, framePages().protect->activeFieldIndex());
    // The area ring of the toolbar shows the same field.
    int ring = -1;
    uiToolbarGetCtrlFromDescription(loadToolbarState().toolbar,
                                    hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(), &ring);
    ASSERT_GT(ring, 0);
    uiGetCtrlIndex(session().handleProtect, ring, &index);
    EXPECT_EQ(4, index);

    // Cancel and the close box leave the active field as it was.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        choose(MENU_MAIN_PROTECT_SELECT_AREA);
        ASSERT_GT(protectPeer().panelPaSelect, 0);
        uiSetCtrlIndex(protectPeer().panelPaSelect, PANEL_PA_RING, 0);
        if (closeBox)
            protectPage().SelectPaCallback(protectPeer().panelPaSelect, 0, UI_EVENT_CLOSE, nullptr,
                                           0, 0);
        else
            QTest::mouseClick(qobject_cast<QAbstractButton*>(
                                  uiGetCtrlWidget(protectPeer().panelPaSelect, PANEL_PA_CANCEL)),
                              Qt::LeftButton);
        EXPECT_EQ(0, protectPeer().panelPaSelect);
        EXPECT_EQ(4, framePages().protect->activeFieldIndex());
    }
}

// The keyboard alone serves the popup: the list has the focus, Return takes the chosen field
// as OK does, Escape closes it as Cancel does.
TEST_F(PanelCommandsTest, TheSelectionPopupIsServedByTheKeyboard) {
    grantAll();
    endStartPhase();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
    funcSetAndShowActualAreaCouple(1);
    const struct {
        Qt::Key key;
        int activeAfter;
    } cases[] = {{Qt::Key_Return, 2}, {Qt::Key_Enter, 3}, {Qt::Key_Escape, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        choose(MENU_MAIN_PROTECT_SELECT_AREA);
        ASSERT_GT(protectPeer().panelPaSelect, 0);
        QWidget* list = uiGetCtrlWidget(protectPeer().panelPaSelect, PANEL_PA_RING);
        ASSERT_TRUE(waitFor([list] { return QApplication::focusWidget() == list; }))
            << "the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        // The keys go where the operator's keys go: to the widget with the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(0, protectPeer().panelPaSelect) << "the popup is closed";
        EXPECT_EQ(c.activeAfter, framePages().protect->activeFieldIndex());
    }
}

TEST_F(PanelCommandsTest, GraphColourAndRotationToggleAndAreKeptInTheSettings) {
    grantAll();
    endStartPhase();
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    ASSERT_NE(nullptr, graph);
    const auto settingOf = [](const char* name) {
        int value = -1;
        pcCfgReadIntParameter(name, &value);
        return value;
    };
    for (const int expected : {1, 0}) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(offerItem(MENU_MAIN_OPTIONS_PC_CONFIG_GRAP));
        choose(MENU_MAIN_OPTIONS_PC_CONFIG_GRAP);
        EXPECT_EQ(expected == 1, checked(MENU_MAIN_OPTIONS_PC_CONFIG_GRAP));
        EXPECT_EQ(expected, settingOf("graphcolor"));
        // The live line's colour follows what the pages are told of the graph.
        EXPECT_EQ(expected == 1, hmiFrameServices().graphColoursInverted());
        EXPECT_EQ(static_cast<vq4::plot::Rgb>(expected == 1 ? kGraphBackgroundColourInverted
                                                            : kGraphBackgroundColour),
                  graph->plotAreaColor());
        EXPECT_EQ(static_cast<vq4::plot::Rgb>(expected == 1 ? kGraphGridColourInverted
                                                            : kGraphGridColour),
                  graph->gridColor());

        ASSERT_TRUE(offerItem(MENU_MAIN_OPTIONS_PC_CONFIG_ROTA));
        choose(MENU_MAIN_OPTIONS_PC_CONFIG_ROTA);
        EXPECT_EQ(expected == 1, checked(MENU_MAIN_OPTIONS_PC_CONFIG_ROTA));
        EXPECT_EQ(expected, settingOf("graphrotate"));
        EXPECT_EQ(expected == 1, graph->isAxisReversed(vq4::plot::Axis::X));
        EXPECT_EQ(expected == 1, graph->isAxisReversed(vq4::plot::Axis::Y));
    }
}

TEST_F(PanelCommandsTest, TheGraphIsSavedAsABitmapUnderTheChosenName) {
    grantAll();
    endStartPhase();
    const std::filesystem::path file =
        std::filesystem::current_path() /
        ("graph_" + std::to_string(QCoreApplication::applicationPid()) + ".bmp");
    std::filesystem::remove(file);
    ASSERT_TRUE(offerItem(MENU_MAIN_VIEW_GRAPH_SAVE));
    // Cancelled: nothing is written.
    choose(MENU_MAIN_VIEW_GRAPH_SAVE);
    EXPECT_FALSE(std::filesystem::exists(file));

    savePath = file.string();
    choose(MENU_MAIN_VIEW_GRAPH_SAVE);
    std::ifstream in(file, std::ios::binary);
    char header[26] = {};
    ASSERT_TRUE(in.read(header, sizeof header));
    EXPECT_EQ('B', header[0]);
    EXPECT_EQ('M', header[1]);
    const QImage picture = hmiMainGraph()->picture();
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, header + 18, 4);
    std::memcpy(&height, header + 22, 4);
    EXPECT_EQ(picture.width(), width);
    EXPECT_EQ(picture.height(), std::abs(height));
    in.close();
    std::filesystem::remove(file);
    EXPECT_EQ(std::vector<std::string>{}, messages());

    // A file that cannot be written is reported, not passed over in silence.
    savePath = (file.parent_path() / "no_such_directory" / "graph.bmp").string();
    choose(MENU_MAIN_VIEW_GRAPH_SAVE);
    EXPECT_EQ(std::vector<std::string>{messageText("MSG_ERROR_SAVE_GRAPH_PICTURE")}, messages());
}

TEST_F(PanelCommandsTest, FunctionKeysFollowThePageAndTheLevel) {
    grantAll();
    endStartPhase();
    const struct {
        int key;
        bool diagnosisPage;
        int level;
        bool divideRight;
        const char* call;  // nullptr: a beep
    } cases[] = {
        {UI_KEY_F1 + 5, true, 4, false, "diagnosisValues"},
        {UI_KEY_F1 + 5, true, 3, true, nullptr},
        {UI_KEY_F1 + 5, false, 5, true, nullptr},
        {UI_KEY_F1 + 6, true, 1, true, "divideServiceFile"},
        {UI_KEY_F1 + 6, true, 5, false, nullptr},
        {UI_KEY_F1 + 6, false, 5, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key - UI_KEY_F1 + 1) + " level " + std::to_string(c.level));
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl,
                           c.diagnosisPage ? session().handleDiagnosis : session().handleMeasure,
                           1);
        level = c.level;
        rights.all = false;
        rights.allowed = {};
        if (c.divideRight) rights.allowed.insert("DIVIDE_SERVICE_FILE");
        calls.clear();
        const int beeps = uiGetBeepCount();
        pressKey(c.key);
        rights.all = true;
        if (c.call != nullptr) {
            EXPECT_EQ(std::vector<std::string>{c.call}, calls);
            EXPECT_EQ(beeps, uiGetBeepCount());
        } else {
            EXPECT_EQ(std::vector<std::string>{}, calls);
            EXPECT_EQ(beeps + 1, uiGetBeepCount());
        }
    }
}

TEST_F(PanelCommandsTest, F1RequestsDragPanAndAnyOtherKeyDropsTheRequest) {
    grantAll();
    endStartPhase();
    pressKey(UI_KEY_F1);
    EXPECT_TRUE(measurePage().slideRequested());
    pressKey(UI_KEY_F1);
    EXPECT_FALSE(measurePage().slideRequested());
    pressKey(UI_KEY_F1);
    pressKey('x');
    EXPECT_FALSE(measurePage().slideRequested());
}

TEST_F(PanelCommandsTest, UpperCaseBShowsTheBackgroundPictureBesideTheProgram) {
    grantAll();
    endStartPhase();
    typeKeys("b");
    EXPECT_TRUE(calls.empty());
    typeKeys("B");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("background " + hmiResolvePath("vq4_bg.bmp"), calls[0]);
}

TEST_F(PanelCommandsTest, EscapeReachesTheEndOfTheDefinitionAndDropsTheDragPanRequest) {
    grantAll();
    endStartPhase();
    protectPeer().work.escapeDefinition = recorder("escape");
    pressKey(UI_KEY_F1);
    pressKey(UI_KEY_ESC);
    EXPECT_FALSE(measurePage().slideRequested());
    EXPECT_EQ(std::vector<std::string>{"escape"}, calls);
}

TEST_F(PanelCommandsTest, QuitKeysOfferUnsavedChangesFirstAndQuitOnlyWhenAllowed) {
    grantAll();
    endStartPhase();
    EXPECT_EQ(2, quitRefusedThenAllowed([this] { typeKeys("QUIT"); }));
    EXPECT_EQ(std::vector<std::string>{}, calls);  // no exit question
}

// The close box asks the same page as the keys, then the exit question.
TEST_F(PanelCommandsTest, TheCloseBoxOffersUnsavedChangesFirstAsTheQuitKeysDo) {
    grantAll();
    endStartPhase();
    confirmAnswer = 1;
    EXPECT_EQ(2, quitRefusedThenAllowed([] { uiGetPanelWidget(session().panelMain)->close(); }));
    EXPECT_EQ(std::vector<std::string>{"question"}, calls);
}

TEST_F(PanelCommandsTest, MenusCarryOneMnemonicPerLevelAndTheUsualShortcuts) {
    const QMenuBar* menuBar =
        qobject_cast<QMainWindow*>(uiGetPanelWidget(session().panelMain))->menuBar();
    ASSERT_NE(nullptr, menuBar);
    // Every title and item of a menu has its own Alt+letter.
    std::function<void(const QList<QAction*>&, const std::string&)> check =
        [&](const QList<QAction*>& actions, const std::string& where) {
            std::set<QChar> letters;
            for (QAction* a : actions) {
                if (a->isSeparator()) continue;
                const QString text = a->text();
                const int mark = text.indexOf('&');
                ASSERT_GE(mark, 0) << where << ": " << text.toStdString();
                ASSERT_LT(mark + 1, text.size());
                EXPECT_TRUE(letters.insert(text[mark + 1].toLower()).second)
                    << where << ": " << text.toStdString();
                if (a->menu() != nullptr) check(a->menu()->actions(), text.toStdString());
            }
        };
    check(menuBar->actions(), "menu bar");
    // The names the program reads back are the language texts as they stand.
    std::string name;
    uiGetMenuBarAttribute(bar(), MENU_MAIN_FILE_EXIT, UI_ATTR_ITEM_NAME, &name);
    EXPECT_EQ(langGetTextFromID("MENU_MAIN", "MENU_MAIN_FILE_EXIT"), name);

    const struct {
        int item;
        const char* keys;
    } shortcuts[] = {{MENU_MAIN_FILE_LOAD_CONFIG, "Ctrl+O"}, {MENU_MAIN_FILE_SAVE_CONFIG, "Ctrl+S"},
                     {MENU_MAIN_FILE_EXIT, "Ctrl+Q"},        {MENU_MAIN_VIEW_ZOOM, "Ctrl++"},
                     {MENU_MAIN_VIEW_UNZOOM, "Ctrl+-"},      {MENU_MAIN_VIEW_ALL, "Ctrl+0"},
                     {MENU_MAIN_CONFIG_PRINT, "Ctrl+P"}};
    for (const auto& s : shortcuts) {
        std::string keys;
        uiGetMenuItemShortcut(bar(), s.item, &keys);
        EXPECT_EQ(s.keys, keys) << hmiMenuName(s.item);
    }
    // F1 belongs to drag-pan on the main panel.
    for (QAction* a : menuBar->findChildren<QAction*>())
        EXPECT_NE(QKeySequence(Qt::Key_F1), a->shortcut()) << a->text().toStdString();
}

// The name a menu paints for the item: its runs (the mnemonic's letter is one of its own) without
// the shortcut beside them.
std::string paintedMenuItem(int bar, int item) {
    QAction* action = uiGetMenuAction(bar, item);
    if (action == nullptr) return "<no item>";
    QMenu* menu = nullptr;
    for (QObject* owner : action->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(owner)) menu = m;
    if (menu == nullptr) return "<in no menu>";
    menu->adjustSize();
    const QRect place = menu->actionGeometry(action);
    vq4test::DrawnTexts painted(menu->width(), menu->height());
    menu->render(&painted, place.topLeft(), QRegion(place));
    const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    QString name;
    for (const QString& run : painted.texts())
        if (shortcut.isEmpty() || run != shortcut) name += run;
    return name.toStdString();
}

// An item that opens a question or a window before it acts carries "..." after its name, as the
// menu paints it, in both languages; one that acts at once carries none.
TEST_F(PanelCommandsTest, MenuItemsThatAskOrOpenAWindowFirstEndInAnEllipsis) {
    const struct {
        int item;
        const char* first;  // what it opens first; nullptr: it acts at once
    } items[] = {
        {MENU_MAIN_FILE_EXIT, "the question whether to end the program"},
        {MENU_MAIN_CONFIG_LOAD_STD, "the question before the standard configuration"},
        {MENU_MAIN_CONFIG_TRANSFER, "the scanner's echo to confirm"},
        {MENU_MAIN_PROTECT_DELETE, "the question whether to delete the field"},
        {MENU_MAIN_PROTECT_CHANGE_MULTICH, "the question whether to change several fields"},
        {MENU_MAIN_PROTECT_TRANSFER, "the changed fields to choose, then the echo"},
        {MENU_MAIN_FILE_LOAD_CONFIG, "the file dialog"},
        {MENU_MAIN_CONFIG_CHANGE, "the parameter tree"},
        {MENU_MAIN_PROTECT_CHANGED_AREA, "the changed fields"},
        {MENU_MAIN_VIEW_ZOOM, nullptr},
        {MENU_MAIN_PROTECT_DEFINE_CIRCLE, nullptr},
        {MENU_MAIN_PROTECT_REFCONT_SET, nullptr},
        {MENU_MAIN_DIAGNOSIS_RESET_VQ, nullptr},
    };
    struct English {
        ~English() {
            langReadFromFile(
                (programDirectory() + "/config_files/vq4language_english.cfg").c_str());
            funcInitLanguageMenu();
        }
    } back;
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(0, langReadFromFile((programDirectory() + "/config_files/" + file).c_str()));
        funcInitLanguageMenu();
        for (const auto& i : items) {
            const std::string shown = paintedMenuItem(bar(), i.item);
            const bool ellipsis =
                shown.size() > 4 && shown.compare(shown.size() - 4, 4, " ...") == 0;
            EXPECT_EQ(i.first != nullptr, ellipsis)
                << hmiMenuName(i.item) << " paints \"" << shown << "\" and opens "
                << (i.first != nullptr ? i.first : "nothing first");
        }
        // Pictures of the menus for a look by eye, when pictures are asked for.
        if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR")) {
            const QMenuBar* menuBar =
                qobject_cast<QMainWindow*>(uiGetPanelWidget(session().panelMain))->menuBar();
            int n = 0;
            for (QAction* top : menuBar->actions())
                if (QMenu* menu = top->menu()) {
                    menu->adjustSize();
                    menu->grab().save(QString::fromLocal8Bit(look) +
                                      QStringLiteral("/menu_%1_%2.png")
                                          .arg(std::string(file).find("german") != std::string::npos
                                                   ? "de"
                                                   : "en")
                                          .arg(++n));
                }
        }
    }
}

TEST_F(PanelCommandsTest, ShortcutAndCtrlTabReachTheCommandsThroughTheKeyboard) {
    grantAll();
    endStartPhase();
    QWidget* window = uiGetPanelWidget(session().panelMain);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30000));
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleMeasure, 1);
    ASSERT_TRUE(offerItem(MENU_MAIN_FILE_LOAD_CONFIG));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(std::vector<std::string>{"loadConfig"}, calls);

    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        pages.push_back(hmiActiveTabPage());
    }
    int count = 0;
    uiTabGetNumPages(session().panelMain, session().mainTabCtrl, &count);
    ASSERT_EQ(4, count);
    std::vector<int> order;
    for (int i = 1; i <= 4; ++i) {
        int page = 0;
        uiTabGetPageFromIndex(session().panelMain, session().mainTabCtrl, i % 4, &page);
        order.push_back(page);
    }
    int first = 0;
    uiTabGetPageFromIndex(session().panelMain, session().mainTabCtrl, 0, &first);
    ASSERT_EQ(session().handleMeasure, first);
    EXPECT_EQ(order, pages);
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(order[2], hmiActiveTabPage());
}
