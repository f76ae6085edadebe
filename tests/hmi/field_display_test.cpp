// The protective fields on the main graph: a field's plot and its reference-contour stretches,
// the stretches remembered across a rebuilt contour, the fields read from and stored into the
// configuration, the redraw after a new configuration, the couple texts and selections, the
// scanner's selected fields and the minimum-distance sector.

#include "app/field_display.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/cyclic.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/configuration/vq_config.h"
#include "plot/plot_widget.h"
#include "protect_page_peer.h"
#include "status_fake.h"
#include "ui/ui.h"

using namespace hmitest;

namespace {

// The tests name contour points by index, while the marking and drawing functions take angles.
// Going through the library's own conversion keeps both in step.
double angleAt(int index) {
    return conGetAngleFromIndexForDisplay(index);
}

// Fixture for the tests that need the main panel and its graph. The tests prepare contours in the
// library's areas, let the page draw them, then read back plots, handles and record fields. Status
// and configuration answers come from the fake, so a test can make a read, a write or a dialog
// fail at will.
class FieldDisplayTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        // A fatal failure in the base set-up only returns from that function. Without this check
        // the lines below would go on with a panel that may not exist.
        if (HasFatalFailure()) return;
        // The status timer is switched off so that no cyclic update changes plots or read counts
        // between two steps of a test.
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        fake.install();
        // A zeroed entry counts as "nothing remembered". Clearing the whole table lets a test
        // count remembered stretches, or use a field's row as an empty one, without regard to what
        // ran before.
        std::memset(protectPeer().refcont_memory, 0, sizeof protectPeer().refcont_memory);
    }
    vq4::plot::PlotWidget& graph() const { return *hmiMainGraph(); }
    // Area number of a field in the form the contour library takes. The record holds it in another
    // type, hence the cast.
    std::uint32_t area(int field) const {
        return static_cast<std::uint32_t>(framePages().protect->field(field).area);
    }
    // A circle of radius r (m) with the reference contour over the index ranges given.
    void makeField(int field, double r, const std::vector<std::pair<int, int>>& refcont = {}) {
        // ASSERT needs a function returning void, and a failure here leaves only this helper, not
        // the calling test. Index pairs include both ends, so {100, 110} marks 11 points.
        ASSERT_EQ(0, conMakeCircleContour(area(field), r, r));
        for (auto [first, last] : refcont)
            ASSERT_EQ(0, conRefcontSegment(area(field), angleAt(first), angleAt(last)));
    }
    // Start indices of the reference stretches now drawn, in ascending order. A stretch keeps its
    // plot handle in the slot of its first point and 0 means no plot, so a stretch over 100 to 110
    // shows up as 100 alone.
    std::vector<int> stretchesAt() const {
        std::vector<int> at;
        for (int i = 0; i < kFieldRecords; ++i)
            if (protectPeer().refcont_plot_handles[i] != 0) at.push_back(i);
        return at;
    }
    std::size_t pointsOf(int plot) const { return graph().plotData(plot).size(); }
    unsigned colourOf(int plot) const { return graph().plotStyle(plot)->color; }
    // Position in the graph's list of handles, where a later position lies further on top. A
    // handle that is not in the list gives the length of the list, a value above that of every
    // plot present.
    int zOrder(int plot) const {
        const auto handles = graph().plotHandles();
        return static_cast<int>(std::find(handles.begin(), handles.end(), plot) - handles.begin());
    }
    std::string text(int ctrl) const {
        std::string value;
        uiGetCtrlVal(session().panelMain, ctrl, &value);
        return value;
    }
    // Indices of the fields flagged visible in their records. This looks at the flag only, not at
    // whether a plot exists.
    std::vector<int> visibleFields() const {
        std::vector<int> v;
        for (int i = 0; i < kProtectedAreaCount; ++i)
            if (framePages().protect->field(i).visible) v.push_back(i);
        return v;
    }
    // A field whose configuration read gives what the test prepared in its area.
    void keepPreparedContours() {
        // The answer 1 reports a successful read, and the callback writes nothing into the area,
        // so the contour from makeField is what gets drawn.
        fake.contour = [](int, std::uint32_t) { return 1; };
    }

    // Stands in for the status and configuration layer: it hands out the answers set by a test and
    // records calls for checking afterwards.
    FakeStatusLayer fake;
};

