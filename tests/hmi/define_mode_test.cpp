// Protective fields drawn and edited with the mouse on the main graph: each define mode driven by
// mouse events on the graph of the main panel, the field that reaches the configuration checked
// point by point, a refused store, and the commands that start the modes.

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/authority.h"
#include "app/command_table.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/configuration/vq_config.h"
#include "plot/plot_widget.h"
#include "protect_page_peer.h"

using namespace hmitest;

namespace {

using Records = std::array<ConPointRecord, kFieldRecords>;

constexpr double kStep = 0.36;
constexpr double kFirstAngle = -5.04;

// The distance index of a raster angle.
int indexOf(double angle) {
    return static_cast<int>(std::lround((angle - kFirstAngle) / kStep));
}

// A point of the graph in metres at a scan angle (degrees, 90 straight ahead) and radius (m).
QPointF polar(double angle, double radius) {
    const double a = angle * M_PI / 180.0;
    return {-radius * std::cos(a), radius * std::sin(a)};
}

Records readArea(int handle) {
    Records r{};
    conReadAreaValues(static_cast<std::uint32_t>(handle), r.data(), kFieldRecords);
    return r;
}

// The radius of field i in the configuration before anything is changed (mm).
double initialRadius(int field) {
    return 1000.0 + 100.0 * field;
}

class DefineModeTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        if (HasFatalFailure()) return;
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        ProgramLibrary& lib = hmiLibrary();
        lib.configuration.cfgDataValid = [] { return 1; };
        lib.configuration.cfgValid = [] { return 1; };
        lib.configuration.sfName = [](int field) { return "SF#" + std::to_string(field); };
        lib.configuration.setContour = [this](const char*, int field, std::uint32_t area) {
            if (refuseStore) return -11;  // as the configuration refuses a level too low
            Records r{};
            conReadAreaValues(area, r.data(), kFieldRecords);
            configuration[field] = r;
            writes.push_back(field);
            return 1;
        };
        lib.configuration.getContour = [this](int field, std::uint32_t area) {
            return loadField(field, area);
        };
        grantAll();
        refcont = 1;
        endStartPhase();
        funcSetMenu(session().handleProtect);
        enableTabPanel(session().handleProtect);
        select(0);
        graph().setAxisRanges(-5.0, 5.0, -1.0, 5.0);
        writes.clear();
        shown.clear();
    }
    void TearDown() override {
        protectPage().funcSetToDefineMode(DEFINE_MODE_NONE);
        MainPanelTest::TearDown();
    }

    // The configuration: what was stored, else a circle growing with the field's index.
    int loadField(int field, std::uint32_t area) {
        auto it = configuration.find(field);
        if (it == configuration.end()) {
            conResetConArea(area);
            const double r = initialRadius(field) / 1000.0;
            return conMakeCircleContour(area, r, r) == 0 ? 1 : 0;
        }
        Records now{};
        conReadAreaValues(area, now.data(), kFieldRecords);
        if (sameRecords(now, it->second)) return 1;
        conResetConArea(area);
        return conMakePolygonContour(area, it->second.data(), kFieldPoints) == 0 ? 1 : 0;
    }
    static bool sameRecords(const Records& a, const Records& b) {
        for (int i = 0; i < kFieldPoints; ++i)
            if (a[i].radius != b[i].radius || a[i].angle != b[i].angle || a[i].flags != b[i].flags)
                return false;
        return true;
    }
    // What the configuration holds for a field: what was stored, else the initial circle.
    Records configured(int field) {
        uint32_t handle = 0;
        EXPECT_EQ(0, createConConfigArea(&handle, field % 2 == 0 ? 1 : 0));
        loadField(field, handle);
        Records r = readArea(static_cast<int>(handle));
        deleteConArea(&handle);
        return r;
    }

    void select(int field) {
        funcSetAndShowActualAreaCouple(field);
        protectPage().funcResetLastPolygonPoint();
    }
    vq4::plot::PlotWidget& graph() const { return *hmiMainGraph(); }
    const ProtectedAreaRecord& field(int i) const { return framePages().protect->field(i); }

    // Mouse events on the graph at points given in metres.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget& w = graph();
        const QPointF pixel = graph().graphToPixel(at);
        QMouseEvent e(type, pixel, w.mapToGlobal(pixel), button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at) {
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    void click(QPointF at) {
        press(at);
        release(at);
    }
    void drag(QPointF from, QPointF to) {
        press(from);
        moveTo((from + to) / 2.0);
        moveTo(to);
        release(to);
    }
    void rightClick(QPointF at) {
        mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }
    QPointF cursor() const { return graph().cursorPosition(1).value_or(QPointF()); }

    // The headline of a message of the main panel, as the message panel shows it.
    static std::string headline(const char* id) {
        char head[100] = "";
        char text[500] = "";
        funcGetLanguageMainPanelMessage(id, head, sizeof head, text, sizeof text);
        return head;
    }
    bool showed(const char* id) const {
        const std::string h = headline(id);
        for (const Shown& s : shown)
            if (s.title == h) return true;
        return false;
    }
    // Every radius of the field within a millimetre of the expected ones.
    static void expectRadii(const Records& expected, const Records& actual) {
        for (int i = 0; i < kFieldPoints; ++i)
            ASSERT_NEAR(expected[i].radius, actual[i].radius, 1.0) << "distance " << i;
    }
    // The records a contour of the library gives on a fresh area of the field's kind.
    template <class Make>
    static Records reference(int field, Make make) {
        uint32_t handle = 0;
        createConConfigArea(&handle, field % 2 == 0 ? 1 : 0);
        make(handle);
        Records r = readArea(static_cast<int>(handle));
        deleteConArea(&handle);
        return r;
    }

    std::map<int, Records> configuration;
    std::vector<int> writes;
    bool refuseStore = false;
};

