// Tab sheets and their toolbars: order and grouping of the items, dimming by rights, the area
// ring, the teach-in and undo buttons, the definition phase and missing icon files.

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <set>

#include "app/authority.h"
#include "app/command_table.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/load_toolbar.h"
#include "app/login.h"
#include "hmi_test_support.h"
#include "library/library.h"
#include "protect_page_peer.h"

using namespace hmitest;
namespace fs = std::filesystem;

namespace {

// The hints of a sheet's toolbar in order; "" stands for a separator.
std::vector<std::string> expectedHints(std::initializer_list<const char*> own) {
    std::vector<std::string> hints = {hintOf("MENU_MAIN_VIEW_UNZOOM"),
                                      hintOf("MENU_MAIN_VIEW_ZOOM"),
                                      hintOf("MENU_MAIN_VIEW_ALL"),
                                      "",
                                      hintOf("MENU_MAIN_SECURITY_CHANGE_AUTHOR"),
                                      hintOf("MENU_MAIN_FILE_EXIT"),
                                      "",
                                      "",
                                      ""};
    for (const char* id : own) hints.push_back(*id ? hintOf(id) : "");
    return hints;
}

}  // namespace

TEST_F(MainPanelTest, EachSheetBuildsItsToolbarInOrder) {
    endStartPhase();
    enableTabPanel(session().handleMeasure);
    EXPECT_EQ(expectedHints({"MENU_MAIN_OPTIONS_SHOW_PA"}), toolHints());
    enableTabPanel(session().handleDiagnosis);
    EXPECT_EQ(expectedHints({"MENU_MAIN_DIAGNOSIS_STSINFO", "MENU_MAIN_DIAGNOSIS_ERROR_LIST",
                             "MENU_MAIN_DIAGNOSIS_SERVICE_CREA", "MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL",
                             "MENU_MAIN_DIAGNOSIS_RESET_VQ"}),
              toolHints());
    enableTabPanel(session().handleConfig);
    EXPECT_EQ(expectedHints({"MENU_MAIN_FILE_LOAD_CONFIG", "MENU_MAIN_FILE_SAVE_CONFIG",
                             "MENU_MAIN_CONFIG_PRINT", "", "MENU_MAIN_CONFIG_OPENTRANS",
                             "MENU_MAIN_CONFIG_FETCH", "MENU_MAIN_CONFIG_TRANSFER",
                             "MENU_MAIN_CONFIG_ASSIST", "MENU_MAIN_CONFIG_CHANGE",
                             "MENU_MAIN_CONFIG_LOAD_STD"}),
              toolHints());
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainPanelTest, ProtectToolbarHasTheTeachInButtonOnlyForTheLongRangeScanner) {
    endStartPhase();
    const auto protect = [](bool teachIn) {
        std::vector<const char*> own = {
            "MENU_MAIN_OPTIONS_SHOW_PA",        "",
            "MENU_MAIN_FILE_OPEN_PA",           "MENU_MAIN_FILE_SAVE_PA",
            "MENU_MAIN_PROTECT_PRINTPA",        "",
            "MENU_MAIN_PROTECT_SELECT_AREA",    "",
            "MENU_MAIN_PROTECT_DEFINE_POINTS",  "MENU_MAIN_PROTECT_DEFINE_CIRCLE",
            "MENU_MAIN_PROTECT_DEFINE_RECTANG", "MENU_MAIN_PROTECT_DEFINE_POLYGON"};
        if (teachIn) own.push_back("MENU_MAIN_PROTECT_DEFINE_TEACHIN");
        for (const char* id :
             {"", "MENU_MAIN_PROTECT_CHANGE_CHANGE", "MENU_MAIN_PROTECT_CHANGE_MULTICH",
              "MENU_MAIN_PROTECT_CHANGE_CUT", "MENU_MAIN_PROTECT_CHANGE_CUT_SEG", "",
              "MENU_MAIN_PROTECT_REFCONT_SET", "MENU_MAIN_PROTECT_REFCONT_RESET", "",
              "MENU_MAIN_PROTECT_DELETE", "", "MENU_MAIN_PROTECT_TRANSFER", "",
              "MENU_MAIN_PROTECT_UNDO_POLYLINE"})
            own.push_back(id);
        std::vector<std::string> hints = expectedHints({});
        for (const char* id : own) hints.push_back(*id ? hintOf(id) : "");
        return hints;
    };
    vqType = 2;
    enableTabPanel(session().handleProtect);
    EXPECT_EQ(protect(false), toolHints());
    vqType = 4;
    enableTabPanel(session().handleProtect);
    EXPECT_EQ(protect(true), toolHints());
    // The undo button is there but hidden until a polygon is defined.
    EXPECT_FALSE(toolShown("MENU_MAIN_PROTECT_UNDO_POLYLINE"));
    funcActivateUndoPolygonLine(1);
    EXPECT_TRUE(toolShown("MENU_MAIN_PROTECT_UNDO_POLYLINE"));
    funcActivateUndoPolygonLine(0);
    EXPECT_FALSE(toolShown("MENU_MAIN_PROTECT_UNDO_POLYLINE"));
}