// ---- a field's plot and its reference contour ----------------------------------------------

TEST_F(FieldDisplayTest, AFieldIsOneClosedPlotFromTheScannerAlongTheContourAndBack) {
    makeField(0, 2.0);
    // A reference to the live record, not a copy, because drawing writes the new handle back
    // through the pointer to its plot member.
    ProtectedAreaRecord& r = protectPeer().ProtectedAreaStruct[0];
    ASSERT_EQ(0, protectPage().funcDrawGivenContour(r.area, &r.plot, 0x123456, r.startAngle,
                                                    r.stopAngle, 0));
    ASSERT_NE(0, r.plot);
    const auto points = graph().plotData(r.plot);
    // The contour has 529 points, indices 0 to 528, and the scanner's position at the origin is
    // added before and after them: 1 + 529 + 1 = 531.
    ASSERT_EQ(531u, points.size());
    EXPECT_EQ(QPointF(0, 0), points.front());
    EXPECT_EQ(QPointF(0, 0), points.back());
    // The leading origin shifts the contour by one, so plot point 265 is contour point 264, the
    // middle of 0 to 528. Its distance from the origin must be the radius.
    EXPECT_NEAR(2.0, std::hypot(points[265].x(), points[265].y()), 1e-3);
    EXPECT_EQ(0x123456u, colourOf(r.plot));
    EXPECT_EQ(2, graph().plotStyle(r.plot)->lineWidth);
    EXPECT_EQ(vq4::plot::PointStyle::None, graph().plotStyle(r.plot)->pointStyle);

    // Drawn again in point style, the old plot is replaced.
    const int old = r.plot;
    // The last argument selects the point style: 0 gave a plain line above, 1 gives solid squares.
    ASSERT_EQ(0, protectPage().funcDrawGivenContour(r.area, &r.plot, 0x123456, r.startAngle,
                                                    r.stopAngle, 1));
    EXPECT_FALSE(graph().hasPlot(old));
    EXPECT_EQ(vq4::plot::PointStyle::SolidSquare, graph().plotStyle(r.plot)->pointStyle);

    // A field that cannot be read keeps no plot.
    int plot = r.plot;
    // The call works on a local copy of the handle. It zeroes that copy, while the record still
    // holds the old number, which the last check needs to show that the plot itself has gone.
    EXPECT_LT(protectPage().funcDrawGivenContour(99999, &plot, 0, r.startAngle, r.stopAngle, 0), 0);
    EXPECT_EQ(0, plot);
    EXPECT_FALSE(graph().hasPlot(r.plot));
}

TEST_F(FieldDisplayTest, ReferenceContourStretchesAreDrawnEachAsItsOwnBluePlot) {
    const struct {
        const char* name;
        // First and last index of each marked stretch, both included.
        std::vector<std::pair<int, int>> marked;
        // Slots expected to hold a handle, which are the first indices of the stretches.
        std::vector<int> at;
        // Expected plot sizes, last - first + 1: {500, 528} gives 29 and {112, 120} gives 9. In
        // the case with two stretches, the unmarked point 111 alone is enough to split them.
        std::vector<std::size_t> points;
    } cases[] = {
        {"none", {}, {}, {}},
        {"single point", {{50, 50}}, {50}, {1}},
        {"to the last point", {{500, 528}}, {500}, {29}},
        {"two separated by one point", {{100, 110}, {112, 120}}, {100, 112}, {11, 9}},
        {"whole field", {{0, 528}}, {0}, {529}},
    };
    const ProtectedAreaRecord& r = framePages().protect->field(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one area, so it is emptied first and each case sees only its own marks.
        ASSERT_EQ(0, conResetConArea(area(0)));
        makeField(0, 2.0, c.marked);
        ASSERT_EQ(0, protectPage().funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0));
        // Comparing the whole list also shows that stretches of the previous case were removed. It
        // has to be an ASSERT, as the loop below looks up plots in exactly these slots.
        ASSERT_EQ(c.at, stretchesAt());
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            const int plot = protectPeer().refcont_plot_handles[c.at[i]];
            EXPECT_EQ(c.points[i], pointsOf(plot));
            EXPECT_EQ(0x0000FFu, colourOf(plot));
            EXPECT_EQ(vq4::plot::PointStyle::SolidCircle, graph().plotStyle(plot)->pointStyle);
            EXPECT_EQ(2, graph().plotStyle(plot)->lineWidth);
        }
    }
}

