// Menus and toolbar rights per tab page and authority level; login and password change.

#include "authority.h"

#include <algorithm>
#include <map>
#include <string>

#include "cyclic.h"
#include "def_pa.h"
#include "dll_exports.h"
#include "hmi_main.h"
#include "hmi_main_uir.h"
#include "hmi_seams.h"
#include "load_toolbar.h"
#include "misc.h"
#include "ui/ui.h"
#include "vq_config.h"

namespace {

// This module's state of the running pass.
struct AuthorityState {
    // Set from the moment the state is made, so until funcResetStartFlag runs the top menus are
    // dimmed and funcMenuItemAllowed refuses each item.
    int start_flag = 1;
    // The page funcSetMenu was last called for, which its argument -1 brings back; 0 stands for no
    // page and gives the base rules alone.
    int menu_tab_panel = 0;
    // The authority level the program last followed; -1 none yet.
    int seen_level = -1;
};

// Fetch the state afresh for each use: hmiResetAuthorityState destroys the slot, and a reference
// kept across it would dangle.
AuthorityState& st() {
    return session().state<AuthorityState>();
}


// How an item's state is found. evaluate turns a rule into a Dimmed value, so a new rule needs its
// case there, and a new reason for dimming its text in reasonId.
enum class Rule {
    Enabled,
    Dimmed,
    Action,        // enabled when the action is allowed
    TeachIn,       // enabled for a scanner of range type 4
    TeachInRight,  // the same, and the action is allowed
    Refcont,       // the action, a PSF as active field, short range and reference contours
};

// One row of a page's table. The action may stay null for Enabled, Dimmed and TeachIn, which do
// not look at it; the other rules pass it to checkAction and need a name.
struct MenuRule {
    int item;
    Rule rule;
    const char* action = nullptr;
};

// The menus dimmed while the start flag is set. Items inside them keep their own state in the bar
// meanwhile, and funcMenuItemAllowed refuses them by the flag itself.
constexpr int kTopMenus[] = {MENU_MAIN_FILE,     MENU_MAIN_VIEW,    MENU_MAIN_OPTIONS,
                             MENU_MAIN_CONFIG,   MENU_MAIN_PROTECT, MENU_MAIN_DIAGNOSIS,
                             MENU_MAIN_SECURITY, MENU_MAIN_HELP};

// The base of every tab page once the program has started.
const MenuRule kBasicRules[] = {
    {MENU_MAIN_FILE, Rule::Enabled},
    {MENU_MAIN_FILE_OPEN_PA, Rule::Dimmed},
    {MENU_MAIN_FILE_SAVE_PA, Rule::Dimmed},
    {MENU_MAIN_FILE_LOAD_CONFIG, Rule::Dimmed},
    {MENU_MAIN_FILE_SAVE_CONFIG, Rule::Dimmed},
    {MENU_MAIN_FILE_EXIT, Rule::Enabled},
    {MENU_MAIN_VIEW, Rule::Enabled},
    {MENU_MAIN_VIEW_ZOOM, Rule::Action, "ZOOM"},
    {MENU_MAIN_VIEW_UNZOOM, Rule::Action, "UN-ZOOM"},
    {MENU_MAIN_VIEW_ALL, Rule::Action, "VIEW_ALL"},
    {MENU_MAIN_VIEW_GRAPH_SAVE, Rule::Action, "SAVE_GRAPH"},
    {MENU_MAIN_OPTIONS, Rule::Enabled},
    {MENU_MAIN_OPTIONS_MODE, Rule::Enabled},
    {MENU_MAIN_OPTIONS_MODE_MEASURE, Rule::Enabled},
    {MENU_MAIN_OPTIONS_MODE_CONFIGURA, Rule::Enabled},
    {MENU_MAIN_OPTIONS_MODE_PROTECTED, Rule::Enabled},
    {MENU_MAIN_OPTIONS_MODE_DIAGNOSIS, Rule::Enabled},
    {MENU_MAIN_OPTIONS_PC_CONFIG, Rule::Enabled},
    {MENU_MAIN_OPTIONS_PC_CONFIG_INTE, Rule::Enabled},
    {MENU_MAIN_OPTIONS_PC_CONFIG_LANG, Rule::Enabled},
    {MENU_MAIN_OPTIONS_PC_CONFIG_GRAP, Rule::Enabled},
    {MENU_MAIN_OPTIONS_PC_CONFIG_ROTA, Rule::Enabled},
    {MENU_MAIN_OPTIONS_SHOW_PA, Rule::Action, "DEFINE_PA_DISPLAY"},
    {MENU_MAIN_CONFIG, Rule::Enabled},
    {MENU_MAIN_CONFIG_OPENTRANS, Rule::Dimmed},
    {MENU_MAIN_CONFIG_FETCH, Rule::Dimmed},
    {MENU_MAIN_CONFIG_TRANSFER, Rule::Dimmed},
    {MENU_MAIN_CONFIG_ASSIST, Rule::Dimmed},
    {MENU_MAIN_CONFIG_CHANGE, Rule::Dimmed},
    {MENU_MAIN_CONFIG_PRINT, Rule::Dimmed},
    {MENU_MAIN_CONFIG_LOAD_STD, Rule::Dimmed},
    {MENU_MAIN_PROTECT, Rule::Enabled},
    {MENU_MAIN_PROTECT_DEFINE, Rule::Enabled},
    {MENU_MAIN_PROTECT_CHANGE, Rule::Enabled},
    {MENU_MAIN_PROTECT_REFCONT, Rule::Enabled},
    {MENU_MAIN_PROTECT_SELECT_AREA, Rule::Dimmed},
    {MENU_MAIN_PROTECT_DEFINE_POINTS, Rule::Dimmed},
    {MENU_MAIN_PROTECT_DEFINE_CIRCLE, Rule::Dimmed},
    {MENU_MAIN_PROTECT_DEFINE_RECTANG, Rule::Dimmed},
    {MENU_MAIN_PROTECT_DEFINE_POLYGON, Rule::Dimmed},
    {MENU_MAIN_PROTECT_DEFINE_TEACHIN, Rule::TeachIn},
    {MENU_MAIN_PROTECT_CHANGE_CHANGE, Rule::Dimmed},
    {MENU_MAIN_PROTECT_CHANGE_MULTICH, Rule::Dimmed},
    {MENU_MAIN_PROTECT_CHANGE_CUT, Rule::Dimmed},
    {MENU_MAIN_PROTECT_CHANGE_CUT_SEG, Rule::Dimmed},
    {MENU_MAIN_PROTECT_REFCONT_SET, Rule::Dimmed},
    {MENU_MAIN_PROTECT_REFCONT_RESET, Rule::Dimmed},
    {MENU_MAIN_PROTECT_DELETE, Rule::Dimmed},
    {MENU_MAIN_PROTECT_PRINTPA, Rule::Dimmed},
    {MENU_MAIN_PROTECT_CHANGED_AREA, Rule::Dimmed},
    {MENU_MAIN_PROTECT_TRANSFER, Rule::Dimmed},
    {MENU_MAIN_DIAGNOSIS, Rule::Enabled},
    {MENU_MAIN_DIAGNOSIS_ERROR_LIST, Rule::Dimmed},
    {MENU_MAIN_DIAGNOSIS_STSINFO, Rule::Dimmed},
    {MENU_MAIN_DIAGNOSIS_SERVICE_CREA, Rule::Dimmed},
    {MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, Rule::Dimmed},
    {MENU_MAIN_DIAGNOSIS_RESET_VQ, Rule::Dimmed},
    {MENU_MAIN_SECURITY, Rule::Enabled},
    {MENU_MAIN_SECURITY_CHANGE_AUTHOR, Rule::Action, "CHANGE_AUTHORITY"},
    {MENU_MAIN_SECURITY_CHANGE_PW, Rule::Action, "CHANGE_PASSWORD"},
    {MENU_MAIN_SECURITY_DETERMINE_PW, Rule::Action, "ENCODE_PASSWORD"},
    {MENU_MAIN_HELP, Rule::Enabled},
    {MENU_MAIN_HELP_INFO, Rule::Action, "VIEW_HELP"},
    {MENU_MAIN_HELP_PDFSHORT, Rule::Action, "VIEW_HELP"},
    {MENU_MAIN_HELP_PDFSOFT, Rule::Action, "VIEW_HELP"},
    {MENU_MAIN_HELP_PDFHARD, Rule::Action, "VIEW_HELP"},
    {MENU_MAIN_HELP_PDFERR, Rule::Action, "VIEW_HELP"},
};

// Laid over the base: the exit, open to everyone there, now depends on a right. All other items
// keep their base state on this page.
const MenuRule kMeasureRules[] = {
    {MENU_MAIN_FILE_EXIT, Rule::Action, "EXIT_PROGRAM"},
};

// A row here replaces the base row of the same item, and whatever is not listed stays as the base
// has it. The area commands of the protect menu, for example, remain dimmed on this page.
const MenuRule kConfigRules[] = {
    {MENU_MAIN_FILE, Rule::Enabled},
    {MENU_MAIN_FILE_LOAD_CONFIG, Rule::Action, "LOAD_CONFIG_FROM_FILE"},
    {MENU_MAIN_FILE_SAVE_CONFIG, Rule::Action, "STORE_CONFIG_TO_FILE"},
    {MENU_MAIN_FILE_EXIT, Rule::Action, "EXIT_PROGRAM"},
    {MENU_MAIN_CONFIG, Rule::Enabled},
    {MENU_MAIN_CONFIG_OPENTRANS, Rule::Action, "CONFIG_OPEN_TRANS"},
    {MENU_MAIN_CONFIG_FETCH, Rule::Action, "LOAD_CONFIG_FROM_VQ"},
    {MENU_MAIN_CONFIG_TRANSFER, Rule::Action, "STORE_CONFIG_TO_VQ"},
    {MENU_MAIN_CONFIG_ASSIST, Rule::Action, "ASSIST_CONFIG"},
    {MENU_MAIN_CONFIG_CHANGE, Rule::Action, "CHANGE_CONFIG"},
    {MENU_MAIN_CONFIG_PRINT, Rule::Action, "PRINT_CONFIG"},
    {MENU_MAIN_CONFIG_LOAD_STD, Rule::Action, "SET_STANDARD_CONFIG"},
};

// The one page that opens the area commands. Teach-in changes from TeachIn to TeachInRight here,
// so the scanner's type no longer suffices without the right.
const MenuRule kProtectRules[] = {
    {MENU_MAIN_FILE, Rule::Enabled},
    {MENU_MAIN_FILE_OPEN_PA, Rule::Action, "LOAD_SF_FROM_FILE"},
    {MENU_MAIN_FILE_SAVE_PA, Rule::Action, "STORE_SF_TO_FILE"},
    {MENU_MAIN_FILE_LOAD_CONFIG, Rule::Action, "LOAD_CONFIG_FROM_FILE"},
    {MENU_MAIN_FILE_SAVE_CONFIG, Rule::Action, "STORE_CONFIG_TO_FILE"},
    {MENU_MAIN_FILE_EXIT, Rule::Action, "EXIT_PROGRAM"},
    {MENU_MAIN_PROTECT, Rule::Enabled},
    {MENU_MAIN_PROTECT_DEFINE, Rule::Enabled},
    {MENU_MAIN_PROTECT_CHANGE, Rule::Enabled},
    {MENU_MAIN_PROTECT_REFCONT, Rule::Enabled},
    {MENU_MAIN_PROTECT_SELECT_AREA, Rule::Action, "SELECT_SF"},
    {MENU_MAIN_PROTECT_DEFINE_POINTS, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_DEFINE_CIRCLE, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_DEFINE_RECTANG, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_DEFINE_POLYGON, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_DEFINE_TEACHIN, Rule::TeachInRight, "TEACH-IN"},
    {MENU_MAIN_PROTECT_CHANGE_CHANGE, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_CHANGE_MULTICH, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_CHANGE_CUT, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_CHANGE_CUT_SEG, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_REFCONT_SET, Rule::Refcont, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_REFCONT_RESET, Rule::Refcont, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_DELETE, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_PRINTPA, Rule::Action, "PRINT_CONFIG"},
    {MENU_MAIN_PROTECT_CHANGED_AREA, Rule::Action, "CHANGE_PSF"},
    {MENU_MAIN_PROTECT_TRANSFER, Rule::Action, "STORE_SF_TO_VQ"},
};

// The file menu itself needs no row, since the base already enables it; only its exit is tied to a
// right.
const MenuRule kDiagnosisRules[] = {
    {MENU_MAIN_FILE_EXIT, Rule::Action, "EXIT_PROGRAM"},
    {MENU_MAIN_DIAGNOSIS, Rule::Enabled},
    {MENU_MAIN_DIAGNOSIS_ERROR_LIST, Rule::Action, "LOAD_ERRORBUFFER_FROM_VQ"},
    {MENU_MAIN_DIAGNOSIS_STSINFO, Rule::Action, "GET_VQ_STATUS_INFO"},
    {MENU_MAIN_DIAGNOSIS_SERVICE_CREA, Rule::Action, "CREATE_SERVICE_FILE"},
    {MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, Rule::Action, "INIT_WINDOW_MONITORING"},
    {MENU_MAIN_DIAGNOSIS_RESET_VQ, Rule::Action, "RESET_VAQUOLEX"},
};

// Menus that stay open during an area definition, and the commands dimmed inside them.
constexpr int kDefineKeptMenus[] = {
    MENU_MAIN_FILE,           MENU_MAIN_OPTIONS,           MENU_MAIN_CONFIG,
    MENU_MAIN_PROTECT,        MENU_MAIN_DIAGNOSIS,         MENU_MAIN_SECURITY,
    MENU_MAIN_OPTIONS_MODE,   MENU_MAIN_OPTIONS_PC_CONFIG, MENU_MAIN_PROTECT_DEFINE,
    MENU_MAIN_PROTECT_CHANGE, MENU_MAIN_PROTECT_REFCONT};
// Read in two places: funcDisableMenuWhileDefineArea dims these items in the bar and
// funcMenuItemAllowed refuses them, so an entry added here works for both. Items of the view and
// help menus are in neither list and keep the state they had before the definition.
constexpr int kDefineDimmedItems[] = {MENU_MAIN_FILE_OPEN_PA,
                                      MENU_MAIN_FILE_SAVE_PA,
                                      MENU_MAIN_FILE_LOAD_CONFIG,
                                      MENU_MAIN_FILE_SAVE_CONFIG,
                                      MENU_MAIN_FILE_EXIT,
                                      MENU_MAIN_OPTIONS_MODE_MEASURE,
                                      MENU_MAIN_OPTIONS_MODE_CONFIGURA,
                                      MENU_MAIN_OPTIONS_MODE_PROTECTED,
                                      MENU_MAIN_OPTIONS_MODE_DIAGNOSIS,
                                      MENU_MAIN_OPTIONS_PC_CONFIG_INTE,
                                      MENU_MAIN_OPTIONS_PC_CONFIG_LANG,
                                      MENU_MAIN_OPTIONS_PC_CONFIG_GRAP,
                                      MENU_MAIN_OPTIONS_PC_CONFIG_ROTA,
                                      MENU_MAIN_OPTIONS_SHOW_PA,
                                      MENU_MAIN_CONFIG_OPENTRANS,
                                      MENU_MAIN_CONFIG_FETCH,
                                      MENU_MAIN_CONFIG_TRANSFER,
                                      MENU_MAIN_CONFIG_ASSIST,
                                      MENU_MAIN_CONFIG_CHANGE,
                                      MENU_MAIN_CONFIG_PRINT,
                                      MENU_MAIN_CONFIG_LOAD_STD,
                                      MENU_MAIN_PROTECT_SELECT_AREA,
                                      MENU_MAIN_PROTECT_CHANGED_AREA,
                                      MENU_MAIN_PROTECT_DEFINE_POINTS,
                                      MENU_MAIN_PROTECT_DEFINE_CIRCLE,
                                      MENU_MAIN_PROTECT_DEFINE_RECTANG,
                                      MENU_MAIN_PROTECT_DEFINE_POLYGON,
                                      MENU_MAIN_PROTECT_DEFINE_TEACHIN,
                                      MENU_MAIN_PROTECT_CHANGE_CHANGE,
                                      MENU_MAIN_PROTECT_CHANGE_MULTICH,
                                      MENU_MAIN_PROTECT_CHANGE_CUT,
                                      MENU_MAIN_PROTECT_CHANGE_CUT_SEG,
                                      MENU_MAIN_PROTECT_REFCONT_SET,
                                      MENU_MAIN_PROTECT_REFCONT_RESET,
                                      MENU_MAIN_PROTECT_DELETE,
                                      MENU_MAIN_PROTECT_PRINTPA,
                                      MENU_MAIN_PROTECT_TRANSFER,
                                      MENU_MAIN_DIAGNOSIS_ERROR_LIST,
                                      MENU_MAIN_DIAGNOSIS_STSINFO,
                                      MENU_MAIN_DIAGNOSIS_SERVICE_CREA,
                                      MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL,
                                      MENU_MAIN_DIAGNOSIS_RESET_VQ,
                                      MENU_MAIN_SECURITY_CHANGE_AUTHOR,
                                      MENU_MAIN_SECURITY_CHANGE_PW,
                                      MENU_MAIN_SECURITY_DETERMINE_PW};

// Only an answer of exactly 1 grants the action; any other value, a negative one included, dims
// the item.
bool allowed(const char* action) {
    return hmiLibrary().checkAction(action) == 1;
}

// The reference-contour commands: only for a PSF of a short-range scanner that offers them.
bool refcontAllowed(const char* action) {
    // An even index is a PSF: 2 passes, 3 does not. The distance limit starts at 4000 in a fresh
    // session, below 32500, so that test also passes before the scanner has reported its limits.
    // The library is asked for reference contours last, once the other conditions hold.
    return allowed(action) && session().index_actual_protected_area % 2 == 0 &&
           session().diag_max_psf_distance < 32500 && hmiLibrary().refcontAvailable() == 1;
}

// Why an item is dimmed, for its status tip (the identifier of the reason in "MENU_MAIN").
enum class Dimmed { No, Plainly, NoRight, NoScanner, NoTeachIn, NoRefcont };

// Null means that the tip carries no reason. That covers enabled items and those dimmed Plainly,
// where the page or a running definition is the cause rather than a right or the scanner.
const char* reasonId(Dimmed why) {
    switch (why) {
        case Dimmed::NoRight:
            return "MENU_DIMMED_RIGHT";
        case Dimmed::NoScanner:
            return "MENU_DIMMED_NO_SCANNER";
        case Dimmed::NoTeachIn:
            return "MENU_DIMMED_TEACHIN";
        case Dimmed::NoRefcont:
            return "MENU_DIMMED_REFCONT";
        case Dimmed::No:
        case Dimmed::Plainly:
            break;
    }
    return nullptr;
}

// Teach-in needs a connected scanner of range type 4.
Dimmed teachInOffered() {
    // The connection is tested before the type, so the operator reads that no scanner is connected
    // instead of that the scanner lacks teach-in.
    if (hmiLibrary().isConnect() != 1) return Dimmed::NoScanner;
    return hmiLibrary().vqType() == 4 ? Dimmed::No : Dimmed::NoTeachIn;
}

// Finds the state of one item from the library's present answers. Nothing is cached, so a change
// of level or scanner shows in the menu bar only when the states are applied again.
Dimmed evaluate(const MenuRule& r) {
    // A lambda, so the library is asked about a right only in the cases that call it; rows without
    // an action never get there.
    const auto right = [&] { return allowed(r.action) ? Dimmed::No : Dimmed::NoRight; };
    switch (r.rule) {
        case Rule::Enabled:
            return Dimmed::No;
        case Rule::Dimmed:
            return Dimmed::Plainly;
        case Rule::Action:
            return right();
        case Rule::TeachIn:
            // Type 4 is enough to enable the item; for other types teachInOffered picks the reason
            // shown.
            return hmiLibrary().vqType() == 4 ? Dimmed::No : teachInOffered();
        case Rule::TeachInRight:
            // The scanner is judged before the right: an operator who lacks both reads the
            // scanner's reason first.
            if (hmiLibrary().vqType() != 4) return teachInOffered();
            return right();
        case Rule::Refcont:
            // Asked separately although refcontAllowed asks it again, because that function's
            // single bool could not tell a missing right from a field or scanner that does not
            // qualify.
            if (!allowed(r.action)) return Dimmed::NoRight;
            return refcontAllowed(r.action) ? Dimmed::No : Dimmed::NoRefcont;
    }
    // Reached only by a value outside the enumeration, which then leaves the item dimmed.
    return Dimmed::Plainly;
}

// Writes by item, so a later table overrides an earlier one and the order of the calls decides.
// The array is taken by reference to let N follow the table's length.
template <size_t N>
void addRules(std::map<int, Dimmed>& states, const MenuRule (&rules)[N]) {
    for (const MenuRule& r : rules) states[r.item] = evaluate(r);
}

// Menu states of a tab page once the program has started: the basic settings, then the page's.
std::map<int, Dimmed> pageStates(int page) {
    // MENU_MAIN_FILE_OPEN_PA shows the layering: the base puts it at Plainly, and on the
    // protective-field page the second table replaces that with the answer for
    // "LOAD_SF_FROM_FILE".
    std::map<int, Dimmed> states;
    addRules(states, kBasicRules);
    // Returns before the comparisons because the page handles are themselves 0 until the tabs are
    // built; a page of 0 would otherwise match the measure page.
    if (page == 0) return states;
    if (page == session().handleMeasure)
        addRules(states, kMeasureRules);
    else if (page == session().handleConfig)
        addRules(states, kConfigRules);
    else if (page == session().handleProtect)
        addRules(states, kProtectRules);
    else if (page == session().handleDiagnosis)
        addRules(states, kDiagnosisRules);
    // A handle that matches none of the four pages ends up with the base alone.
    return states;
}

// The item's description, and for a dimmed item the reason after it.
std::string statusTip(int item, Dimmed why) {
    // Either text may be missing. With the description "Exit" and the reason "No right" the tip is
    // "Exit: No right"; without a description it is "No right", and without both it is empty.
    const char* name = hmiMenuName(item);
    const char* description =
        name != nullptr ? langGetDescriptionFromID("MENU_MAIN", name) : nullptr;
    std::string tip = description != nullptr ? description : "";
    const char* id = reasonId(why);
    const char* reason = id != nullptr ? langGetTextFromID("MENU_MAIN", id) : nullptr;
    if (reason != nullptr && *reason != 0) tip += (tip.empty() ? "" : ": ") + std::string(reason);
    return tip;
}

// Sets state and tip together, so a reason disappears from the tip as soon as the item is enabled.
// Items that are not in the map are left untouched, so a caller has to list whatever it wants
// changed.
void applyStates(const std::map<int, Dimmed>& states) {
    const int bar = uiGetPanelMenuBar(session().panelMain);
    // Without a menu bar there is nothing to set, and the states are not kept for later;
    // funcSetMenu has to run again once the bar exists.
    if (bar <= 0) return;
    for (const auto& [item, why] : states) {
        uiSetMenuBarAttribute(bar, item, UI_ATTR_DIMMED, why == Dimmed::No ? 0 : 1);
        uiSetMenuBarAttribute(bar, item, UI_ATTR_STATUS_TIP, statusTip(item, why).c_str());
    }
}

// For states that follow from the situation and not from a rule: a dimmed item becomes Plainly and
// so gets no reason in its tip.
std::map<int, Dimmed> plainStates(const std::map<int, bool>& enabled) {
    std::map<int, Dimmed> states;
    for (const auto& [item, on] : enabled) states[item] = on ? Dimmed::No : Dimmed::Plainly;
    return states;
}

void applyPageMenu(int page) {
    applyStates(pageStates(page));
}

// Takes the current level as followed; true when it is below the one followed before.
bool levelFell() {
    const int level = hmiLibrary().currentLevel();
    // A level that cannot be read is not recorded. In the sequence 3, -1, 1 the last call still
    // compares 1 with 3 and reports the fall.
    if (level < 0) return false;
    const int before = st().seen_level;
    // Recorded before the answer is given, so each fall is reported once: going from 3 to 1 gives
    // true, and the next call at 1 gives false. Whoever calls this must therefore act on the
    // result or mean to discard it.
    st().seen_level = level;
    // The first level seen is never a fall, since the one before it is still -1.
    return before >= 0 && level < before;
}

}  // namespace