TEST_F(MainPanelTest, ToolbarItemsFollowTheRightsAndARightGainedShowsOnTheNextActivation) {
    endStartPhase();
    grant({"ZOOM", "CHANGE_PSF"});
    enableTabPanel(session().handleProtect);
    EXPECT_FALSE(toolDimmed("MENU_MAIN_VIEW_ZOOM"));
    EXPECT_TRUE(toolDimmed("MENU_MAIN_VIEW_UNZOOM"));
    EXPECT_FALSE(toolDimmed("MENU_MAIN_PROTECT_DEFINE_CIRCLE"));
    EXPECT_TRUE(toolDimmed("MENU_MAIN_PROTECT_TRANSFER"));
    EXPECT_TRUE(toolDimmed("MENU_MAIN_FILE_EXIT"));
    // Without the reference contour offered by the scanner both of its buttons stay dimmed.
    EXPECT_TRUE(toolDimmed("MENU_MAIN_PROTECT_REFCONT_SET"));
    EXPECT_TRUE(toolDimmed("MENU_MAIN_PROTECT_REFCONT_RESET"));

    grant({"STORE_SF_TO_VQ"});
    refcont = 1;
    EXPECT_TRUE(toolDimmed("MENU_MAIN_PROTECT_TRANSFER"));
    enableTabPanel(session().handleProtect);
    EXPECT_FALSE(toolDimmed("MENU_MAIN_PROTECT_TRANSFER"));
    EXPECT_FALSE(toolDimmed("MENU_MAIN_PROTECT_REFCONT_SET"));
    // An OSF as active field: the reference-contour buttons go dim again.
    funcSetAndShowActualAreaCouple(1);
    EXPECT_TRUE(toolDimmed("MENU_MAIN_PROTECT_REFCONT_SET"));
}

