// Menus per tab page and authority level, the start phase, the definition phase and the
// command handlers that ask their right again.

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/command_table.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/load_toolbar.h"
#include "app/login.h"
#include "hmi_test_support.h"

using namespace hmitest;

namespace {

// The top-level entries of the menu bar, kept in one list so that the start phase test can require
// every one of them to be dimmed. A menu left out here would simply go unchecked.
constexpr int kTopMenus[] = {MENU_MAIN_FILE,     MENU_MAIN_VIEW,    MENU_MAIN_OPTIONS,
                             MENU_MAIN_CONFIG,   MENU_MAIN_PROTECT, MENU_MAIN_DIAGNOSIS,
                             MENU_MAIN_SECURITY, MENU_MAIN_HELP};

}  // namespace

TEST_F(MainPanelTest, TheStartPhaseDimsEveryTopMenuAndRefusesTabChangesWithABeep) {
    // Every right is granted on purpose: with no right missing, the dimming below can only come
    // from the start phase, which this test does not end with funcResetStartFlag.
    grantAll();
    funcSetMenu(-1);
    for (int menu : kTopMenus) EXPECT_TRUE(dimmed(menu)) << hmiMenuName(menu);
    EXPECT_EQ(session().handleMeasure, page());
    // The counter is read just before the refused change, so only the difference counts and beeps
    // from earlier steps cannot disturb the check.
    const int beeps = uiGetBeepCount();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleConfig, 1);
    EXPECT_EQ(beeps + 1, uiGetBeepCount());
    EXPECT_EQ(session().handleMeasure, page());
    // Refused as well: the menu command that shows a page.
    ModeConfigCallback(session().panelMain, MENU_MAIN_OPTIONS_MODE_CONFIGURA, UI_EVENT_COMMIT,
                       nullptr, 0, 0);
    EXPECT_EQ(session().handleMeasure, page());
}

TEST_F(MainPanelTest, SetMenuBeforeAnyPageUsesTheBasicMenu) {
    // Clearing the state first matters: the 0 expected from funcGetMenuTabPanel would otherwise
    // depend on which page an earlier funcSetMenu call had named.
    hmiResetAuthorityState();
    funcResetStartFlag();
    funcSetMenu(-1);
    EXPECT_EQ(0, funcGetMenuTabPanel());
    // Basic menu: exit needs no right, every configuration command is dimmed.
    EXPECT_FALSE(dimmed(MENU_MAIN_FILE_EXIT));
    EXPECT_TRUE(dimmed(MENU_MAIN_CONFIG_FETCH));
    EXPECT_FALSE(dimmed(MENU_MAIN_FILE));
}

