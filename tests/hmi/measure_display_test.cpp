// The measurement hand-over and its drawing: the mailbox of the measurement callback, the runs
// and colours of a drawn frame, the motion table and state, the cursor read-outs, the drag-pan
// request and the 190-degree field option.

#include <QHeaderView>
#include <QPixmap>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel.h"
#include "app/reading.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

using namespace hmitest;

namespace {

// Packed records: their fields are read by value, never bound to a reference.
double radiusOf(const ConPointRecord& r) {
    return r.radius;
}
double angleOf(const ConPointRecord& r) {
    return r.angle;
}
int flagsOf(const ConPointRecord& r) {
    return r.flags;
}

// Point i has the radius `radius + i`, so a radius tells which slot it came from. The angle index
// stops at 528: scan(600) gives point 599 the radius 2599 and the angle of index 528. All flags
// are 0, so a test marks the points it wants marked.
std::vector<ConPointRecord> scan(std::size_t n, double radius = 2000.0) {
    std::vector<ConPointRecord> points(n);
    for (std::size_t i = 0; i < n; ++i)
        points[i] = {
            radius + static_cast<double>(i),
            conGetAngleFromIndexForDisplay(static_cast<int32_t>(std::min<std::size_t>(i, 528))), 0};
    return points;
}

// The measurement callback hands its frames to the pass's mailbox; what the drawing takes from it.
class MailboxTest : public ::testing::Test {
  protected:
    // Uses EXPECT rather than ASSERT because a function with a return value cannot hold a fatal
    // assertion. If nothing was waiting, the test is marked as failed and the freshly made frame
    // is returned. The frame is a new local each time, so old content in it can come only from the
    // mailbox.
    vq4hmi::MeasurementFrame taken() {
        vq4hmi::MeasurementFrame frame;
        EXPECT_TRUE(measurePeer().measurement.take(frame));
        return frame;
    }
    // The mailbox is reached through framePages().measure, so the session has to exist before
    // measure_func or measurePeer() is used. The test framework builds a new fixture for each
    // test, which gives each test its own session.
    std::unique_ptr<ProgramSession> pass_ = std::make_unique<ProgramSession>();
};

TEST_F(MailboxTest, AWholeFrameFillsTheSlotsAndLeavesTheLastOneZero) {
    auto points = scan(529);
    // One marked point in the middle shows that flags travel with their own point.
    points[7].flags = CON_POINT_MARKED;
    const std::uint32_t motion[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // 529 points fill the slots 0 to 528. Slot 529, the last one, gets no point and must read as
    // zero in all three fields.
    measure_func(points.data(), 529, 0, 528, 1, motion, 15);
    ASSERT_TRUE(measurePeer().measurement.pending());
    const vq4hmi::MeasurementFrame f = taken();
    EXPECT_EQ(529u, f.measure_number);
    EXPECT_EQ(0, f.measure_start_index);
    EXPECT_EQ(528, f.measure_stop_index);
    EXPECT_EQ(1, f.measure_resolution);
    EXPECT_EQ(radiusOf(points[528]), radiusOf(f.measure_area_array[528]));
    EXPECT_EQ(CON_POINT_MARKED, flagsOf(f.measure_area_array[7]));
    EXPECT_EQ(0.0, radiusOf(f.measure_area_array[529]));
    EXPECT_EQ(0.0, angleOf(f.measure_area_array[529]));
    EXPECT_EQ(0, flagsOf(f.measure_area_array[529]));
    EXPECT_EQ(15u, f.motion_value_available);
    EXPECT_EQ(15u, f.motion_value_array[14]);
}

// The newest frame wins: one not yet taken gives way to the next, so the display never shows a
// scan older than the last one that arrived.
TEST_F(MailboxTest, AFrameNotYetTakenGivesWayToTheNextOne) {
    auto first = scan(529);
    // Only the first value is 9, the rest are zero; the second frame carries 77 there, so the
    // value tells the frames apart.
    const std::uint32_t motion[15] = {9};
    measure_func(first.data(), 529, 0, 528, 1, motion, 15);
    auto second = scan(100, 5000.0);
    const std::uint32_t other[15] = {77};
    // Differs from the first frame in count, indices, radii and motion values, so a part left over
    // from the first would show in the checks below.
    measure_func(second.data(), 100, 3, 50, 2, other, 15);
    const vq4hmi::MeasurementFrame f = taken();
    EXPECT_EQ(100u, f.measure_number);
    EXPECT_EQ(50, f.measure_stop_index);
    EXPECT_EQ(radiusOf(second[0]), radiusOf(f.measure_area_array[0]));
    EXPECT_EQ(77u, f.motion_value_array[0]);
    // Both posts count as frames, but only the first was still waiting when another arrived, so
    // one is superseded.
    EXPECT_EQ(2u, measurePeer().measurement.frameCount());
    EXPECT_EQ(1u, measurePeer().measurement.supersededCount());
    // Taking the frame has emptied the mailbox again.
    EXPECT_FALSE(measurePeer().measurement.pending());
}

TEST_F(MailboxTest, CountsIndicesAndArraysAreHeldWithinTheSlots) {
    const struct {
        std::size_t points;
        bool nullPoints;
        std::uint32_t count;
        int start, stop;
        // What the frame must hold: the count is cut to 530 and each index is brought into 0 to
        // 529 by itself. The two are not compared with each other, so a start of 600 and a stop of
        // -1 become 529 and 0, a start behind its stop.
        std::uint32_t expectedNumber;
        int expectedStart, expectedStop;
    } cases[] = {
        {600, false, 600, 0, 528, 530, 0, 528},  // more than the slots: the first 530
        {0, false, 0, 0, 528, 0, 0, 528},        // no points: every slot zero
        {0, true, 529, 0, 528, 0, 0, 528},       // null array with a count: empty
        {529, false, 529, -5, 9999, 529, 0, 529}, {529, false, 529, 600, -1, 529, 529, 0},
    };
    const std::vector<ConPointRecord> full(kMeasureSlots, ConPointRecord{1.0, 1.0, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " " + std::to_string(c.start));
        // A full frame first: what the case leaves out must not show through from it.
        measure_func(full.data(), kMeasureSlots, 0, 529, 1, nullptr, 0);
        // Frees the mailbox without handing the full frame out. What shows through afterwards can
        // then come only from the mailbox's own storage.
        measurePeer().measurement.discard();
        // At least one point is made even for a count of zero, so data() points to a real element.
        // An empty vector may give a null pointer, and the case without points would then be the
        // same as the null-array case.
        auto points = scan(std::max<std::size_t>(c.points, 1));
        measure_func(c.nullPoints ? nullptr : points.data(), c.count, c.start, c.stop, 1, nullptr,
                     0);
        const vq4hmi::MeasurementFrame f = taken();
        EXPECT_EQ(c.expectedNumber, f.measure_number);
        EXPECT_EQ(c.expectedStart, f.measure_start_index);
        EXPECT_EQ(c.expectedStop, f.measure_stop_index);
        // Checks the slots behind the points: for 529 points that is slot 529 alone, for a count
        // of zero it is all 530. The assertion is fatal so that a failure reports one slot and not
        // hundreds.
        for (std::uint32_t i = c.expectedNumber; i < kMeasureSlots; ++i)
            ASSERT_EQ(0.0, radiusOf(f.measure_area_array[i])) << i;
        // Only the case with 600 points fills every slot. Its last slot must hold point 529 with
        // radius 2529, and the other cases have no point of that index to compare with.
        if (c.expectedNumber == kMeasureSlots) {
            EXPECT_EQ(radiusOf(points[529]), radiusOf(f.measure_area_array[529]));
        }
    }
}

TEST_F(MailboxTest, MotionValuesKeepTheirCountAndStayWhenAFrameCarriesNone) {
    auto points = scan(529);
    std::uint32_t many[20];
    for (std::uint32_t i = 0; i < 20; ++i) many[i] = 100 + i;
    // The count is handed on as given, 20, although values are checked only up to index 14, which
    // holds 100 + 14 = 114. A reader must therefore not use the count as the limit of the array.
    measure_func(points.data(), 529, 0, 528, 1, many, 20);
    vq4hmi::MeasurementFrame f = taken();
    EXPECT_EQ(20u, f.motion_value_available);
    EXPECT_EQ(114u, f.motion_value_array[14]);
    // The count drops to 0 while the values of the earlier frame stay in the array, so slot 0
    // still reads 100. Whoever reads the values has to look at the count first.
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    f = taken();
    EXPECT_EQ(0u, f.motion_value_available);
    EXPECT_EQ(100u, f.motion_value_array[0]);
    // A count without an array counts as none.
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 15);
    f = taken();
    EXPECT_EQ(0u, f.motion_value_available);
}

TEST_F(MailboxTest, EachFrameIsHandedOverWholeBetweenThreads) {
    // The producer writes frames whose every radius equals the frame number; the consumer must
    // never see a mixed frame.
    constexpr int kFrames = 2000;
    // Set after the last post, and read by the loop below to know that no more frames will come.
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::vector<ConPointRecord> points(529);
        for (int f = 1; f <= kFrames; ++f) {
            for (auto& p : points) p = {static_cast<double>(f), 0.0, 0};
            measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
        }
        done = true;
    });
    // Counts points and not frames: each point whose radius differs from that of point 0 adds one.
    int mixed = 0;
    int taken = 0;
    vq4hmi::MeasurementFrame frame;
    // The order of the two conditions matters. Once done reads true, every post has happened, so
    // pending() then gives the final answer and the last frame is still taken. Asked the other way
    // round, a frame could arrive between the two questions and be left behind.
    while (!done || measurePeer().measurement.pending()) {
        if (!measurePeer().measurement.take(frame)) continue;
        const double r = radiusOf(frame.measure_area_array[0]);
        for (int i = 1; i < 529; ++i)
            if (radiusOf(frame.measure_area_array[i]) != r) ++mixed;
        ++taken;
    }
    // The thread works on the local variable done by reference, so it has to end before the test
    // returns.
    producer.join();
    EXPECT_EQ(0, mixed);
    // How many frames are taken depends on the timing, since a waiting frame gives way to a newer
    // one. At least one is required, as otherwise the check for mixed frames would pass without
    // having looked at any.
    EXPECT_GT(taken, 0);
}