// A dimmed button says why, in the same words as its menu item's status tip: the level, the
// scanner, or the page; an offered one gives its description. The hint that finds the item
// again stays the description.
TEST_F(MainPanelTest, AToolbarButtonsTipSaysWhatItsMenuItemSays) {
    endStartPhase();
    grant({"ZOOM", "CHANGE_PSF", "LOAD_CONFIG_FROM_FILE"});
    connected = 1;
    vqType = 4;
    const int bar = uiGetPanelMenuBar(session().panelMain);
    int withReason = 0;
    for (int sheet : {session().handleMeasure, session().handleConfig, session().handleProtect,
                      session().handleDiagnosis}) {
        funcSetMenu(sheet);
        enableTabPanel(sheet);
        for (const CommandRow* row : cmdToolbarRows(cmdPageOf(sheet))) {
            if (row->place != CmdPlace::Menu || toolItem(row->text) <= 0) continue;
            SCOPED_TRACE(row->text);
            std::string menuTip;
            uiGetMenuBarAttribute(bar, row->id, UI_ATTR_STATUS_TIP, &menuTip);
            std::string tip;
            ASSERT_EQ(UI_OK,
                      uiToolbarGetItemTip(loadToolbarState().toolbar, toolItem(row->text), &tip));
            EXPECT_EQ(menuTip, tip);
            // The button's own tip, as the operator sees it resting the mouse on it.
            int ctrl = -1;
            uiToolbarGetItemAttribute(loadToolbarState().toolbar, toolItem(row->text),
                                      UI_ATTR_TB_ITEM_CTRL, &ctrl);
            QWidget* button = uiGetCtrlWidget(sheet, ctrl);
            ASSERT_NE(nullptr, button);
            EXPECT_EQ(menuTip, button->toolTip().toStdString());
            if (toolDimmed(row->text) && tip != hintOf(row->text)) ++withReason;
        }
    }
    EXPECT_GT(withReason, 3) << "the rights given leave several buttons dimmed with a reason";
    // Named: a button dimmed by the level, and the area ring that is offered.
    funcSetMenu(session().handleProtect);
    enableTabPanel(session().handleProtect);
    std::string tip;
    uiToolbarGetItemTip(loadToolbarState().toolbar, toolItem("MENU_MAIN_PROTECT_TRANSFER"), &tip);
    EXPECT_EQ(
        hintOf("MENU_MAIN_PROTECT_TRANSFER") + ": not allowed at the authority level in force",
        tip);
    // Shown on the dimmed button when the mouse rests on it.
    int ctrl = -1;
    uiToolbarGetItemAttribute(loadToolbarState().toolbar, toolItem("MENU_MAIN_PROTECT_TRANSFER"),
                              UI_ATTR_TB_ITEM_CTRL, &ctrl);
    QWidget* button = uiGetCtrlWidget(session().handleProtect, ctrl);
    ASSERT_NE(nullptr, button);
    ASSERT_FALSE(button->isEnabled());
    QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &rest);
    EXPECT_EQ(tip, QToolTip::text().toStdString());
    QToolTip::hideText();
}

// Every dimmed button says why when the mouse rests on it, on every page, in the words of its
// reason: the authority level, the missing scanner or the page that offers it. Resting on an
// offered button gives what it does. The tip read is the one shown on the screen.
TEST_F(MainPanelTest, EveryDimmedButtonShowsItsReasonWhereTheMouseRests) {
    // The rights of a user's level here: looking and zooming.
    grant({"ZOOM"});
    endStartPhase();
    const std::string level = ": not allowed at the authority level in force";
    const std::string noScanner = ": no scanner connected";
    struct Case {
        int* sheet;
        const char* id;
        std::string reason;  // after the description; empty: offered
    };
    const Case cases[] = {
        {&session().handleMeasure, "MENU_MAIN_OPTIONS_SHOW_PA", level},
        {&session().handleMeasure, "MENU_MAIN_VIEW_ZOOM", ""},
        {&session().handleConfig, "MENU_MAIN_FILE_LOAD_CONFIG", level},
        {&session().handleConfig, "MENU_MAIN_CONFIG_PRINT", level},
        {&session().handleConfig, "MENU_MAIN_CONFIG_TRANSFER", level},
        {&session().handleConfig, "MENU_MAIN_CONFIG_CHANGE", level},
        {&session().handleConfig, "MENU_MAIN_CONFIG_LOAD_STD", level},
        {&session().handleProtect, "MENU_MAIN_FILE_OPEN_PA", level},
        {&session().handleProtect, "MENU_MAIN_PROTECT_DEFINE_CIRCLE", level},
        {&session().handleProtect, "MENU_MAIN_PROTECT_TRANSFER", level},
        {&session().handleDiagnosis, "MENU_MAIN_DIAGNOSIS_STSINFO", level},
        {&session().handleDiagnosis, "MENU_MAIN_DIAGNOSIS_RESET_VQ", level},
    };
    QWidget* window = uiGetPanelWidget(session().panelMain);
    ASSERT_NE(nullptr, window);
    window->activateWindow();
    std::set<int*> failed;  // one button that shows nothing is enough to tell of its page
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (failed.count(c.sheet) != 0) continue;
        // The page chosen as the operator chooses it: its tab.
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, *c.sheet, 1);
        ASSERT_EQ(*c.sheet, page());
        ASSERT_GT(toolItem(c.id), 0);
        EXPECT_EQ(!c.reason.empty(), toolDimmed(c.id));
        int ctrl = -1;
        uiToolbarGetItemAttribute(loadToolbarState().toolbar, toolItem(c.id), UI_ATTR_TB_ITEM_CTRL,
                                  &ctrl);
        QWidget* button = uiGetCtrlWidget(*c.sheet, ctrl);
        ASSERT_NE(nullptr, button);
        const QString expected = QString::fromStdString(hintOf(c.id) + c.reason);
        QToolTip::hideText();
        QTest::mouseMove(window, QPoint(1, 1));
        QTest::mouseMove(button, button->rect().center());
        const bool told =
            waitFor([&] { return QToolTip::isVisible() && QToolTip::text() == expected; });
        EXPECT_TRUE(told) << "shown: "
                          << (QToolTip::isVisible() ? QToolTip::text().toStdString() : "nothing");
        if (!told) failed.insert(c.sheet);
    }
    QToolTip::hideText();
}