TEST_F(DefineModeTest, ACircleDraggedBeyondTheMaximumKeepsEachSemiAxisWithinIt) {
    // PSF limit 4000 mm without a scanner: X is limited, Y is taken as dragged.
    protectPage().funcSetToDefineMode(DEFINE_MODE_CIRCLE);
    press({0.3, 0.3});
    moveTo({2.0, 0.5});
    moveTo({5.0, 1.0});
    // Mid-way the rubber band is the front half of the ellipse.
    int arcs = 0;
    for (int h : graph().plotHandles())
        if (graph().plotKind(h) == vq4::plot::PlotKind::Arc) ++arcs;
    EXPECT_EQ(1, arcs);
    EXPECT_NEAR(4.0, protectPeer().define_start_x, 1e-9);
    EXPECT_NEAR(1.0, protectPeer().define_start_y, 1e-9);
    release({5.0, 1.0});

    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    ASSERT_EQ(std::vector<int>{0}, writes);
    const Records stored = configuration[0];
    EXPECT_NEAR(4000.0, stored[indexOf(0.0)].radius, 1.0);
    EXPECT_NEAR(1000.0, stored[indexOf(90.0)].radius, 1.0);
    EXPECT_NEAR(4000.0, stored[indexOf(180.0)].radius, 1.0);
    expectRadii(reference(0, [](uint32_t h) { conMakeCircleContour(h, 4.0, 1.0); }), stored);
    // The graph shows what was stored, in line style, and no preview is left.
    EXPECT_NE(0, field(0).plot);
    EXPECT_EQ(0, field(0).auxPlot);
    for (int h : graph().plotHandles()) EXPECT_NE(vq4::plot::PlotKind::Arc, *graph().plotKind(h));
}

// A circle is dragged open: a click without a drag (anywhere, also off the axes, where the
// cursor's jump to the click would give an ellipse through the clicked point) and a circle whose
// shorter semi-axis lies below the smallest distance of a field (a drag along an axis) are
// refused with the hint that says so and names the least semi-axis; the field stays as the
// configuration holds it. The circle can still be drawn after the hint: the drag it asks for
// draws and stores the circle and leaves the graph's scale alone. Beyond the smallest distance
// the circle is taken.
TEST_F(DefineModeTest, ACircleBelowTheSmallestFieldDistanceIsRefusedAndNothingStored) {
    int smallest = 500;
    hmiLibrary().link.minSFDistance = [&smallest] { return smallest; };
    struct Case {
        const char* name;
        QPointF from, to;  // equal: a click
        bool stored;
    } cases[] = {
        {"a click straight ahead", {0.0, 2.0}, {0.0, 2.0}, false},
        {"a click near the forward axis", {0.04, 2.0}, {0.04, 2.0}, false},
        {"a click off the axes", {1.5, 2.0}, {1.5, 2.0}, false},
        {"a drag along the scanner line", {0.2, 0.1}, {3.0, 0.1}, false},
        // A pixel of the graph is about a centimetre.
        {"a drag just short of the smallest distance", {0.2, 0.2}, {0.47, 3.0}, false},
        {"a drag just beyond the smallest distance", {0.2, 0.2}, {0.53, 3.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configuration.clear();
        writes.clear();
        shown.clear();
        select(0);
        protectPage().funcSetToDefineMode(DEFINE_MODE_CIRCLE);
        if (c.from == c.to)
            click(c.from);
        else
            drag(c.from, c.to);
        EXPECT_EQ(c.stored, !writes.empty());
        EXPECT_EQ(!c.stored, showed("MSG_WNG_DEFINE_SMALL_CIRCLE"));
        if (c.stored) {
            EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
            continue;
        }
        ASSERT_EQ(1u, shown.size());
        EXPECT_NE(std::string::npos, shown[0].text.find("0.500 m")) << shown[0].text;
        // The graph shows the field as configured, and no preview is left (the one arc is the
        // sector of the smallest distance).
        expectRadii(configured(0), readArea(field(0).area));
        for (int h : graph().plotHandles())
            if (h != fieldDisplayState().min_sf_arc_plot) {
                EXPECT_NE(vq4::plot::PlotKind::Arc, *graph().plotKind(h));
            }
        // What the hint asks for, done after it: the circle is drawn and stored, not zoomed into.
        const auto x = graph().axisRange(vq4::plot::Axis::X);
        const auto y = graph().axisRange(vq4::plot::Axis::Y);
        shown.clear();
        drag({0.2, 0.2}, {2.0, 3.0});
        EXPECT_TRUE(shown.empty()) << shown[0].text;
        ASSERT_EQ(std::vector<int>{0}, writes) << "the drag after the hint stored nothing";
        expectRadii(reference(0, [](uint32_t h) { conMakeCircleContour(h, 2.0, 3.0); }),
                    configuration[0]);
        EXPECT_EQ(x, graph().axisRange(vq4::plot::Axis::X)) << "the drag zoomed the graph";
        EXPECT_EQ(y, graph().axisRange(vq4::plot::Axis::Y)) << "the drag zoomed the graph";
        EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    }
    // Without a scanner's word the status model's smallest distance counts.
    smallest = -1;
    session().diag_min_sf_distance = 0;
    shown.clear();
    protectPage().funcSetToDefineMode(DEFINE_MODE_CIRCLE);
    click({0.1, 2.0});
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].text.find("0.200 m")) << shown[0].text;

    // With VQ4_SCREENSHOT_DIR set, the message in both languages.
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    for (const char* language : {"english", "german"}) {
        const std::string file =
            programDirectory() + "/config_files/vq4language_" + language + ".cfg";
        ASSERT_EQ(0, langReadFromFile(file.c_str()));
        hmiHooks().messagePanelShown = [dir, language](int panel) {
            uiGetPanelWidget(panel)->grab().save(
                QString("%1/small_circle_%2.png").arg(dir, language));
            OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
        };
        protectPage().funcSetToDefineMode(DEFINE_MODE_CIRCLE);
        click({0.1, 2.0});
    }
    const std::string english = programDirectory() + "/config_files/vq4language_english.cfg";
    ASSERT_EQ(0, langReadFromFile(english.c_str()));
}

