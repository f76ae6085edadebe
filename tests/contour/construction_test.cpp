// Contour construction and segment editing.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "contour/con_area.h"
#include "contour/con_geometry_util.h"
#include "contour/con_texts.h"
#include "contour/con_vq4_areas.h"

namespace {

using XY = ConArea::XYPoint;
using Polar = ConArea::PolarPoint;

double Radius(const ConArea& a, uint32_t i) {
    return a.GetDistance(i).GetPoint().radius;
}
// Puts a point exactly on the ray of distance i. A contour corner made this way meets that
// distance itself, so its radius can be compared directly with the one given.
XY PointAt(const ConArea& a, uint32_t i, double radius) {
    return XY(Polar(a.GetAngleFromIndex(i), radius));
}

TEST(ConConstruction, CircleOfEqualRadii) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(3000, 3000);
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it) {
        EXPECT_NEAR(it->GetPoint().radius, 3000, 1e-6);
        EXPECT_TRUE(it->IsDefined());
        // Measure areas mark constructed distances as measured. The configuration area in the next
        // test does not, although both go through the same call.
        EXPECT_TRUE(it->IsCalculated());
        EXPECT_TRUE(it->IsMeasured());
    }
}

TEST(ConConstruction, EllipseHasItsHalfAxesOnTheAxes) {
    ConVQ4MeasureArea area;
    // The first radius is the half axis to the sides, the second the one to the front, as the
    // three indices below show.
    area.MakeCircleContour(2000, 4000);
    EXPECT_NEAR(Radius(area, 514), 2000, 1e-6);  // internal 0
    EXPECT_NEAR(Radius(area, 14), 2000, 1e-6);   // internal 180
    EXPECT_NEAR(Radius(area, 264), 4000, 1e-6);  // internal 90
    ConVQ4ConfigArea field(ConArea::ObjectArea);
    field.MakeCircleContour(2000, 4000);
    EXPECT_FALSE(field.GetDistance(264).IsMeasured());
}

TEST(ConConstruction, CircleOfZeroRadiusIsZeroNotUndefined) {
    ConVQ4MeasureArea area;
    // A radius of 0 is a legal contour and has to be stored as 0, not replaced as if no value had
    // been given.
    area.MakeCircleContour(0, 0);
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it)
        ASSERT_EQ(it->GetPoint().radius, 0.0);
}

TEST(ConConstruction, Rectangle) {
    ConVQ4MeasureArea area;
    // The arguments are the front distance followed by the two side distances, in millimetres.
    area.MakeRectangleContour(3000, 1000, 1000);
    EXPECT_NEAR(Radius(area, 264), 3000, 1e-6);
    EXPECT_NEAR(Radius(area, 14), 1000, 1e-6);
    EXPECT_NEAR(Radius(area, 514), 1000, 1e-6);
    // The outermost rays point 5.04 degrees behind the side axis. They still meet the sides, which
    // run on behind the scanner, at 1000 / cos(5.04 degrees), about 1003.9.
    const double margin = 1000 / std::cos(conutil::DegToRad(5.04));
    EXPECT_NEAR(Radius(area, 0), margin, 1e-6);
    EXPECT_NEAR(Radius(area, 528), margin, 1e-6);
    // Every point lies on the rectangle's sides.
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
        const XY p(area.GetDistance(i).GetPoint());
        const bool onSide = std::fabs(std::fabs(p.x) - 1000) < 1e-6 || std::fabs(p.y - 3000) < 1e-6;
        EXPECT_TRUE(onSide) << i << ": " << p.x << ", " << p.y;
        EXPECT_TRUE(area.GetDistance(i).IsMeasured());
    }
}