// The program brings a page's toolbar up to date at any moment: the measure page's at every
// switch of the scanner's field couple, every page's when the level falls. A mouse resting on a
// button meanwhile keeps the button's tip, and the tip tells the reason that holds now.
TEST_F(MainPanelTest, ATipStaysAndTellsTheNewReasonWhenTheToolbarIsBroughtUpToDate) {
    endStartPhase();
    unsigned short couple = 1;
    hmiLibrary().link.selectedSF = [&couple](unsigned short* a, unsigned short* b) {
        *a = couple;
        *b = 0;
        return 0;
    };
    int level = 3;
    hmiLibrary().authority.currentLevel = [&level] { return level; };
    const std::string byLevel = ": not allowed at the authority level in force";
    struct Case {
        const char* what;
        int* sheet;
        const char* id;
        const char* right;  // granted before the rest (null: none)
        std::function<void()> meanwhile;
        std::string before, after;  // the reasons shown, after the description
    };
    const Case cases[] = {
        {"the scanner switches its field couple", &session().handleMeasure,
         "MENU_MAIN_OPTIONS_SHOW_PA", nullptr,
         [&] {
             couple = couple == 1 ? 2 : 1;
             funcSetActiveSFString();
             // The switch was taken: the page shows the scanner's couple now.
             std::string shownCouples;
             uiGetCtrlVal(session().panelMain, PANEL_MAIN_COUPLES, &shownCouples);
             EXPECT_EQ(std::to_string(couple), shownCouples);
         },
         byLevel, byLevel},
        {"the level falls", &session().handleConfig, "MENU_MAIN_CONFIG_TRANSFER",
         "STORE_CONFIG_TO_VQ",
         [&] {
             rights.allowed.erase("STORE_CONFIG_TO_VQ");
             level = 1;
             funcFollowAuthorityLevel();
         },
         "", byLevel},
    };
    QWidget* window = uiGetPanelWidget(session().panelMain);
    ASSERT_NE(nullptr, window);
    window->activateWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rights.allowed.clear();
        if (c.right != nullptr) grant({c.right});
        level = 3;
        funcNoteAuthorityLevel();
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, *c.sheet, 1);
        funcSetMenu(*c.sheet);
        enableTabPanel(*c.sheet);
        ASSERT_EQ(*c.sheet, page());
        const auto button = [&]() -> QWidget* {
            int ctrl = -1;
            uiToolbarGetItemAttribute(loadToolbarState().toolbar, toolItem(c.id),
                                      UI_ATTR_TB_ITEM_CTRL, &ctrl);
            return uiGetCtrlWidget(*c.sheet, ctrl);
        };
        ASSERT_NE(nullptr, button());
        QToolTip::hideText();
        QTest::mouseMove(window, QPoint(1, 1));
        QTest::mouseMove(button(), button()->rect().center());
        const auto shows = [](const std::string& tip) {
            return QToolTip::isVisible() && QToolTip::text().toStdString() == tip;
        };
        const std::string before = hintOf(c.id) + c.before;
        ASSERT_TRUE(waitFor([&] { return shows(before); }))
            << "shown: " << QToolTip::text().toStdString();
        c.meanwhile();
        const std::string after = hintOf(c.id) + c.after;
        EXPECT_TRUE(waitFor([&] { return shows(after); }))
            << "shown: " << (QToolTip::isVisible() ? QToolTip::text().toStdString() : "nothing");
        EXPECT_EQ(!c.after.empty(), toolDimmed(c.id));
    }
    QToolTip::hideText();
}

