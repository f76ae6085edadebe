// Toolbars: items in order, binding to menu items, rights (dimming), hidden items, look-ups.

#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <cstdio>

#include "ui_test_support.h"

using namespace uitest;

namespace {

enum { MENU_VIEW = 10, ITEM_ZOOM = 11, ITEM_UNZOOM = 12, ITEM_EXIT = 9 };

// A panel with a menu bar and an empty toolbar tied to that bar; each test inserts the items it
// needs. Items are addressed by position, counted from 1, and the insert helpers return that
// position or an error code. The tests reach an item's widget through its control number on the
// panel, so clicks take the same way as a user's.
class ToolbarTest : public UiTest {
  protected:
    void SetUp() override {
        // Icons go into the scratch directory, per process: tests run in parallel there.
        const std::string pid = std::to_string(QCoreApplication::applicationPid());
        zoomIn = "zoom-in-" + pid + ".png";
        zoomOut = "zoom-out-" + pid + ".png";
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(Qt::blue);
        ASSERT_TRUE(icon.save(QString::fromStdString(zoomIn)));
        ASSERT_TRUE(icon.save(QString::fromStdString(zoomOut)));
        panel = uiNewPanel(0, "main", 50, 50, 300, 500);
        bar = uiNewMenuBar(panel);
        uiNewMenu(bar, 0, MENU_VIEW, "View");
        uiNewMenuItem(bar, MENU_VIEW, ITEM_ZOOM, "Zoom", Recorder::callback, &menuRec);
        uiNewMenuItem(bar, MENU_VIEW, ITEM_UNZOOM, "Unzoom", Recorder::callback, &menuRec);
        uiNewMenuItem(bar, MENU_VIEW, ITEM_EXIT, "Exit", Recorder::callback, &menuRec);
        // The toolbar is given the menu bar here, which is why button() can bind to a menu item by
        // its number alone.
        tb = uiToolbarNew(panel, bar, 0, 0);
        ASSERT_GT(tb, 0);
        uiDisplayPanel(panel);
    }
    // The hint is both the text an item is looked up by and its tip until another one is set.
    int button(const char* hint, int item, const char* icon) {
        return uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 1, hint,
                                   UI_TB_BIND_MENU_ITEM, item, nullptr, nullptr, icon);
    }
    int separator() {
        return uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_SEPARATOR, 1, "", UI_TB_BIND_NONE,
                                   0, nullptr, nullptr, "");
    }
    // Position leads to control number and that to the widget. It is looked up on each call
    // because a rebuilt toolbar has new widgets.
    QWidget* itemWidget(int position) {
        int ctrl = 0;
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_TB_ITEM_CTRL, &ctrl);
        return uiGetCtrlWidget(panel, ctrl);
    }
    void TearDown() override {
        // This override replaces the inherited one, so it has to call it for the panels to be
        // discarded.
        UiTest::TearDown();
        std::remove(zoomIn.c_str());
        std::remove(zoomOut.c_str());
    }
    std::string zoomIn;
    std::string zoomOut;
    int panel = 0;
    int bar = 0;
    int tb = 0;
    Recorder menuRec;
    Recorder ringRec;
};