// Runs the measure page on the main panel. The status timer is switched off and the mailbox
// emptied first, so that a test posts its own frame with measure_func and then calls the update it
// wants to look at.
class MeasureDisplayTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the panel is used.
        if (HasFatalFailure()) return;
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        dropFrames();
    }
    void TearDown() override {
        dropFrames();
        MainPanelTest::TearDown();
    }
    // Lists the slots that hold a plot handle, in rising order; a handle of 0 means that no plot
    // belongs to the slot. The slot numbers come from where the colour changes, as the test with
    // the marked points shows.
    std::vector<int> drawnRuns() const {
        std::vector<int> at;
        for (int i = 0; i < kMeasureSlots; ++i)
            if (measurePeer().measure_plot_handles[i] != 0) at.push_back(i);
        return at;
    }
    vq4::plot::PlotWidget& graph() const { return *hmiMainGraph(); }
    std::string text(int ctrl) const {
        std::string value;
        uiGetCtrlVal(session().panelMain, ctrl, &value);
        return value;
    }
    // Rows count from 1 here, as in the table cell calls, while Qt counts header items from 0. A
    // control that is not a table, or a row without a header item, gives an empty string, so the
    // comparison fails instead of crashing.
    std::string rowLabel(int row) const {
        auto* table = qobject_cast<QTableWidget*>(
            uiGetCtrlWidget(session().panelMain, PANEL_MAIN_MOTION_TABLE));
        if (table == nullptr || table->verticalHeaderItem(row - 1) == nullptr) return {};
        return table->verticalHeaderItem(row - 1)->text().toStdString();
    }
    bool visible(int ctrl) const {
        // Starts as hidden, so a query that leaves the value alone does not pass for visible.
        int v = 0;
        uiGetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_VISIBLE, &v);
        return v == 1;
    }
};