TEST_F(MainPanelTest, DuringTheStartPhaseEveryItemWithARightIsDimmed) {
    grantAll();
    enableTabPanel(session().handleMeasure);
    for (const char* id :
         {"MENU_MAIN_VIEW_ZOOM", "MENU_MAIN_FILE_EXIT", "MENU_MAIN_OPTIONS_SHOW_PA"})
        EXPECT_TRUE(toolDimmed(id)) << id;
    endStartPhase();
    EXPECT_FALSE(toolDimmed("MENU_MAIN_FILE_EXIT"));
}

TEST_F(MainPanelTest, AToolbarButtonRunsItsMenuCommand) {
    grantAll();
    endStartPhase();
    confirmAnswer = 0;
    enableTabPanel(session().handleMeasure);
    int ctrl = -1;
    ASSERT_EQ(UI_OK, uiToolbarGetCtrlFromDescription(loadToolbarState().toolbar,
                                                     hintOf("MENU_MAIN_FILE_EXIT").c_str(), &ctrl));
    auto* button = uiGetCtrlWidget(session().handleMeasure, ctrl);
    ASSERT_NE(nullptr, button);
    QTest::mouseClick(button, Qt::LeftButton);
    // The exit question was asked (and answered no).
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ("Exit", asked[0]);
}

