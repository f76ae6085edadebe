// The limits the configuration areas take from the status model of the connected scanner.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "contour/con_area.h"
#include "contour/con_vq4_areas.h"
#include "status/sts_vq4_info.h"

namespace {

double Radius(const ConArea& a, uint32_t i) {
    return a.GetDistance(i).GetPoint().radius;
}

// SetValue marks each distance as defined, which a write to the radius through GetPoint cannot do,
// so both passes are needed. Flags such as faded out survive, so an area filled again after a
// range check keeps its margins faded out.
void SetAll(ConArea& area, double radius) {
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it) it->SetValue(0);
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it)
        it->GetPoint().radius = radius;
}

// A registered status model of a scanner whose fields span 180 degrees.
class ConDeviceLimitsTest : public ::testing::Test {
  protected:
    // The margins are only dropped for 180-degree fields, so each test starts from that state and
    // switches to 190 degrees where it needs to.
    void SetUp() override { status_->Set190SF(false); }
    // No area is handed this object: the areas find the limits through it while it exists, and
    // resetting the pointer takes the limits away.
    std::unique_ptr<StsVQ4Info> status_ = std::make_unique<StsVQ4Info>();
};

TEST_F(ConDeviceLimitsTest, RangeCheckFadesOutTheMarginsAndRaisesShortRadii) {
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    SetAll(area, 1000);
    // 50 lies below the minimum SF distance of 200, so the check has to raise it.
    area.GetDistance(100).GetPoint().radius = 50;
    area.GetDistance(200).SetFadedOut(true);
    area.GetDistance(200).GetPoint().radius = 0;
    // InterpolateDistances is the call that runs the range check; until then the radii stay as
    // they were written.
    area.InterpolateDistances();
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
        // The angle of an index is 185.04 - 0.36 * i. Index 13 is 180.36 and index 515 is -0.36,
        // the first angles outside 0 to 180 on either side.
        const bool margin = i <= 13 || i >= 515;
        const ConArea::Distance& d = area.GetDistance(i);
        ASSERT_EQ(d.IsFadedOut(), margin || i == 200) << i;
        if (margin) {
            EXPECT_EQ(d.GetPoint().radius, 0.0) << i;
            EXPECT_FALSE(d.IsCalculated());
        }
    }
    EXPECT_EQ(Radius(area, 14), 1000.0);   // internal 180 stays
    EXPECT_EQ(Radius(area, 514), 1000.0);  // internal 0 stays
    EXPECT_EQ(Radius(area, 100), 200.0);   // the minimum SF distance
    EXPECT_EQ(Radius(area, 200), 0.0);     // faded out stays at 0
}