TEST_F(ToolbarTest, ItemsKeepTheirOrderAndAreFoundByHint) {
    EXPECT_EQ(1, button("Zoom out", ITEM_UNZOOM, zoomOut.c_str()));
    EXPECT_EQ(2, button("Zoom in", ITEM_ZOOM, zoomIn.c_str()));
    EXPECT_EQ(3, separator());
    EXPECT_EQ(4, uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_RING, 1, "Select area",
                                     UI_TB_BIND_CALLBACK, 0, Recorder::callback, &ringRec, ""));
    EXPECT_EQ(5, button("Zoom in", ITEM_EXIT, zoomIn.c_str()));  // same hint twice
    // With five items, position 9 lies beyond the end. The insertion is refused and the count
    // below is still 5.
    EXPECT_EQ(UI_ERR_INDEX,
              uiToolbarInsertItem(tb, 9, UI_TB_SEPARATOR, 1, "", 0, 0, nullptr, nullptr, ""));
    int count = 0;
    uiToolbarGetNumItems(tb, &count);
    EXPECT_EQ(5, count);
    const int kinds[] = {UI_TB_BUTTON, UI_TB_BUTTON, UI_TB_SEPARATOR, UI_TB_RING, UI_TB_BUTTON};
    for (int i = 0; i < 5; ++i) {
        int kind = 0;
        uiToolbarGetItemAttribute(tb, i + 1, UI_ATTR_TB_ITEM_KIND, &kind);
        EXPECT_EQ(kinds[i], kind) << i;
    }
    int position = 0;
    EXPECT_EQ(UI_OK, uiToolbarGetIndexFromDescription(tb, "Zoom in", &position));
    EXPECT_EQ(2, position);  // the first of two
    // A hint that is not found is no error: the call succeeds and the position is -1. Callers have
    // to test the position, not just the return value.
    EXPECT_EQ(UI_OK, uiToolbarGetIndexFromDescription(tb, "absent", &position));
    EXPECT_EQ(-1, position);
    int ctrl = 0;
    EXPECT_EQ(UI_OK, uiToolbarGetCtrlFromDescription(tb, "Select area", &ctrl));
    int kind = 0;
    uiGetCtrlAttribute(panel, ctrl, UI_ATTR_CTRL_KIND, &kind);
    EXPECT_EQ(UI_CTRL_RING, kind);
    EXPECT_EQ(UI_ERR_TOOLBAR, uiToolbarGetIndexFromDescription(tb + 1000, "Zoom in", &position));
    std::string hint;
    // For an existing item the end-of-list value means the last one, here item 5, whose hint
    // repeats that of item 2.
    uiToolbarGetItemHint(tb, UI_TB_END_OF_LIST, &hint);
    EXPECT_EQ("Zoom in", hint);
    // Items lie left to right in insertion order.
    int left1 = 0;
    int left2 = 0;
    uiToolbarGetItemAttribute(tb, 1, UI_ATTR_LEFT, &left1);
    uiToolbarGetItemAttribute(tb, 2, UI_ATTR_LEFT, &left2);
    EXPECT_LT(left1, left2);
}

TEST_F(ToolbarTest, AButtonRunsTheMenuItemCallbackAsBoundWhenInserted) {
    button("Zoom in", ITEM_ZOOM, zoomIn.c_str());
    Recorder later;
    // Replaces the callback of the menu item after the button was inserted. The button keeps the
    // one it found at insertion, so menuRec gets the click and later stays empty.
    uiInstallMenuCallback(bar, ITEM_ZOOM, Recorder::callback, &later);
    QTest::mouseClick(itemWidget(1), Qt::LeftButton);
    ASSERT_EQ(1, menuRec.count(UI_EVENT_COMMIT));
    const Call* c = menuRec.last(UI_EVENT_COMMIT);
    // The call looks like one from the menu: control is the number of the menu item, not of the
    // button, and data1 is the menu bar.
    EXPECT_EQ(ITEM_ZOOM, c->control);
    EXPECT_EQ(panel, c->panel);
    EXPECT_EQ(bar, c->data1);
    EXPECT_TRUE(later.calls.empty());
    EXPECT_EQ(UI_ERR_MENU, button("bad", 77, zoomIn.c_str()));
}

TEST_F(ToolbarTest, AMissingIconFailsThatItemOnly) {
    button("Zoom out", ITEM_UNZOOM, zoomOut.c_str());
    EXPECT_EQ(UI_ERR_FILE, button("Zoom in", ITEM_ZOOM, "./icons/missing.ico"));
    // The failed insertion used up no position, so this button becomes item 2.
    EXPECT_EQ(2, button("Exit", ITEM_EXIT, zoomIn.c_str()));
    int count = 0;
    uiToolbarGetNumItems(tb, &count);
    EXPECT_EQ(2, count);
    int position = 0;
    uiToolbarGetIndexFromDescription(tb, "Zoom in", &position);
    EXPECT_EQ(-1, position);
}

TEST_F(ToolbarTest, DimmedItemsDoNothingAndEndOfListMeansTheLastItem) {
    button("Zoom in", ITEM_ZOOM, zoomIn.c_str());
    button("Exit", ITEM_EXIT, zoomIn.c_str());
    EXPECT_EQ(UI_OK, uiToolbarDimItem(tb, UI_TB_END_OF_LIST, 1));
    int dimmed = 0;
    uiToolbarGetItemAttribute(tb, 2, UI_ATTR_DIMMED, &dimmed);
    EXPECT_EQ(1, dimmed);
    uiToolbarGetItemAttribute(tb, 1, UI_ATTR_DIMMED, &dimmed);
    EXPECT_EQ(0, dimmed);
    QTest::mouseClick(itemWidget(2), Qt::LeftButton);
    EXPECT_TRUE(menuRec.calls.empty());
    // The menu item itself stays as it is.
    int menuDimmed = 1;
    // Binding goes one way: dimming the button leaves the menu item it is bound to enabled.
    uiGetMenuBarAttribute(bar, ITEM_EXIT, UI_ATTR_DIMMED, &menuDimmed);
    EXPECT_EQ(0, menuDimmed);
    EXPECT_EQ(UI_ERR_INDEX, uiToolbarDimItem(tb, 3, 1));
}