TEST_F(MeasureDisplayTest, AnUnmarkedWholeScanIsOneYellowPlotOfAllPoints) {
    auto points = scan(529);
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    measurePage().updateMeasureDisplay();
    // Without marked points the colour does not change, so there is a single run, and the last run
    // of a scan is kept in slot 0.
    ASSERT_EQ((std::vector<int>{0}), drawnRuns());
    const int plot = measurePeer().measure_plot_handles[0];
    EXPECT_EQ(529u, graph().plotData(plot).size());
    EXPECT_EQ(0xFFFF00u, graph().plotStyle(plot)->color);
    EXPECT_EQ(4, graph().plotStyle(plot)->lineWidth);
}

TEST_F(MeasureDisplayTest, MarkedPointsGiveARedRunThatSharesItsBoundaryPoints) {
    auto points = scan(529);
    for (int i = 100; i <= 120; ++i) points[i].flags = CON_POINT_MARKED;
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    measurePage().updateMeasureDisplay();
    // A run is stored under the index of the point that ends it, the first one of the other
    // colour, and the last run under 0. Points 0 to 100 make 101 yellow ones in slot 100, points
    // 100 to 121 make 22 red ones in slot 121, and points 121 to 528 make 408 yellow ones in slot
    // 0. Points 100 and 121 belong to two runs each, which leaves no gap in the line.
    ASSERT_EQ((std::vector<int>{0, 100, 121}), drawnRuns());
    const struct {
        int at;
        std::size_t points;
        unsigned colour;
    } runs[] = {{100, 101, 0xFFFF00}, {121, 22, 0xFF0000}, {0, 408, 0xFFFF00}};
    for (const auto& r : runs) {
        const int plot = measurePeer().measure_plot_handles[r.at];
        EXPECT_EQ(r.points, graph().plotData(plot).size()) << r.at;
        EXPECT_EQ(r.colour, graph().plotStyle(plot)->color) << r.at;
    }
    // The next frame replaces the drawing completely.
    const int before = graph().plotCount();
    dropFrames();
    auto plain = scan(529);
    measure_func(plain.data(), 529, 0, 528, 1, nullptr, 0);
    measurePage().updateMeasureDisplay();
    EXPECT_EQ((std::vector<int>{0}), drawnRuns());
    // Three runs gave way to one, so the graph holds two plots fewer. Clearing the handles without
    // deleting the plots would leave the count too high.
    EXPECT_EQ(before - 2, graph().plotCount());
}