TEST_F(DefineModeTest, ARectangleCornerSnapsToTheRasterAndSlidesBackToTheMaximumDistance) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_RECTANGLE);
    drag({0.5, 0.5}, {1.2, 5.0});
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    ASSERT_EQ(std::vector<int>{0}, writes);
    // The corner lies on the raster (an angle of whole steps) at exactly 4 m.
    const double w = protectPeer().define_start_x;
    const double h = protectPeer().define_start_y;
    EXPECT_NEAR(4.0, std::hypot(w, h), 1e-9);
    ConPointRecord corner{};
    ASSERT_EQ(0, conConvertToAngleRadius(-w, h, &corner));
    EXPECT_NEAR(0.0, std::remainder(corner.angle - kFirstAngle, kStep), 1e-6);
    EXPECT_NEAR(-w, protectPeer().define_stop_x, 1e-12);
    EXPECT_EQ(0.0, protectPeer().define_stop_y);
    // The cursor itself was moved onto the snapped point, on the corner's ray.
    ConPointRecord atCursor{};
    ASSERT_EQ(0, conConvertToAngleRadius(-std::fabs(cursor().x()), cursor().y(), &atCursor));
    EXPECT_NEAR(corner.angle, atCursor.angle, 1e-6);
    EXPECT_GT(atCursor.radius, 4000.0);
    const Records stored = configuration[0];
    EXPECT_NEAR(h * 1000.0, stored[indexOf(90.0)].radius, 1.0);
    expectRadii(reference(0, [&](uint32_t hd) { conMakeRectangleContour(hd, h, w); }), stored);
}

TEST_F(DefineModeTest, ARectangleReleasedBehindTheScannerIsRefusedAndTheFieldStays) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_RECTANGLE);
    drag({0.5, 0.5}, {1.0, -0.5});
    EXPECT_TRUE(showed("MSG_ERROR_CALC_CONTOUR"));
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    expectRadii(configured(0), readArea(field(0).area));
}

TEST_F(DefineModeTest, APolygonOfFiveClickedCornersWithOneUndoKeepsFourCorners) {
    const double angles[] = {30.24, 59.76, 120.24, 149.76, 170.28};
    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    protectPage().funcResetLastPolygonPoint();
    for (double a : angles) click(polar(a, 2.0));
    EXPECT_EQ(6, protectPeer().pa_counter);
    EXPECT_NE(0, graph().plotCount());
    ASSERT_EQ(0, protectPage().funcUndoPolygon(&protectPeer().last_polygon_point));
    EXPECT_EQ(5, protectPeer().pa_counter);
    // The cursor goes back to the last corner kept, and the next corner continues from there.
    EXPECT_NEAR(polar(149.76, 2.0).x(), cursor().x(), 1e-6);
    EXPECT_NEAR(149.76, protectPeer().last_polygon_point.angle, 1e-6);
    rightClick(polar(10.0, 1.0));

    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    EXPECT_EQ(0, protectPeer().pa_counter);
    ASSERT_EQ(std::vector<int>{0}, writes);
    const Records stored = configuration[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(2000.0, stored[indexOf(angles[i])].radius, 1.0) << angles[i];
    std::vector<ConPointRecord> corners;
    for (int i = 0; i < 4; ++i) corners.push_back({2000.0, angles[i], 0});
    expectRadii(reference(0,
                          [&](uint32_t h) {
                              conMakePolygonContour(h, corners.data(),
                                                    static_cast<uint32_t>(corners.size()));
                          }),
                stored);
}

TEST_F(DefineModeTest, PolygonCornersKeepRisingAnglesAndTheStopAngleEndsThePolygon) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    protectPage().funcResetLastPolygonPoint();
    click(polar(60.12, 1.5));
    // A corner at a smaller angle is set one step after the last one, at the clicked radius.
    click(polar(40.0, 1.0));
    ASSERT_EQ(3, protectPeer().pa_counter);
    ConPointRecord second{};
    conConvertToAngleRadius(protectPeer().pa_x_array[2], protectPeer().pa_y_array[2], &second);
    EXPECT_NEAR(60.48, second.angle, 1e-6);
    EXPECT_NEAR(1000.0, second.radius, 1.0);
    // Beyond the stop angle: the polygon is complete at the stop angle.
    click(polar(189.0, 1.0));
    EXPECT_TRUE(showed("MSG_WNG_REACHED_STOP_ANGLE"));
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    ASSERT_EQ(std::vector<int>{0}, writes);
    EXPECT_NEAR(1000.0, configuration[0][indexOf(185.04)].radius, 1.0);
}