namespace {

// The values index kPages in menuCaseName, so both orders must match: Protect is 2 and picks
// "protect". A page added here needs its name there and a case in handleOf.
enum Page { Measure, Config, Protect, Diagnosis };

// One row of the table: a page and a set of rights go in, and the expected state of one item comes
// out.
struct MenuCase {
    // An enum value and not a panel handle, because gtest builds the table before any fixture has
    // loaded a panel. The test turns it into the real handle with handleOf.
    Page page;
    int item;
    std::vector<const char*> rights;  // the level's allowed actions
    // Serves two checks, the dimming of the item and the answer of funcMenuItemAllowed, so a row
    // cannot describe a case in which the two differ.
    bool enabled;
};

// Joins the main panel fixture with gtest's parameter interface, so that the test body has the
// fixture's helpers as well as GetParam. Gtest constructs a new fixture object for each row.
class MenuPerPageTest : public MainPanelTest, public ::testing::WithParamInterface<MenuCase> {};

// Reads the handle from the session at the moment of the call, so it gives a useful result only
// once the fixture has set up the main panel.
int handleOf(Page p) {
    switch (p) {
        case Measure:
            return session().handleMeasure;
        case Config:
            return session().handleConfig;
        case Protect:
            return session().handleProtect;
        case Diagnosis:
            return session().handleDiagnosis;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can still
    // warn when a new page is not handled.
    return 0;
}

// Gtest wants unique names made of letters, digits and underscores. The index makes them unique,
// since page and item repeat: the first two rows both test the exit item on the measure page and
// differ only in the leading 0 and 1. Inserting a row renumbers those after it.
std::string menuCaseName(const ::testing::TestParamInfo<MenuCase>& info) {
    static const char* const kPages[] = {"measure", "config", "protect", "diagnosis"};
    return std::to_string(info.index) + "_" + kPages[info.param.page] + "_" +
           hmiMenuName(info.param.item);
}

}  // namespace

TEST_P(MenuPerPageTest, ItemFollowsPageAndRight) {
    const MenuCase& c = GetParam();
    // The rights have to be in place before funcSetMenu, because the item's state is read back
    // after that single call.
    for (const char* a : c.rights) rights.allowed.insert(a);
    // Without this the start phase would still dim the menus, and every row that expects an
    // enabled item would fail.
    funcResetStartFlag();
    funcSetMenu(handleOf(c.page));
    EXPECT_EQ(!c.enabled, dimmed(c.item)) << hmiMenuName(c.item);
    // The command asks the same rule again when it runs.
    EXPECT_EQ(c.enabled ? 1 : 0, funcMenuItemAllowed(c.item)) << hmiMenuName(c.item);
}

// Neighbouring rows change one thing at a time, so a failure points to the page or to the right.
// MENU_MAIN_CONFIG_FETCH with LOAD_CONFIG_FROM_VQ is refused on Measure and open on Config, and on
// Config the right STORE_CONFIG_TO_VQ does not open it.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuPerPageTest,
    ::testing::Values(
        // exit: free in the basic menu, a right on every page
        MenuCase{Measure, MENU_MAIN_FILE_EXIT, {}, false},
        MenuCase{Measure, MENU_MAIN_FILE_EXIT, {"EXIT_PROGRAM"}, true},
        MenuCase{Diagnosis, MENU_MAIN_FILE_EXIT, {"EXIT_PROGRAM"}, true},
        // configuration commands only on the configuration page
        MenuCase{Measure, MENU_MAIN_CONFIG_FETCH, {"LOAD_CONFIG_FROM_VQ"}, false},
        MenuCase{Config, MENU_MAIN_CONFIG_FETCH, {"LOAD_CONFIG_FROM_VQ"}, true},
        MenuCase{Config, MENU_MAIN_CONFIG_FETCH, {"STORE_CONFIG_TO_VQ"}, false},
        MenuCase{Config, MENU_MAIN_FILE_LOAD_CONFIG, {"LOAD_CONFIG_FROM_FILE"}, true},
        MenuCase{Config, MENU_MAIN_FILE_OPEN_PA, {"LOAD_SF_FROM_FILE"}, false},
        // protective fields: files and definitions on their page
        MenuCase{Protect, MENU_MAIN_FILE_OPEN_PA, {"LOAD_SF_FROM_FILE"}, true},
        MenuCase{Protect, MENU_MAIN_FILE_LOAD_CONFIG, {"LOAD_CONFIG_FROM_FILE"}, true},
        MenuCase{Protect, MENU_MAIN_PROTECT_DEFINE_CIRCLE, {"CHANGE_PSF"}, true},
        MenuCase{Protect, MENU_MAIN_PROTECT_DEFINE_CIRCLE, {}, false},
        MenuCase{Measure, MENU_MAIN_PROTECT_DEFINE_CIRCLE, {"CHANGE_PSF"}, false},
        MenuCase{Protect, MENU_MAIN_PROTECT_PRINTPA, {"PRINT_CONFIG"}, true},
        MenuCase{Protect, MENU_MAIN_PROTECT_TRANSFER, {"STORE_SF_TO_VQ"}, true},
        MenuCase{Protect, MENU_MAIN_PROTECT_SELECT_AREA, {"SELECT_SF"}, true},
        // diagnosis commands on their page
        MenuCase{Diagnosis, MENU_MAIN_DIAGNOSIS_RESET_VQ, {"RESET_VAQUOLEX"}, true},
        MenuCase{Diagnosis, MENU_MAIN_DIAGNOSIS_RESET_VQ, {}, false},
        MenuCase{Protect, MENU_MAIN_DIAGNOSIS_RESET_VQ, {"RESET_VAQUOLEX"}, false},
        MenuCase{Diagnosis, MENU_MAIN_DIAGNOSIS_STSINFO, {"GET_VQ_STATUS_INFO"}, true},
        // on every page by their actions
        MenuCase{Measure, MENU_MAIN_VIEW_ZOOM, {"ZOOM"}, true},
        MenuCase{Config, MENU_MAIN_VIEW_ZOOM, {}, false},
        MenuCase{Config, MENU_MAIN_SECURITY_CHANGE_AUTHOR, {"CHANGE_AUTHORITY"}, true},
        MenuCase{Measure, MENU_MAIN_HELP_PDFSOFT, {"VIEW_HELP"}, true},
        MenuCase{Measure, MENU_MAIN_OPTIONS_PC_CONFIG_LANG, {}, true},
        MenuCase{Diagnosis, MENU_MAIN_OPTIONS_MODE_PROTECTED, {}, true}),
    menuCaseName);