TEST_F(MeasureDisplayTest, InvertedGraphColoursDrawUnmarkedRunsDarkerYellow) {
    hmiApplyGraphColours(true);
    auto points = scan(529);
    points[3].flags = CON_POINT_MARKED;
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    measurePage().updateMeasureDisplay();
    // With only point 3 marked the runs are 0 to 3 in slot 3, 3 to 4 in slot 4 and 4 to 528 in
    // slot 0. Slot 0 is therefore an unmarked run and slot 4 the red one, which keeps its colour
    // when the graph is inverted.
    EXPECT_EQ(0xFFDD00u, graph().plotStyle(measurePeer().measure_plot_handles[0])->color);
    EXPECT_EQ(0xFF0000u, graph().plotStyle(measurePeer().measure_plot_handles[4])->color);
}

TEST_F(MeasureDisplayTest, OnlyTheMeasuredRangeIsDrawnAndNothingWithoutAnActiveField) {
    auto points = scan(529);
    measure_func(points.data(), 529, 200, 300, 1, nullptr, 0);
    measurePage().updateMeasureDisplay();
    ASSERT_EQ((std::vector<int>{0}), drawnRuns());
    // Both ends of the range count: 200 to 300 is 101 points. The run is in slot 0 although it
    // starts at point 200, because it is the last one.
    EXPECT_EQ(101u, graph().plotData(measurePeer().measure_plot_handles[0]).size());

    // Without an active field the old drawing stays.
    const int active = framePages().protect->activeFieldIndex();
    framePages().protect->forgetActiveField();
    const int old = measurePeer().measure_plot_handles[0];
    measurePage().updateMeasureDisplay();
    EXPECT_EQ(old, measurePeer().measure_plot_handles[0]);
    framePages().protect->selectActiveField(active);

    // A free mailbox belongs to the callback: nothing is read or drawn.
    dropFrames();
    measurePage().updateMeasureDisplay();
    EXPECT_EQ(old, measurePeer().measure_plot_handles[0]);
    measurePage().deleteMeasureDisplay();
    // Deleting has to do both: set the handles back to 0 and remove the plot from the graph.
    EXPECT_TRUE(drawnRuns().empty());
    EXPECT_FALSE(graph().hasPlot(old));
}

