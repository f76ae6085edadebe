// Layout of the main panel: minimum size, the status bar and the rows above it, the graph and
// the tab-sheet area, the horizontal scroll bar for a wide toolbar and the centring of popups.

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel.h"
#include "hmi_test_support.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

using namespace hmitest;

namespace {

// Place and size of a control. right() is the first column past it, so two controls touch without
// a gap when one's right() equals the other's left: left 15 and width 100 give 115.
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
};

// Takes a snapshot; after another layout call the box has to be read again.
Box box(int ctrl) {
    Box b;
    uiGetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_LEFT, &b.left);
    uiGetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_TOP, &b.top);
    uiGetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_WIDTH, &b.width);
    uiGetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_HEIGHT, &b.height);
    return b;
}

// Returns the width first, the reverse of uiSetPanelSize(), which takes the height first.
std::pair<int, int> panelSize() {
    int width = 0;
    int height = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &height);
    return {width, height};
}

// The parameter is a pair of width and height; the panel itself comes from the main panel fixture.
class LayoutTest : public MainPanelTest,
                   public ::testing::WithParamInterface<std::pair<int, int>> {};

}  // namespace

// At 800x500 the status bar starts at 480 and the three rows at 451, 429 and 407. The tab area
// runs from 25 to 95 and is 770 wide, and the graph runs from 120 to 400.
TEST_P(LayoutTest, StatusBarRowsGraphAndTabAreaKeepTheirPlaces) {
    const auto [wantWidth, wantHeight] = GetParam();
    uiSetPanelSize(session().panelMain, wantHeight, wantWidth);
    layoutMainPanel(0, 0);
    const auto [width, height] = panelSize();
    // The remaining checks are computed from the size read back, so the test stops if the panel
    // did not take the size asked for.
    ASSERT_EQ(wantWidth, width);
    ASSERT_EQ(wantHeight, height);
    int scrollBar = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BAR_SIZE, &scrollBar);
    // A horizontal scroll bar would push the status bar up, so the sums below hold only without
    // one.
    EXPECT_EQ(0, scrollBar);

    // Status bar: one row at the bottom, each field where the previous one ends, the status
    // line to the right edge.
    const int statusTop = height - 20;
    int x = 0;
    // The list is in order from left to right; x carries the end of one field to the start of the
    // next, so a gap or an overlap shows at the field where it begins.
    for (int ctrl : {PANEL_MAIN_STATUS_CONNECT, PANEL_MAIN_STATUS_OPMODE, PANEL_MAIN_STATUS_PCMODE,
                     PANEL_MAIN_STATUS_SFSTATUS, PANEL_MAIN_STATUS_LEVEL}) {
        const Box b = box(ctrl);
        EXPECT_EQ(statusTop, b.top) << ctrl;
        EXPECT_EQ(x, b.left) << ctrl;
        x = b.right();
    }
    const Box line = box(PANEL_MAIN_STATUS_LINE);
    EXPECT_EQ(x, line.left);
    EXPECT_EQ(width, line.right());

    // The three rows above it: source, couples, active field; values after the widest caption.
    EXPECT_EQ(statusTop - 29, box(PANEL_MAIN_SOURCE_LABEL).top);
    // The rows are 22 pixels apart, counted upwards from the status bar.
    EXPECT_EQ(statusTop - 51, box(PANEL_MAIN_COUPLES_LABEL).top);
    EXPECT_EQ(statusTop - 73, box(PANEL_MAIN_ACTIVE_SF_LABEL).top);
    EXPECT_EQ(20, box(PANEL_MAIN_SOURCE_LABEL).height);
    EXPECT_EQ(18, box(PANEL_MAIN_SOURCE_VQ).height);
    // Caption widths depend on the texts, so they are measured: with a widest caption of 90, all
    // three values start at 15 + 90 + 2 = 107.
    const int captions =
        std::max({box(PANEL_MAIN_SOURCE_LABEL).width, box(PANEL_MAIN_COUPLES_LABEL).width,
                  box(PANEL_MAIN_ACTIVE_SF_LABEL).width});
    for (int ctrl : {PANEL_MAIN_SOURCE_LABEL, PANEL_MAIN_COUPLES_LABEL, PANEL_MAIN_ACTIVE_SF_LABEL})
        EXPECT_EQ(15, box(ctrl).left);
    for (int ctrl : {PANEL_MAIN_SOURCE_VQ, PANEL_MAIN_COUPLES, PANEL_MAIN_ACTIVE_SF})
        EXPECT_EQ(15 + captions + 2, box(ctrl).left) << ctrl;
    EXPECT_EQ(box(PANEL_MAIN_SOURCE_VQ).right() + 2, box(PANEL_MAIN_SOURCE_FILE).left);

    // Tab-sheet area and graph.
    const Box tabs = box(session().mainTabCtrl);
    EXPECT_EQ(25, tabs.top);
    EXPECT_EQ(15, tabs.left);
    EXPECT_EQ(width - 30, tabs.width);
    EXPECT_EQ(70, tabs.height);
    const Box graph = box(PANEL_MAIN_GRAPH);
    EXPECT_EQ(15, graph.left);
    EXPECT_EQ(width - 30, graph.width);
    EXPECT_EQ(tabs.top + tabs.height + 25, graph.top);
    // The graph takes what is left after 100 pixels at the bottom for read-outs, rows and status
    // bar: at a height of 768 it is 768 - 120 - 100 = 548 high and ends at 668.
    EXPECT_EQ(height - graph.top - 100, graph.height);

    // Cursor read-outs right-aligned under the graph; the pan cross inside the graph's corner.
    EXPECT_EQ(width - 15, box(PANEL_MAIN_RAD_START).right());
    EXPECT_EQ(width - 15, box(PANEL_MAIN_RAD_END).right());
    // Together with the next check this keeps the read-outs in the strip between graph and status
    // bar.
    EXPECT_GT(box(PANEL_MAIN_X_START).top, graph.top + graph.height);
    EXPECT_LT(box(PANEL_MAIN_X_END).top + 20, statusTop);
    // The lower and the right button are the outermost ones on those sides, so checking them
    // bounds the cross there. The last two checks keep the opposite buttons aligned.
    const Box down = box(PANEL_MAIN_BUTTON_DOWN);
    const Box right = box(PANEL_MAIN_BUTTON_RIGHT);
    EXPECT_LE(down.top + down.height, graph.top + graph.height);
    EXPECT_LE(right.right(), graph.right());
    EXPECT_EQ(box(PANEL_MAIN_BUTTON_UP).left, down.left);
    EXPECT_EQ(box(PANEL_MAIN_BUTTON_LEFT).top, right.top);
}