// Changes the flag alone. funcMenuItemAllowed obeys it at once, while the menu bar follows with
// the next funcSetMenu.
void funcSetStartFlag() {
    st().start_flag = 1;
}

// Opens the rules of the pages; call funcSetMenu afterwards, or the top menus stay dimmed in the
// bar.
void funcResetStartFlag() {
    st().start_flag = 0;
}

int funcGetStartFlag() {
    return st().start_flag;
}

int funcGetMenuTabPanel() {
    return st().menu_tab_panel;
}

// The next use starts over with the start flag set, no page and no level followed, so the first
// level read after this counts as a beginning and not as a fall.
void hmiResetAuthorityState() {
    session().forget<AuthorityState>();
}

// The usual way to set the menus: it remembers the page for later calls with -1 and for
// funcMenuItemAllowed, then applies that page's states.
void funcSetMenu(int tabPanel) {
    if (tabPanel == -1) tabPanel = st().menu_tab_panel;
    // Stored before the start flag is looked at, so a page chosen during the start-up is the one a
    // later call with -1 brings up.
    st().menu_tab_panel = tabPanel;
    // The start flag goes before any page. The tests against 0 below keep a call without a page
    // from matching a handle that is still 0.
    if (st().start_flag != 0)
        funcBacicSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleMeasure)
        funcMeasureSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleConfig)
        funcConfigSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleProtect)
        funcProtectSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleDiagnosis)
        funcDiagnosisSettingMenu();
    else
        funcBacicSettingMenu();
}