TEST(ConConstruction, PolygonTooSmallAndDegenerate) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(3000, 3000);
    // A contour polygon starts with the origin, so this one holds no contour point yet.
    ConArea::Polygon origin;
    origin.AddPoint(XY());
    // Written as try and catch because the text of the exception is checked too; FAIL ends the
    // test if nothing is thrown.
    try {
        area.MakePolygonContour(origin);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "given polygon is to small");
    }
    // The area is left as the reset made it: undefined, default radius 0.
    EXPECT_FALSE(area.GetDistance(100).IsDefined());
    area.Lock();  // and the lock was released
    area.Unlock();

    ConArea::Polygon single = origin;
    single.AddPoint(XY(0, 2000));
    // The origin and one point are enough to be accepted, but they span no angle. Even the
    // distance that looks straight at the point gets 0, and the distances count as defined, unlike
    // after the refused polygon.
    area.MakePolygonContour(single);
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it) {
        EXPECT_EQ(it->GetPoint().radius, 0.0);
        EXPECT_TRUE(it->IsDefined());
    }
}

TEST(ConConstruction, PolygonFollowsItsEdgesAndClearsFlags) {
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    // Marked beforehand so that the check below can show that building a contour clears the flag.
    area.GetDistance(150).SetMarked(true);
    ConArea::Polygon polygon;
    polygon.AddPoint(XY());
    polygon.AddPoint(PointAt(area, 50, 2000));
    polygon.AddPoint(PointAt(area, 250, 3000));
    polygon.AddPoint(PointAt(area, 250, 3000));  // a repeated point is skipped
    polygon.AddPoint(PointAt(area, 450, 2000));
    area.MakePolygonContour(polygon);
    EXPECT_NEAR(Radius(area, 50), 2000, 1e-6);
    EXPECT_NEAR(Radius(area, 250), 3000, 1e-6);
    EXPECT_NEAR(Radius(area, 450), 2000, 1e-6);
    // Between two polygon points the distances lie on the edge.
    const ConArea::Line edge(PointAt(area, 50, 2000), PointAt(area, 250, 3000));
    // The expected radius is worked out independently, by cutting the edge with the ray of index
    // 150, which lies half way between the two corners.
    const XY onEdge =
        ConArea::Line::Intersection(edge, ConArea::Line::Ray(area.GetAngleFromIndex(150)));
    EXPECT_NEAR(Radius(area, 150), Polar(onEdge).radius, 1e-6);
    EXPECT_FALSE(area.GetDistance(150).IsMarked());
    // Distances on the polygon's own edges do not count as calculated. The ones outside its angles
    // do, because interpolation filled them.
    EXPECT_FALSE(area.GetDistance(150).IsCalculated());
    // Outside the polygon's angles the interpolation fills 0.
    EXPECT_EQ(Radius(area, 10), 0.0);
    EXPECT_TRUE(area.GetDistance(10).IsCalculated());
    EXPECT_EQ(Radius(area, 500), 0.0);
}

TEST(ConConstruction, EditAreaChangedPolygonReplacesOnlyItsRange) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(3000, 3000);
    ConArea::Polygon changed;
    // No origin in front here: the polygon describes just the changed part, and its first and last
    // points set the range that is replaced.
    changed.AddPoint(PointAt(area, 200, 1000));
    changed.AddPoint(PointAt(area, 300, 1000));
    area.EditAreaChangedPolygon(changed);
    EXPECT_NEAR(Radius(area, 199), 3000, 1e-6);
    EXPECT_NEAR(Radius(area, 200), 1000, 1e-6);
    EXPECT_NEAR(Radius(area, 300), 1000, 1e-6);
    EXPECT_NEAR(Radius(area, 301), 3000, 1e-6);
    // The ends are 100 steps or 36 degrees apart, so the middle of the chord lies at 1000 * cos(18
    // degrees), about 951.
    EXPECT_LT(Radius(area, 250), 1000);  // the chord runs inside the arc

    ConArea::Polygon single;
    single.AddPoint(XY(0, 1000));
    // One point gives no range to replace. The refusal comes before the area is changed, in
    // contrast to MakePolygonContour, which has already reset the area when it throws.
    EXPECT_THROW(area.EditAreaChangedPolygon(single), std::runtime_error);
    EXPECT_NEAR(Radius(area, 200), 1000, 1e-6);  // unchanged
}

