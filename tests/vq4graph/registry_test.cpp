// Named contours and polylines of the graph control: one plot per name, drawn from the
// item's own copy, with the visible flag guarding only later plots.

#include <gtest/gtest.h>

#include <stdexcept>

#include "contour/con_vq4_areas.h"
#include "graph_test_support.h"

namespace vq4graph::test {
namespace {

class GraphRegistryTest : public GraphFixture, public ::testing::Test {
  protected:
    // A person field of the given radius (metres) everywhere.
    static ConVQ4ConfigArea field(double radius) {
        // Only the radii are overwritten; the angles stay as the constructor laid them out.
        ConVQ4ConfigArea a(ConArea::PersonArea);
        for (auto it = a.BeginDistances(); it != a.EndDistances(); ++it)
            it->GetPoint().radius = radius;
        return a;
    }
    static ConArea::Polygon polygon(std::initializer_list<ConArea::XYPoint> pts) {
        ConArea::Polygon p;
        for (const auto& q : pts) p.AddPoint(q);
        return p;
    }
};

TEST_F(GraphRegistryTest, ContourIsAClosedOutlineThroughEveryDistanceAndPolylineIsOpen) {
    g.InsertContour("PA1", field(2.0), 529, true);
    const auto pts = data("PA1");
    // 529 distances plus the origin at both ends make 531 points.
    ASSERT_EQ(pts.size(), 531u);
    EXPECT_EQ(pts.front(), QPointF(0, 0));
    EXPECT_EQ(pts.back(), QPointF(0, 0));
    // The first distance lies at -5.04 degrees outside, i.e. 185.04 inside: left, just behind.
    EXPECT_NEAR(pts[1].x(), 2.0 * std::cos(185.04 * M_PI / 180), 1e-9);
    // With radius 2 the expected point is about (-1.992, -0.176).
    EXPECT_NEAR(pts[1].y(), 2.0 * std::sin(185.04 * M_PI / 180), 1e-9);
    // No width has been set here, so 2 is what a new contour starts with.
    EXPECT_EQ(style("PA1").lineWidth, 2);

    g.InsertPolyline("L", polygon({{0, 0}, {1, 1}, {2, 0}}), 3, true);
    // Three points in, three points out: no closing point is added and the origin is not put in
    // front, unlike a contour.
    EXPECT_EQ(data("L"), (std::vector<QPointF>{{0, 0}, {1, 1}, {2, 0}}));
}

TEST_F(GraphRegistryTest, InsertUnderAnExistingNameReplacesOnlyTheGeometry) {
    g.InsertContour("PA1", field(2.0), 529, false);
    EXPECT_NE(plot().findPlot("PA1"), 0) << "the plot exists though nothing is drawn";
    EXPECT_TRUE(data("PA1").empty());
    const int plots = plot().plotCount();
    g.InsertContour("PA1", field(3.0), 10, true);  // the first visible flag stays
    EXPECT_EQ(plot().plotCount(), plots);
    EXPECT_TRUE(data("PA1").empty());
    EXPECT_FALSE(g.ContourVisible("PA1"));
    // The stored item already has the new radius although the plot is still empty: the getter
    // reads the item, data() reads the plot.
    EXPECT_DOUBLE_EQ(g.GetContour("PA1").GetDistance(0).GetPoint().radius, 3.0);

    g.ContourVisible("PA1", true);
    EXPECT_TRUE(data("PA1").empty()) << "the flag alone draws nothing";
    g.UpdateContour("PA1");
    // The outline is complete although the second insert passed 10 instead of 529.
    EXPECT_EQ(data("PA1").size(), 531u);

    // Clearing the flag stops later plots but leaves the drawn outline.
    const auto drawn = data("PA1");
    g.ContourVisible("PA1", false);
    // The getter hands out a reference to the stored item, so this write changes the item itself
    // and would show in the next plot that is drawn.
    g.GetContour("PA1").GetDistance(100).GetPoint().radius = 9.0;
    g.UpdateContour("PA1");
    EXPECT_EQ(data("PA1"), drawn);
}

TEST_F(GraphRegistryTest, AbsentNamesChangeNothingAndOnlyTheGettersThrow) {
    // The count is taken first to show that none of the calls below creates a plot for the unknown
    // name.
    const int plots = plot().plotCount();
    g.RemoveContour("X");
    g.UpdateContour("X");
    g.ContourColor("X", 1);
    g.ContourLineWidth("X", 3);
    g.ContourFillToBase("X", true);
    g.RemovePolyline("X");
    g.UpdatePolyline("X");
    g.PolylineColor("X", 1);
    g.PolylinePointStyle("X", cwPointLargeSolidCircle);
    // Asking for the flag of an absent name answers false, while asking for the geometry throws.
    EXPECT_FALSE(g.ContourVisible("X"));
    EXPECT_FALSE(g.PolylineVisible("X"));
    EXPECT_EQ(plot().plotCount(), plots);

    // Returns the text of a runtime_error, or a fixed phrase if nothing was thrown, so a missing
    // exception shows up as a readable mismatch. Exceptions of other types pass through and fail
    // the test.
    const auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { g.GetContour("X"); }), "cannot find given contour");
    EXPECT_EQ(message([&] { g.GetPolyline("X"); }), "cannot find given polygon");
    // Adding a point needs an existing polyline and throws like the getter, whereas the style
    // setters above ignore an absent name.
    EXPECT_EQ(message([&] {
                  g.polylineManager()->AddPolylinePoint("X", {1, 1});
              }),
              "cannot find given polygon");
    // Names are case-sensitive.
    g.InsertContour("PA1", field(1.0), 529, true);
    EXPECT_EQ(message([&] { g.GetContour("pa1"); }), "cannot find given contour");
}