TEST_F(MeasureDisplayTest, TheMotionTableShowsTheRowAnglesAndTheMotionState) {
    endStartPhase();
    auto points = scan(529);
    // Three rows of five values. The first value of a row is an angle index counted from 1, so 5
    // is shown as 4 and 150 as 149, while 0 stays at index 0 and does not become -1. The fifth
    // value of row 1 is also the motion state, here 10, shown as 0A.
    const std::uint32_t motion[15] = {5,   11, 12, 13, 10,   // row 1: index 4; state 0x0A
                                      0,   21, 22, 23, 24,   // row 2: index 0
                                      150, 31, 32, 33, 34};  // row 3: index 149
    measure_func(points.data(), 529, 0, 528, 1, motion, 15);
    measurePage().updateMotionData();
    ASSERT_TRUE(visible(PANEL_MAIN_MOTION_TABLE));
    ASSERT_TRUE(visible(PANEL_MAIN_MOTION_STATE));
    char expected[64];
    // The index is padded with two blanks for each digit it has fewer than three: six blanks
    // before [4], two before [149]. The degree sign is compared as UTF-8, since rowLabel()
    // converts the header text with toStdString().
    std::snprintf(expected, sizeof expected, "%.2f\u00b0      [4] ",
                  conGetAngleFromIndexForDisplay(4));
    EXPECT_EQ(expected, rowLabel(1));
    std::snprintf(expected, sizeof expected, "%.2f\u00b0      [0] ",
                  conGetAngleFromIndexForDisplay(0));
    EXPECT_EQ(expected, rowLabel(2));
    std::snprintf(expected, sizeof expected, "%.2f\u00b0  [149] ",
                  conGetAngleFromIndexForDisplay(149));
    EXPECT_EQ(expected, rowLabel(3));
    std::string cell;
    // The first value of a row goes into its label, so column 4 of row 3 holds the fifth value,
    // motion[14] = 34.
    uiGetTableCellVal(session().panelMain, PANEL_MAIN_MOTION_TABLE, 3, 4, &cell);
    EXPECT_EQ("34", cell);
    // No text for the state 0A: the id itself.
    EXPECT_EQ("0A", text(PANEL_MAIN_MOTION_STATE));

    dropFrames();
    std::uint32_t known[15] = {};
    // State 1 has a text in the language in use, so that text is shown instead of the id 01.
    known[4] = 1;
    measure_func(points.data(), 529, 0, 528, 1, known, 15);
    measurePage().updateMotionData();
    EXPECT_EQ("Driving in speed range 1", text(PANEL_MAIN_MOTION_STATE));

    // A frame without motion values hides both.
    dropFrames();
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    measurePage().updateMotionData();
    EXPECT_FALSE(visible(PANEL_MAIN_MOTION_TABLE));
    EXPECT_FALSE(visible(PANEL_MAIN_MOTION_STATE));

    // So does another sheet.
    dropFrames();
    measure_func(points.data(), 529, 0, 528, 1, motion, 15);
    measurePage().updateMotionData();
    ASSERT_TRUE(visible(PANEL_MAIN_MOTION_TABLE));
    // The frame with motion values stays as it was; the change of sheet alone must hide the table
    // at the next update.
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleConfig, 1);
    measurePage().updateMotionData();
    EXPECT_FALSE(visible(PANEL_MAIN_MOTION_TABLE));
}