// The stretch handles form one table shared by the fields, unlike the contour plot, whose handle
// sits in each field's record. Drawing the reference of field 2 therefore replaces that of field
// 0.
TEST_F(FieldDisplayTest, OneFieldsReferenceContourAtATimeAndHidingLeavesIt) {
    makeField(0, 2.0, {{10, 20}});
    makeField(2, 3.0, {{300, 310}});
    ProtectedAreaRecord& a = protectPeer().ProtectedAreaStruct[0];
    ProtectedAreaRecord& b = protectPeer().ProtectedAreaStruct[2];
    ASSERT_EQ(0, protectPage().funcDrawRefcontContour(a.area, a.startAngle, a.stopAngle, 0));
    // The handle is saved now because the next draw clears slot 10, and the test must still ask
    // the graph about the old plot.
    const int first = protectPeer().refcont_plot_handles[10];
    ASSERT_EQ(0, protectPage().funcDrawRefcontContour(b.area, b.startAngle, b.stopAngle, 1));
    EXPECT_EQ((std::vector<int>{300}), stretchesAt());
    EXPECT_FALSE(graph().hasPlot(first));
    EXPECT_EQ(vq4::plot::PointStyle::SolidSquare,
              graph().plotStyle(protectPeer().refcont_plot_handles[300])->pointStyle);

    // A failed read leaves the stretches drawn before.
    EXPECT_LT(protectPage().funcDrawRefcontContour(99999, 0.0, 0.0, 0), 0);
    EXPECT_EQ((std::vector<int>{300}), stretchesAt());

    protectPage().funcDrawGivenContour(b.area, &b.plot, 1, b.startAngle, b.stopAngle, 0);
    // Hiding goes by field number and affects the field's own contour plot. The reference
    // stretches need deleteRefcontContour.
    protectPage().funcHideGivenContour(2);
    EXPECT_EQ(0, b.plot);
    EXPECT_EQ((std::vector<int>{300}), stretchesAt());
    protectPage().deleteRefcontContour();
    EXPECT_TRUE(stretchesAt().empty());
}

// Follows marks through a rebuild: memorize, reset the area, make a new contour, supply, draw.
// Memorizing has to come before the reset, since the marks live in the area and are lost with it.
TEST_F(FieldDisplayTest, RememberedStretchesAreMarkedAgainByAngleOnARebuiltContour) {
    makeField(0, 2.0, {{40, 60}, {200, 200}});
    const ProtectedAreaRecord& r = framePages().protect->field(0);
    ASSERT_EQ(0, protectPage().funcMemorizeRefcontFlags(r.area, r.startAngle, r.stopAngle, 0));
    // The memory has a row per field and, like the plot handles, files a stretch under its first
    // index. The flag value 64 marks an entry in use.
    EXPECT_EQ(64, protectPeer().refcont_memory[0][40].flag);
    EXPECT_NEAR(angleAt(40), double(protectPeer().refcont_memory[0][40].first.angle), 1e-9);
    EXPECT_NEAR(angleAt(60), double(protectPeer().refcont_memory[0][40].last.angle), 1e-9);
    EXPECT_NEAR(angleAt(200), double(protectPeer().refcont_memory[0][200].first.angle), 1e-9);
    // A stretch of a single point is stored with the same angle at both ends.
    EXPECT_NEAR(angleAt(200), double(protectPeer().refcont_memory[0][200].last.angle), 1e-9);
    const int remembered = static_cast<int>(std::count_if(
        std::begin(protectPeer().refcont_memory[0]), std::end(protectPeer().refcont_memory[0]),
        [](const RefcontRun& run) { return run.flag == 64; }));
    // Only the entries at 40 and 200 are in use; the points 41 to 60 inside the first stretch get
    // no entry of their own.
    EXPECT_EQ(2, remembered);

    // A new contour has lost the marks; supplying the memory sets them again.
    ASSERT_EQ(0, conResetConArea(area(0)));
    // The new radius differs from the old 2.0 m on purpose: the marks must come back by angle,
    // whatever the distance of the points.
    makeField(0, 3.5);
    ASSERT_EQ(0, protectPage().funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0));
    EXPECT_TRUE(stretchesAt().empty());
    EXPECT_EQ(0, protectPage().funcSupplyRefcontFlags(r.area, 0));
    ASSERT_EQ(0, protectPage().funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0));
    EXPECT_EQ((std::vector<int>{40, 200}), stretchesAt());
    // Indices 40 to 60 inclusive are 21 points, so the end angle was restored as exactly as the
    // start.
    EXPECT_EQ(21u, pointsOf(protectPeer().refcont_plot_handles[40]));

    // Remembering another field leaves this memory alone; an empty memory marks nothing.
    makeField(2, 2.0);
    // The last argument picks the row of the memory. Field 2 writes to row 2, so the entries in
    // row 0 must survive.
    ASSERT_EQ(
        0, protectPage().funcMemorizeRefcontFlags(framePages().protect->field(2).area, 0, 0, 2));
    EXPECT_EQ(64, protectPeer().refcont_memory[0][40].flag);
    ASSERT_EQ(0, conResetConArea(area(4)));
    makeField(4, 2.0);
    // Row 4 is still as SetUp zeroed it. Supplying from an empty row is no error: it returns 0 and
    // sets no mark.
    EXPECT_EQ(0, protectPage().funcSupplyRefcontFlags(framePages().protect->field(4).area, 4));
    const ProtectedAreaRecord& other = framePages().protect->field(4);
    ASSERT_EQ(
        0, protectPage().funcDrawRefcontContour(other.area, other.startAngle, other.stopAngle, 0));
    EXPECT_TRUE(stretchesAt().empty());
    // A failed read keeps the memory.
    EXPECT_LT(protectPage().funcMemorizeRefcontFlags(99999, 0, 0, 0), 0);
    EXPECT_EQ(64, protectPeer().refcont_memory[0][40].flag);
}