// The pan buttons sit in the graph's lower right corner, beside its plot area, not on the
// plotted data; the plot area keeps most of the graph.
TEST_P(LayoutTest, ThePanButtonsLeaveThePlotAreaFree) {
    const auto [wantWidth, wantHeight] = GetParam();
    uiSetPanelSize(session().panelMain, wantHeight, wantWidth);
    layoutMainPanel(0, 0);
    // Delivers events still queued from the layout, so that the plot widget's geometry is current
    // when it is read.
    QCoreApplication::sendPostedEvents();
    vq4::plot::PlotWidget* plot = hmiMainGraph();
    ASSERT_NE(nullptr, plot);
    const Box graph = box(PANEL_MAIN_GRAPH);
    ASSERT_EQ(graph.width, plot->width());
    // The plot area is given relative to the plot widget, the buttons relative to the panel;
    // without the shift the two could not be compared.
    const QRect area = plot->plotArea().translated(graph.left, graph.top);
    for (int ctrl : {PANEL_MAIN_BUTTON_UP, PANEL_MAIN_BUTTON_LEFT, PANEL_MAIN_BUTTON_ROSE,
                     PANEL_MAIN_BUTTON_RIGHT, PANEL_MAIN_BUTTON_DOWN}) {
        const Box b = box(ctrl);
        const QRect button(b.left, b.top, b.width, b.height);
        // The right() and bottom() of a QRect are the last pixels inside it, one less than the sum
        // that Box::right() gives, so the message shows inclusive coordinates.
        EXPECT_FALSE(button.intersects(area))
            << ctrl << ": button " << b.left << "," << b.top << " on the plot area to "
            << area.right() << "," << area.bottom();
        EXPECT_TRUE(QRect(graph.left, graph.top, graph.width, graph.height).contains(button))
            << ctrl;
    }
    // Whole-number arithmetic: on the 800 wide panel the graph is 770 wide, 770 * 3 / 4 gives 577,
    // and the plot area needs at least 578.
    EXPECT_GT(area.width(), graph.width * 3 / 4);
}