TEST_F(MeasureDisplayTest, CursorReadOutsShowThePointWithTheirUnits) {
    measurePage().setStartValues(0.0, 0.0, 0, 0);
    EXPECT_EQ("0.000 m", text(PANEL_MAIN_X_START));
    EXPECT_EQ("0.000 m", text(PANEL_MAIN_Y_START));
    // The read-outs carry the degree sign as the single byte B0, unlike the row labels of the
    // motion table, which are compared as UTF-8. At the origin the angle reads 0.00.
    EXPECT_EQ("0.00 \xb0", text(PANEL_MAIN_ANG_START));
    EXPECT_EQ("0.000 m", text(PANEL_MAIN_RAD_START));

    // A third argument of 1 keeps x and y but empties angle and radius.
    measurePage().setStopValues(1.0, 2.0, 1, 0);
    EXPECT_EQ("1.000 m", text(PANEL_MAIN_X_END));
    EXPECT_EQ("2.000 m", text(PANEL_MAIN_Y_END));
    EXPECT_EQ("", text(PANEL_MAIN_ANG_END));
    EXPECT_EQ("", text(PANEL_MAIN_RAD_END));

    // Straight ahead, 3 m: angle 90 degrees, radius 3 m.
    measurePage().setStopValues(0.0, 3.0, 0, 0);
    EXPECT_EQ("90.00 \xb0", text(PANEL_MAIN_ANG_END));
    EXPECT_EQ("3.000 m", text(PANEL_MAIN_RAD_END));
    // The same point as before, but a fourth argument of 1 empties the read-outs, x as well as
    // radius. Text left from the previous call would show here.
    measurePage().setStopValues(0.0, 3.0, 0, 1);
    EXPECT_EQ("", text(PANEL_MAIN_X_END));
    EXPECT_EQ("", text(PANEL_MAIN_RAD_END));
}

// The read-outs write their numbers as the language in use does: in German with the decimal
// comma; in either language the unit stands one blank after the number. With
// VQ4_SCREENSHOT_DIR set, a picture of the window with long read-outs is saved there.
TEST_F(MeasureDisplayTest, CursorReadOutsWriteNumbersAsTheLanguageDoes) {
    const std::string config = programDirectory() + "/config_files";
    const struct {
        const char* file;
        const char* x;
        const char* radius;
        const char* angle;
    } cases[] = {
        {"vq4language_english.cfg", "0.000 m", "4.176 m", "90.00 \xb0"},
        {"vq4language_german.cfg", "0,000 m", "4,176 m", "90,00 \xb0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(0, langReadFromFile((config + "/" + c.file).c_str()));
        // With x at 0 the radius equals y and the angle is 90 degrees, so one expected text serves
        // both the y and the radius read-out.
        measurePage().setStopValues(0.0, 4.176, 0, 0);
        EXPECT_EQ(c.x, text(PANEL_MAIN_X_END));
        EXPECT_EQ(c.radius, text(PANEL_MAIN_Y_END));
        EXPECT_EQ(c.radius, text(PANEL_MAIN_RAD_END));
        EXPECT_EQ(c.angle, text(PANEL_MAIN_ANG_END));
        // Runs only with the variable set and checks nothing. The name of the language file goes
        // into the picture's name, so each language keeps its own picture.
        if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR")) {
            measurePage().setStartValues(-12.345, 15.0, 0, 0);
            uiProcessDrawEvents();
            uiGetPanelWidget(session().panelMain)
                ->grab()
                .save(QString("%1/main_readouts_%2.png").arg(dir, c.file));
        }
    }
}

TEST_F(MeasureDisplayTest, TheDragPanRequestColoursTheGraphCursor) {
    // The request and the colour of cursor 1 change together: red while dragging is requested,
    // blue again after the reset.
    measurePage().funcSetSlideGraph();
    EXPECT_TRUE(measurePage().slideRequested());
    EXPECT_EQ(0xFF0000u, graph().cursorStyle(1)->color);
    measurePage().funcResetSlideGraph();
    EXPECT_FALSE(measurePage().slideRequested());
    EXPECT_EQ(0x0000FFu, graph().cursorStyle(1)->color);
}