// Where the mouse rests on a button its tip shows: what an offered button does, why a dimmed one
// is dimmed, in the words given for it. Also while another window of the program is the active
// one (at the start the status information stays in front while every button with a right is
// dimmed).
TEST_F(ToolbarTest, TheTipShowsWhereTheMouseRestsAlsoOnADimmedButton) {
    ASSERT_EQ(1, button("Zoom in", ITEM_ZOOM, zoomIn.c_str()));
    ASSERT_EQ(2, button("Zoom out", ITEM_UNZOOM, zoomOut.c_str()));
    const std::string reason = "Zoom out: not allowed at the authority level";
    ASSERT_EQ(UI_OK, uiToolbarSetItemTip(tb, 2, reason.c_str()));
    ASSERT_EQ(UI_OK, uiToolbarDimItem(tb, 2, 1));
    ASSERT_EQ(UI_OK, uiToolbarDisplay(tb));
    QWidget* window = uiGetPanelWidget(panel);
    QWidget other;
    other.setWindowTitle("in front");
    // Placed to the right of the panel's window, so that it can be the active window without
    // covering the buttons.
    other.setGeometry(window->frameGeometry().right() + 20, 40, 200, 100);
    for (QWidget* active : {window, &other}) {
        SCOPED_TRACE(active == window ? "its window active" : "another window active");
        active->show();
        active->activateWindow();
        // Activation is completed by the window system later, so the test waits for it before
        // moving the mouse.
        ASSERT_TRUE(QTest::qWaitForWindowActive(active, vq4test::kWaitMs));
        for (int position : {1, 2}) {
            QWidget* b = itemWidget(position);
            const QString tip = QString::fromStdString(position == 1 ? "Zoom in" : reason);
            SCOPED_TRACE(tip.toStdString());
            EXPECT_EQ(position == 2, !b->isEnabled());
            // Clears the tip of the previous round, which could otherwise be taken for the one
            // awaited.
            QToolTip::hideText();
            QTest::mouseMove(b, b->rect().center());
            // A tip appears only after a delay, so events are handled until it is visible with the
            // expected text; either condition alone could be met by a wrong or outdated tip.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QToolTip::isVisible() && QToolTip::text() == tip; }, vq4test::kWaitMs))
                << "shown: "
                << (QToolTip::isVisible() ? QToolTip::text().toStdString() : "nothing");
        }
    }
    QToolTip::hideText();
}

// The tip says more than the hint (a dimmed item's reason); the item is still found by its hint.
TEST_F(ToolbarTest, AnItemsTipMayDifferFromTheHintThatFindsIt) {
    button("Zoom in", ITEM_ZOOM, zoomIn.c_str());
    separator();
    std::string tip;
    // No tip has been set yet, so the hint is returned.
    ASSERT_EQ(UI_OK, uiToolbarGetItemTip(tb, 1, &tip));
    EXPECT_EQ("Zoom in", tip);
    EXPECT_EQ(UI_OK, uiToolbarSetItemTip(tb, 1, "Zoom in: not allowed"));
    uiToolbarGetItemTip(tb, 1, &tip);
    EXPECT_EQ("Zoom in: not allowed", tip);
    EXPECT_EQ("Zoom in: not allowed", itemWidget(1)->toolTip().toStdString());
    int position = -1;
    // The look-up still goes by the hint, although the tip now reads differently.
    uiToolbarGetIndexFromDescription(tb, "Zoom in", &position);
    EXPECT_EQ(1, position);
    std::string hint;
    uiToolbarGetItemHint(tb, 1, &hint);
    EXPECT_EQ("Zoom in", hint);
    // No tip: the hint again. A separator has none to set.
    EXPECT_EQ(UI_OK, uiToolbarSetItemTip(tb, 1, nullptr));
    EXPECT_EQ("Zoom in", itemWidget(1)->toolTip().toStdString());
    EXPECT_EQ(UI_ERR_ARGUMENT, uiToolbarSetItemTip(tb, 2, "gap"));
    EXPECT_EQ(UI_ERR_INDEX, uiToolbarSetItemTip(tb, 3, "none"));
}

