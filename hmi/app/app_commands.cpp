// The frame's commands: the menus of the bar, file exit, view, options, security, help and the
// keys of the main panel, each a row beside its handler.

#include "app/app_commands.h"

#include "app/authority.h"
#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_commands.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/language.h"
#include "app/login.h"
#include "app/pc_config.h"
#include "app/program_exit.h"
#include "app/program_session.h"
#include "library/library.h"
#include "plot/plot_bmp.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

// This module's state of the running pass.
struct AppCommandsState {
    // Counts the letters of Q U I T matched so far and doubles as the index of the next letter in
    // kSequence. Between key presses it stays within 0 to 3, because QuitSequenceKey sets it back
    // to 0 as soon as it reaches 4.
    int quit_key_state = 0;
};

// The state hangs on the session instead of being a variable of this module, so callers fetch it
// through here each time and keep no copy of their own.
AppCommandsState& st() {
    return session().state<AppCommandsState>();
}

// Turns the check mark of the item over; the new state (1 checked).
int toggleCheckMark(int menuItem) {
    const int bar = uiGetPanelMenuBar(session().panelMain);
    // Starting at 0 makes the item count as unchecked if the read leaves the variable untouched;
    // the toggle then yields 1.
    int checked = 0;
    uiGetMenuBarAttribute(bar, menuItem, UI_ATTR_CHECKED, &checked);
    // Anything other than 0 counts as checked, so the result is strictly 0 or 1. Callers rely on
    // that when they write it to the settings as it is.
    const int now = checked != 0 ? 0 : 1;
    uiSetMenuBarAttribute(bar, menuItem, UI_ATTR_CHECKED, now);
    return now;
}

// Shared by the four mode commands and by hmiStepTabPage, so menu and keys obey the same right. It
// asks only for the right, so a caller that handles events has to test the event first. A page
// handle of 0 means there is no page to show and is ignored. The result is 0 on every path, which
// lets the callbacks return it directly.
int showPage(int menuItem, int page) {
    if (!commandAllowed(menuItem) || page == 0) return 0;
    // The tab control reports the change; switchTabPage decides whether it stands.
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, page, 1);
    return 0;
}

// ---- keys of the main panel --------------------------------------------------------------------

// F1 asks for drag-pan with the next click on the graph; every other key drops the request.
int DragPanKey(int, int, int, void*, int key, int) {
    // F1 works as a switch: the first press sets the request, and a second press finds
    // slideRequested() true and falls into the else branch, which drops it. The row of this
    // handler takes every key, so the key has to be tested here.
    if (key == UI_KEY_F1 && !framePages().measure->slideRequested())
        framePages().measure->setSlideGraph();
    else
        framePages().measure->resetSlideGraph();
    return 0;
}

// The key argument is ignored because the row already names the one key this handler is for;
// BackgroundKey relies on its row in the same way. Changing the key therefore means changing the
// row, not the function.
int EscapeKey(int, int, int, void*, int, int) {
    framePages().protect->escapeDefinition();
    return 0;
}

int BackgroundKey(int, int, int, void*, int, int) {
    // The file name goes through hmiResolvePath first, so the graph gets a resolved path and not
    // the bare name.
    framePages().measure->setGraphBackground(hmiResolvePath("vq4_bg.bmp").c_str());
    return 0;
}

