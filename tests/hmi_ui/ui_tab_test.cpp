// Tab controls whose pages are panels.

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "ui_test_support.h"

using namespace uitest;

namespace {

enum { TAB = 2 };

// One panel carries a tab control with three pages, and each page handle is used by the tests as a
// panel handle of its own. The recorders are members of the fixture, so they are still alive when
// the inherited TearDown discards the panels whose callbacks point to them.
class TabTest : public UiTest {
  protected:
    void SetUp() override {
        panel = uiNewPanel(0, "main", 50, 50, 300, 500);
        uiInstallPanelCallback(panel, Recorder::callback, &panelRec);
        ASSERT_EQ(TAB, uiNewTabCtrl(panel, TAB, 25, 15, 120, 470));
        // Installed before the pages are added, so that an event raised while the control is being
        // filled would be recorded and fail the first test.
        uiInstallCtrlCallback(panel, TAB, Recorder::callback, &tabRec);
        measure = uiTabAddPage(panel, TAB, "Measure");
        config = uiTabAddPage(panel, TAB, "Configuration");
        protect = uiTabAddPage(panel, TAB, "Protected areas");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // three handles without checking them again.
        ASSERT_GT(measure, 0);
        ASSERT_GT(config, 0);
        ASSERT_GT(protect, 0);
        uiDisplayPanel(panel);
    }
    QTabWidget* tabs() { return static_cast<QTabWidget*>(uiGetCtrlWidget(panel, TAB)); }
    void clickTab(int index) {
        QTabBar* bar = tabs()->tabBar();
        // The rectangle of a tab is in the coordinates of the tab bar, so the click has to go to
        // the bar and not to the tab widget. The index counts from 0: clickTab(2) hits "Protected
        // areas".
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    int panel = 0;
    int measure = 0;
    int config = 0;
    int protect = 0;
    Recorder panelRec;
    Recorder tabRec;
};

TEST_F(TabTest, PagesArePanelsInTabOrder) {
    int count = 0;
    uiTabGetNumPages(panel, TAB, &count);
    EXPECT_EQ(3, count);
    int page = 0;
    uiTabGetPageFromIndex(panel, TAB, 2, &page);
    EXPECT_EQ(protect, page);
    uiTabGetActivePage(panel, TAB, &page);
    // The page added first is the active one although nothing has selected it.
    EXPECT_EQ(measure, page);
    int kind = 0;
    uiGetPanelAttribute(config, UI_ATTR_PANEL_KIND, &kind);
    EXPECT_EQ(UI_PANEL_SHEET, kind);
    int parent = 0;
    uiGetPanelAttribute(config, UI_ATTR_PANEL_PARENT, &parent);
    EXPECT_EQ(panel, parent);
    // A page holds controls like any panel.
    EXPECT_EQ(5, uiNewCtrl(config, UI_CTRL_COMMAND_BUTTON, 5, "Fetch", 5, 5, 60, 24));
    EXPECT_TRUE(tabs()->widget(1)->isAncestorOf(uiGetCtrlWidget(config, 5)));
    // Building the pages raised no change event.
    EXPECT_TRUE(tabRec.calls.empty());
    // A page cannot be sized by itself; the attempt is answered with an error.
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiSetPanelSize(config, 10, 10));
}

TEST_F(TabTest, AClickOnATabReportsTheNewAndTheOldPage) {
    clickTab(2);
    ASSERT_EQ(1, tabRec.count(UI_EVENT_TAB_CHANGED));
    const Call* c = tabRec.last(UI_EVENT_TAB_CHANGED);
    EXPECT_EQ(TAB, c->control);
    EXPECT_EQ(protect, c->data1);
    EXPECT_EQ(measure, c->data2);
    int page = 0;
    uiTabGetActivePage(panel, TAB, &page);
    EXPECT_EQ(protect, page);

    // The callback may send the tab control back (a refused change) without a second event.
    tabRec.onCall = [&](const Call& call) {
        // data2 is the page being left. The final 0 keeps this change silent; with 1 it would
        // raise another event into this same callback.
        if (call.event == UI_EVENT_TAB_CHANGED) uiTabSetActivePage(panel, TAB, call.data2, 0);
    };
    // The click leaves protect for config and the callback returns to protect. Only the click is
    // counted, so the total goes from 1 to 2.
    clickTab(1);
    EXPECT_EQ(2, tabRec.count(UI_EVENT_TAB_CHANGED));
    uiTabGetActivePage(panel, TAB, &page);
    EXPECT_EQ(protect, page);
}

TEST_F(TabTest, ProgrammaticChangesReportOnlyWhenAsked) {
    EXPECT_EQ(UI_OK, uiTabSetActivePage(panel, TAB, config, 0));
    EXPECT_TRUE(tabRec.calls.empty());
    EXPECT_EQ(UI_OK, uiTabSetActivePage(panel, TAB, protect, 1));
    ASSERT_EQ(1, tabRec.count(UI_EVENT_TAB_CHANGED));
    EXPECT_EQ(protect, tabRec.last(UI_EVENT_TAB_CHANGED)->data1);
    // The change to config was silent, yet it is reported as the old page: the control keeps track
    // of the active page whether or not an event is raised.
    EXPECT_EQ(config, tabRec.last(UI_EVENT_TAB_CHANGED)->data2);
    // Setting the page that is active already changes nothing.
    uiTabSetActivePage(panel, TAB, protect, 1);
    EXPECT_EQ(1, tabRec.count(UI_EVENT_TAB_CHANGED));
    // The handle is that of an existing panel, but the panel is not a page of this control.
    EXPECT_EQ(UI_ERR_INDEX, uiTabSetActivePage(panel, TAB, panel, 1));
}

TEST_F(TabTest, LabelsAndColoursOfTabs) {
    uiTabSetPageLabel(panel, TAB, config, "CONFIGUR");
    EXPECT_EQ("CONFIGUR", tabs()->tabText(1).toStdString());
    uiTabSetPageColor(panel, TAB, measure, 0xFFFF00);
    uiTabSetPageColor(panel, TAB, config, 0x00FF00);
    int color = 0;
    uiTabGetPageColor(panel, TAB, config, &color);
    EXPECT_EQ(0x00FF00, color);
    uiTabGetPageColor(panel, TAB, protect, &color);
    // A page that was never given a colour answers -1, which no 0xRRGGBB value can equal.
    EXPECT_EQ(-1, color);
    // The colour is drawn inside the tab.
    QTabBar* bar = tabs()->tabBar();
    const QImage image = bar->grab().toImage();
    const QPoint inside = bar->tabRect(0).topLeft() + QPoint(6, 6);
    EXPECT_EQ(QColor(0xFF, 0xFF, 0x00), image.pixelColor(inside));
}

TEST_F(TabTest, KeysOnAPageReachThePageAndThenThePanelHoldingIt) {
    Recorder pageRec;
    uiInstallPanelCallback(config, Recorder::callback, &pageRec);
    uiTabSetActivePage(panel, TAB, config, 0);
    const int edit = uiNewCtrl(config, UI_CTRL_STRING, 0, "", 5, 5, 80, 22);
    QTest::keyClick(uiGetCtrlWidget(config, edit), Qt::Key_F6);
    ASSERT_EQ(1, pageRec.count(UI_EVENT_KEYPRESS));
    ASSERT_EQ(1, panelRec.count(UI_EVENT_KEYPRESS));
    // Function keys have consecutive codes, so F6 is F1 + 5. The event names the outer panel, not
    // the page where the key was pressed.
    EXPECT_EQ(UI_KEY_F1 + 5, panelRec.last(UI_EVENT_KEYPRESS)->data1);
    EXPECT_EQ(panel, panelRec.last(UI_EVENT_KEYPRESS)->panel);
    // The page keeps a key for itself by answering non-zero.
    pageRec.result = 1;
    QTest::keyClick(uiGetCtrlWidget(config, edit), Qt::Key_F7);
    // The count stays at 1 from the F6 key: F7 stopped at the page.
    EXPECT_EQ(1, panelRec.count(UI_EVENT_KEYPRESS));

    uiSetActivePanel(config);
    EXPECT_EQ(config, uiGetActivePanel());
}

TEST_F(TabTest, DiscardingThePanelDiscardsItsPages) {
    uiDiscardPanel(panel);
    int kind = 0;
    EXPECT_EQ(UI_ERR_PANEL, uiGetPanelAttribute(measure, UI_ATTR_PANEL_KIND, &kind));
    EXPECT_EQ(UI_ERR_PANEL, uiGetPanelAttribute(protect, UI_ATTR_PANEL_KIND, &kind));
}

TEST_F(TabTest, ADiscardedPageLeavesItsTabControlWithoutAChangeEvent) {
    // The page to be discarded is made active first, so the control has to move to another page by
    // itself.
    uiTabSetActivePage(panel, TAB, config, 0);
    uiDiscardPanel(config);
    EXPECT_TRUE(tabRec.calls.empty());
    int count = 0;
    uiTabGetNumPages(panel, TAB, &count);
    EXPECT_EQ(2, count);
    int page = 0;
    uiTabGetPageFromIndex(panel, TAB, 1, &page);
    EXPECT_EQ(protect, page);
    // The next change reports the page that really was active before it.
    int active = 0;
    uiTabGetActivePage(panel, TAB, &active);
    // Which page takes over is left open. The test reads it and picks the other of the two
    // remaining pages, so the next call is a real change.
    const int other = active == measure ? protect : measure;
    uiTabSetActivePage(panel, TAB, other, 1);
    ASSERT_EQ(1, tabRec.count(UI_EVENT_TAB_CHANGED));
    EXPECT_EQ(active, tabRec.last(UI_EVENT_TAB_CHANGED)->data2);
}

}  // namespace
