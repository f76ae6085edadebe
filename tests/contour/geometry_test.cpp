// Points, lines, distances and the exceptions of the contour model.

#include <gtest/gtest.h>

#include <cmath>

#include "contour/con_area.h"
#include "contour/con_vq4_areas.h"

namespace {

using XY = ConArea::XYPoint;
using Polar = ConArea::PolarPoint;
using Line = ConArea::Line;

struct PolarCase {
    XY point;
    double angle;
    double radius;
};

// Angles run counter-clockwise from the positive x axis and stay in the range from 0 up to, but
// not including, 360. The origin has no direction of its own and is given 90 degrees.
TEST(ConGeometry, PolarFormOfPointsInEveryQuadrantAndOnTheAxes) {
    const PolarCase cases[] = {
        {{0, 5}, 90, 5},
        {{0, -5}, 270, 5},
        {{0.0000005, 1}, 90, 1},  // counts as lying on the y axis
        {{1, 0}, 0, 1},
        {{-1, 0}, 180, 1},
        {{1, -1}, 315, std::sqrt(2.0)},
        {{-1, -1}, 225, std::sqrt(2.0)},
        {{-1, 1}, 135, std::sqrt(2.0)},
        {{0, 0}, 90, 0},
    };
    for (const PolarCase& c : cases) {
        const Polar p(c.point);
        EXPECT_NEAR(p.angle, c.angle, 1e-12) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(p.radius, c.radius, 1e-12) << c.point.x << ", " << c.point.y;
        EXPECT_GE(p.angle, 0.0);
        EXPECT_LT(p.angle, 360.0);
    }
}

// In floating point, the cosine of 90 degrees is about 6e-17 and not 0, which at radius 1000
// leaves an x of about 6e-14. Such rests are set to 0, so the zero coordinates can be compared
// exactly.
TEST(ConGeometry, PointFromPolarFormDropsTinyCoordinates) {
    const XY straightAhead(Polar(90, 1000));
    EXPECT_EQ(straightAhead.x, 0.0);  // exactly: the cosine rest is cut off
    EXPECT_DOUBLE_EQ(straightAhead.y, 1000.0);
    const XY left(Polar(180, 1000));
    EXPECT_DOUBLE_EQ(left.x, -1000.0);
    EXPECT_EQ(left.y, 0.0);
}

TEST(ConGeometry, IntersectionOfLines) {
    const Line horizontal(XY(-1000, 500), XY(1000, 500));
    const Line diagonal(XY(0, 0), XY(1000, 1000));
    // The lines y = 500 and y = x meet at (500, 500).
    const XY x = Line::Intersection(horizontal, diagonal);
    EXPECT_NEAR(x.x, 500, 1e-9);
    EXPECT_NEAR(x.y, 500, 1e-9);

    // Parallel lines and any line with the null line give (0, 0).
    const Line parallel(XY(-1000, 700), XY(1000, 700));
    EXPECT_EQ(Line::Intersection(horizontal, parallel), XY());
    // A result of (0, 0) does not by itself tell a caller that there was no intersection, because
    // two lines through the origin meet there as well.
    EXPECT_EQ(Line::Intersection(horizontal, Line()), XY());
    EXPECT_EQ(Line::Intersection(Line(), diagonal), XY());
    // A ray meets a line behind the origin too: only its direction counts.
    const XY behind = Line::Intersection(Line::Ray(90), Line(XY(-1, -300), XY(1, -300)));
    EXPECT_NEAR(behind.y, -300, 1e-9);
}

TEST(ConGeometry, RoundedDistance) {
    const struct {
        double radius;
        int32_t rounded;
    } cases[] = {{1000.25, 1000}, {1000.5, 1001}, {1000.49, 1001},
                 {2999.49, 2999}, {2999.5, 3000}, {0.0, 0}};
    for (const auto& c : cases) {
        ConArea::Distance d(Polar(0, c.radius));
        EXPECT_EQ(d.GetRoundedDistance(), c.rounded) << c.radius;
    }
    // Converting a double outside the int32 range, or a NaN, is undefined in C++, so both are
    // caught beforehand: too large a value gives INT32_MAX and NaN gives 0.
    ConArea::Distance huge(Polar(0, 1e300));
    EXPECT_EQ(huge.GetRoundedDistance(), INT32_MAX);
    ConArea::Distance nan(Polar(0, std::nan("")));
    EXPECT_EQ(nan.GetRoundedDistance(), 0);
}

TEST(ConGeometry, RecordFlagsSetAndClearFiveFlagsOnly) {
    ConArea::Distance d;
    d.SetCalculated(true);
    // 0x7F sets bits 0 to 6, of which bits 2 to 6 carry the five flags. Calculated and defined are
    // not among them: the first was set above and the second stays false.
    d.SetRecordFlags(0x7F);
    EXPECT_TRUE(d.IsMarked());
    EXPECT_TRUE(d.IsMeasured());
    EXPECT_TRUE(d.IsFadedOut());
    EXPECT_TRUE(d.IsFromDevice());
    EXPECT_TRUE(d.IsRefcont());
    EXPECT_TRUE(d.IsCalculated());
    EXPECT_FALSE(d.IsDefined());

    // The call assigns the flags and does not add to them: a bit that is 0 clears its flag.
    // Calculated survives because the record does not carry it.
    d.SetRecordFlags(0x83);  // bits 0, 1 and 7 carry nothing
    EXPECT_FALSE(d.IsMarked());
    EXPECT_FALSE(d.IsMeasured());
    EXPECT_FALSE(d.IsFadedOut());
    EXPECT_FALSE(d.IsFromDevice());
    EXPECT_FALSE(d.IsRefcont());
    EXPECT_TRUE(d.IsCalculated());
}

// Only the defined flag is added; a distance that was faded out stays so even though it now has a
// value.
TEST(ConGeometry, SetValueDefinesTheDistanceAndKeepsOtherFlags) {
    ConArea::Distance d;
    d.SetFadedOut(true);
    d.SetValue(1234);
    EXPECT_EQ(d.GetPoint().radius, 1234.0);
    EXPECT_TRUE(d.IsDefined());
    EXPECT_TRUE(d.IsFadedOut());
}

TEST(ConGeometry, WriteProxyKeepsTheGridAngleOfItsSlot) {
    ConVQ4MeasureArea area;
    // The angle 12.3 is deliberately not that of slot 14, which is 185.04 - 14 * 0.36 = 180. The
    // assignment takes over radius and flags but drops the angle, so the grid stays even.
    ConArea::Distance value(Polar(12.3, 2500));
    value.SetMarked(true);
    value.SetRefcont(true);
    area.GetDistanceSetter(14) = value;
    const ConArea::Distance& slot = area.GetDistance(14);
    EXPECT_DOUBLE_EQ(slot.GetPoint().angle, 180.0);
    EXPECT_EQ(slot.GetPoint().radius, 2500.0);
    EXPECT_TRUE(slot.IsMarked());
    EXPECT_TRUE(slot.IsRefcont());
    // Valid indices are 0 to 528, so 529 is the first one refused.
    EXPECT_THROW(area.GetDistanceSetter(529), std::runtime_error);
}

TEST(ConGeometry, ExceptionTexts) {
    const struct {
        int32_t type;
        // Type 7 stands for no area and must still yield a readable text instead of failing.
        const char* name;
    } types[] = {{0, "Object-Area"}, {1, "Person-Area"}, {2, "Measure-Area"}, {7, "<unknown>"}};
    for (const auto& t : types) {
        EXPECT_EQ(
            ConArea::EX_InvalidContourType(t.type).GetMessage(),
            std::string("<ConArea::EX_InvalidContourType> invalid contour type given: ") + t.name);
    }
    EXPECT_EQ(ConArea::EX_DifferentVQID().GetMessage(),
              "<ConArea::EX_DifferentVQID> error while reading an area from file: invalid "
              "vaquolex-id in file stored");
    // The angles appear without padding, as 10 and 5.5.
    EXPECT_EQ(ConArea::EX_StartStopAngle(10, 5.5).GetMessage(),
              "<ConArea::EX_StartStopAngle> Start-angle is bigger than stop-angle. Start-angle: "
              "10; Stop-angle: 5.5");
}

}  // namespace