// Q U I T in capitals ends the program without the question of the exit command, but unsaved
// or unsent changes are offered first, as when the window is closed; any other key starts the
// count again.
int QuitSequenceKey(int, int, int, void*, int key, int) {
    // The length of this array is tied to the literal 4 in the test further down. A longer or
    // shorter word needs both changed together, or the index runs past the end or the word never
    // completes.
    static const int kSequence[] = {'Q', 'U', 'I', 'T'};
    // The comparison is exact, so a lower-case q does not match. The key that breaks the sequence
    // is used up by the reset: after Q, U, X the count is 0 and the word has to be typed again
    // from Q.
    if (key != kSequence[st().quit_key_state]) {
        st().quit_key_state = 0;
        return 0;
    }
    // The count is raised before the test: Q makes it 1, U 2 and I 3, each leaving here, and T
    // makes it 4 and goes on to the question.
    if (++st().quit_key_state < 4) return 0;
    // Reset before the question opens, not after it. The state would otherwise stay at 4, one past
    // the last index of kSequence, for any key handled meanwhile, and a user who decides to stay
    // would keep a finished count.
    st().quit_key_state = 0;
    // The status processing waits while the question is open, as for the close box.
    uiSuspendTimerCallbacks();
    // No page change is under way, so the active page is passed for both page arguments. A result
    // other than 0 is taken as leave to quit.
    const int page = hmiActiveTabPage();
    const bool mayQuit = framePages().configuration->cfgDataChanged(page, page, 1) != 0;
    // Resumed before the answer is looked at, so the timers run again whether the program quits or
    // stays. A return placed between suspend and resume would leave them stopped.
    uiResumeTimerCallbacks();
    if (mayQuit) uiQuitUserInterface(0);
    return 0;
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the tab pages like the mode commands.
int NextPageKey(int, int, int, void*, int, int) {
    // Stepping past the last page leads to the first one; hmiStepTabPage does the wrapping and
    // asks for the right, so nothing is checked here.
    hmiStepTabPage(1);
    return 0;
}

int PreviousPageKey(int, int, int, void*, int, int) {
    hmiStepTabPage(-1);
    return 0;
}

// Plain-text shorthands of the frame's rows.
constexpr CmdRight kEnabled = cmdEnabled();
// Only the basic field is set; the fields for the single pages keep the defaults of CmdRights.
// kExitRights below shows the other form, with a right for each page.
constexpr CmdRights kAlways{.basic = kEnabled};
// Being constexpr, it lets a row name its action in place. Like kAlways it fills only the basic
// field. The rows pass string literals, whose storage lasts as long as the program, so a kept
// pointer stays valid.
constexpr CmdRights ownRight(const char* action) {
    return {.basic = cmdAction(action)};
}
// Exit needs no right on the basic menu, but its action on every tab page.
constexpr CmdRights kExitRights{.basic = kEnabled,
                                .measure = cmdAction("EXIT_PROGRAM"),
                                .config = cmdAction("EXIT_PROGRAM"),
                                .protect = cmdAction("EXIT_PROGRAM"),
                                .diagnosis = cmdAction("EXIT_PROGRAM")};

// The two shorthands cover the values this table sets for the defining field. Rows that give
// neither, such as the zoom and help commands, keep the default of that field. The menus leading
// to dimmed commands are themselves marked open.
constexpr CmdDefining kOpen = CmdDefining::Open;
constexpr CmdDefining kDimmedWhileDefining = CmdDefining::Dimmed;

// The rows keep one command to a few lines.
// clang-format off
const CommandRow kRows[] = {
    // The menus of the bar.
    {.id = MENU_MAIN_FILE, .text = "MENU_MAIN_FILE", .order = 1, .isMenu = true,
     .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_VIEW, .text = "MENU_MAIN_VIEW", .order = 2, .isMenu = true,
     .rights = kAlways},
    {.id = MENU_MAIN_OPTIONS, .text = "MENU_MAIN_OPTIONS", .order = 3, .isMenu = true,
     .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_CONFIG, .text = "MENU_MAIN_CONFIG", .order = 4, .isMenu = true,
     .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_PROTECT, .text = "MENU_MAIN_PROTECT", .order = 5, .isMenu = true,
     .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_DIAGNOSIS, .text = "MENU_MAIN_DIAGNOSIS", .order = 6, .isMenu = true,
     .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_SECURITY, .text = "MENU_MAIN_SECURITY", .order = 7, .isMenu = true,
     .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_HELP, .text = "MENU_MAIN_HELP", .order = 8, .isMenu = true,
     .rights = kAlways},

    // File (the page's files are in the page's rows).
    {.id = MENU_MAIN_FILE_EXIT, .text = "MENU_MAIN_FILE_EXIT", .parent = MENU_MAIN_FILE,
     .order = 9, .shortcut = "Ctrl+Q", .rights = kExitRights, .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnEveryPage, .order = 5, .icon = "icons/beenden.ico",
              .loadName = "IMAGE_END", .separatorsAfter = 3},
     .handler = ExitCallback},

    // View.
    {.id = MENU_MAIN_VIEW_ZOOM, .text = "MENU_MAIN_VIEW_ZOOM", .parent = MENU_MAIN_VIEW,
     .order = 1, .shortcut = "Ctrl++", .rights = ownRight("ZOOM"),
     .tool = {.pages = kOnEveryPage, .order = 2, .icon = "icons/zoom-in.ico",
              .loadName = "IMAGE_ZOOM"},
     .handler = ZoomCallback},
    {.id = MENU_MAIN_VIEW_UNZOOM, .text = "MENU_MAIN_VIEW_UNZOOM", .parent = MENU_MAIN_VIEW,
     .order = 2, .shortcut = "Ctrl+-", .rights = ownRight("UN-ZOOM"),
     .tool = {.pages = kOnEveryPage, .order = 1, .icon = "icons/zoom-out.ico",
              .loadName = "IMAGE_UNZOOM"},
     .handler = UnzoomCallback},
    {.id = MENU_MAIN_VIEW_ALL, .text = "MENU_MAIN_VIEW_ALL", .parent = MENU_MAIN_VIEW,
     .order = 3, .separatorAfter = true, .shortcut = "Ctrl+0", .rights = ownRight("VIEW_ALL"),
     .tool = {.pages = kOnEveryPage, .order = 3, .icon = "icons/zoom-gesamt.ico",
              .loadName = "IMAGE_ALL"},
     .handler = DefaultZoomCallback},
    {.id = MENU_MAIN_VIEW_GRAPH_SAVE, .text = "MENU_MAIN_VIEW_GRAPH_SAVE",
     .parent = MENU_MAIN_VIEW, .order = 4, .rights = ownRight("SAVE_GRAPH"),
     .handler = GraphSaveCallback},

    // Options: the page modes and the PC settings (the page's options are in its rows).
    {.id = MENU_MAIN_OPTIONS_MODE, .text = "MENU_MAIN_OPTIONS_MODE", .parent = MENU_MAIN_OPTIONS,
     .order = 1, .isMenu = true, .rights = kAlways, .defining = kOpen},
    {.id = MENU_MAIN_OPTIONS_MODE_MEASURE, .text = "MENU_MAIN_OPTIONS_MODE_MEASURE",
     .parent = MENU_MAIN_OPTIONS_MODE, .order = 1, .rights = kAlways,
     .defining = kDimmedWhileDefining, .handler = ModeMeasureCallback},
    {.id = MENU_MAIN_OPTIONS_MODE_CONFIGURA, .text = "MENU_MAIN_OPTIONS_MODE_CONFIGURA",
     .parent = MENU_MAIN_OPTIONS_MODE, .order = 2, .rights = kAlways,
     .defining = kDimmedWhileDefining, .handler = ModeConfigCallback},
    {.id = MENU_MAIN_OPTIONS_MODE_PROTECTED, .text = "MENU_MAIN_OPTIONS_MODE_PROTECTED",
     .parent = MENU_MAIN_OPTIONS_MODE, .order = 3, .rights = kAlways,
     .defining = kDimmedWhileDefining, .handler = ModeProtectedCallback},
    {.id = MENU_MAIN_OPTIONS_MODE_DIAGNOSIS, .text = "MENU_MAIN_OPTIONS_MODE_DIAGNOSIS",
     .parent = MENU_MAIN_OPTIONS_MODE, .order = 4, .rights = kAlways,
     .defining = kDimmedWhileDefining, .handler = ModeDiagnosisCallback},
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG, .text = "MENU_MAIN_OPTIONS_PC_CONFIG",
     .parent = MENU_MAIN_OPTIONS, .order = 2, .isMenu = true, .rights = kAlways,
     .defining = kOpen},
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_INTE, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_INTE",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 1, .separatorAfter = true,
     .rights = kAlways, .defining = kDimmedWhileDefining, .handler = IntefaceCallback},
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_LANG, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_LANG",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 2, .separatorAfter = true,
     .rights = kAlways, .defining = kDimmedWhileDefining, .handler = LanguageCallback},
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_GRAP, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_GRAP",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 3, .rights = kAlways,
     .defining = kDimmedWhileDefining, .handler = GraphColorCallback},
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_ROTA, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_ROTA",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 4, .separatorAfter = true,
     .rights = kAlways, .defining = kDimmedWhileDefining, .handler = GraphRotateCallback},
    // Left alone by the menus: asked only of its handler.
    {.id = MENU_MAIN_OPTIONS_PC_CONFIG_MSG, .text = "MENU_MAIN_OPTIONS_PC_CONFIG_MSG",
     .parent = MENU_MAIN_OPTIONS_PC_CONFIG, .order = 6, .handler = MessageDisplayCallback},

    // Security.
    {.id = MENU_MAIN_SECURITY_CHANGE_AUTHOR, .text = "MENU_MAIN_SECURITY_CHANGE_AUTHOR",
     .parent = MENU_MAIN_SECURITY, .order = 1, .rights = ownRight("CHANGE_AUTHORITY"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnEveryPage, .order = 4, .icon = "icons/berechtigungsebene.ico",
              .loadName = "IMAGE_AUTHORITY", .separatorsBefore = 1},
     .handler = ChangeAuthorityCallback},
    {.id = MENU_MAIN_SECURITY_CHANGE_PW, .text = "MENU_MAIN_SECURITY_CHANGE_PW",
     .parent = MENU_MAIN_SECURITY, .order = 2, .rights = ownRight("CHANGE_PASSWORD"),
     .defining = kDimmedWhileDefining, .handler = ChangePwCallback},
    {.id = MENU_MAIN_SECURITY_DETERMINE_PW, .text = "MENU_MAIN_SECURITY_DETERMINE_PW",
     .parent = MENU_MAIN_SECURITY, .order = 3, .rights = ownRight("ENCODE_PASSWORD"),
     .defining = kDimmedWhileDefining, .handler = DeterminePWCallback},

    // Help.
    {.id = MENU_MAIN_HELP_INFO, .text = "MENU_MAIN_HELP_INFO", .parent = MENU_MAIN_HELP,
     .order = 1, .separatorAfter = true, .rights = ownRight("VIEW_HELP"),
     .handler = InfoCallback},
    {.id = MENU_MAIN_HELP_PDFSHORT, .text = "MENU_MAIN_HELP_PDFSHORT", .parent = MENU_MAIN_HELP,
     .order = 2, .rights = ownRight("VIEW_HELP"), .handler = ShowShortManualCallback},
    {.id = MENU_MAIN_HELP_PDFSOFT, .text = "MENU_MAIN_HELP_PDFSOFT", .parent = MENU_MAIN_HELP,
     .order = 3, .rights = ownRight("VIEW_HELP"), .handler = ShowSoftwareManualCallback},
    {.id = MENU_MAIN_HELP_PDFHARD, .text = "MENU_MAIN_HELP_PDFHARD", .parent = MENU_MAIN_HELP,
     .order = 4, .rights = ownRight("VIEW_HELP"), .handler = ShowHardwareManualCallback},
    {.id = MENU_MAIN_HELP_PDFERR, .text = "MENU_MAIN_HELP_PDFERR", .parent = MENU_MAIN_HELP,
     .order = 5, .rights = ownRight("VIEW_HELP"), .handler = ShowErrorManualCallback},

    // Keys of the main panel (the diagnosis page's are in its rows): drag-pan first, the
    // quit sequence last.
    {.id = CMD_KEY_DRAG_PAN, .place = CmdPlace::Key, .order = 0, .key = kCmdEveryKey,
     .handler = DragPanKey},
    {.id = CMD_KEY_ESCAPE, .place = CmdPlace::Key, .order = 1, .key = UI_KEY_ESC,
     .handler = EscapeKey},
    {.id = CMD_KEY_BACKGROUND, .place = CmdPlace::Key, .order = 1, .key = 'B',
     .handler = BackgroundKey},
    {.id = CMD_KEY_QUIT, .place = CmdPlace::Key, .order = 9, .key = kCmdEveryKey,
     .handler = QuitSequenceKey},
    // The window's keys; the step asks the rule of the mode command of the page it reaches.
    {.id = CMD_KEY_NEXT_PAGE, .place = CmdPlace::Key, .shortcut = "Ctrl+Tab",
     .handler = NextPageKey},
    {.id = CMD_KEY_PREVIOUS_PAGE, .place = CmdPlace::Key,
     .shortcut = "Ctrl+Shift+Backtab; Ctrl+Shift+Tab", .handler = PreviousPageKey},
};
// clang-format on

}  // namespace