// Has two meanings: during the start-up it dims the top menus and nothing else, afterwards it
// applies the base rules to all items they name.
void funcBacicSettingMenu() {
    if (st().start_flag != 0) {
        std::map<int, bool> states;
        for (int menu : kTopMenus) states[menu] = false;
        applyStates(plainStates(states));
        return;
    }
    applyPageMenu(0);
}

// Like the three functions after it, applies its page without looking at the start flag and
// without remembering the page. funcSetMenu does both, so go through it unless that is intended.
void funcMeasureSettingMenu() {
    applyPageMenu(session().handleMeasure);
}

void funcConfigSettingMenu() {
    applyPageMenu(session().handleConfig);
}

void funcProtectSettingMenu() {
    applyPageMenu(session().handleProtect);
}

void funcDiagnosisSettingMenu() {
    applyPageMenu(session().handleDiagnosis);
}

// Asks for no rights: the menus kept are enabled and the listed commands dimmed, whatever the
// level. It stores nothing either, so funcSetMenu(-1) brings the page's own states back after the
// definition.
void funcDisableMenuWhileDefineArea() {
    std::map<int, bool> states;
    for (int menu : kDefineKeptMenus) states[menu] = true;
    for (int item : kDefineDimmedItems) states[item] = false;
    applyStates(plainStates(states));
}