TEST_F(MainPanelTest, TeachInFollowsTheScannerTypeAndOnTheProtectPageItsRight) {
    funcResetStartFlag();
    // In these tests type 4 is a scanner that offers teach-in and type 2 is one that does not.
    vqType = 4;
    // The measure page does not ask for the teach-in right, only for the long-range scanner.
    funcSetMenu(session().handleMeasure);
    EXPECT_FALSE(dimmed(MENU_MAIN_PROTECT_DEFINE_TEACHIN));
    funcSetMenu(session().handleProtect);
    // The scanner still offers teach-in here, so the missing right alone dims the item on this
    // page.
    EXPECT_TRUE(dimmed(MENU_MAIN_PROTECT_DEFINE_TEACHIN));
    grant({"TEACH-IN"});
    // The menu is set again after each change of right or type, so that the state read next
    // reflects that change.
    funcSetMenu(session().handleProtect);
    EXPECT_FALSE(dimmed(MENU_MAIN_PROTECT_DEFINE_TEACHIN));
    // The right stays granted, so this time only the scanner type can be what dims the item.
    vqType = 2;
    funcSetMenu(session().handleProtect);
    EXPECT_TRUE(dimmed(MENU_MAIN_PROTECT_DEFINE_TEACHIN));
}

// A dimmed item says in its status tip why: the right the level lacks, the scanner that is
// absent or does not offer the command; an open item shows its plain description.
TEST_F(MainPanelTest, ADimmedItemSaysWhyInItsStatusTip) {
    funcResetStartFlag();
    const auto tip = [](int item) {
        std::string text;
        uiGetMenuBarAttribute(uiGetPanelMenuBar(session().panelMain), item, UI_ATTR_STATUS_TIP,
                              &text);
        return text;
    };
    // The plain descriptions are kept apart because an open item shows exactly this text, while a
    // dimmed one shows it followed by a colon and the reason.
    const std::string deleteField = "Delete the protective field";
    const std::string teachIn = "Teach in the field from the surroundings";
    // The rows also fix which reason wins. The row without a scanner has type 2, which would offer
    // no teach-in either, yet the tip must name the missing connection. The row after it has the
    // same right and type but is connected, and there the type is named.
    const struct {
        const char* name;
        std::vector<const char*> rights;
        int connected;
        int type;
        int item;
        std::string expected;
    } cases[] = {
        {"right missing",
         {},
         1,
         4,
         MENU_MAIN_PROTECT_DELETE,
         deleteField + ": not allowed at the authority level in force"},
        {"right given", {"CHANGE_PSF"}, 1, 4, MENU_MAIN_PROTECT_DELETE, deleteField},
        {"no scanner",
         {"TEACH-IN"},
         0,
         2,
         MENU_MAIN_PROTECT_DEFINE_TEACHIN,
         teachIn + ": no scanner connected"},
        {"scanner without teach-in",
         {"TEACH-IN"},
         1,
         2,
         MENU_MAIN_PROTECT_DEFINE_TEACHIN,
         teachIn + ": the connected scanner offers no teach-in"},
        {"teach-in without the right",
         {},
         1,
         4,
         MENU_MAIN_PROTECT_DEFINE_TEACHIN,
         teachIn + ": not allowed at the authority level in force"},
        {"teach-in open", {"TEACH-IN"}, 1, 4, MENU_MAIN_PROTECT_DEFINE_TEACHIN, teachIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows run in one fixture, so the rights of the row before must go. A TEACH-IN left
        // over would open the item in the row that expects it to be refused.
        rights.allowed.clear();
        for (const char* r : c.rights) rights.allowed.insert(r);
        connected = c.connected;
        vqType = c.type;
        funcSetMenu(session().handleProtect);
        EXPECT_EQ(c.expected, tip(c.item));
    }
}

// An item dimmed because of the page says in its status tip which page offers it, as the level
// reasons are given; on that page, with the right, it shows its plain description.
TEST_F(MainPanelTest, AnItemDimmedByThePageNamesThePageThatOffersIt) {
    funcResetStartFlag();
    // Holds the right for each item in the table, so that the page is the only thing left that can
    // dim one.
    grant({"LOAD_ERRORBUFFER_FROM_VQ", "RESET_VAQUOLEX", "LOAD_SF_FROM_FILE",
           "LOAD_CONFIG_FROM_FILE", "LOAD_CONFIG_FROM_VQ"});
    const auto tip = [](int item) {
        std::string text;
        uiGetMenuBarAttribute(uiGetPanelMenuBar(session().panelMain), item, UI_ATTR_STATUS_TIP,
                              &text);
        return text;
    };
    const std::string errorList = "Load the error list from the scanner";
    const std::string openField = "Open a protective field from a file";
    const std::string openConfig = "Open a configuration file";
    // Rows on the offering page expect the bare description. The configuration file row names two
    // pages joined by "or", because that item is open on both the configuration and the protective
    // fields page.
    const struct {
        const char* name;
        Page page;
        int item;
        std::string expected;
    } cases[] = {
        {"diagnosis on the measure page", Measure, MENU_MAIN_DIAGNOSIS_ERROR_LIST,
         errorList + ": only on the Diagnosis page"},
        {"diagnosis on the configuration page", Config, MENU_MAIN_DIAGNOSIS_RESET_VQ,
         "Restart the scanner: only on the Diagnosis page"},
        {"diagnosis on its page", Diagnosis, MENU_MAIN_DIAGNOSIS_ERROR_LIST, errorList},
        {"field file on the configuration page", Config, MENU_MAIN_FILE_OPEN_PA,
         openField + ": only on the Protective fields page"},
        {"field file on its page", Protect, MENU_MAIN_FILE_OPEN_PA, openField},
        {"configuration file on the measure page", Measure, MENU_MAIN_FILE_LOAD_CONFIG,
         openConfig + ": only on the Configuration page or the Protective fields page"},
        {"configuration command on the diagnosis page", Diagnosis, MENU_MAIN_CONFIG_FETCH,
         "Load the configuration from the scanner: only on the Configuration page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        funcSetMenu(handleOf(c.page));
        EXPECT_EQ(c.expected, tip(c.item));
    }
    // The level still comes first on the page that offers the item.
    rights.allowed.clear();
    // On its own page the item has no page reason left, so the tip has to fall back on the right
    // that was just cleared.
    funcSetMenu(handleOf(Diagnosis));
    EXPECT_EQ(errorList + ": not allowed at the authority level in force",
              tip(MENU_MAIN_DIAGNOSIS_ERROR_LIST));
}

// Starts from a state in which both items are open and then breaks one condition at a time,
// restoring it before the next. Each both(false) therefore proves one condition: field kind,
// distance, the scanner's offer and finally the right.
TEST_F(MainPanelTest, ReferenceContourItemsNeedAPsfAShortRangeAndTheScannersOffer) {
    funcResetStartFlag();
    grant({"CHANGE_PSF"});
    refcont = 1;
    // Set and reset must follow the same rule, so both are checked together. The helper sets the
    // menu itself, which lets callers change a condition and call it straight away.
    const auto both = [&](bool enabled) {
        funcSetMenu(session().handleProtect);
        EXPECT_EQ(!enabled, dimmed(MENU_MAIN_PROTECT_REFCONT_SET));
        EXPECT_EQ(!enabled, dimmed(MENU_MAIN_PROTECT_REFCONT_RESET));
    };
    framePages().protect->selectActiveField(2);
    both(true);
    framePages().protect->selectActiveField(3);  // an OSF
    both(false);
    framePages().protect->selectActiveField(2);
    // The limit is exclusive: at 32500 the items are dimmed, at 32499 they are open again.
    session().diag_max_psf_distance = 32500;
    both(false);
    session().diag_max_psf_distance = 32499;
    both(true);
    refcont = 0;
    both(false);
    // The scanner's offer is restored first, so that the last check fails only for the missing
    // right.
    refcont = 1;
    rights.allowed.clear();
    both(false);
}

TEST_F(MainPanelTest, ADefinitionDimsTheCommandsButLeavesViewAndHelp) {
    grantAll();
    funcResetStartFlag();
    funcSetMenu(session().handleProtect);
    // Shows that zoom was open before the definition began; otherwise finding it open afterwards
    // would say little.
    EXPECT_FALSE(dimmed(MENU_MAIN_VIEW_ZOOM));
    funcDisableMenuWhileDefineArea();
    for (int item :
         {MENU_MAIN_FILE_EXIT, MENU_MAIN_FILE_OPEN_PA, MENU_MAIN_OPTIONS_MODE_MEASURE,
          MENU_MAIN_OPTIONS_PC_CONFIG_LANG, MENU_MAIN_CONFIG_FETCH, MENU_MAIN_PROTECT_DEFINE_CIRCLE,
          MENU_MAIN_DIAGNOSIS_RESET_VQ, MENU_MAIN_SECURITY_CHANGE_AUTHOR})
        EXPECT_TRUE(dimmed(item)) << hmiMenuName(item);
    // The menus and submenus that hold the dimmed commands stay open themselves, so a user can
    // still unfold them during a definition.
    for (int menu :
         {MENU_MAIN_FILE, MENU_MAIN_OPTIONS, MENU_MAIN_OPTIONS_MODE, MENU_MAIN_PROTECT_DEFINE})
        EXPECT_FALSE(dimmed(menu)) << hmiMenuName(menu);
    EXPECT_FALSE(dimmed(MENU_MAIN_VIEW_ZOOM));
    EXPECT_FALSE(dimmed(MENU_MAIN_HELP_INFO));
    // The next menu setting gives everything back.
    funcSetMenu(-1);
    EXPECT_FALSE(dimmed(MENU_MAIN_FILE_EXIT));
}

TEST_F(MainPanelTest, ACommandWhoseRightIsGoneIsRefusedAlthoughItsItemWasEnabled) {
    grant({"EXIT_PROGRAM", "CHANGE_AUTHORITY"});
    funcResetStartFlag();
    funcSetMenu(session().handleMeasure);
    // An assertion and not an expectation: if the item were already dimmed, the refusal below
    // would prove nothing about the handler's own check.
    ASSERT_FALSE(dimmed(MENU_MAIN_FILE_EXIT));
    // The level drops (the scanner was exchanged, a login failed) before the menu is renewed.
    rights.allowed.clear();
    const int beeps = uiGetBeepCount();
    // The handler is called directly, as happens when the user picks an item that still looks
    // enabled. It has to ask for the right itself, beep once and stop before the exit question,
    // which leaves asked empty.
    ExitCallback(session().panelMain, MENU_MAIN_FILE_EXIT, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(beeps + 1, uiGetBeepCount());
    int logins = 0;
    // Counts the openings and returns 0, the value for success. The count must stay 0, because the
    // refusal has to come before the dialog is opened.
    hmiLibrary().dialogs.initAuthorityDialog = [&] { return ++logins, 0; };
    ChangeAuthorityCallback(session().panelMain, MENU_MAIN_SECURITY_CHANGE_AUTHOR, UI_EVENT_COMMIT,
                            nullptr, 0, 0);
    EXPECT_EQ(0, logins);
}

TEST_F(MainPanelTest, LoginRenewsMenusAndToolbarForTheNewLevel) {
    funcResetStartFlag();
    funcSetMenu(session().handleMeasure);
    // The toolbar is brought to the page by its own call, beside funcSetMenu for the menus; both
    // are needed because the test reads the state of both.
    enableTabPanel(session().handleMeasure);
    EXPECT_TRUE(dimmed(MENU_MAIN_FILE_EXIT));
    EXPECT_TRUE(toolDimmed("MENU_MAIN_FILE_EXIT"));
    int closed = 0;
    // The right appears only while the dialog is being opened, as after a login with a higher
    // level. The menu was set before that, so the exit item can open only if funcChangeAuthority
    // renews it afterwards.
    hmiLibrary().dialogs.initAuthorityDialog = [&] {
        grant({"EXIT_PROGRAM"});
        return 0;
    };
    hmiLibrary().dialogs.doneAuthorityDialog = [&] { return ++closed, 0; };
    funcChangeAuthority(-1);
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(dimmed(MENU_MAIN_FILE_EXIT));
    EXPECT_FALSE(toolDimmed("MENU_MAIN_FILE_EXIT"));
    // A login dialog that could not be opened is not closed; the menus are renewed anyway.
    hmiLibrary().dialogs.initAuthorityDialog = [] { return -3; };
    funcChangeAuthority(-1);
    EXPECT_EQ(1, closed);
}

TEST_F(MainPanelTest, AFailedPasswordChangeIsReported) {
    int closed = 0;
    // The dialog fails to open, yet donePasswordDialog is still expected once. This differs from
    // the login dialog, which is not closed after a failed opening.
    hmiLibrary().dialogs.initPasswordDialog = [] { return -7; };
    hmiLibrary().dialogs.donePasswordDialog = [&] { return ++closed, 0; };
    funcChangePassword();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("The password cannot be set.", shown[0].text);
    EXPECT_EQ(1, closed);
}

TEST_F(MainPanelTest, TabChangesAreAcceptedOnceTheProgramHasStarted) {
    grantAll();
    // Needed first: during the start phase this very command is refused and the measure page
    // stays.
    endStartPhase();
    ModeConfigCallback(session().panelMain, MENU_MAIN_OPTIONS_MODE_CONFIGURA, UI_EVENT_COMMIT,
                       nullptr, 0, 0);
    EXPECT_EQ(session().handleConfig, page());
    // One page change has to reach several places that keep their own state: the active tab, the
    // menu's page, the toolbar's page, the mode text and the item states. A change that missed one
    // of them would leave the window contradicting itself.
    EXPECT_EQ(session().handleConfig, funcGetMenuTabPanel());
    EXPECT_EQ(session().handleConfig, loadToolbarState().enabled_tab_panel);
    std::string mode;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_PCMODE, &mode);
    EXPECT_EQ("Configuration", mode);
    EXPECT_FALSE(dimmed(MENU_MAIN_CONFIG_FETCH));
}

TEST_F(MainPanelTest, LeavingTheProtectPageForTheMeasurePageHidesEveryField) {
    grantAll();
    endStartPhase();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
    // Naming field 4 shows the whole couple, that is fields 4 and 5.
    funcSetAndShowActualAreaCouple(4);
    EXPECT_EQ(1, framePages().protect->field(4).visible);
    EXPECT_EQ(1, framePages().protect->field(5).visible);
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleMeasure, 1);
    // Goes through every field and not just the two shown above, so a field left visible outside
    // the couple is found too.
    for (int i = 0; i < kProtectedAreaCount; ++i)
        EXPECT_EQ(0, framePages().protect->field(i).visible)
            << framePages().protect->field(i).name;
}