// The span is a view of the constant table, not a copy, and stays valid for the whole run. Its
// length comes from the array itself, so a new row needs no count adjusted.
std::span<const CommandRow> appCommandRows() {
    return kRows;
}

void hmiStepTabPage(int step) {
    // Without a main panel or a tab control there is nothing to step through. The test for the
    // control also turns away negative ids.
    if (session().panelMain == 0 || session().mainTabCtrl <= 0) return;
    int count = 0;
    // The test for count also protects the remainder below, which would divide by zero with no
    // pages.
    if (uiTabGetNumPages(session().panelMain, session().mainTabCtrl, &count) != UI_OK || count <= 0)
        return;
    // The active page is known by its handle, while stepping needs its position, so the loop below
    // looks the handle up among the tabs. If no tab matches, index stays 0 and the step counts
    // from the first page.
    const int active = hmiActiveTabPage();
    int index = 0;
    for (int i = 0; i < count; ++i) {
        int page = 0;
        if (uiTabGetPageFromIndex(session().panelMain, session().mainTabCtrl, i, &page) == UI_OK &&
            page == active)
            index = i;
    }
    int next = 0;
    // The remainder of a negative number is negative or zero in C++, hence the added count and the
    // second remainder. With 4 pages, index 0 and step -1 this gives -1, then 3, then 3, the last
    // page; index 3 and step 1 gives 0, then 4, then 0, the first page.
    const int nextIndex = ((index + step) % count + count) % count;
    if (uiTabGetPageFromIndex(session().panelMain, session().mainTabCtrl, nextIndex, &next) !=
        UI_OK)
        return;
    // Pairs each page handle with the mode command whose right guards it. The list is built on
    // every call because the handles are read from the session at run time. A new tab page needs
    // an entry here, or the keys cannot reach it.
    const struct {
        int page;
        int item;
    } modes[] = {{session().handleMeasure, MENU_MAIN_OPTIONS_MODE_MEASURE},
                 {session().handleConfig, MENU_MAIN_OPTIONS_MODE_CONFIGURA},
                 {session().handleProtect, MENU_MAIN_OPTIONS_MODE_PROTECTED},
                 {session().handleDiagnosis, MENU_MAIN_OPTIONS_MODE_DIAGNOSIS}};
    // If the right is refused, the active page stays; the step does not go on to look for the next
    // permitted page. A page without an entry in the list is likewise left alone.
    for (const auto& m : modes)
        if (m.page == next) showPage(m.item, next);
}