// Answers 1 when the item may be used now. It works from the rules and not from the bar, so a
// right lost since the menus were last set already counts.
int funcMenuItemAllowed(int menuItem) {
    if (st().start_flag != 0) return 0;
    // The page's rules know nothing of a running definition and would still allow these commands,
    // so the list is checked first.
    if (funcGetDefineMode() != 0 &&
        std::find(std::begin(kDefineDimmedItems), std::end(kDefineDimmedItems), menuItem) !=
            std::end(kDefineDimmedItems))
        return 0;
    // Worked out once for the whole walk, since each evaluation asks the library again.
    const std::map<int, Dimmed> states = pageStates(st().menu_tab_panel);
    // The item and every menu that holds it must be open.
    int count = 0;
    const HmiMenuEntry* entries = hmiMainMenuEntries(&count);
    // Climbs from the item to its menu, that menu's parent and so on until the parent is 0. One
    // dimmed level on the way refuses the item, even if its own row allows it. An id without a
    // rule does not refuse anything.
    for (int id = menuItem; id != 0;) {
        auto it = states.find(id);
        if (it != states.end() && it->second != Dimmed::No) return 0;
        int parent = 0;
        // An id missing from the entries leaves the parent at 0, which ends the climb. The loop
        // relies on the entries forming a tree, as a circle of parents would never end.
        for (int i = 0; i < count; ++i)
            if (entries[i].id == id) parent = entries[i].parent;
        id = parent;
    }
    return 1;
}