// A corner that a rule moves away from the cursor: the hint line says where it goes and why,
// the rubber band ends there, and the corner is set there; a cursor the rules leave alone gives
// the plain hint back.
TEST_F(DefineModeTest, ACornerMovedByARuleIsNamedInTheHintLineWithItsPlaceAndReason) {
    const auto hint = [] {
        std::string text;
        uiGetCtrlVal(session().panelMain, PANEL_MAIN_HINT, &text);
        return text;
    };
    const std::string plain = langGetTextFromID("MAIN_PANEL", "PANEL_MAIN_HINT_POLY_NORM");
    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    protectPage().funcResetLastPolygonPoint();
    click(polar(60.12, 1.5));
    EXPECT_EQ(plain, hint());

    // Behind the last corner's angle: one step on, at the cursor's radius. What the hint line
    // says while the button is down, the corner does when it is released.
    press(polar(40.0, 1.0));
    const std::string said = hint();
    release(polar(40.0, 1.0));
    ASSERT_EQ(3, protectPeer().pa_counter);
    ConPointRecord moved{};
    conConvertToAngleRadius(protectPeer().pa_x_array[2], protectPeer().pa_y_array[2], &moved);
    EXPECT_NEAR(60.48, moved.angle, 1e-6);
    EXPECT_NEAR(1000.0, moved.radius, 1.0);
    char where[64];
    std::snprintf(where, sizeof where, "(%.3f, %.3f) m", protectPeer().pa_x_array[2],
                  protectPeer().pa_y_array[2]);
    EXPECT_EQ(std::string("The corner goes to ") + where +
                  ", not to the cursor: corners follow each other around the scanner, each at a "
                  "larger angle than the one before.",
              said);

    // Beyond the largest distance: pulled back onto it.
    click(polar(90.0, 4.5));
    EXPECT_NE(std::string::npos, hint().find("no corner lies beyond the largest distance"))
        << hint();
    // Where the rules allow the corner, the plain hint is back.
    click(polar(120.0, 1.0));
    EXPECT_EQ(plain, hint());
}

// The numbers a definition writes into its texts follow the language: in German the refused
// circle names its least semi-axis with a decimal comma, and a moved corner's place is a pair
// of such numbers parted by a semicolon, as the fields beside the graph write them.
TEST_F(DefineModeTest, InGermanTheNumbersOfTheHintsAndMessagesHaveADecimalComma) {
    const std::string english = programDirectory() + "/config_files/vq4language_english.cfg";
    const std::string german = programDirectory() + "/config_files/vq4language_german.cfg";
    ASSERT_EQ(0, langReadFromFile(german.c_str()));
    struct English {
        const std::string& file;
        ~English() { langReadFromFile(file.c_str()); }
    } back{english};
    const std::regex pointNumber("[0-9][.][0-9]");
    hmiLibrary().link.minSFDistance = [] { return 500; };
    protectPage().funcSetToDefineMode(DEFINE_MODE_CIRCLE);
    click({0.0, 2.0});
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].text.find("0,500 m")) << shown[0].text;
    EXPECT_FALSE(std::regex_search(shown[0].text, pointNumber)) << shown[0].text;

    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    protectPage().funcResetLastPolygonPoint();
    click(polar(60.12, 1.5));
    press(polar(40.0, 1.0));
    std::string said;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_HINT, &said);
    release(polar(40.0, 1.0));
    ASSERT_EQ(3, protectPeer().pa_counter);
    char x[32];
    char y[32];
    std::snprintf(x, sizeof x, "%.3f", protectPeer().pa_x_array[2]);
    std::snprintf(y, sizeof y, "%.3f", protectPeer().pa_y_array[2]);
    std::string where = std::string("(") + x + "; " + y + ") m";
    std::replace(where.begin(), where.end(), '.', ',');
    EXPECT_NE(std::string::npos, said.find(where)) << said;
    EXPECT_FALSE(std::regex_search(said, pointNumber)) << said;
}

TEST_F(DefineModeTest,
       RightClickWithFewerThanTwoCornersKeepsDefiningAndUndoWithoutCornersDoesNothing) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    protectPage().funcResetLastPolygonPoint();
    const QPointF before = cursor();
    EXPECT_EQ(0, protectPage().funcUndoPolygon(&protectPeer().last_polygon_point));
    EXPECT_EQ(1, protectPeer().pa_counter);
    EXPECT_EQ(before, cursor());
    click(polar(90.0, 1.0));
    rightClick(polar(100.0, 1.0));
    EXPECT_TRUE(showed("MSG_WNG_DEFINE_LESS_POINTS"));
    EXPECT_EQ(DEFINE_MODE_POLYGON, protectPage().funcGetDefineMode());
    EXPECT_EQ(2, protectPeer().pa_counter);
    EXPECT_TRUE(writes.empty());
}

TEST_F(DefineModeTest, APolygonOfLessThanTwoPointsIsNotConverted) {
    for (int count : {0, 1, 2}) {
        protectPeer().pa_counter = count;
        protectPeer().pa_x_array[1] = 0.5;
        protectPeer().pa_y_array[1] = 1.0;
        EXPECT_EQ(-3, protectPage().funcCalculatePa(DEFINE_MODE_POLYGON)) << count;
        EXPECT_EQ(-3, protectPage().funcCalculatePa(DEFINE_MODE_CHANGE_POLYGON)) << count;
    }
    EXPECT_TRUE(writes.empty());
    protectPeer().pa_counter = 0;
}

