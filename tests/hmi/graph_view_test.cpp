// The main graph's section: zoom steps with their bounds, the automatic fit, the default
// section and the scanner symbol, the pan steps, the rubber band and the drag-pan, and the
// graph's mouse reaching them through its callback.

#include "app/graph_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/hmi_echo_uir.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel.h"
#include "hmi_test_support.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

using namespace hmitest;
using vq4::plot::Axis;
using vq4::plot::AxisScaling;

namespace {

// The fields stand in the order of setAxisRanges' arguments, so a braced list such as {-4, 4,
// -0.5, 4.5} reads as X from -4 to 4 and Y from -0.5 to 4.5.
struct Section {
    double xMin, xMax, yMin, yMax;
};

// The zoom, pan and drag functions take no arguments: a test puts the graph into a known section,
// places the cursor where needed, calls the function and reads the axis ranges back from the same
// graph.
class GraphViewTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // next line would go on with a panel that may not exist.
        if (HasFatalFailure()) return;
        // With the status timer disabled, its ticks cannot come between the steps of a test.
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
    }
    vq4::plot::PlotWidget& graph() const { return *hmiMainGraph(); }
    void set(const Section& s) { graph().setAxisRanges(s.xMin, s.xMax, s.yMin, s.yMax); }
    // The ranges are compared with a tolerance because products such as 4.5 * 0.8 are not exact in
    // binary floating point.
    void expectSection(const Section& s) const {
        const auto x = graph().axisRange(Axis::X);
        const auto y = graph().axisRange(Axis::Y);
        EXPECT_NEAR(s.xMin, x.min, 1e-9);
        EXPECT_NEAR(s.xMax, x.max, 1e-9);
        EXPECT_NEAR(s.yMin, y.min, 1e-9);
        EXPECT_NEAR(s.yMax, y.max, 1e-9);
    }
    // The plots of a kind and colour.
    std::vector<int> plots(vq4::plot::PlotKind kind, unsigned colour) const {
        // Both kind and colour must match exactly. The colour alone tells the yellow rubber band
        // from the black scanner symbol, as both are rectangles; no match gives an empty list.
        std::vector<int> found;
        for (int h : graph().plotHandles())
            if (graph().plotKind(h) == kind && graph().plotStyle(h)->color == colour)
                found.push_back(h);
        return found;
    }
    // Cursor 1 is how a test passes a position to the rubber band and the drag, so it has to be
    // moved before each define or process call that should see a new point.
    void cursorAt(double x, double y) { graph().setCursorPosition(1, QPointF(x, y)); }
    std::string text(int ctrl) const {
        std::string value;
        uiGetCtrlVal(session().panelMain, ctrl, &value);
        return value;
    }
};

TEST_F(GraphViewTest, ZoomInShrinksTowardsTheScannerUnlessASpanGetsTooSmall) {
    // Each bound is multiplied by 0.8, which pulls the section towards the origin: 10 to 20
    // becomes 8 to 16. The new span must stay above 0.2 on both axes, otherwise neither changes: a
    // Y span of 0.25 would give exactly 0.2 and is refused although X spans 10, while 0.25001
    // gives 0.200008 and passes.
    const struct {
        Section before, after;
    } cases[] = {{{10, 20, 0, 10}, {8, 16, 0, 8}},
                 {{-4, 4, -0.5, 4.5}, {-3.2, 3.2, -0.4, 3.6}},
                 {{0, 0.24, 0, 10}, {0, 0.24, 0, 10}},
                 {{0, 10, 0, 0.25}, {0, 10, 0, 0.25}},
                 {{0, 10, 0, 0.25001}, {0, 8, 0, 0.200008}}};
    for (const auto& c : cases) {
        set(c.before);
        funcZoom();
        expectSection(c.after);
    }
}