// commandStarts receives both the event and the command id, so the handler tests neither itself.
// The id has to be that of the row naming this handler, or the right of a different command would
// be asked. Most handlers below follow this pattern.
int ExitCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_FILE_EXIT, event)) funcExitProgram();
    return 0;
}

// The row gives this one handler a menu item, a shortcut and a tool button, so a change here
// affects all three. The same holds for UnzoomCallback and DefaultZoomCallback.
int ZoomCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_VIEW_ZOOM, event)) funcZoom();
    return 0;
}

int UnzoomCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_VIEW_UNZOOM, event)) funcUnzoom();
    return 0;
}

int DefaultZoomCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_VIEW_ALL, event)) funcDefaultZoom();
    return 0;
}

int GraphSaveCallback(int, int, int event, void*, int, int) {
    if (!commandStarts(MENU_MAIN_VIEW_GRAPH_SAVE, event)) return 0;
    // The graph can be missing, so the pointer is checked before a picture is taken from it; the
    // command then ends without a message or a file dialog.
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return 0;
    // The picture is taken before the file dialog covers the graph.
    const vq4::plot::BitmapData bitmap = vq4::plot::bitmapOf(graph->picture());
    // An empty path means no file was chosen. The test below then skips both the writing and the
    // error message, so a cancelled dialog ends quietly. Only a negative result of the writing
    // brings up the popup.
    const std::string path = hmiLibrary().dialogs.saveFileName("file_save_title", "bitmapfiles");
    if (!path.empty() && vq4::plot::writeBmpFile(path, bitmap) < 0)
        funcCallMessagePopup("MSG_ERROR_SAVE_GRAPH_PICTURE");
    return 0;
}