TEST_F(ToolbarTest, AHiddenItemTakesNoRoom) {
    button("Zoom in", ITEM_ZOOM, zoomIn.c_str());
    // The fourth argument, 0, inserts the item hidden. It still takes position 2, so positions
    // count hidden items too.
    const int undo =
        uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 0, "Undo", UI_TB_BIND_CALLBACK, 0,
                            Recorder::callback, &ringRec, zoomOut.c_str());
    ASSERT_EQ(2, undo);
    uiToolbarDisplay(tb);
    // This local is the QToolBar widget and hides the fixture's bar, which is the menu bar's
    // handle.
    auto* bar = static_cast<QToolBar*>(itemWidget(1)->parentWidget());
    // Measured after the toolbar is displayed and while "Undo" is hidden; showing the item must
    // exceed this width and hiding it again must restore it exactly.
    const int narrow = bar->width();
    int shown = 1;
    uiToolbarGetItemAttribute(tb, undo, UI_ATTR_VISIBLE, &shown);
    EXPECT_EQ(0, shown);
    uiToolbarShowItem(tb, undo, 1);
    EXPECT_GT(bar->width(), narrow);
    QTest::mouseClick(itemWidget(undo), Qt::LeftButton);
    EXPECT_EQ(1, ringRec.count(UI_EVENT_COMMIT));
    uiToolbarShowItem(tb, undo, 0);
    EXPECT_EQ(narrow, bar->width());
}

TEST_F(ToolbarTest, TheRingIsAControlOfThePanel) {
    const int pos = uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_RING, 1, "Select area",
                                        UI_TB_BIND_CALLBACK, 0, Recorder::callback, &ringRec, "");
    uiToolbarSetItemWidth(tb, pos, 160);
    int width = 0;
    uiToolbarGetItemAttribute(tb, pos, UI_ATTR_WIDTH, &width);
    EXPECT_EQ(160, width);
    int ring = 0;
    uiToolbarGetCtrlFromDescription(tb, "Select area", &ring);
    for (int i = 0; i < 14; ++i) {
        // Even i give PSF and odd i give OSF, with the number rising every second step: i = 4
        // gives "PSF 3" and i = 5 gives "OSF 3".
        const std::string name = (i % 2 ? "OSF " : "PSF ") + std::to_string(i / 2 + 1);
        uiInsertListItem(panel, ring, UI_LIST_END, name.c_str(), i);
    }
    uiSetCtrlIndex(panel, ring, 4);
    auto* combo = static_cast<QComboBox*>(uiGetCtrlWidget(panel, ring));
    EXPECT_EQ("PSF 3", combo->currentText().toStdString());
    // QComboBox emits activated for a choice by the user, so the signal stands in for one. The
    // single commit counted below also shows that setting the index from the program raised none.
    emit combo->activated(5);
    EXPECT_EQ(1, ringRec.count(UI_EVENT_COMMIT));
    EXPECT_EQ(ring, ringRec.last(UI_EVENT_COMMIT)->control);
    // Toolbar items live and die with their toolbar.
    EXPECT_EQ(UI_ERR_ARGUMENT, uiDiscardCtrl(panel, ring));
    // Discarding the toolbar is the way to remove the ring; its control number then no longer
    // leads to a widget.
    uiToolbarDiscard(tb);
    EXPECT_EQ(nullptr, uiGetCtrlWidget(panel, ring));
}

// The callback is a plain function whose data pointer already carries the toolbar handle, so the
// counter and the icon path are kept in globals.
int g_rebuilt = 0;
std::string g_icon;
int rebuildToolbar(int panel, int, int event, void* data, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // A sheet's toolbar is discarded and built anew from one of its own buttons.
    int* tb = static_cast<int*>(data);
    // The button whose click is being handled belongs to this toolbar, so its widget must outlast
    // the return from this callback.
    uiToolbarDiscard(*tb);
    *tb = uiToolbarNew(panel, 0, 0, 0);
    // The same data pointer is passed on, so the new button can rebuild the toolbar in its turn.
    uiToolbarInsertItem(*tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 1, "Again", UI_TB_BIND_CALLBACK, 0,
                        rebuildToolbar, data, g_icon.c_str());
    uiToolbarDisplay(*tb);
    ++g_rebuilt;
    return 0;
}

TEST_F(ToolbarTest, AToolbarMayBeRebuiltFromItsOwnButton) {
    g_rebuilt = 0;
    g_icon = zoomIn;
    // The address of the fixture's tb is handed over, so each rebuild stores the new handle where
    // itemWidget() reads it.
    uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_BUTTON, 1, "Again", UI_TB_BIND_CALLBACK, 0,
                        rebuildToolbar, &tb, zoomIn.c_str());
    // The widget is fetched anew for each click, since the one clicked before has been replaced.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(itemWidget(1), Qt::LeftButton);
    EXPECT_EQ(3, g_rebuilt);
    // Carries out deletions postponed with deleteLater while the test is still running, so a fault
    // in them shows up here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