// The smallest size is exactly the panel's minimum, so the limit does not alter any of the three.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         ::testing::Values(std::make_pair(800, 500), std::make_pair(1024, 768),
                                           std::make_pair(1600, 1000)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             // GoogleTest allows only letters, digits and underscores here, hence
                             // names such as 800x500 with a plain x.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

TEST_F(MainPanelTest, ThePanelKeepsItsMinimumSize) {
    // Sets 600 wide and 400 high, then hands the size event to the callback directly. The event
    // data carry the width first, unlike the call that sets the size.
    uiSetPanelSize(session().panelMain, 400, 600);
    PanelMainCallback(session().panelMain, 0, UI_EVENT_PANEL_SIZE, nullptr, 600, 400);
    const auto [width, height] = panelSize();
    EXPECT_GE(width, 800);
    EXPECT_GE(height, 500);
    // One side too small is raised alone.
    uiSetPanelSize(session().panelMain, 900, 700);
    PanelMainCallback(session().panelMain, 0, UI_EVENT_PANEL_SIZE, nullptr, 700, 900);
    const auto [width2, height2] = panelSize();
    // A width of 700 is raised to 800, while the height of 900 is already enough and must stay.
    EXPECT_EQ(800, width2);
    EXPECT_EQ(900, height2);
}

// Resizing the window starts no timer: a timer that ticks with nothing to do still wakes the
// program five times a second beside the scanner's frames.
TEST_F(MainPanelTest, AResizeStartsNoTimer) {
    // Collects the active timers anywhere below the main panel's widget; a timer with no parent in
    // that tree is not seen.
    const auto running = [] {
        std::vector<QTimer*> timers;
        for (QTimer* t : uiGetPanelWidget(session().panelMain)->findChildren<QTimer*>())
            if (t->isActive()) timers.push_back(t);
        return timers;
    };
    const std::vector<QTimer*> before = running();
    uiSetPanelSize(session().panelMain, 900, 1000);
    PanelMainCallback(session().panelMain, 0, UI_EVENT_PANEL_SIZE, nullptr, 1000, 900);
    // Only a timer that was not running before fails the test; one that stopped meanwhile does not
    // matter.
    for (QTimer* t : running())
        EXPECT_NE(before.end(), std::find(before.begin(), before.end(), t))
            << "a timer of " << t->interval() << " ms started with the resize";
}

TEST_F(MainPanelTest, AToolbarWiderThanThePanelGetsAHorizontalScrollBar) {
    uiSetPanelSize(session().panelMain, 600, 800);
    // The toolbar now ends at 1000 + 30 = 1030, beyond the panel's 800, so the tab area has to be
    // at least 1030 wide.
    session().toolbar_icon_left = 1000;
    session().toolbar_icon_width = 30;
    layoutMainPanel(0, 0);
    int bars = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, &bars);
    EXPECT_EQ(UI_SCROLL_HORIZONTAL, bars);
    EXPECT_GE(box(session().mainTabCtrl).width, 1030);
    int scrollBar = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BAR_SIZE, &scrollBar);
    EXPECT_GT(scrollBar, 0);
    // The status bar sits above the scroll bar.
    EXPECT_EQ(600 - scrollBar - 20, box(PANEL_MAIN_STATUS_LINE).top);

    // Scrolled sideways, the controls outside the tab area stay where the operator sees them.
    const int before = box(PANEL_MAIN_GRAPH).left;
    // The controls move by the scroll offset of 40 to make up for the scrolling, while the tab
    // area keeps its left edge and so scrolls with the panel.
    layoutMainPanel(40, 1);
    EXPECT_EQ(before + 40, box(PANEL_MAIN_GRAPH).left);
    EXPECT_EQ(15, box(session().mainTabCtrl).left);

    // The toolbar now ends at 130 and fits again. The old offset of 40 has to be cleared with the
    // scroll bar, or the graph would stay shifted to the right.
    session().toolbar_icon_left = 100;
    session().main_hscroll_offset = 40;
    layoutMainPanel(0, 0);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, &bars);
    EXPECT_EQ(UI_SCROLL_NONE, bars);
    EXPECT_EQ(0, session().main_hscroll_offset);
    EXPECT_EQ(15, box(PANEL_MAIN_GRAPH).left);
}

