// Menu bars: item callbacks, dimming, check marks, names and removal.

#include <QAction>
#include <QMenu>

#include "ui_test_support.h"

using namespace uitest;

namespace {

// Builds a panel with a small menu tree and checks what its items, menus and bar report. Each test
// starts from the same tree: File holds Open and Exit, Options holds the Mode sub-menu and
// Colours, and Mode holds Measure. The bar handle together with one of these ids addresses an
// entry, whether menu or item, so ids must be unique within the bar. Tests act through the
// attribute calls or by triggering the underlying QAction, and read the outcome from the
// attributes, the action or the one Recorder that all items share.
enum {
    MENU_FILE = 2,
    ITEM_OPEN = 3,
    ITEM_EXIT = 9,
    MENU_OPTIONS = 16,
    MENU_MODE = 17,
    ITEM_MEASURE = 19,
    ITEM_GRAPH_COLOR = 29
};

class MenuTest : public UiTest {
  protected:
    // The ASSERT macros matter here: googletest skips the test body after a fatal failure in
    // SetUp, so no test runs on a half-built tree.
    void SetUp() override {
        panel = uiNewPanel(0, "menus", 50, 50, 200, 300);
        bar = uiNewMenuBar(panel);
        ASSERT_GT(bar, 0);
        ASSERT_EQ(MENU_FILE, uiNewMenu(bar, 0, MENU_FILE, "File"));
        ASSERT_EQ(ITEM_OPEN,
                  uiNewMenuItem(bar, MENU_FILE, ITEM_OPEN, "Open", Recorder::callback, &rec));
        uiNewMenuSeparator(bar, MENU_FILE);
        ASSERT_EQ(ITEM_EXIT,
                  uiNewMenuItem(bar, MENU_FILE, ITEM_EXIT, "Exit", Recorder::callback, &rec));
        ASSERT_EQ(MENU_OPTIONS, uiNewMenu(bar, 0, MENU_OPTIONS, "Options"));
        // A parent id of 0 puts a menu on the bar itself; passing MENU_OPTIONS makes this one a
        // sub-menu.
        ASSERT_EQ(MENU_MODE, uiNewMenu(bar, MENU_OPTIONS, MENU_MODE, "Mode"));
        ASSERT_EQ(ITEM_MEASURE,
                  uiNewMenuItem(bar, MENU_MODE, ITEM_MEASURE, "Measure", Recorder::callback, &rec));
        ASSERT_EQ(ITEM_GRAPH_COLOR, uiNewMenuItem(bar, MENU_OPTIONS, ITEM_GRAPH_COLOR, "Colours",
                                                  Recorder::callback, &rec));
    }
    int panel = 0;
    int bar = 0;
    Recorder rec;
};

TEST_F(MenuTest, ChoosingAnItemRunsItsCallbackWithItsIdAndTheMenuBar) {
    uiGetMenuAction(bar, ITEM_MEASURE)->trigger();
    ASSERT_EQ(1u, rec.calls.size());
    EXPECT_EQ(panel, rec.calls[0].panel);
    EXPECT_EQ(ITEM_MEASURE, rec.calls[0].control);
    EXPECT_EQ(UI_EVENT_COMMIT, rec.calls[0].event);
    // The control field already carries the item id, so the bar handle arrives in data1; a
    // callback needs both to change the item.
    EXPECT_EQ(bar, rec.calls[0].data1);
    EXPECT_EQ(bar, uiGetPanelMenuBar(panel));
    int v = 0;
    uiGetPanelAttribute(panel, UI_ATTR_MENU_BAR, &v);
    EXPECT_EQ(bar, v);
}

TEST_F(MenuTest, DimmingAMenuKeepsTheStateOfItsItems) {
    // The item is dimmed before its menu, so that undimming the menu later shows whether the
    // item's own state survived.
    uiSetMenuBarAttribute(bar, ITEM_OPEN, UI_ATTR_DIMMED, 1);
    uiSetMenuBarAttribute(bar, MENU_FILE, UI_ATTR_DIMMED, 1);
    EXPECT_FALSE(uiGetMenuAction(bar, MENU_FILE)->isEnabled());
    int dimmed = 0;
    uiGetMenuBarAttribute(bar, MENU_FILE, UI_ATTR_DIMMED, &dimmed);
    EXPECT_EQ(1, dimmed);
    // Exit still reads 0 under a dimmed menu: the attribute gives the item's own setting, not the
    // combined effect.
    uiGetMenuBarAttribute(bar, ITEM_EXIT, UI_ATTR_DIMMED, &dimmed);
    EXPECT_EQ(0, dimmed);
    uiSetMenuBarAttribute(bar, MENU_FILE, UI_ATTR_DIMMED, 0);
    uiGetMenuBarAttribute(bar, ITEM_OPEN, UI_ATTR_DIMMED, &dimmed);
    EXPECT_EQ(1, dimmed);
    EXPECT_FALSE(uiGetMenuAction(bar, ITEM_OPEN)->isEnabled());
    EXPECT_TRUE(uiGetMenuAction(bar, ITEM_EXIT)->isEnabled());
}

TEST_F(MenuTest, CheckMarksChangeOnlyWhenTheProgramSetsThem) {
    // Starts at 1 so that reading 0 proves the call wrote the value.
    int checked = 1;
    uiGetMenuBarAttribute(bar, ITEM_GRAPH_COLOR, UI_ATTR_CHECKED, &checked);
    EXPECT_EQ(0, checked);
    uiSetMenuBarAttribute(bar, ITEM_GRAPH_COLOR, UI_ATTR_CHECKED, 1);
    EXPECT_TRUE(uiGetMenuAction(bar, ITEM_GRAPH_COLOR)->isChecked());
    // The callback toggles the mark itself; choosing the item must not have toggled it first.
    int seen = -1;
    rec.onCall = [&](const Call& c) {
        uiGetMenuBarAttribute(bar, c.control, UI_ATTR_CHECKED, &seen);
        uiSetMenuBarAttribute(bar, c.control, UI_ATTR_CHECKED, seen ? 0 : 1);
    };
    // A checkable QAction normally flips before it emits triggered. Here the mark is 1, so the
    // callback must see 1 and write 0; the second trigger sees 0 and writes 1. An early flip would
    // make the first seen value 0.
    uiGetMenuAction(bar, ITEM_GRAPH_COLOR)->trigger();
    EXPECT_EQ(1, seen);
    uiGetMenuBarAttribute(bar, ITEM_GRAPH_COLOR, UI_ATTR_CHECKED, &checked);
    EXPECT_EQ(0, checked);
    uiGetMenuAction(bar, ITEM_GRAPH_COLOR)->trigger();
    EXPECT_EQ(0, seen);
    uiGetMenuBarAttribute(bar, ITEM_GRAPH_COLOR, UI_ATTR_CHECKED, &checked);
    EXPECT_EQ(1, checked);
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiSetMenuBarAttribute(bar, MENU_FILE, UI_ATTR_CHECKED, 1));
}