TEST_F(ConDeviceLimitsTest, MarginsStayWhenTheFieldsSpanMoreThan180Degrees) {
    struct Case {
        const char* name;
        void (*prepare)(StsVQ4Info&, ConArea&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // Each one changes either the status model or the area.
    const Case cases[] = {
        {"190-degree fields", [](StsVQ4Info& s, ConArea&) { s.Set190SF(true); }},
        {"full-angle application", [](StsVQ4Info& s, ConArea&) { s.SetApplication("13"); }},
        {"unclipped area", [](StsVQ4Info&, ConArea& a) { a.SetUnclipped(true); }},
    };
    for (const Case& c : cases) {
        StsVQ4Info& s = *status_;
        // All cases share one status model, so both settings are put back first. Otherwise the 190
        // degrees of the first case would still hold and the second would pass whatever its
        // application did.
        s.Set190SF(false);
        s.SetApplication("1");
        ConVQ4ConfigArea area(ConArea::ObjectArea);
        c.prepare(s, area);
        // Filled after prepare, so that the check below sees 1000 in the margins too and would
        // visibly turn them to 0.
        SetAll(area, 1000);
        area.InterpolateDistances();
        EXPECT_EQ(area.CountFadedOutDistances(), 0) << c.name;
        EXPECT_EQ(Radius(area, 0), 1000.0) << c.name;
    }
}

TEST_F(ConDeviceLimitsTest, PersonFieldsAreLimitedToTheEffectiveMaximum) {
    ConVQ4ConfigArea person(ConArea::PersonArea), object(ConArea::ObjectArea);
    SetAll(person, 5000);
    SetAll(object, 5000);
    person.InterpolateDistances();
    object.InterpolateDistances();
    // Without further settings the effective maximum is 4000: the person field is cut from 5000 to
    // it, while the object field keeps its 5000.
    EXPECT_EQ(Radius(person, 264), 4000.0);
    EXPECT_EQ(Radius(object, 264), 5000.0);

    status_->SetApplication("32");  // limit 2800
    SetAll(person, 5000);
    person.InterpolateDistances();
    EXPECT_EQ(Radius(person, 264), 2800.0);

    status_->SetMaxDistanceCheck(false);
    // The radii must be written anew, because the previous check stored 2800 in them and lifting
    // the limit does not bring 5000 back.
    SetAll(person, 5000);
    person.InterpolateDistances();
    EXPECT_EQ(Radius(person, 264), 5000.0);

    // The general maximum still holds for object fields, even with the maximum distance check
    // switched off above.
    SetAll(object, 70000);
    object.InterpolateDistances();
    EXPECT_EQ(Radius(object, 264), ConArea::GetMaxDistanceValue());
}

TEST_F(ConDeviceLimitsTest, LimitDistanceAndDefaultContour) {
    ConVQ4ConfigArea person(ConArea::PersonArea), object(ConArea::ObjectArea);
    ConVQ4MeasureArea measure;
    // The casts give both areas one pointer type, without which the braced list has no common
    // element type.
    for (const ConArea* a : {static_cast<ConArea*>(&person), static_cast<ConArea*>(&measure)}) {
        EXPECT_EQ(a->LimitDistance(100), 200);
        EXPECT_EQ(a->LimitDistance(3000), 3000);
        EXPECT_EQ(a->LimitDistance(9000), 4000);
    }
    EXPECT_EQ(person.GetDefaultDistance(), 4000);
    // A measure area shares the limits of a person field but not its default, which is 0 instead
    // of the maximum.
    EXPECT_EQ(measure.GetDefaultDistance(), 0);

    person.MakeDefaultContour();
    object.MakeDefaultContour();
    EXPECT_EQ(Radius(person, 264), 4000.0);
    EXPECT_EQ(Radius(object, 264), 5000.0);
    EXPECT_EQ(Radius(object, 0), 0.0);  // the margins lost to the range check
    EXPECT_TRUE(object.GetDistance(0).IsFadedOut());

    // Snapping with the limit flag takes the measure area's limits.
    const ConArea::PolarPoint snapped(measure.SnapPointToGrid(ConArea::XYPoint(0, 9000), true));
    // The point (0, 9000) lies at 90 degrees with radius 9000 and comes back to 4000. The
    // tolerance allows for the way through x and y coordinates.
    EXPECT_NEAR(snapped.radius, 4000, 1e-9);
}

TEST_F(ConDeviceLimitsTest, DefaultObjectFieldText) {
    ConVQ4ConfigArea object(ConArea::ObjectArea);
    object.MakeDefaultContour();
    std::ostringstream os;
    os << object;
    std::istringstream lines(os.str());
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    // From -5.04 to 185.04 in steps of 0.36 there are 528 steps and so 529 distances. The records
    // start at the upper angle and run downwards.
    EXPECT_EQ(header, "1026, -5.04, 185.04, 0.36, 0, 0, 529, 0; ");
    // Three records share a line. In these margin records the fifth value after the point is 1,
    // whereas in the one at 180 degrees below it is 0.
    EXPECT_EQ(first,
              "{ { 185.04, 0 } , 0, 1, 0, 0, 1, 0, 0 }{ { 184.68, 0 } , 0, 1, 0, 0, 1, 0, 0 }"
              "{ { 184.32, 0 } , 0, 1, 0, 0, 1, 0, 0 }");
    const std::string text = os.str();
    EXPECT_NE(text.find("{ { 180, 5000 } , 0, 1, 0, 0, 0, 0, 0 }"), std::string::npos);

    // The text reads back into an equal field.
    ConVQ4ConfigArea read(ConArea::ObjectArea);
    std::istringstream in(text);
    in >> read;
    // Radius and faded-out flag are compared for each slot, so the margins must come back as faded
    // out and not merely as radius 0.
    for (uint32_t i = 0; i < read.GetDistanceCount(); ++i) {
        ASSERT_EQ(Radius(read, i), Radius(object, i)) << i;
        ASSERT_EQ(read.GetDistance(i).IsFadedOut(), object.GetDistance(i).IsFadedOut()) << i;
    }
}

TEST_F(ConDeviceLimitsTest, CutsStopAtTheMinimumSFDistance) {
    ConVQ4MeasureArea area;
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it)
        it->GetPoint().radius = 4000;
    // A front cut at 150 would leave less than the minimum of 200 straight ahead, so the line is
    // held at 200.
    area.CutContour(150, true, 0, false, 0, false);
    EXPECT_EQ(Radius(area, 264), 200.0);
    // Without a status model the cut keeps its own value.
    status_.reset();
    ConVQ4MeasureArea free;
    for (auto it = free.BeginDistances(); it != free.EndDistances(); ++it)
        it->GetPoint().radius = 4000;
    free.CutContour(150, true, 0, false, 0, false);
    // Only an upper bound is checked, since a cut moves its line to a clean step and need not end
    // at exactly 150.
    EXPECT_LT(Radius(free, 264), 200.0);
}

}  // namespace
