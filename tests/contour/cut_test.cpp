// Cutting contours at lines parallel to the axes.

#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "contour/con_area.h"
#include "contour/con_vq4_areas.h"

namespace {

using XY = ConArea::XYPoint;

double Radius(const ConArea& a, uint32_t i) {
    return a.GetDistance(i).GetPoint().radius;
}

ConVQ4MeasureArea AreaOfRadius(double r) {
    ConVQ4MeasureArea area;
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it)
        it->GetPoint().radius = r;
    return area;
}

TEST(ConCut, NothingEnabledDoesNotEvenLock) {
    ConVQ4MeasureArea area = AreaOfRadius(4000);
    area.Lock();
    auto cut =
        std::async(std::launch::async, [&] { area.CutContour(1, false, 1, false, 1, false); });
    // The lock is held here: a cut that took it would never finish.
    EXPECT_EQ(cut.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    area.Unlock();
    cut.get();
    EXPECT_EQ(Radius(area, 264), 4000.0);
}

TEST(ConCut, FrontCutOfACircleMovesTheLineToACleanStep) {
    ConVQ4MeasureArea area = AreaOfRadius(4000);
    area.CutContour(2000, true, 0, false, 0, false);
    // The line settles at about 2021.83, where the ray of internal 149.76 meets the vertical
    // through the point at internal 150.12.
    EXPECT_EQ(Radius(area, 264), 2022.0);          // internal 90
    EXPECT_EQ(Radius(area, 99), 3972.0);           // internal 149.4
    EXPECT_NEAR(Radius(area, 98), 4014.57, 0.01);  // 149.76: pushed out onto the line, unrounded
    EXPECT_NE(Radius(area, 98), std::ceil(Radius(area, 98)));
    EXPECT_EQ(Radius(area, 97), 4000.0);  // 150.12 stays
    // The other side mirrors it.
    EXPECT_EQ(Radius(area, 429), 3972.0);
    EXPECT_NEAR(Radius(area, 430), 4014.57, 0.01);
    EXPECT_EQ(Radius(area, 431), 4000.0);
    // Behind the base line nothing changes.
    EXPECT_EQ(Radius(area, 0), 4000.0);
    EXPECT_EQ(Radius(area, 528), 4000.0);
}

TEST(ConCut, SideCutsEndOnTheirLines) {
    for (bool leftSide : {true, false}) {
        ConVQ4MeasureArea area = AreaOfRadius(3000);
        area.CutContour(0, false, 1000, leftSide, 1000, !leftSide);
        const uint32_t axisIndex = leftSide ? 14 : 514;  // internal 180 or 0
        const double line = Radius(area, axisIndex);
        EXPECT_GE(line, 1000.0);
        EXPECT_LT(line, 1030.0);
        EXPECT_EQ(line, std::ceil(line));
        for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
            const XY p(area.GetDistance(i).GetPoint());
            const double beyond = leftSide ? -p.x : p.x;  // how far out on the cut side
            ASSERT_LE(beyond, line + 1.0) << i;
        }
        // The far side and the front are untouched.
        EXPECT_EQ(Radius(area, leftSide ? 514 : 14), 3000.0);
        EXPECT_EQ(Radius(area, 264), 3000.0);
    }
}

TEST(ConCut, LimitRearPart) {
    for (double depth : {500.0, -500.0}) {
        ConVQ4MeasureArea area = AreaOfRadius(10000);
        area.LimitRearPart(depth);
        const double left[] = {5692, 6129, 6638, 7241, 7963, 8847};
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Radius(area, i), left[i]) << i;
            EXPECT_EQ(Radius(area, 528 - i), left[i]) << 528 - i;
        }
        // Behind the line next to a neighbour in front of it: exactly on the line, unrounded.
        EXPECT_NEAR(Radius(area, 6), 9951.374, 0.001);
        EXPECT_NEAR(Radius(area, 522), 9951.374, 0.001);
        for (uint32_t i = 7; i <= 13; ++i) EXPECT_EQ(Radius(area, i), 10000.0) << i;
        for (uint32_t i = 515; i <= 521; ++i) EXPECT_EQ(Radius(area, i), 10000.0) << i;
        EXPECT_EQ(Radius(area, 14), 10000.0);
        EXPECT_EQ(Radius(area, 514), 10000.0);
        EXPECT_EQ(Radius(area, 264), 10000.0);
    }
}

}  // namespace