TEST_F(MenuTest, NamesVisibilityAndRemoval) {
    uiSetMenuBarAttribute(bar, MENU_FILE, UI_ATTR_MENU_NAME, "Datei");
    uiSetMenuBarAttribute(bar, ITEM_EXIT, UI_ATTR_ITEM_NAME, "Beenden");
    std::string name;
    uiGetMenuBarAttribute(bar, MENU_FILE, UI_ATTR_MENU_NAME, &name);
    EXPECT_EQ("Datei", name);
    uiGetMenuBarAttribute(bar, ITEM_EXIT, UI_ATTR_ITEM_NAME, &name);
    EXPECT_EQ("Beenden", name);
    EXPECT_EQ("Beenden", uiGetMenuAction(bar, ITEM_EXIT)->text().toStdString());

    uiSetMenuBarAttribute(bar, ITEM_OPEN, UI_ATTR_VISIBLE, 0);
    EXPECT_FALSE(uiGetMenuAction(bar, ITEM_OPEN)->isVisible());

    // Hiding Open does not free its id.
    EXPECT_EQ(UI_ERR_DUPLICATE,
              uiNewMenuItem(bar, MENU_FILE, ITEM_OPEN, "again", nullptr, nullptr));
    // The parent must be a menu, and ITEM_OPEN is a plain item.
    EXPECT_EQ(UI_ERR_MENU, uiNewMenuItem(bar, ITEM_OPEN, 99, "not in a menu", nullptr, nullptr));
    EXPECT_EQ(UI_ERR_CALLBACK, uiNewMenuItemByName(bar, MENU_FILE, 98, "x", "Unknown", nullptr));

    EXPECT_EQ(UI_OK, uiDiscardMenuItem(bar, MENU_OPTIONS));  // takes its sub-menu and items
    EXPECT_EQ(nullptr, uiGetMenuAction(bar, ITEM_MEASURE));
    EXPECT_EQ(nullptr, uiGetMenuAction(bar, MENU_MODE));
    // Exit belongs to File, so it outlived the removal of Options and can still be discarded once.
    EXPECT_EQ(UI_OK, uiDiscardMenuItem(bar, ITEM_EXIT));
    int dimmed = 0;
    EXPECT_EQ(UI_ERR_MENU, uiGetMenuBarAttribute(bar, ITEM_EXIT, UI_ATTR_DIMMED, &dimmed));
    EXPECT_NE(nullptr, uiGetMenuAction(bar, ITEM_OPEN));
}

TEST_F(MenuTest, AMenuBarKeepsThePanelsClientSize) {
    int w = 0;
    int h = 0;
    uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &w);
    uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &h);
    // uiNewPanel takes height before width, so 200, 300 in SetUp means 300 wide and 200 high.
    EXPECT_EQ(300, w);
    EXPECT_EQ(200, h);
    // The bar's height is added to the widget, not taken from the client area.
    EXPECT_GT(uiGetPanelWidget(panel)->height(), 200);
    EXPECT_EQ(UI_ERR_DUPLICATE, uiNewMenuBar(panel));
    const int child = uiNewPanel(panel, "child", 0, 0, 50, 50);
    EXPECT_EQ(UI_ERR_ARGUMENT, uiNewMenuBar(child));
    uiDiscardPanel(panel);
    // Discarding the panel takes its bar along, so the old handle finds nothing.
    EXPECT_EQ(nullptr, uiGetMenuAction(bar, ITEM_OPEN));
}

}  // namespace