// The page's timer callbacks and command rows carry the page of the pass as their data, and run
// only on it: without it they do nothing.
TEST_F(MeasureDisplayTest, ThePagesCallbacksRunOnlyOnThePageTheyAreBoundTo) {
    MeasurePage* const page = framePages().measure.get();
    EXPECT_EQ(page, uiCallbackDataOf("MeasureTimerCallback", nullptr));
    for (const int item : {MENU_MAIN_OPTIONS_SHOW_PA, MENU_MAIN_OPTIONS_PC_CONFIG_190})
        EXPECT_EQ(page, cmdOwnerOf(*cmdFind(item))) << item;

    const UiCallbackFn tick = uiFindCallback("MeasureTimerCallback");
    ASSERT_NE(nullptr, tick);
    auto points = scan(529);
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    // The data pointer is null, so the callback must return before it touches the mailbox: the
    // frame is still waiting and nothing is drawn.
    tick(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_EVENT_TIMER_TICK, nullptr, 0, 0);
    EXPECT_TRUE(frameWaiting());
    EXPECT_TRUE(drawnRuns().empty());
    // Given its page, one tick takes the waiting frame and draws it.
    tick(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_EVENT_TIMER_TICK, page, 0, 0);
    EXPECT_FALSE(frameWaiting());
    EXPECT_EQ((std::vector<int>{0}), drawnRuns());

    // A pass inside this one has them run on its own page while it lasts, then gives them back.
    const CommandRow* row = cmdFind(MENU_MAIN_OPTIONS_PC_CONFIG_190);
    {
        // Lives only to the end of this block. Its destruction is what gives the callback and the
        // command row back to the outer page.
        const auto inner = std::make_unique<ProgramSession>();
        MeasurePage* const innerPage = framePages().measure.get();
        EXPECT_EQ(innerPage, uiCallbackDataOf("MeasureTimerCallback", nullptr));
        EXPECT_EQ(innerPage, cmdOwnerOf(*row));
    }
    EXPECT_EQ(page, uiCallbackDataOf("MeasureTimerCallback", nullptr));
    EXPECT_EQ(page, cmdOwnerOf(*row));

    // The 190 option's item: the library's option changes only when the item runs on its page.
    ASSERT_EQ(0, initStsInterfaceDLL(nullptr));
    endStartPhase();
    // Option and menu mark start out agreeing, because the item switches between on and off.
    stsSet190SF(1);
    uiSetMenuBarAttribute(uiGetPanelMenuBar(session().panelMain), MENU_MAIN_OPTIONS_PC_CONFIG_190,
                          UI_ATTR_CHECKED, 1);
    // Without its page the handler leaves the option at 1; the next call, with the owner as data,
    // switches it to 0.
    row->handler(session().panelMain, row->id, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, stsGet190SF());
    row->handler(session().panelMain, row->id, UI_EVENT_COMMIT, cmdOwnerOf(*row), 0, 0);
    EXPECT_EQ(0, stsGet190SF());
    doneStsInterfaceDLL();
}

TEST_F(MeasureDisplayTest, TogglingThe190FieldOptionTwiceRestoresOptionMarkAndSetting) {
    ASSERT_EQ(0, initStsInterfaceDLL(nullptr));
    endStartPhase();
    const int bar = uiGetPanelMenuBar(session().panelMain);
    stsSet190SF(1);
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_190, UI_ATTR_CHECKED, 1);
    // The stored setting is the third place that has to follow, after the library's option and the
    // menu mark.
    pcCfgWriteIntParameter("use-190-sf", 1);
    // Puts the three places into one text: option, mark, setting. All on reads 1x1 and all off
    // 0-0; a setting that could not be read keeps its -1 and shows at once.
    auto state = [&] {
        int setting = -1;
        pcCfgReadIntParameter("use-190-sf", &setting);
        return std::to_string(stsGet190SF()) +
               (checked(MENU_MAIN_OPTIONS_PC_CONFIG_190) ? "x" : "-") + std::to_string(setting);
    };
    EXPECT_EQ("1x1", state());
    // Called directly on the page, so the null data pointer plays no part here, unlike a call
    // through the command row.
    measurePage().SF190Callback(session().panelMain, MENU_MAIN_OPTIONS_PC_CONFIG_190,
                                UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ("0-0", state());
    measurePage().SF190Callback(session().panelMain, MENU_MAIN_OPTIONS_PC_CONFIG_190,
                                UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ("1x1", state());
    doneStsInterfaceDLL();
    // Without the status module nothing is changed or stored.
    measurePage().SF190Callback(session().panelMain, MENU_MAIN_OPTIONS_PC_CONFIG_190,
                                UI_EVENT_COMMIT, nullptr, 0, 0);
    // Mark and setting must both still be on, as the second toggle left them. Changing one without
    // the other would make the menu disagree with the stored setting.
    EXPECT_TRUE(checked(MENU_MAIN_OPTIONS_PC_CONFIG_190));
    int setting = -1;
    pcCfgReadIntParameter("use-190-sf", &setting);
    EXPECT_EQ(1, setting);
}

}  // namespace