// The commit event is tested here because showPage asks only for the right; without the test, any
// other event on the item would try to change the page too. The three mode callbacks below are
// built the same way.
int ModeMeasureCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT
               ? showPage(MENU_MAIN_OPTIONS_MODE_MEASURE, session().handleMeasure)
               : 0;
}

// The page handle is read from the session when the command runs, not when the table is set up.
// While it is still 0, showPage does nothing.
int ModeConfigCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT
               ? showPage(MENU_MAIN_OPTIONS_MODE_CONFIGURA, session().handleConfig)
               : 0;
}

int ModeProtectedCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT
               ? showPage(MENU_MAIN_OPTIONS_MODE_PROTECTED, session().handleProtect)
               : 0;
}

int ModeDiagnosisCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT
               ? showPage(MENU_MAIN_OPTIONS_MODE_DIAGNOSIS, session().handleDiagnosis)
               : 0;
}

int IntefaceCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_OPTIONS_PC_CONFIG_INTE, event)) funcCallPcConfigDialog(0);
    return 0;
}

int LanguageCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_OPTIONS_PC_CONFIG_LANG, event)) funcCallLanguageDialog();
    return 0;
}

// The check mark of the menu item holds the current choice: it is turned over first, and its new
// state then drives both the colours and the stored setting, so the three agree.
int GraphColorCallback(int, int, int event, void*, int, int) {
    if (!commandStarts(MENU_MAIN_OPTIONS_PC_CONFIG_GRAP, event)) return 0;
    const int inverted = toggleCheckMark(MENU_MAIN_OPTIONS_PC_CONFIG_GRAP);
    hmiApplyGraphColours(inverted != 0);
    hmiLibrary().settings.writeInt("graphcolor", inverted);
    return 0;
}