TEST_F(GraphViewTest, ZoomOutGrowsWithinTheLargestSection) {
    // Each bound is multiplied by 1.2 and then held within -70 to 70 in X and -10 to 70 in Y: -60
    // to 65 would be -72 to 78 and becomes -70 to 70. A section that lies wholly outside keeps a
    // span of 1 at the edge: -100 to -80 would be -120 to -96 and becomes -70 to -69.
    const struct {
        Section before, after;
    } cases[] = {{{-60, 65, -5, 60}, {-70, 70, -6, 70}},
                 {{-100, -80, 0, 10}, {-70, -69, 0, 12}},
                 {{80, 100, 0, 10}, {69, 70, 0, 12}},
                 {{1, 2, 65, 90}, {1.2, 2.4, 69, 70}},
                 {{-5, 5, -20, -15}, {-6, 6, -10, -9}}};
    for (const auto& c : cases) {
        set(c.before);
        funcUnzoom();
        expectSection(c.after);
    }
}

TEST_F(GraphViewTest, TheDefaultSectionAndASymbolThatKeepsItsSizeOnTheScreen) {
    funcDefaultZoom();
    expectSection({-70, 70, -10, 70});
    // The scanner symbol is found as the single black rectangle. In the default section its
    // corners lie at -1 and 1 in graph units.
    auto symbols = plots(vq4::plot::PlotKind::Rectangle, 0x000000);
    ASSERT_EQ(1u, symbols.size());
    auto corners = graph().plotData(symbols[0]);
    EXPECT_EQ(QPointF(-1.0, -1.0), corners[0]);
    EXPECT_EQ(QPointF(1.0, 1.0), corners[1]);
    EXPECT_EQ(0xC0C0C0u, graph().plotStyle(symbols[0])->fillColor);
    // Zooming in redraws it smaller in graph units.
    funcZoom();
    // The handle is looked up again because the symbol is redrawn. The section shrank to 0.8 of
    // its size, so the half width goes from 1 to 0.8 and the symbol covers the same part of the
    // view. A count of one also shows that the old symbol is gone.
    symbols = plots(vq4::plot::PlotKind::Rectangle, 0x000000);
    ASSERT_EQ(1u, symbols.size());
    corners = graph().plotData(symbols[0]);
    EXPECT_NEAR(0.8, corners[1].x(), 1e-9);
    EXPECT_NEAR(0.8, corners[1].y(), 1e-9);
}

TEST_F(GraphViewTest, TheAutomaticFitLeavesAMarginAroundEverythingDrawn) {
    // Plots already on the graph would take part in the fit, so they are removed and the two
    // points alone decide it: the extremes -3, 12, -1 and 25 each move outwards by 0.1.
    graph().deleteAllPlots();
    const double x[] = {-3.0, 12.0};
    const double y[] = {-1.0, 25.0};
    graph().addXY(x, y);
    funcOptimalZoom();
    expectSection({-3.1, 12.1, -1.1, 25.1});
    // The fit must end in fixed ranges and not leave the axes scaling themselves.
    EXPECT_EQ(AxisScaling::Manual, graph().axisScaling(Axis::X));
    EXPECT_EQ(AxisScaling::Manual, graph().axisScaling(Axis::Y));
}