TEST(ConConstruction, EditSegmentDrawsAStraightLine) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(3000, 3000);
    // Set inside the segment so that the test can see the edit take a faded-out distance back into
    // use.
    area.GetDistance(150).SetFadedOut(true);
    area.EditSegment(PointAt(area, 100, 2000), PointAt(area, 200, 2000));
    const ConArea::Line line(PointAt(area, 100, 2000), PointAt(area, 200, 2000));
    for (uint32_t i = 100; i <= 200; ++i) {
        const XY x =
            ConArea::Line::Intersection(line, ConArea::Line::Ray(area.GetAngleFromIndex(i)));
        EXPECT_NEAR(Radius(area, i), Polar(x).radius, 1e-6) << i;
    }
    EXPECT_FALSE(area.GetDistance(150).IsFadedOut());
    EXPECT_NEAR(Radius(area, 99), 3000, 1e-6);

    // Points in falling index order change nothing.
    ConVQ4MeasureArea other;
    other.MakeCircleContour(3000, 3000);
    other.EditSegment(PointAt(other, 200, 1000), PointAt(other, 100, 1000));
    for (uint32_t i = 0; i < other.GetDistanceCount(); ++i)
        ASSERT_NEAR(Radius(other, i), 3000, 1e-6);
}

// The range is signed so that an empty one can be written as first 1 and last 0, and the loop
// converts its index before comparing.
struct SegmentCase {
    uint32_t from, to;
    int first, last;  // expected range, first > last for none
};

TEST(ConConstruction, FadeOutKeepsInnerEndsAsAnchors) {
    // An inner end stays untouched: 100 to 110 fades 101 to 109. An end on the first or last
    // distance fades as well, so 0 to 10 gives 0 to 9 and 520 to 528 gives 521 to 528. With 50 to
    // 50 both ends are the same kept distance and nothing fades.
    const SegmentCase cases[] = {
        {100, 110, 101, 109}, {0, 10, 0, 9}, {520, 528, 521, 528}, {50, 50, 1, 0}};
    for (const SegmentCase& c : cases) {
        ConVQ4MeasureArea area;
        area.MakeCircleContour(3000, 3000);
        area.FadeOutSegment(area.GetAngleFromIndex(c.from), area.GetAngleFromIndex(c.to));
        for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
            const bool inside = static_cast<int>(i) >= c.first && static_cast<int>(i) <= c.last;
            const ConArea::Distance& d = area.GetDistance(i);
            ASSERT_EQ(d.IsFadedOut(), inside) << c.from << ".." << c.to << " at " << i;
            if (inside) {
                // Fading out discards the radius, whereas marking a segment as reference contour
                // leaves the radii as they are.
                EXPECT_EQ(d.GetPoint().radius, 0.0);
                EXPECT_FALSE(d.IsCalculated());
            } else {
                EXPECT_NEAR(d.GetPoint().radius, 3000, 1e-6);
            }
        }
    }
}

TEST(ConConstruction, RefcontSegmentIncludesBothEnds) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(3000, 3000);
    area.RefcontSegment(area.GetAngleFromIndex(100), area.GetAngleFromIndex(110));
    for (uint32_t i = 95; i <= 115; ++i)
        EXPECT_EQ(area.GetDistance(i).IsRefcont(), i >= 100 && i <= 110) << i;
    EXPECT_EQ(area.CountRefcontDistances(), 11);
    // The range goes far beyond the marked part, which is harmless: 105 to 110 lose the flag and
    // 100 to 104 keep it, hence 5.
    area.NoRefcontSegment(area.GetAngleFromIndex(105), area.GetAngleFromIndex(200));
    EXPECT_EQ(area.CountRefcontDistances(), 5);
    EXPECT_NEAR(Radius(area, 105), 3000, 1e-6);
}