// Reversing both axes together turns the picture by half a turn: a point at the lower left appears
// at the upper right. Reversing only one of them would mirror it instead.
int GraphRotateCallback(int, int, int event, void*, int, int) {
    if (!commandStarts(MENU_MAIN_OPTIONS_PC_CONFIG_ROTA, event)) return 0;
    const int rotated = toggleCheckMark(MENU_MAIN_OPTIONS_PC_CONFIG_ROTA);
    // Without a graph only the axes are skipped; the check mark has already changed and the
    // setting is still written below.
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) {
        graph->setAxisReversed(vq4::plot::Axis::X, rotated != 0);
        graph->setAxisReversed(vq4::plot::Axis::Y, rotated != 0);
    }
    hmiLibrary().settings.writeInt("graphrotate", rotated);
    // Comes last, when the axes and the stored setting already hold the new orientation.
    framePages().protect->loadAndDisplaySFArea();
    return 0;
}

// The page is looked up at the moment of the command, so the call gets the one the user is on.
int ChangeAuthorityCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_SECURITY_CHANGE_AUTHOR, event))
        funcChangeAuthority(hmiActiveTabPage());
    return 0;
}

int ChangePwCallback(int, int, int event, void*, int, int) {
    // The order matters: the right is asked first, then the connection, then the scanner. The
    // first check that fails stops the chain, so the later ones do not add a warning of their own.
    if (commandStarts(MENU_MAIN_SECURITY_CHANGE_PW, event) && hmiConnectedOrWarn() &&
        hmiSameScannerOrWarn())
        funcChangePassword();
    return 0;
}