TEST_F(MainPanelTest, APopupLargerThanTheMainPanelIsStillPlacedAtNonNegativeCoordinates) {
    uiSetPanelSize(session().panelMain, 600, 800);
    const int popup = uiNewPanel(session().panelMain, "popup", 0, 0, 900, 1200);
    ASSERT_GT(popup, 0);
    centerPanel(popup);
    int left = -1;
    int top = -1;
    uiGetPanelAttribute(popup, UI_ATTR_LEFT, &left);
    uiGetPanelAttribute(popup, UI_ATTR_TOP, &top);
    // Plain centring would give (800 - 1200) / 2 = -200 and (600 - 900) / 2 = -150; the expected
    // values are these without the sign.
    EXPECT_EQ(200, left);
    EXPECT_EQ(150, top);
    const int small = uiNewPanel(session().panelMain, "small", 0, 0, 100, 200);
    centerPanel(small);
    uiGetPanelAttribute(small, UI_ATTR_LEFT, &left);
    uiGetPanelAttribute(small, UI_ATTR_TOP, &top);
    // A popup that fits is truly centred: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
    EXPECT_EQ(300, left);
    EXPECT_EQ(250, top);
}

TEST_F(MainPanelTest, FitMainPanelResetsTheStatusBarForThePage) {
    // Old texts are put in first, so that the empty fields at the end prove a reset and not just
    // an untouched panel.
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_OPMODE, "old mode");
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_LINE, "old status");
    fitMainPanel(session().handleDiagnosis);
    std::string value;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_PCMODE, &value);
    // The expected words are English because the fixture's set-up reads the English language file.
    EXPECT_EQ("Diagnosis", value);
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_CONNECT, &value);
    EXPECT_EQ("Not connected", value);
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_OPMODE, &value);
    EXPECT_EQ("", value);
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_LINE, &value);
    EXPECT_EQ("", value);
}

// Even indices are PSF and odd ones OSF, two to a couple: 4 is "PSF 3" and 5 is "OSF 3", since
// both give 4 / 2 + 1 = 5 / 2 + 1 = 3.
TEST_F(MainPanelTest, FieldRecordsAreNamedAndColouredByKind) {
    for (int i = 0; i < kProtectedAreaCount; ++i) {
        const ProtectedAreaRecord& r = framePages().protect->field(i);
        const bool psf = i % 2 == 0;
        EXPECT_EQ(std::string(psf ? "PSF " : "OSF ") + std::to_string(i / 2 + 1), r.name);
        EXPECT_EQ(psf ? 1 : 0, r.kind);
        EXPECT_EQ(psf ? 0xFF0000 : 0x00FF00, r.color);
        EXPECT_EQ(psf ? 0xC0C0C0 : 0x808080, r.inactiveColor);
        EXPECT_NE(0, r.area);
        EXPECT_DOUBLE_EQ(-5.04, r.startAngle);
        EXPECT_DOUBLE_EQ(185.04, r.stopAngle);
        // Compared with a tolerance, unlike the angles. The range of 190.08 degrees holds 528
        // segments of 0.36.
        EXPECT_NEAR(0.36, r.segmentSize, 1e-9);
        EXPECT_EQ(0, r.visible);
    }
    // Compares addresses: the active field must be the first record itself, not an equal copy.
    EXPECT_EQ(&framePages().protect->field(0), framePages().protect->activeField());
}

TEST_F(MainPanelTest, ChoosingTheOsfOfTheActiveCoupleShowsTheWholeCouple) {
    // Indices 2 and 3 are the two fields of couple 2. Choosing the second must keep the first
    // visible, and the couple may be listed only once.
    funcSetAndShowActualAreaCouple(2);
    funcSetAndShowActualAreaCouple(3);
    EXPECT_EQ(3, framePages().protect->activeFieldIndex());
    EXPECT_EQ(1, framePages().protect->field(2).visible);
    EXPECT_EQ(1, framePages().protect->field(3).visible);
    std::string couples;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_COUPLES, &couples);
    EXPECT_EQ("2", couples);
    // Index 12 belongs to couple 12 / 2 + 1 = 7, which joins the list without removing couple 2.
    funcSetAndShowActualAreaCouple(12);
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_COUPLES, &couples);
    EXPECT_EQ("2, 7", couples);
}