// ---- fields from and into the configuration ---------------------------------------------

TEST_F(FieldDisplayTest, ShowingAFieldDrawsItInTheColourOfItsCoupleAndAPsfWithItsReference) {
    // The argument is a field index, not a couple number: 5 selects the couple of fields 4 and 5.
    // Field 4 is thus drawn in its active colour below and field 6 in its inactive one.
    funcSetAndShowActualAreaCouple(5);
    keepPreparedContours();
    makeField(4, 2.0, {{100, 120}});
    makeField(6, 2.5, {{300, 320}});
    makeField(5, 3.0);
    // The result is that of the configuration read: 1 for a field read and drawn, 0 for one not
    // given, and a negative code passed on unchanged.
    EXPECT_EQ(1, protectPage().funcShowProtectedArea(4));
    EXPECT_EQ(static_cast<unsigned>(framePages().protect->field(4).color),
              colourOf(framePages().protect->field(4).plot));
    EXPECT_EQ((std::vector<int>{100}), stretchesAt());
    EXPECT_EQ(1, protectPage().funcShowProtectedArea(6));
    EXPECT_EQ(static_cast<unsigned>(framePages().protect->field(6).inactiveColor),
              colourOf(framePages().protect->field(6).plot));
    EXPECT_EQ((std::vector<int>{300}), stretchesAt());
    // An OSF draws no reference contour.
    EXPECT_EQ(1, protectPage().funcShowProtectedArea(5));
    // The stretch at 300 still belongs to field 6. Showing the OSF neither draws a reference nor
    // removes the one on the graph.
    EXPECT_EQ((std::vector<int>{300}), stretchesAt());

    // A field the configuration does not give keeps its old plot.
    const int old = framePages().protect->field(6).plot;
    fake.contour = [](int, std::uint32_t) { return 0; };
    EXPECT_EQ(0, protectPage().funcShowProtectedArea(6));
    EXPECT_EQ(old, framePages().protect->field(6).plot);
    EXPECT_TRUE(graph().hasPlot(old));
    fake.contour = [](int, std::uint32_t) { return -4; };
    EXPECT_EQ(-4, protectPage().funcShowProtectedArea(6));
}