// Only the command itself is checked here; the connection and scanner checks of ChangePwCallback
// are not part of this handler.
int DeterminePWCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_SECURITY_DETERMINE_PW, event))
        hmiLibrary().dialogs.setPasswordWithSuperPassword();
    return 0;
}

int InfoCallback(int, int, int event, void*, int, int) {
    if (!commandStarts(MENU_MAIN_HELP_INFO, event)) return 0;
    // A new dialog each time: built, shown modally and freed.
    if (hmiLibrary().dialogs.initVersionDialog(".\\config_files") < 0 ||
        hmiLibrary().dialogs.callVersionDialog() < 0)
        funcCallMessagePopup("MSG_ERROR_OPEN_VERSION_DIALOG");
    // Reached after success and after both kinds of failure, so each attempt past the command
    // check ends with this call. An early return on error would skip it.
    hmiLibrary().dialogs.doneVersionDialog();
    return 0;
}

// ---- help menu and message window -------------------------------------------------------------

namespace {

// Shared by the four manual commands. The id selects the text that holds the file name, so a
// manual is changed in the texts and not here. It asks for the right itself but knows no event, so
// callers pass on only commits.
void openManual(int menuItem, const char* id) {
    if (!commandAllowed(menuItem)) return;
    // The manual follows the chosen language; the library reports its own failures.
    const std::string file = hmiLibrary().texts.textFromID("MANUAL", id);
    // The local string keeps the pointer valid for the length of the call. The result is not
    // looked at, so a failure here causes no message from this function.
    hmiLibrary().system.launchFile(file.c_str(), "", "");
}

}  // namespace

// Pairs a menu id, whose right is asked, with a text id, which picks the file; the two must belong
// together. The three callbacks below differ only in that pair.
int ShowShortManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFSHORT, "PDF_SHORT");
    return 0;
}

int ShowSoftwareManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFSOFT, "PDF_SOFTWARE");
    return 0;
}

int ShowHardwareManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFHARD, "PDF_HARDWARE");
    return 0;
}

int ShowErrorManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFERR, "PDF_ERRORCODE");
    return 0;
}

// Switches the request between 0 and 1, and two commands before the next tick cancel each other
// out. The event is tested before the right, so other events on the item never ask for it.
int MessageDisplayCallback(int, int, int event, void*, int, int) {
    // The status processing opens or closes the window on its next tick.
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_MSG))
        session().display_msg_request = session().display_msg_request == 0 ? 1 : 0;
    return 0;
}

// Has no row in kRows and so no command id to ask a right for; the commit event alone opens the
// dialog.
int ErrorHandlerListCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) hmiLibrary().dialogs.errorHandlerDialog();
    return 0;
}