// Takes no item index but hands on UI_TB_END_OF_LIST, so the caller cannot pick the item here.
// While the start flag is set the icon is dimmed without asking the library.
void funcSetToolbarAuthority(int bar, const char* action) {
    const bool dimmed = st().start_flag != 0 || !allowed(action);
    uiToolbarDimItem(bar, UI_TB_END_OF_LIST, dimmed ? 1 : 0);
}

// Applies the same conditions as the menu's reference-contour commands, so icon and menu item
// agree as long as both are refreshed together.
void funcSetToolbarAuthorityAndRefcontAllowed(int bar, const char* action) {
    const bool dimmed = st().start_flag != 0 || !refcontAllowed(action);
    uiToolbarDimItem(bar, UI_TB_END_OF_LIST, dimmed ? 1 : 0);
}

// Runs the login dialog, then brings menus and tabs to the level found. A tabPanel of -1 keeps the
// current page.
void funcChangeAuthority(int tabPanel) {
    HmiLibrary& lib = hmiLibrary();
    // The dialog is closed only if it was opened. What follows runs in both cases, so the menus
    // are refreshed even after a failed start of the dialog.
    if (lib.initAuthorityDialog() >= 0) lib.doneAuthorityDialog();
    // A lower level (a log-out): changes in no file are offered for saving first.
    if (levelFell()) funcOfferSaveAfterLevelDrop();
    funcSetMenu(tabPanel);
    enableTabPanel(-1);
}

// For a level that changes without the login dialog. Only a fall is acted on; a rise is recorded
// by levelFell but leaves the menus as they are.
void funcFollowAuthorityLevel() {
    if (!levelFell()) return;
    // Comes before the test for a running definition, because levelFell has already used up this
    // fall and a later call would not make the offer again.
    funcOfferSaveAfterLevelDrop();
    // A running definition keeps its own menus; its end sets them for the level it finds.
    if (funcGetDefineMode() != 0) return;
    funcSetMenu(-1);
    enableTabPanel(-1);
}

// Takes the present level as the one followed and drops the result on purpose: a fall up to now
// then causes no offer to save and no new menus in funcFollowAuthorityLevel.
void funcNoteAuthorityLevel() {
    levelFell();
}

void funcChangePassword() {
    HmiLibrary& lib = hmiLibrary();
    // A failed start is only reported to the operator; donePasswordDialog follows either way.
    if (lib.initPasswordDialog() < 0) funcCallMessagePopup("MSG_ERROR_WHILE_SETTING_PW");
    lib.donePasswordDialog();
}