// Segments, from start to end and from end to start: the same distances change.
struct SegmentCase {
    const char* name;
    int mode;
    double from, to;  // angles clicked
    std::uint8_t flag;
    bool anchors;  // the distances at the two ends stay as they were
};

class SegmentTest : public DefineModeTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(SegmentTest, TwoClicksMarkTheDistancesBetweenTheirAngles) {
    const SegmentCase& c = GetParam();
    protectPage().funcSetToDefineMode(c.mode);
    click(polar(c.from, 1.0));
    EXPECT_EQ(c.mode, protectPage().funcGetDefineMode());
    // Mid-way: the wedge follows the cursor.
    press(polar(c.to, 1.0));
    int wedges = 0;
    for (int h : graph().plotHandles())
        if (graph().plotKind(h) == vq4::plot::PlotKind::Polygon) ++wedges;
    EXPECT_EQ(1, wedges);
    release(polar(c.to, 1.0));

    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    ASSERT_EQ(std::vector<int>{0}, writes);
    const Records stored = configuration[0];
    const int low = indexOf(std::min(c.from, c.to)) + (c.anchors ? 1 : 0);
    const int high = indexOf(std::max(c.from, c.to)) - (c.anchors ? 1 : 0);
    for (int i = 0; i < kFieldPoints; ++i) {
        const bool inside = i >= low && i <= high;
        EXPECT_EQ(inside, (stored[i].flags & c.flag) != 0) << "distance " << i;
    }
    for (int h : graph().plotHandles())
        EXPECT_NE(vq4::plot::PlotKind::Polygon, *graph().plotKind(h));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SegmentTest,
                         ::testing::Values(SegmentCase{"FadeOut", DEFINE_MODE_FADE_OUT, 60.12,
                                                       119.88, CON_POINT_FADED_OUT, true},
                                           SegmentCase{"FadeOutDescending", DEFINE_MODE_FADE_OUT,
                                                       119.88, 60.12, CON_POINT_FADED_OUT, true},
                                           SegmentCase{"Refcont", DEFINE_MODE_REFCONT, 30.24, 90.0,
                                                       CON_POINT_REFCONT, false},
                                           SegmentCase{"RefcontDescending", DEFINE_MODE_REFCONT,
                                                       90.0, 30.24, CON_POINT_REFCONT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefineModeTest, ASegmentEndBeyondTheFieldSlidesBackToItsLastAngleAtTheSameRadius) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_FADE_OUT);
    click(polar(170.28, 1.0));
    press(polar(195.0, 1.5));
    ConPointRecord end{};
    conConvertToAngleRadius(cursor().x(), cursor().y(), &end);
    EXPECT_NEAR(185.04, end.angle, 1e-6);
    EXPECT_NEAR(1500.0, end.radius, 1.0);
    release(polar(195.0, 1.5));
    const Records stored = configuration[0];
    // The start stays as an anchor; the field's last distance is faded out with the rest.
    EXPECT_EQ(0, stored[indexOf(170.28)].flags & CON_POINT_FADED_OUT);
    EXPECT_NE(0, stored[indexOf(170.28) + 1].flags & CON_POINT_FADED_OUT);
    EXPECT_NE(0, stored[kFieldPoints - 1].flags & CON_POINT_FADED_OUT);
}

TEST_F(DefineModeTest, EscapeInASegmentDropsTheWedgeAndShowsTheFieldAsItIs) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_REFCONT);
    click(polar(60.12, 1.0));
    press(polar(100.08, 1.0));
    protectPage().funcEscapeDefineMode();
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    EXPECT_EQ(0, protectPeer().segment_started[1]);
    for (int h : graph().plotHandles())
        EXPECT_NE(vq4::plot::PlotKind::Polygon, *graph().plotKind(h));
    // The field again in line style, nothing stored.
    ASSERT_NE(0, field(0).plot);
    EXPECT_EQ(vq4::plot::PointStyle::None, graph().plotStyle(field(0).plot)->pointStyle);
    EXPECT_TRUE(writes.empty());
    release(polar(100.08, 1.0));
    EXPECT_TRUE(writes.empty());
}

TEST_F(DefineModeTest, DeletingAPsfGivesItTheDefaultContourAndKeepsItsReferenceContour) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_REFCONT);
    click(polar(30.24, 1.0));
    click(polar(90.0, 1.0));
    ASSERT_EQ(std::vector<int>{0}, writes);
    EXPECT_LE(0, protectPage().funcDeleteProtectedArea());
    ASSERT_EQ((std::vector<int>{0, 0}), writes);
    const Records stored = configuration[0];
    expectRadii(reference(0, [](uint32_t h) { conMakeDefaultConArea(h); }), stored);
    EXPECT_NE(0, stored[indexOf(30.24)].flags & CON_POINT_REFCONT);
    EXPECT_NE(0, stored[indexOf(90.0)].flags & CON_POINT_REFCONT);
    EXPECT_EQ(0, stored[indexOf(90.0) + 1].flags & CON_POINT_REFCONT);
}