TEST_F(FieldDisplayTest, AStoredFieldIsWrittenReadBackAndDrawnInItsActiveColour) {
    funcSetAndShowActualAreaCouple(0);
    makeField(8, 2.0);
    EXPECT_EQ(0, protectPage().funcStoreDefinedProtectedArea(8));
    EXPECT_EQ((std::vector<int>{8}), fake.contourWrites);
    EXPECT_EQ(static_cast<unsigned>(framePages().protect->field(8).color),
              colourOf(framePages().protect->field(8).plot));
    // What is drawn is what the configuration holds (the fake gives a circle of 3 m).
    const auto points = graph().plotData(framePages().protect->field(8).plot);
    // The prepared contour had a radius of 2 m, but the fake answers a read with 1.0 + 0.25 *
    // field, which is 3 m for field 8. A plot at 3 m proves that the read-back was drawn.
    EXPECT_NEAR(1.0 + 0.25 * 8, std::hypot(points[265].x(), points[265].y()), 1e-3);

    // Refused (0) counts as not written, as a negative code does; so does a refused read-back.
    for (int refused : {-1, 0}) {
        // Replaces the write itself, so the store ends before any read-back and reports -1 for
        // either kind of refusal.
        hmiLibrary().configuration.setContour = [refused](const char*, int, std::uint32_t) {
            return refused;
        };
        EXPECT_EQ(-1, protectPage().funcStoreDefinedProtectedArea(8)) << refused;
    }
    // Now the write succeeds and only the read-back is refused, which has its own result, -2.
    hmiLibrary().configuration.setContour = [](const char*, int, std::uint32_t) { return 1; };
    for (int refused : {-3, 0}) {
        fake.contour = [refused](int, std::uint32_t) { return refused; };
        EXPECT_EQ(-2, protectPage().funcStoreDefinedProtectedArea(8)) << refused;
    }
}

TEST_F(FieldDisplayTest, ANewConfigurationIsDrawnWithTheActiveFieldOnTopAndTheRequestCleared) {
    // Making a PSF's couple visible brings in its OSF too: 0, 4 and 10 lead to the six plots 0, 1,
    // 4, 5, 10 and 11.
    for (int i : {0, 4, 10}) framePages().protect->setCoupleVisible(i, true);
    framePages().protect->selectActiveField(5);
    session().diag_min_sf_distance = 300;
    protectPage().funcLoadAndDisplaySFArea();
    EXPECT_EQ(1, fake.resetDisplaySF);
    std::vector<int> drawn;
    for (int i = 0; i < kProtectedAreaCount; ++i)
        if (framePages().protect->field(i).plot != 0) drawn.push_back(i);
    EXPECT_EQ((std::vector<int>{0, 1, 4, 5, 10, 11}), drawn);
    const int top = zOrder(framePages().protect->field(5).plot);
    for (int i : {0, 1, 4, 10, 11})
        EXPECT_LT(zOrder(framePages().protect->field(i).plot), top) << i;
    EXPECT_LT(zOrder(framePages().protect->field(4).plot), top);
    // The stacking has three levels: active field 5 on top, its partner 4 directly relevant below
    // it, then the other couples, here represented by field 11.
    EXPECT_GT(zOrder(framePages().protect->field(4).plot),
              zOrder(framePages().protect->field(11).plot));
    EXPECT_NE(0, fieldDisplayState().min_sf_arc_plot);

    // Invalid data: nothing is drawn and the request stays.
    for (int i = 0; i < kProtectedAreaCount; ++i) protectPage().funcHideGivenContour(i);
    fake.cfgValid = 0;
    protectPage().funcLoadAndDisplaySFArea();
    // The count is still the 1 of the first load, so no second reset of the request was sent.
    EXPECT_EQ(1, fake.resetDisplaySF);
    for (int i = 0; i < kProtectedAreaCount; ++i)
        EXPECT_EQ(0, framePages().protect->field(i).plot);
}

TEST_F(FieldDisplayTest, DrawingAllFieldsPutsTheActiveCoupleOnTopAndRemovesHiddenOnes) {
    for (int i = 0; i < kProtectedAreaCount; i += 2)
        framePages().protect->setCoupleVisible(i, true);
    // Again a field index: 2 makes fields 2 and 3 the active couple. Within it the PSF lies above
    // the OSF, and both lie above every other field.
    funcSetAndShowActualAreaCouple(2);
    funcDrawAllProtectedAreas();
    const int psf = zOrder(framePages().protect->field(2).plot);
    const int osf = zOrder(framePages().protect->field(3).plot);
    EXPECT_GT(psf, osf);
    for (int i = 0; i < kProtectedAreaCount; ++i)
        if (i != 2 && i != 3) {
            EXPECT_LT(zOrder(framePages().protect->field(i).plot), osf) << i;
        }
    framePages().protect->setCoupleVisible(12, false);
    funcDrawAllProtectedAreas();
    EXPECT_EQ(0, framePages().protect->field(12).plot);
    EXPECT_EQ(0, framePages().protect->field(13).plot);
}