TEST(ConConstruction, SegmentTexts) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(3000, 3000);
    EXPECT_EQ(area.GetFadeOutSegmentText(), "");
    EXPECT_EQ(area.GetAllRefcontSegmentText(), "");

    area.FadeOutSegment(area.GetAngleFromIndex(100), area.GetAngleFromIndex(110));
    const std::string fade = conLangDescription("PRINT_PA_DIALOG", "fadeout_areas");
    // The text names the kept ends at indices 100 and 110, not the first and last faded-out
    // distances 101 and 109.
    EXPECT_EQ(area.GetFadeOutSegmentText(), "(30.96" + fade + " .. 34.56" + fade + ")");

    // A run at the start is written from the first distance, one open at the end to the last.
    area.FadeOutSegment(area.GetAngleFromIndex(0), area.GetAngleFromIndex(3));
    // Together with the line above this fades 0 to 2 and 526 to 528. The inner ends 3 and 525 are
    // kept and appear in the text as -3.96 and 183.96.
    area.FadeOutSegment(area.GetAngleFromIndex(525), area.GetAngleFromIndex(528));
    EXPECT_EQ(area.GetFadeOutSegmentText(), "(-5.04" + fade + " .. -3.96" + fade + ")(30.96" +
                                                fade + " .. 34.56" + fade + ")(183.96" + fade +
                                                " .. 185.04" + fade + ")");

    const std::string ref = conLangDescription("PRINT_PA_DIALOG", "refcont_areas");
    // Overlaps the faded-out part 101 to 109 on purpose. The full text runs from index 105 at
    // 32.76 degrees; the text without faded-out distances starts at index 110, which is 34.56. In
    // the same way the second run ends at index 525 instead of 528.
    area.RefcontSegment(area.GetAngleFromIndex(105), area.GetAngleFromIndex(120));
    area.RefcontSegment(area.GetAngleFromIndex(520), area.GetAngleFromIndex(528));
    EXPECT_EQ(area.GetAllRefcontSegmentText(),
              "(32.76" + ref + " .. 38.16" + ref + ")(182.16" + ref + " .. 185.04" + ref + ")");
    // Without the faded-out distances the first run starts after the faded-out part.
    EXPECT_EQ(area.GetRefcontSegmentText(),
              "(34.56" + ref + " .. 38.16" + ref + ")(182.16" + ref + " .. 183.96" + ref + ")");
}

TEST(ConConstruction, ReduceLimitAndAssign) {
    ConVQ4MeasureArea area;
    area.GetDistance(0).GetPoint().radius = 400;
    area.GetDistance(1).GetPoint().radius = 1500;
    // Takes 500 off each radius and stops at 0: 400 becomes 0 and not -100, while 1500 becomes
    // 1000.
    area.ReduceDistances(500);
    EXPECT_EQ(Radius(area, 0), 0.0);
    EXPECT_EQ(Radius(area, 1), 1000.0);
    area.LimitDistances(800);
    EXPECT_EQ(Radius(area, 1), 800.0);

    ConVQ4MeasureArea source;
    source.GetDistance(264).SetValue(2500);
    source.GetDistance(264).SetMarked(true);
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    target.AssignDistances(source);
    EXPECT_EQ(Radius(target, 264), 2500.0);
    EXPECT_FALSE(target.GetDistance(264).IsMarked());  // only angle, radius and defined
    // Distance 100 had no value in the source, so the target shows 0 there and marks it as
    // calculated instead of measured or given.
    EXPECT_EQ(Radius(target, 100), 0.0);
    EXPECT_TRUE(target.GetDistance(100).IsCalculated());
}

TEST(ConConstruction, DefaultContourWithoutScanner) {
    ConVQ4MeasureArea measure;
    measure.MakeDefaultContour();
    // Without a scanner the two kinds of area differ: a measure area takes the largest distance
    // value, an object field 5000.
    EXPECT_EQ(Radius(measure, 100), ConArea::GetMaxDistanceValue());
    EXPECT_FALSE(measure.GetDistance(100).IsMeasured());
    ConVQ4ConfigArea object(ConArea::ObjectArea);
    // Set so that the check below can show that the default contour also clears flags.
    object.GetDistance(7).SetRefcont(true);
    object.MakeDefaultContour();
    EXPECT_EQ(Radius(object, 100), 5000.0);
    EXPECT_FALSE(object.GetDistance(7).IsRefcont());
    EXPECT_TRUE(object.GetDistance(100).IsDefined());
    EXPECT_FALSE(object.GetDistance(100).IsCalculated());
}

}  // namespace