TEST_F(DefineModeTest, AChangeOfSeveralFieldsChangesEveryFieldOfTheKindAndNoOther) {
    areas = 4;  // two couples: PSF 0 and 2, OSF 1 and 3
    protectPage().funcSetToDefineMode(DEFINE_MODE_CHANGE_POLYGON_MULTI);
    protectPage().funcResetLastPolygonPoint();
    const double angles[] = {45.0, 90.0, 135.0};
    for (double a : angles) click(polar(a, 3.0));
    rightClick(polar(10.0, 1.0));

    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    EXPECT_EQ(0, protectPeer().pa_counter);
    ASSERT_EQ((std::vector<int>{0, 2}), writes);
    std::vector<ConPointRecord> corners;
    for (double a : angles) corners.push_back({3000.0, a, 0});
    for (int f : {0, 2}) {
        SCOPED_TRACE(f);
        const Records stored = configuration[f];
        EXPECT_NEAR(3000.0, stored[indexOf(90.0)].radius, 1.0);
        EXPECT_NEAR(initialRadius(f), stored[indexOf(10.08)].radius, 1.0);
        expectRadii(reference(f,
                              [&](uint32_t h) {
                                  const double r = initialRadius(f) / 1000.0;
                                  conMakeCircleContour(h, r, r);
                                  conEditAreaChangedPolygon(h, corners.data(), 3);
                              }),
                    stored);
    }
    // The OSF shown keeps its contour; no OSF was written.
    expectRadii(configured(1), readArea(field(1).area));
}

// A refused store: the message, and the field in the library and on the graph is again what
// the configuration holds.
struct RefusedCase {
    const char* name;
    int mode;
    const char* message;
};