// Each word packs two numbers as high * 256 + low. Time 2310 is 9 * 256 + 6, giving 09:06; date
// 1036 is 4 * 256 + 12, giving 12.04. The year is taken as it stands. Text that is no number
// counts as 0, and a year of 0 is printed as a single digit without padding.
TEST_F(FieldDisplayTest, DateStringsOfTheStoredWords) {
    const struct {
        const char *time, *date, *year, *expected;
    } cases[] = {{"2310", "1036", "2003", "12.04.2003 09:06"},
                 {"0", "0", "2000", "00.00.2000 00:00"},
                 {"x", "", "y", "00.00.0 00:00"},
                 {"5898", "3103", "1999", "31.12.1999 23:10"}};
    for (const auto& c : cases) {
        char out[28];
        funcCreateDateString(c.time, c.date, c.year, out);
        EXPECT_STREQ(c.expected, out);
    }
}

// ---- couples, selections and the minimum-distance sector ----------------------------------

TEST_F(FieldDisplayTest, TheCoupleListNamesTheShownCouples) {
    framePages().protect->markAllFieldsHidden();
    funcSetSFCoupleString();
    EXPECT_EQ("", text(PANEL_MAIN_COUPLES));
    // Only the PSF of a couple counts.
    for (int c : {0, 2, 6}) protectPeer().ProtectedAreaStruct[2 * c].visible = 1;
    funcSetSFCoupleString();
    EXPECT_EQ("1, 3, 7", text(PANEL_MAIN_COUPLES));
}

// The scanner counts couples from 1, so selection a leads to field 2 * (a - 1): 2 gives field 2
// and 7 gives field 12. The second selection b appears in the text only. With nothing selected the
// text is empty and the first couple is shown.
TEST_F(FieldDisplayTest, TheScannersSelectionDecidesTheCoupleShownOnTheMeasureSheet) {
    const struct {
        unsigned short a, b;
        const char* text;
        std::vector<int> visible;
        int active;
    } cases[] = {{2, 0, "2", {2, 3}, 2},
                 {0, 0, "", {0, 1}, 0},
                 {7, 3, "7, 3", {12, 13}, 12},
                 {8, 0, "8", {12, 13}, 12}};  // beyond the couples: no record selected
    // The order of the cases matters: 8 would lead to field 14, beyond the records, so fields 12
    // and 13 from the case before it stay shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fake.selectedA = c.a;
        fake.selectedB = c.b;
        funcSetActiveSFString();
        EXPECT_EQ(c.text, text(PANEL_MAIN_ACTIVE_SF));
        EXPECT_EQ(c.visible, visibleFields());
        EXPECT_EQ(c.active, framePages().protect->activeFieldIndex());
        // Compares addresses: the active field must be the record itself, so that later changes to
        // the record are seen through it.
        EXPECT_EQ(&framePages().protect->field(c.active),
                  framePages().protect->activeField());
    }
    // The same selection again draws nothing more, until the couple must be rebuilt.
    fake.selectedA = 2;
    funcSetActiveSFString();
    // Reading the configuration is the sign of a redraw, so the reads recorded so far are kept for
    // comparison.
    const auto reads = fake.contourReads;
    funcSetActiveSFString();
    EXPECT_EQ(reads, fake.contourReads);
    framePages().protect->requestScannerCoupleRedraw();
    funcSetActiveSFString();
    EXPECT_NE(reads, fake.contourReads);

    // On another sheet the operator's choice stays.
    uiSetActivePanel(session().handleConfig);
    fake.selectedA = 5;
    funcSetActiveSFString();
    // The text follows the scanner on any sheet, but the visible fields change only on the measure
    // sheet: 5 would have shown fields 8 and 9.
    EXPECT_EQ("5", text(PANEL_MAIN_ACTIVE_SF));
    EXPECT_EQ((std::vector<int>{2, 3}), visibleFields());
}