TEST_F(GraphRegistryTest, RemoveTakesThePlotOffTheGraph) {
    g.InsertContour("PA1", field(1.0), 529, true);
    g.InsertPolyline("RCS1", polygon({{0, 1}, {1, 1}}), 2, true);
    // Counted after both inserts, so the two removals must bring it down by exactly two.
    const int plots = plot().plotCount();
    g.RemoveContour("PA1");
    g.RemovePolyline("RCS1");
    EXPECT_EQ(plot().plotCount(), plots - 2);
    EXPECT_EQ(plot().findPlot("PA1"), 0);
    EXPECT_EQ(plot().findPlot("RCS1"), 0);
}

TEST_F(GraphRegistryTest, CopyCreatesTheTargetAsAskedAndNeedsTheSource) {
    auto* m = g.areaManager();
    const int plots = plot().plotCount();
    // A missing source is ignored without an exception, and no target comes into being.
    m->CopyContour("NONE", "T", true);
    EXPECT_EQ(plot().plotCount(), plots);
    EXPECT_THROW(g.GetContour("T"), std::runtime_error);

    g.InsertContour("S", field(1.5), 529, true);
    m->CopyContour("S", "HIDDEN", false);
    EXPECT_TRUE(data("HIDDEN").empty());
    // The hidden copy holds the full geometry; only its plot is empty.
    EXPECT_DOUBLE_EQ(g.GetContour("HIDDEN").GetDistance(7).GetPoint().radius, 1.5);
    m->CopyContour("S", "SHOWN", true);
    EXPECT_EQ(data("SHOWN").size(), 531u);
    // An existing target takes the source's geometry and the given flag.
    m->CopyContour("S", "HIDDEN", true);
    // Here the flag counts for an existing target too, unlike InsertContour, which keeps the flag
    // of the first insert. A copy can therefore bring a hidden contour into view.
    EXPECT_EQ(data("HIDDEN").size(), 531u);
}