class RefusedStoreTest : public DefineModeTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedStoreTest, LeavesTheDrawnAndTheStoredFieldAsConfigured) {
    const RefusedCase& c = GetParam();
    refuseStore = true;
    protectPage().funcSetToDefineMode(c.mode);
    if (c.mode == DEFINE_MODE_FADE_OUT) {
        click(polar(60.12, 1.0));
        click(polar(119.88, 1.0));
    } else {
        drag({0.5, 0.5}, {1.5, 2.5});
    }
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    EXPECT_TRUE(showed(c.message));
    EXPECT_TRUE(configuration.empty());
    const Records expected = configured(0);
    const Records inLibrary = readArea(field(0).area);
    expectRadii(expected, inLibrary);
    for (int i = 0; i < kFieldPoints; ++i) ASSERT_EQ(expected[i].flags, inLibrary[i].flags) << i;
    // The drawn field: the scanner, the configured contour, the scanner.
    ASSERT_NE(0, field(0).plot);
    const std::vector<QPointF> drawn = graph().plotData(field(0).plot);
    ASSERT_EQ(static_cast<size_t>(kFieldPoints + 2), drawn.size());
    const double r = initialRadius(0) / 1000.0;
    EXPECT_NEAR(r, std::hypot(drawn[indexOf(90.0) + 1].x(), drawn[indexOf(90.0) + 1].y()), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedStoreTest,
    ::testing::Values(RefusedCase{"Rectangle", DEFINE_MODE_RECTANGLE, "MSG_ERROR_SAVE_CONTOUR"},
                      RefusedCase{"Circle", DEFINE_MODE_CIRCLE, "MSG_ERROR_SAVE_CONTOUR"},
                      RefusedCase{"FadeOut", DEFINE_MODE_FADE_OUT, "MSG_ERROR_FADE_OUT_SEGMENT"}),
    [](const auto& info) { return std::string(info.param.name); });

// The level falls while a field is drawn: the gesture that would store it asks the right
// again. Without it the definition ends, nothing reaches the configuration or the library's
// area, and the operator hears the refusal.
class FallenLevelTest;

struct FallenLevelCase {
    const char* name;
    int mode;
    std::function<void(FallenLevelTest&)> begin;   // with the right
    std::function<void(FallenLevelTest&)> finish;  // the gesture that stores
};

void PrintTo(const FallenLevelCase& c, std::ostream* os) {
    *os << c.name;
}

class FallenLevelTest : public DefineModeTest,
                        public ::testing::WithParamInterface<FallenLevelCase> {
  public:
    using DefineModeTest::click;
    using DefineModeTest::moveTo;
    using DefineModeTest::press;
    using DefineModeTest::release;
    using DefineModeTest::rightClick;

    void threeCorners() {
        for (double a : {45.0, 90.0, 135.0}) click(polar(a, 3.0));
    }
};

TEST_P(FallenLevelTest, TheStoreAsksTheRightAgainAndWithoutItNothingIsStored) {
    const FallenLevelCase& c = GetParam();
    areas = 4;  // two couples, so that a change of several fields has two to change
    protectPage().funcSetToDefineMode(c.mode);
    protectPage().funcResetLastPolygonPoint();
    c.begin(*this);
    ASSERT_EQ(c.mode, protectPage().funcGetDefineMode());
    const Records before[] = {readArea(field(0).area), readArea(field(2).area)};
    rights = Rights{};
    shown.clear();
    const int beeps = uiGetBeepCount();
    c.finish(*this);

    EXPECT_EQ(beeps + 1, uiGetBeepCount());
    EXPECT_TRUE(shown.empty()) << shown.front().title;
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    EXPECT_TRUE(writes.empty());
    // The library's areas of both fields of the kind are as they were, the active one as
    // configured.
    for (int k : {0, 1}) {
        SCOPED_TRACE(2 * k);
        const Records now = readArea(field(2 * k).area);
        expectRadii(before[k], now);
        for (int i = 0; i < kFieldPoints; ++i) ASSERT_EQ(before[k][i].flags, now[i].flags) << i;
    }
    expectRadii(configured(0), before[0]);
    // No preview is left; the field is drawn as configured.
    for (int h : graph().plotHandles()) {
        EXPECT_NE(vq4::plot::PlotKind::Arc, *graph().plotKind(h));
        EXPECT_NE(vq4::plot::PlotKind::Polygon, *graph().plotKind(h));
    }
    ASSERT_NE(0, field(0).plot);
    const std::vector<QPointF> drawn = graph().plotData(field(0).plot);
    ASSERT_EQ(static_cast<size_t>(kFieldPoints + 2), drawn.size());
    const double r = initialRadius(0) / 1000.0;
    EXPECT_NEAR(r, std::hypot(drawn[indexOf(90.0) + 1].x(), drawn[indexOf(90.0) + 1].y()), 1e-3);
    // Nothing of the ended definition is carried into the next one.
    EXPECT_EQ(0, protectPeer().figure_started);
    EXPECT_EQ(0, protectPeer().segment_started[0] + protectPeer().segment_started[1] +
                     protectPeer().segment_started[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FallenLevelTest,
    ::testing::Values(FallenLevelCase{"Circle", DEFINE_MODE_CIRCLE,
                                      [](FallenLevelTest& t) {
                                          t.press({0.3, 0.3});
                                          t.moveTo({1.5, 1.0});
                                          t.moveTo({2.5, 2.0});
                                      },
                                      [](FallenLevelTest& t) {
                                          t.release({2.5, 2.0});
                                      }},
                      FallenLevelCase{"Rectangle", DEFINE_MODE_RECTANGLE,
                                      [](FallenLevelTest& t) {
                                          t.press({0.5, 0.5});
                                          t.moveTo({1.5, 2.5});
                                      },
                                      [](FallenLevelTest& t) {
                                          t.release({1.5, 2.5});
                                      }},
                      FallenLevelCase{"PolygonByRightClick", DEFINE_MODE_POLYGON,
                                      [](FallenLevelTest& t) { t.threeCorners(); },
                                      [](FallenLevelTest& t) { t.rightClick(polar(10.0, 1.0)); }},
                      FallenLevelCase{"PolygonAtTheStopAngle", DEFINE_MODE_POLYGON,
                                      [](FallenLevelTest& t) { t.threeCorners(); },
                                      [](FallenLevelTest& t) { t.click(polar(189.0, 1.0)); }},
                      FallenLevelCase{"ChangeByPolygon", DEFINE_MODE_CHANGE_POLYGON,
                                      [](FallenLevelTest& t) { t.threeCorners(); },
                                      [](FallenLevelTest& t) { t.rightClick(polar(10.0, 1.0)); }},
                      FallenLevelCase{"ChangeOfSeveralFields", DEFINE_MODE_CHANGE_POLYGON_MULTI,
                                      [](FallenLevelTest& t) { t.threeCorners(); },
                                      [](FallenLevelTest& t) { t.rightClick(polar(10.0, 1.0)); }},
                      FallenLevelCase{"FadeOutSegment", DEFINE_MODE_FADE_OUT,
                                      [](FallenLevelTest& t) {
                                          t.click(polar(60.12, 1.0));
                                          t.press(polar(119.88, 1.0));
                                      },
                                      [](FallenLevelTest& t) { t.release(polar(119.88, 1.0)); }},
                      FallenLevelCase{"ReferenceContourSegment", DEFINE_MODE_REFCONT,
                                      [](FallenLevelTest& t) { t.click(polar(30.24, 1.0)); },
                                      [](FallenLevelTest& t) { t.click(polar(90.0, 1.0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefineModeTest, EnteringAModeShowsTheCoupleDimsTheWindowAndLeavingGivesItBack) {
    framePages().protect->setCoupleVisible(0, false);
    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    EXPECT_EQ(1, field(0).visible);
    EXPECT_EQ(1, field(1).visible);
    EXPECT_EQ(1, protectPeer().pa_counter);
    EXPECT_TRUE(dimmed(MENU_MAIN_FILE_OPEN_PA));
    EXPECT_TRUE(toolShown("MENU_MAIN_PROTECT_UNDO_POLYLINE"));
    int hint = 0;
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, &hint);
    EXPECT_EQ(1, hint);
    // Switching the page is refused while a definition runs.
    const int beeps = uiGetBeepCount();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleConfig, 1);
    EXPECT_EQ(beeps + 1, uiGetBeepCount());

    protectPage().funcEscapeDefineMode();
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
    EXPECT_FALSE(toolShown("MENU_MAIN_PROTECT_UNDO_POLYLINE"));
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, &hint);
    EXPECT_EQ(0, hint);
    EXPECT_EQ(vq4::plot::CrossHair::None, graph().cursorStyle(1)->crossHair);
    EXPECT_NE(0, field(0).plot);
}

TEST_F(DefineModeTest, AValueThatIsNoModeEndsEveryDefinitionAndTheLimitsStayOrdered) {
    for (int value : {1, 7, 12, -1}) {
        protectPage().funcSetToDefineMode(DEFINE_MODE_CIRCLE);
        protectPage().funcSetToDefineMode(value);
        EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode()) << value;
    }
    // Without a scanner the PSF limit is the default; an info file's smaller OSF limit is raised.
    hmiLibrary().diagnosis.maxOsfFromInfoFile = [] { return 3000; };
    protectPage().funcSetToDefineMode(DEFINE_MODE_NONE);
    EXPECT_EQ(4000, session().diag_max_psf_distance);
    EXPECT_EQ(4000, session().diag_max_osf_distance);
}

// The commands that start a mode: each asks its right again when it runs.
struct CommandCase {
    const char* name;
    int item;  // run as the menu runs it: the row's handler on the page it is bound to
    int mode;
    void run() const {
        const CommandRow* row = cmdFind(item);
        ASSERT_NE(nullptr, row);
        row->handler(session().panelMain, item, UI_EVENT_COMMIT, cmdOwnerOf(*row), 0, 0);
    }
};

class DefineCommandTest : public DefineModeTest,
                          public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DefineCommandTest, WithoutTheRightTheCommandBeepsAndNoModeStarts) {
    rights = Rights{};
    funcSetMenu(session().handleProtect);
    const int beeps = uiGetBeepCount();
    GetParam().run();
    EXPECT_EQ(beeps + 1, uiGetBeepCount());
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
}

TEST_P(DefineCommandTest, WithTheRightAndValidDataTheModeStarts) {
    ASSERT_EQ(1, configurationPage().funcCheckIfCfgDataValid());
    GetParam().run();
    EXPECT_EQ(GetParam().mode, protectPage().funcGetDefineMode());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DefineCommandTest,
    ::testing::Values(
        CommandCase{"Circle", MENU_MAIN_PROTECT_DEFINE_CIRCLE, DEFINE_MODE_CIRCLE},
        CommandCase{"Rectangle", MENU_MAIN_PROTECT_DEFINE_RECTANG, DEFINE_MODE_RECTANGLE},
        CommandCase{"Polygon", MENU_MAIN_PROTECT_DEFINE_POLYGON, DEFINE_MODE_POLYGON},
        CommandCase{"Change", MENU_MAIN_PROTECT_CHANGE_CHANGE, DEFINE_MODE_CHANGE_POLYGON},
        CommandCase{"ChangeMulti", MENU_MAIN_PROTECT_CHANGE_MULTICH,
                    DEFINE_MODE_CHANGE_POLYGON_MULTI},
        CommandCase{"CutSegment", MENU_MAIN_PROTECT_CHANGE_CUT_SEG, DEFINE_MODE_FADE_OUT},
        CommandCase{"Refcont", MENU_MAIN_PROTECT_REFCONT_SET, DEFINE_MODE_REFCONT},
        CommandCase{"NoRefcont", MENU_MAIN_PROTECT_REFCONT_RESET, DEFINE_MODE_NOREFCONT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefineModeTest, UndoWithoutTheRightBeepsAndKeepsTheCorner) {
    protectPage().funcSetToDefineMode(DEFINE_MODE_POLYGON);
    protectPage().funcResetLastPolygonPoint();
    click(polar(90.0, 1.0));
    rights = Rights{};
    const int beeps = uiGetBeepCount();
    protectPage().UndoPolylineCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(beeps + 1, uiGetBeepCount());
    EXPECT_EQ(2, protectPeer().pa_counter);
}

TEST_F(DefineModeTest, ReferenceContourCommandsBeepForAnObjectField) {
    ASSERT_EQ(1, configurationPage().funcCheckIfCfgDataValid());
    refcont = 1;
    select(1);
    funcSetMenu(session().handleProtect);
    const int beeps = uiGetBeepCount();
    protectPage().RefcontSegPaCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
    protectPage().NoRefcontSegPaCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(beeps + 2, uiGetBeepCount());
    EXPECT_EQ(DEFINE_MODE_NONE, protectPage().funcGetDefineMode());
}

}  // namespace

namespace {

// What each mode shows mid-way: its preview in its colour. With VQ4_SCREENSHOT_DIR set, a picture
// of the main window at that moment is saved there as define_<name>.png.
struct PreviewCase {
    const char* name;
    int mode;
    unsigned colour;
    int minimumPixels;
};

class PreviewTest : public DefineModeTest, public ::testing::WithParamInterface<PreviewCase> {};

int pixelsOf(const QImage& image, unsigned colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xFFFFFF) == colour) ++n;
    return n;
}

TEST_P(PreviewTest, TheModesPreviewIsDrawnMidWay) {
    const PreviewCase& c = GetParam();
    protectPage().funcSetToDefineMode(c.mode);
    protectPage().funcResetLastPolygonPoint();
    switch (c.mode) {
        case DEFINE_MODE_POLYGON:
            click(polar(40.32, 2.0));
            click(polar(80.28, 2.5));
            press(polar(120.24, 2.0));
            moveTo(polar(130.32, 2.0));
            break;
        case DEFINE_MODE_FADE_OUT:
            click(polar(60.12, 2.0));
            press(polar(100.08, 2.0));
            moveTo(polar(120.24, 2.0));
            break;
        case DEFINE_MODE_NOREFCONT:
            press(polar(60.12, 2.0));
            moveTo(polar(70.2, 2.5));
            break;
        default:
            press({0.3, 0.3});
            moveTo({1.5, 2.0});
            moveTo({2.5, 2.0});
            break;
    }
    uiProcessDrawEvents();
    EXPECT_GE(pixelsOf(graph().picture(), c.colour), c.minimumPixels);
    if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR")) {
        QWidget* window = uiGetPanelWidget(session().panelMain);
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(
            window->grab().save(QString::fromLocal8Bit(dir) + "/define_" + c.name + ".png"));
    }
    release(graph().cursorPosition(1).value_or(QPointF()));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PreviewTest,
    ::testing::Values(PreviewCase{"circle_rubber_band", DEFINE_MODE_CIRCLE, 0xFF3333, 200},
                      PreviewCase{"rectangle_rubber_band", DEFINE_MODE_RECTANGLE, 0xFF3333, 200},
                      PreviewCase{"polygon_rubber_line", DEFINE_MODE_POLYGON, 0xFF3333, 20},
                      PreviewCase{"fade_out_wedge", DEFINE_MODE_FADE_OUT, 0xC0C0C0, 1500},
                      PreviewCase{"norefcont_guide_line", DEFINE_MODE_NOREFCONT, 0xBBBBFF, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