TEST_F(GraphViewTest, PanStepsFollowTheSpanAndStopAtTheLargestSection) {
    // The step depends on the span along the moved axis: 1 for a span of 20, 0.1 for 5 and 0.01
    // for 0.5. At an edge the step is shortened and the span kept: 50 to 69.5 moves up by 0.5 to
    // end at 70, and a section already at -70 does not move left.
    const struct {
        const char* button;
        Section before, after;
    } cases[] = {
        {"up", {0, 1, 0, 20}, {0, 1, 1, 21}},
        {"up", {0, 1, 0, 5}, {0, 1, 0.1, 5.1}},
        {"up", {0, 1, 0, 0.5}, {0, 1, 0.01, 0.51}},
        {"up", {0, 1, 50, 69.5}, {0, 1, 50.5, 70}},
        {"down", {0, 1, -9.5, 10.5}, {0, 1, -10, 10}},
        {"down", {0, 1, 0, 20}, {0, 1, -1, 19}},
        {"right", {60, 69.95, 0, 1}, {60.05, 70, 0, 1}},
        {"left", {-69, -60, 0, 1}, {-69.1, -60.1, 0, 1}},
        {"left", {-70, 0, 0, 1}, {-70, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        set(c.before);
        const std::string b = c.button;
        if (b == "up") funcButtonUp();
        if (b == "down") funcButtonDown();
        if (b == "right") funcButtonRight();
        if (b == "left") funcButtonLeft();
        expectSection(c.after);
    }
}

TEST_F(GraphViewTest, PanButtonsKeepTheirDirectionOnTheScreenWhileTheGraphIsRotated) {
    set({0, 20, 0, 20});
    ButtonUpCallback(session().panelMain, PANEL_MAIN_BUTTON_UP, UI_EVENT_COMMIT, nullptr, 0, 0);
    ButtonRightCallback(session().panelMain, PANEL_MAIN_BUTTON_RIGHT, UI_EVENT_COMMIT, nullptr, 0,
                        0);
    expectSection({1, 21, 1, 21});
    // With both axes reversed, up on the screen means smaller Y and left means larger X. From 1 to
    // 21 on both axes, up gives Y 0 to 20 and left gives X 2 to 22; down and right then undo both.
    graph().setAxisReversed(Axis::X, true);
    graph().setAxisReversed(Axis::Y, true);
    ButtonUpCallback(session().panelMain, PANEL_MAIN_BUTTON_UP, UI_EVENT_COMMIT, nullptr, 0, 0);
    ButtonLeftCallback(session().panelMain, PANEL_MAIN_BUTTON_LEFT, UI_EVENT_COMMIT, nullptr, 0, 0);
    expectSection({2, 22, 0, 20});
    ButtonDownCallback(session().panelMain, PANEL_MAIN_BUTTON_DOWN, UI_EVENT_COMMIT, nullptr, 0, 0);
    ButtonRightCallback(session().panelMain, PANEL_MAIN_BUTTON_RIGHT, UI_EVENT_COMMIT, nullptr, 0,
                        0);
    expectSection({1, 21, 1, 21});
    // Other events do nothing.
    ButtonUpCallback(session().panelMain, PANEL_MAIN_BUTTON_UP, UI_EVENT_LEFT_CLICK, nullptr, 0, 0);
    expectSection({1, 21, 1, 21});
}

TEST_F(GraphViewTest, ARubberBandZoomsToItsRectangleAndATooSmallOneOnlyDisappears) {
    set({-4, 4, -0.5, 4.5});
    // The first define call sets only the start corner, so the end field is still empty. Each
    // later call moves the opposite corner.
    cursorAt(2.5, 3.0);
    funcZoomDefine();
    EXPECT_EQ("2.500 m", text(PANEL_MAIN_X_START));
    EXPECT_EQ("", text(PANEL_MAIN_X_END));
    cursorAt(-1.0, 0.5);
    funcZoomDefine();
    EXPECT_EQ("-1.000 m", text(PANEL_MAIN_X_END));
    auto bands = plots(vq4::plot::PlotKind::Rectangle, 0xFFFF00);
    ASSERT_EQ(1u, bands.size());
    EXPECT_EQ(vq4::plot::kTransparent, graph().plotStyle(bands[0])->fillColor);
    cursorAt(-1.5, 1.0);
    funcZoomDefine();
    // The band is replaced as the cursor moves, not added to, so one rectangle remains after the
    // third call.
    ASSERT_EQ(1u, plots(vq4::plot::PlotKind::Rectangle, 0xFFFF00).size());
    funcZoomProcessed();
    // The drag ran from (2.5, 3.0) to (-1.5, 1.0), right to left and downwards; the corners are
    // sorted into minimum and maximum before they become the section.
    expectSection({-1.5, 2.5, 1.0, 3.0});
    EXPECT_TRUE(plots(vq4::plot::PlotKind::Rectangle, 0xFFFF00).empty());

    // (1, 1) to (1.1, 5): too narrow to zoom.
    funcResetZoomDefine();
    // The band is 0.1 wide and 1.9 high: one narrow side is enough to refuse the zoom, and the
    // section of the previous band stays.
    cursorAt(1.0, 1.0);
    funcZoomDefine();
    cursorAt(1.1, 2.9);
    funcZoomDefine();
    funcZoomProcessed();
    expectSection({-1.5, 2.5, 1.0, 3.0});
    EXPECT_TRUE(plots(vq4::plot::PlotKind::Rectangle, 0xFFFF00).empty());

    // A release without a rectangle changes nothing; the inverted scheme draws it black.
    funcResetZoomDefine();
    funcZoomProcessed();
    expectSection({-1.5, 2.5, 1.0, 3.0});
    hmiApplyGraphColours(true);
    cursorAt(0.0, 1.5);
    funcZoomDefine();
    cursorAt(1.0, 2.5);
    funcZoomDefine();
    // In the inverted scheme the band has the colour of the scanner symbol, so two black
    // rectangles are found and one is subtracted. After the reset the symbol alone is left.
    EXPECT_EQ(1u, plots(vq4::plot::PlotKind::Rectangle, 0x000000).size() - 1);  // and the symbol
    funcResetZoomDefine();
    EXPECT_EQ(1u, plots(vq4::plot::PlotKind::Rectangle, 0x000000).size());
}

TEST_F(GraphViewTest, ADragMovesOnlyTheAxesItReallyMovedAgainstTheDrag) {
    set({-10, 10, 0, 20});
    cursorAt(1.0, 1.0);
    funcSlideDefine();
    // X moves by 0.005, which counts as no movement, and Y by 2. The section shifts against the
    // drag, so Y goes from 0 to 20 down to -2 to 18.
    cursorAt(1.005, 3.0);
    funcSlideDefine();
    EXPECT_EQ(1u, plots(vq4::plot::PlotKind::Line, 0xFFFF00).size());
    funcSlideProcess();
    expectSection({-10, 10, -2, 18});
    EXPECT_TRUE(plots(vq4::plot::PlotKind::Line, 0xFFFF00).empty());
    // The grab point's Y took the cursor's: a further release there moves nothing more.
    funcSlideProcess();
    expectSection({-10, 10, -2, 18});
    // Against the limits the section keeps its span.
    funcResetSlideDefine();
    cursorAt(0.0, 0.0);
    funcSlideDefine();
    // No define call follows this move: the process call reads the cursor itself. The shift of 65
    // and 60 would give X 55 to 75 and Y 58 to 78; both are pushed back to end at 70 with their
    // span of 20.
    cursorAt(-65.0, -60.0);
    funcSlideProcess();
    expectSection({50, 70, 50, 70});
    funcResetSlideDefine();
    set({-10, 10, 0, 20});
    cursorAt(0.0, 0.0);
    funcSlideDefine();
    // The same at the lower limits: X would be -80 to -60 and Y -30 to -10, and they stop at -70
    // and -10.
    cursorAt(70.0, 30.0);
    funcSlideProcess();
    expectSection({-70, -50, -10, 10});
}

TEST_F(GraphViewTest, TheGraphsMouseDrawsAndCarriesOutTheRubberBand) {
    set({-4, 4, -0.5, 4.5});
    QWidget& w = graph();
    // Points are given in graph units and turned into pixels with the section in force at that
    // moment. sendEvent delivers the event before it returns, so the result can be checked right
    // after each call.
    auto send = [&w](QEvent::Type type, QPointF graphPoint, Qt::MouseButtons buttons) {
        const QPointF pixel = hmiMainGraph()->graphToPixel(graphPoint);
        QMouseEvent e(type, pixel, w.mapToGlobal(pixel), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, {-1.0, 1.0}, Qt::LeftButton);
    send(QEvent::MouseMove, {-1.0, 1.0}, Qt::LeftButton);
    send(QEvent::MouseMove, {1.0, 3.0}, Qt::LeftButton);
    EXPECT_EQ(1u, plots(vq4::plot::PlotKind::Rectangle, 0xFFFF00).size());
    // Qt reports the buttons still held after the event, so a release of the left button carries
    // NoButton.
    send(QEvent::MouseButtonRelease, {1.0, 3.0}, Qt::NoButton);
    const auto x = graph().axisRange(Axis::X);
    const auto y = graph().axisRange(Axis::Y);
    // Pixels round the corners a little.
    EXPECT_NEAR(-1.0, x.min, 0.05);
    EXPECT_NEAR(1.0, x.max, 0.05);
    EXPECT_NEAR(1.0, y.min, 0.05);
    EXPECT_NEAR(3.0, y.max, 0.05);
    EXPECT_TRUE(plots(vq4::plot::PlotKind::Rectangle, 0xFFFF00).empty());
    EXPECT_EQ(vq4::plot::CrossHair::None, graph().cursorStyle(1)->crossHair);
}

// A 2 m x 1.8 m rectangle drawn on the screen: its width over its height in pixels.
double pixelAspect(const vq4::plot::PlotWidget& g) {
    // The differences are taken as absolute values because pixel Y grows downwards while graph Y
    // grows upwards.
    const QPointF a = g.graphToPixel(QPointF(-1.0, 0.5));
    const QPointF b = g.graphToPixel(QPointF(1.0, 2.3));
    return std::abs(b.x() - a.x()) / std::abs(b.y() - a.y());
}

// The main graph and the echo panel's graph draw at one scale for both axes: at their
// initial size, after the automatic fit, after zooming and after the window was resized.
TEST_F(GraphViewTest, FieldViewsKeepTheProportionsOfARectangle) {
    const int echo = uiLoadPanel(session().panelMain, kHmiEchoUir, PANEL_ECHO);
    ASSERT_GT(echo, 0);
    auto* echoGraph = qobject_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(echo, ECHOPA_GRAPH));
    ASSERT_NE(nullptr, echoGraph);
    // The same rectangle goes on both graphs; the first handle belongs to the main graph, the
    // second to the echo graph.
    const std::vector<int> rect = {
        graph().addRectangle(QPointF(-1.0, 0.5), QPointF(1.0, 2.3), 0xFF0000, 0xFF0000),
        echoGraph->addRectangle(QPointF(-1.0, 0.5), QPointF(1.0, 2.3), 0xFF0000, 0xFF0000)};
    // The steps build on each other, so their order matters: the last fit runs at the narrow size
    // set just before it. Both graphs are measured after every step, also when it touched just one
    // of them.
    const struct {
        const char* step;
        std::function<void()> apply;
    } steps[] = {
        {"as built", [] {}},
        {"echo range of 4 m",
         [&] { echoGraph->setAxisRanges(-4.0, 4.0, -4.0 * std::sin(5.04 * M_PI / 180.0), 4.0); }},
        {"default section", [] { funcDefaultZoom(); }},
        {"automatic fit", [] { funcOptimalZoom(); }},
        {"zoomed in", [] { funcZoom(); }},
        {"wide and low",
         [&] {
             graph().resize(900, 300);
             echoGraph->resize(700, 250);
         }},
        {"narrow and high",
         [&] {
             graph().resize(300, 700);
             echoGraph->resize(260, 520);
         }},
        {"fit after resize", [] { funcOptimalZoom(); }},
    };
    for (const auto& step : steps) {
        step.apply();
        for (vq4::plot::PlotWidget* g : {&graph(), echoGraph}) {
            const char* view = g == echoGraph ? "echo graph" : "main graph";
            // The rectangle is 2 wide and 1.8 high, so equal scales give a pixel ratio of about
            // 1.11; the tolerance leaves room for pixel rounding.
            EXPECT_NEAR(2.0 / 1.8, pixelAspect(*g), 0.01) << view << ", " << step.step;
        }
    }
    EXPECT_TRUE(graph().deletePlot(rect[0]));
    uiDiscardPanel(echo);
}

}  // namespace