TEST_F(GraphRegistryTest, SettersStyleThePlotInTheControlsColours) {
    g.InsertContour("PA1", field(1.0), 529, true);
    // Colours go in with red in the lowest byte and reach the plot with red in the highest, so
    // 0x0000FF arrives as 0xFF0000.
    g.ContourColor("PA1", 0x0000FF);
    g.ContourLineWidth("PA1", 3);
    g.ContourLineStyle("PA1", cwLineDot);
    g.ContourPointStyle("PA1", cwPointLargeSolidCircle);
    g.ContourPointColor("PA1", 0xFF0000);
    g.ContourFillColor("PA1", 0x008000);
    g.ContourFillToBase("PA1", true);
    auto s = style("PA1");
    EXPECT_EQ(s.color, 0xFF0000u);  // red
    EXPECT_EQ(s.lineWidth, 3);
    EXPECT_EQ(s.lineStyle, vq4::plot::LineStyle::Dot);
    EXPECT_EQ(s.pointStyle, vq4::plot::PointStyle::SolidCircle);
    EXPECT_EQ(s.pointColor, 0x0000FFu);  // blue
    EXPECT_EQ(s.fill, vq4::plot::Fill::ToBase);
    // Green is the middle byte and reads the same in both orders; the red and blue checks are the
    // ones that prove the swap.
    EXPECT_EQ(s.fillColor, 0x008000u);  // green
    g.ContourFillToBase("PA1", false);
    EXPECT_EQ(style("PA1").fill, vq4::plot::Fill::None);

    // No setter replots.
    const auto drawn = data("PA1");
    // The radius is changed before the setter runs, so a setter that redrew would move the first
    // outline point and fail the comparison.
    g.GetContour("PA1").GetDistance(0).GetPoint().radius = 5;
    g.ContourColor("PA1", 0);
    EXPECT_EQ(data("PA1"), drawn);
}

TEST_F(GraphRegistryTest, PolylinePointsAreAddedWithoutDrawingUntilUpdated) {
    // The polygon has one point though 529 is passed, and one point is what gets plotted.
    g.InsertPolyline("POLY", polygon({{0, 0}}), 529, true);
    g.polylineManager()->AddPolylinePoint("POLY", {1, 2});
    EXPECT_EQ(data("POLY").size(), 1u);
    g.UpdatePolyline("POLY");
    EXPECT_EQ(data("POLY"), (std::vector<QPointF>{{0, 0}, {1, 2}}));
    EXPECT_EQ(g.GetPolyline("POLY").GetCount(), 2u);
}

TEST_F(GraphRegistryTest, UnitFactorConvertsRadiiBackAndForthAndKeepsAnglesAndFlags) {
    ConVQ4ConfigArea a(ConArea::PersonArea);
    for (uint32_t i = 0; i < a.GetDistanceCount(); ++i) {
        // Every distance gets a different radius, so values that were shifted or mixed up would be
        // noticed.
        a.GetDistance(i).GetPoint().radius = 1000.0 + 7.0 * i;
        // Sets the flag on every third distance, so a conversion that cleared or set all flags
        // would fail below.
        a.GetDistance(i).SetRefcont(i % 3 == 0);
    }
    // The conversion changes its argument in place, so it works on a copy and a stays as the
    // reference.
    ConVQ4ConfigArea b = a;
    g.ConAreaTransWithFaktor(b, false);
    // Distance 10 holds 1000 + 7 * 10 = 1070, which becomes 1.07: false divides by 1000 and true
    // multiplies again.
    EXPECT_DOUBLE_EQ(b.GetDistance(10).GetPoint().radius, 1.07);
    g.ConAreaTransWithFaktor(b, true);
    for (uint32_t i = 0; i < a.GetDistanceCount(); ++i) {
        // Radii may differ by rounding after dividing and multiplying; angles and flags are not
        // computed, so they must match exactly.
        EXPECT_NEAR(b.GetDistance(i).GetPoint().radius, a.GetDistance(i).GetPoint().radius, 1e-9);
        EXPECT_EQ(b.GetDistance(i).GetPoint().angle, a.GetDistance(i).GetPoint().angle);
        EXPECT_EQ(b.GetDistance(i).IsRefcont(), a.GetDistance(i).IsRefcont());
    }
}

// Uses no fixture, so no control is built and both managers run on null pointers alone.
TEST(GraphRegistryWithoutGraph, ManagersWithoutGraphOrOwnerDoNothing) {
    ConVq4AreaManager areas(nullptr, nullptr);
    ConVQ4ConfigArea a(ConArea::PersonArea);
    areas.InsertContour("PA1", a, 529, true);
    // The insert asked for a visible contour, yet false comes back because nothing was stored; the
    // getter therefore throws as for an unknown name.
    EXPECT_FALSE(areas.ContourVisible("PA1"));
    EXPECT_THROW(areas.GetContour("PA1"), std::runtime_error);
    PolyLineManager lines(nullptr, nullptr);
    lines.InsertPolyline("L", ConArea::Polygon(), 2, true);
    EXPECT_THROW(lines.GetPolyline("L"), std::runtime_error);
}

}  // namespace
}  // namespace vq4graph::test