TEST_F(FieldDisplayTest, TheCoupleSelectionShowsTheChosenCouplesOfTheScanner) {
    funcSetAndShowActualAreaCouple(0);
    // A scanner with four couples: couples 5 to 7 cannot be chosen.
    fake.couples = 4;
    // One entry per couple, 1 meaning chosen. Of the entries for couples 1, 3, 5, 6 and 7 only the
    // first two lie within the four couples, leaving fields 0, 1, 4 and 5.
    fake.sfSelectChoice = {1, 0, 1, 0, 1, 1, 1};
    funcSelectSF();
    EXPECT_EQ(1, fake.count("sfSelect"));
    EXPECT_EQ((std::vector<int>{0, 1, 4, 5}), visibleFields());
    EXPECT_EQ("1, 3", text(PANEL_MAIN_COUPLES));

    // Hiding the active couple on the measure sheet keeps it shown.
    fake.couples = 7;
    // Only couple 2 is chosen, yet fields 0 and 1 remain because their couple is the active one.
    fake.sfSelectChoice = {0, 1, 0, 0, 0, 0, 0};
    funcSelectSF();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), visibleFields());
    EXPECT_EQ(0, framePages().protect->lastScannerCouple());

    // Cancelled, or the dialog cannot open: nothing changes (the latter is reported).
    fake.sfSelectChoice = {0, 0, 0, 0, 0, 0, 1};
    // The answer 0 stands for a cancelled dialog. The choice of couple 7 is set beforehand so that
    // wrongly taking it over would show up as fields 12 and 13.
    fake.sfSelectAnswer = 0;
    funcSelectSF();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), visibleFields());
    fake.sfSelectAnswer = -1;
    // Messages shown earlier are dropped, so the single entry expected below belongs to this
    // failed opening.
    shown.clear();
    funcSelectSF();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), visibleFields());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("The selection of the field couples cannot be opened.", shown[0].text);
}

TEST_F(FieldDisplayTest, TheMinimumDistanceIsAGreySectorAroundTheScanner) {
    int begin = 0;
    int span = 0;
    hmiMinSFArcAngles(false, &begin, &span);
    EXPECT_EQ(-50, begin);
    EXPECT_EQ(1900, span);
    hmiMinSFArcAngles(true, &begin, &span);
    EXPECT_EQ(1749, begin);

    // The distance is given in thousandths of the graph's unit, so 200 becomes a radius of 0.2.
    session().diag_min_sf_distance = 200;
    funcDrawMiniumSFArea();
    const int first = fieldDisplayState().min_sf_arc_plot;
    ASSERT_NE(0, first);
    EXPECT_EQ(vq4::plot::PlotKind::Arc, graph().plotKind(first));
    const auto corners = graph().plotData(first);
    // An arc plot holds no curve points but two opposite corners of the square around its full
    // circle, here centred on the scanner at the origin.
    ASSERT_EQ(2u, corners.size());
    EXPECT_EQ(QPointF(0.2, 0.2), corners[0]);
    EXPECT_EQ(QPointF(-0.2, -0.2), corners[1]);
    EXPECT_EQ(0xC0C0C0u, colourOf(first));
    EXPECT_EQ(0xC0C0C0u, graph().plotStyle(first)->fillColor);
    // Replaced on every call.
    funcDrawMiniumSFArea();
    EXPECT_FALSE(graph().hasPlot(first));
    EXPECT_TRUE(graph().hasPlot(fieldDisplayState().min_sf_arc_plot));
}

// Needs no panel, hence no fixture. The path is cut after its last separator, either slash or
// backslash. Without a separator the text stays whole, so a bare file name comes back unchanged.
TEST(FilePathTest, TheDirectoryStaysWithItsSeparator) {
    const struct {
        const char *in, *out;
    } cases[] = {{"/home/op/fields/a.vqa", "/home/op/fields/"},
                 {"C:\\data\\cfg\\x.vq4", "C:\\data\\cfg\\"},
                 {"a.vqa", "a.vqa"},
                 {"", ""},
                 {"/", "/"}};
    for (const auto& c : cases) {
        char buffer[64];
        // The function shortens the text in place, so it gets a writable copy and not the string
        // literal.
        std::strcpy(buffer, c.in);
        funcFormatFilePath(buffer);
        EXPECT_STREQ(c.out, buffer) << c.in;
    }
}

}  // namespace