TEST_F(MainPanelTest, TheAreaRingListsTheFieldsAndFollowsTheActiveField) {
    grantAll();
    endStartPhase();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
    int ring = -1;
    ASSERT_EQ(UI_OK, uiToolbarGetCtrlFromDescription(
                         loadToolbarState().toolbar,
                         hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(), &ring));
    ASSERT_GT(ring, 0);
    int count = 0;
    uiGetNumListItems(session().handleProtect, ring, &count);
    ASSERT_EQ(14, count);
    for (int i = 0; i < 14; ++i) {
        std::string label;
        uiGetLabelFromIndex(session().handleProtect, ring, i, &label);
        EXPECT_EQ(std::string(i % 2 == 0 ? "PSF " : "OSF ") + std::to_string(i / 2 + 1), label);
    }
    EXPECT_EQ(1, loadToolbarState().load_ring_control);

    // Choosing a couple rebuilds the toolbar with the new field selected.
    funcSetAndShowActualAreaCouple(5);
    ASSERT_EQ(UI_OK, uiToolbarGetCtrlFromDescription(
                         loadToolbarState().toolbar,
                         hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(), &ring));
    int index = -1;
    uiGetCtrlIndex(session().handleProtect, ring, &index);
    EXPECT_EQ(5, index);

    // The operator's choice in the ring makes that field active.
    uiSetCtrlIndex(session().handleProtect, ring, 8);
    protectPage().RingCallback(session().handleProtect, ring, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(8, framePages().protect->activeFieldIndex());
    EXPECT_EQ(&framePages().protect->field(8), framePages().protect->activeField());
}

TEST_F(MainPanelTest, AScannerWithFourCouplesListsEightFields) {
    areas = 8;
    endStartPhase();
    enableTabPanel(session().handleProtect);
    int ring = -1;
    uiToolbarGetCtrlFromDescription(loadToolbarState().toolbar,
                                    hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(), &ring);
    int count = 0;
    uiGetNumListItems(session().handleProtect, ring, &count);
    EXPECT_EQ(8, count);
}

TEST_F(MainPanelTest, ADefinitionDimsItsButtonsButNotTheZoom) {
    grantAll();
    endStartPhase();
    enableTabPanel(session().handleProtect);
    funcDisableToolbarWhileDefineArea();
    for (const char* id :
         {"MENU_MAIN_FILE_OPEN_PA", "MENU_MAIN_PROTECT_SELECT_AREA",
          "MENU_MAIN_PROTECT_DEFINE_CIRCLE", "MENU_MAIN_PROTECT_TRANSFER",
          "MENU_MAIN_SECURITY_CHANGE_AUTHOR", "MENU_MAIN_FILE_EXIT", "MENU_MAIN_OPTIONS_SHOW_PA"})
        EXPECT_TRUE(toolDimmed(id)) << id;
    for (const char* id : {"MENU_MAIN_VIEW_ZOOM", "MENU_MAIN_VIEW_UNZOOM", "MENU_MAIN_VIEW_ALL"})
        EXPECT_FALSE(toolDimmed(id)) << id;
}

TEST_F(MainPanelTest, EnableTabPanelWithoutASheetDoesNothing) {
    // As before any sheet was activated.
    loadToolbarState() = LoadToolbarState{};
    session().toolbar_icon_left = session().toolbar_icon_width = 0;
    EXPECT_EQ(0, enableTabPanel(-1));
    EXPECT_EQ(0, loadToolbarState().toolbar);
    EXPECT_EQ(0, enableTabPanel(0));
    EXPECT_EQ(0, loadToolbarState().toolbar);
}

TEST_F(MainPanelTest, TheActiveSheetIsYellowAndTheOthersGreen) {
    endStartPhase();
    enableTabPanel(session().handleDiagnosis);
    const std::pair<int, int> colours[] = {{session().handleDiagnosis, 0xFFFF00},
                                           {session().handleMeasure, 0x00FF00},
                                           {session().handleConfig, 0x00FF00},
                                           {session().handleProtect, 0x00FF00}};
    for (const auto& [sheet, colour] : colours) {
        int value = -1;
        uiTabGetPageColor(session().panelMain, session().mainTabCtrl, sheet, &value);
        EXPECT_EQ(colour, value);
    }
}

TEST_F(MainPanelTest, AMissingIconLeavesTheOtherButtonsAndNamesTheMissingOne) {
    // A program directory whose icon folder lacks one file.
    const fs::path dir =
        fs::current_path() / ("missing-icon-" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "icons");
    for (const auto& f : fs::directory_iterator(fs::path(programDirectory()) / "icons"))
        if (f.path().filename() != "reset-vq.ico")
            fs::copy_file(f.path(), dir / "icons" / f.path().filename());
    const std::string saved = session().application_path;
    dir.string().copy(session().application_path, dir.string().size());
    session().application_path[dir.string().size()] = 0;

    endStartPhase();
    // The icon of the missing file must not be found in the working directory either.
    ASSERT_FALSE(fs::exists("icons/reset-vq.ico"));
    enableTabPanel(session().handleDiagnosis);
    saved.copy(session().application_path, saved.size());
    session().application_path[saved.size()] = 0;
    fs::remove_all(dir);

    ASSERT_EQ(1u, shown.size());
    EXPECT_FALSE(shown[0].panel);
    EXPECT_EQ("A button of the toolbar cannot be loaded: IMAGE_RESET_VQ.", shown[0].text);
    EXPECT_EQ(
        expectedHints({"MENU_MAIN_DIAGNOSIS_STSINFO", "MENU_MAIN_DIAGNOSIS_ERROR_LIST",
                       "MENU_MAIN_DIAGNOSIS_SERVICE_CREA", "MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL"}),
        toolHints());
}
