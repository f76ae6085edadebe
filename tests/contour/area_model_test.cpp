// Angle conventions, index rules, reset, interpolation and queries of the contour model.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "contour/con_area.h"
#include "contour/con_geometry_util.h"
#include "contour/con_vq4_areas.h"

namespace {

using XY = ConArea::XYPoint;
using Polar = ConArea::PolarPoint;

// The grid runs downwards in internal degrees: slot i lies at 185.04 - 0.36 * i, brought into one
// turn, and its external angle is -5.04 + 0.36 * i. Slot 515 thus comes to -0.36, given as 359.64.
// The range of 190.08 degrees holds 528 steps, hence 529 slots with both ends counted.
TEST(ConAreaModel, VQ4AreasHave529DistancesOnTheirGrid) {
    ConVQ4MeasureArea measure;
    ConVQ4ConfigArea config(ConArea::PersonArea);
    const struct {
        uint32_t index;
        double internal;
        double external;
    } grid[] = {{0, 185.04, -5.04}, {14, 180, 0},          {264, 90, 90},
                {514, 0, 180},      {515, 359.64, 180.36}, {528, 354.96, 185.04}};
    // Base pointers let one table check both classes.
    for (const ConArea* area :
         {static_cast<const ConArea*>(&measure), static_cast<const ConArea*>(&config)}) {
        ASSERT_EQ(area->GetDistanceCount(), 529u);
        for (const auto& g : grid) {
            EXPECT_NEAR(area->GetDistance(g.index).GetPoint().angle, g.internal, 1e-9) << g.index;
            EXPECT_NEAR(area->GetExternalAngleFromIndex(g.index), g.external, 1e-9) << g.index;
        }
        // Index 14 and 514 lie exactly on the x axis: the margins' range check relies on it.
        EXPECT_EQ(area->GetDistance(14).GetPoint().angle, 180.0);
        EXPECT_EQ(area->GetDistance(514).GetPoint().angle, 0.0);
        // 528 is the last valid index, so the count itself must already be refused, by the angle
        // query as well as by the slot access.
        EXPECT_THROW(area->GetAngleFromIndex(529), std::runtime_error);
        EXPECT_THROW(area->GetDistance(529), std::runtime_error);
    }
    EXPECT_TRUE(measure.IsUnclipped());
    EXPECT_FALSE(config.IsUnclipped());
    // The measured flag follows the kind of area, before any value is stored.
    EXPECT_TRUE(measure.GetDistance(100).IsMeasured());
    EXPECT_FALSE(config.GetDistance(100).IsMeasured());
    // The actual angles are external degrees and begin as the full range. They are compared
    // exactly, so no rounding noise may be left in them.
    EXPECT_EQ(measure.GetActualStartAngle(), -5.04);
    EXPECT_EQ(measure.GetActualStopAngle(), 185.04);
}

// On a VQ4 area each angle is 180 minus the other, with a full turn added where needed: external
// 185.04 gives -5.04, so internal 354.96.
TEST(ConAreaModel, ExternalAndInternalAngles) {
    ConVQ4MeasureArea vq4;
    const struct {
        double external;
        double internal;
    } pairs[] = {{-5.04, 185.04}, {0, 180}, {90, 90}, {185.04, 354.96}, {30.96, 149.04}};
    for (const auto& p : pairs) {
        EXPECT_NEAR(ConArea::ExternalToInternalAngle(p.external, vq4), p.internal, 1e-9);
        // Back to external: rounded to four decimals, so the very same double as written.
        EXPECT_EQ(ConArea::InternalToExternalAngle(p.internal, vq4), p.external);
    }
    // With false as the last argument both angles run the same way and differ by a full turn at
    // most: 270.5 - 360 = -89.5, and back, -90 + 360 = 270.
    ConArea plain(0, 360, 1, ConArea::ObjectArea, false);
    EXPECT_EQ(ConArea::InternalToExternalAngle(270.5, plain), -89.5);
    EXPECT_EQ(ConArea::ExternalToInternalAngle(-90, plain), 270.0);
    // Four decimals; a value exactly half-way goes to the lower one.
    EXPECT_EQ(ConArea::InternalToExternalAngle(10.12344, plain), 10.1234);
    EXPECT_EQ(ConArea::InternalToExternalAngle(10.12346, plain), 10.1235);
    EXPECT_EQ(ConArea::InternalToExternalAngle(0.00005, plain), 0.0);
}

// An angle goes to the slot of the next grid angle at or below it. For 90.2 the position is
// (185.04 - 90.2) / 0.36 = 263.4, rounded up to 264; for 89.9 it is 264.3, rounded up to 265.
TEST(ConAreaModel, IndexFromAngle) {
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    const struct {
        double internal;
        uint32_t index;
    } cases[] = {
        {90, 264},   {90.2, 264},  // up to 0.1 % of a step above a grid angle stays there
        {89.9, 265}, {185.04, 0}, {354.96, 528},
        {0, 514},    {200, 0},    {300, 528},  // outside the range: clamped to the ends
        {180, 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(area.GetIndexFromAngle(c.internal), c.index) << c.internal;
    // A slot's own angle must lead back to that slot. With plain rounding up, a tiny error in a
    // computed grid angle could push it to the next slot; the tolerance of 0.1 % of a step absorbs
    // that.
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i)
        ASSERT_EQ(area.GetIndexFromAngle(area.GetAngleFromIndex(i)), i);
}

// A start behind the stop has its own exception type, while a bad step is reported as a
// runtime_error. Both come out of the constructor, so no area with such a range ever exists.
TEST(ConAreaModel, ResetValidatesTheAngleRange) {
    EXPECT_THROW(ConArea(10, 5, 1, ConArea::ObjectArea, false), ConArea::EX_StartStopAngle);
    // EXPECT_THROW cannot look at the message, so step 0 is caught by hand; FAIL ends the test if
    // the construction succeeds.
    try {
        ConArea(0, 10, 0, ConArea::ObjectArea, false);
        FAIL() << "step 0 accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid segment-size of contour");
    }
    EXPECT_THROW(ConArea(0, 10, -1, ConArea::ObjectArea, false), std::runtime_error);
    // A positive step can be refused too: 10 / 1e-30 asks for about 1e31 slots, far more than a
    // 32-bit index can count.
    EXPECT_THROW(ConArea(0, 10, 1e-30, ConArea::ObjectArea, false), std::runtime_error);

    // Values that are too large are cut instead of refused. The count follows from the cut values:
    // 720 / 360 + 1 = 3.
    ConArea clamped(-400, 500, 400, ConArea::ObjectArea, false);
    EXPECT_EQ(clamped.GetStartAngle(), -360.0);
    EXPECT_EQ(clamped.GetStopAngle(), 360.0);
    EXPECT_EQ(clamped.GetAngleStep(), 360.0);
    EXPECT_EQ(clamped.GetDistanceCount(), 3u);
}

TEST(ConAreaModel, ConfigAreaRefusesMeasureAndUnknownTypes) {
    // 2 is the type number of a measure area, which also appears in its text form; the other two
    // belong to no type.
    for (int32_t type : {2, 3, -1})
        EXPECT_THROW(ConVQ4ConfigArea{type}, ConArea::EX_InvalidContourType);
    EXPECT_EQ(ConVQ4ConfigArea(ConArea::PersonArea).GetScannerId(), 1026);
    EXPECT_EQ(ConVQ4MeasureArea().GetScannerId(), 1026);
    // An area of the base class reports 65535 instead of 1026, which makes it foreign to the VQ4
    // areas.
    EXPECT_EQ(ConArea(0, 1, 1, 0, false).GetScannerId(), 65535);
}

// The setter takes internal angles and the getters return external ones, so the inputs are written
// in external degrees and converted first. Snapping uses multiples of 0.36 counted from external
// 0; the range ends are among them, as -5.04 = -14 * 0.36.
TEST(ConAreaModel, ActualStartStopAngleSnapsToTheStep) {
    ConVQ4MeasureArea area;
    // Grid angles pass unchanged.
    area.SetActualStartStopAngle(ConArea::ExternalToInternalAngle(10.08, area),
                                 ConArea::ExternalToInternalAngle(100.08, area));
    // 10.08 is 28 * 0.36 and 100.08 is 278 * 0.36. The exact comparison demands the decimal values
    // back without noise from the conversion.
    EXPECT_EQ(area.GetActualStartAngle(), 10.08);
    EXPECT_EQ(area.GetActualStopAngle(), 100.08);
    // Off-grid: start down, stop up, on the magnitudes counted from 0.
    area.SetActualStartStopAngle(ConArea::ExternalToInternalAngle(10.2, area),
                                 ConArea::ExternalToInternalAngle(100.2, area));
    // 10.2 / 0.36 = 28.3 goes down to 28 steps and 100.2 / 0.36 = 278.3 goes up to 279, so the
    // window grows to cover what was asked for.
    EXPECT_NEAR(area.GetActualStartAngle(), 10.08, 1e-9);
    EXPECT_NEAR(area.GetActualStopAngle(), 100.44, 1e-9);
    // A negative start is rounded on its magnitude: 1.0 / 0.36 = 2.8 becomes 2 steps, so -1.0
    // moves towards zero and the window begins slightly later than asked. The stop goes from 2.8
    // to 3 steps.
    area.SetActualStartStopAngle(ConArea::ExternalToInternalAngle(-1.0, area),
                                 ConArea::ExternalToInternalAngle(1.0, area));
    EXPECT_NEAR(area.GetActualStartAngle(), -0.72, 1e-9);
    EXPECT_NEAR(area.GetActualStopAngle(), 1.08, 1e-9);
    // Stop beyond the range, start before it, or start after stop are refused unchanged.
    EXPECT_THROW(area.SetActualStartStopAngle(ConArea::ExternalToInternalAngle(50, area),
                                              ConArea::ExternalToInternalAngle(40, area)),
                 std::runtime_error);
    EXPECT_NEAR(area.GetActualStartAngle(), -0.72, 1e-9);
}

TEST(ConAreaModel, PutDistanceStoresAtTheIndexOfItsAngle) {
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    ConArea::Distance d(Polar(90.1, 1234));  // between the grid angles of 264 and 265
    d.SetMarked(true);
    // This flag contradicts the config area and must not survive the store, while the mark set
    // before it must.
    d.SetMeasured(true);
    // The slot is found from the angle as in GetIndexFromAngle: slot 263 lies at 90.36 and slot
    // 264 at 90, so 90.1 goes down to 264.
    area.PutDistance(d);
    const ConArea::Distance& stored = area.GetDistance(264);
    EXPECT_EQ(stored.GetPoint().radius, 1234.0);
    EXPECT_TRUE(stored.IsDefined());
    EXPECT_TRUE(stored.IsMarked());
    EXPECT_FALSE(stored.IsMeasured());  // the area's type decides

    ConVQ4MeasureArea measure;
    // Here nobody sets the measured flag on the distance; the measure area supplies it.
    measure.PutDistance(ConArea::Distance(Polar(90, 10)));
    EXPECT_TRUE(measure.GetDistance(264).IsMeasured());
}

TEST(ConAreaModel, InterpolationOfASingleAnchorLeavesZeroElsewhere) {
    ConVQ4MeasureArea area;
    // SetValue makes the slot defined, and a defined slot is what counts as an anchor. With a
    // single one there is no line to draw, so both sides are treated as ends.
    area.GetDistance(264).SetValue(3000);
    area.InterpolateDistances();
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
        const ConArea::Distance& d = area.GetDistance(i);
        ASSERT_TRUE(d.IsDefined()) << i;
        if (i == 264) {
            EXPECT_EQ(d.GetPoint().radius, 3000.0);
            EXPECT_FALSE(d.IsCalculated());
        } else {
            EXPECT_EQ(d.GetPoint().radius, 0.0) << i;
            EXPECT_TRUE(d.IsCalculated()) << i;
            EXPECT_TRUE(d.IsMeasured()) << i;
        }
    }
}

TEST(ConAreaModel, InterpolationFillsGapsOnTheStraightLineBetweenAnchors) {
    ConVQ4MeasureArea area;
    // Two anchors with the same y: the gap lies on that horizontal line.
    const double y = 2000;
    // Slot 100 lies at 149.04 degrees and slot 200 at 113.04, so the radii are about 3888 and 2173
    // although both points have y = 2000. Interpolating the radii evenly over the gap would miss
    // the line.
    for (uint32_t i : {100u, 200u}) {
        ConArea::Distance& d = area.GetDistance(i);
        // SetValue comes first because it defines the slot and writes the radius too; the
        // fractional radius then replaces the 0.
        d.SetValue(0);
        d.GetPoint().radius = y / std::sin(conutil::DegToRad(d.GetPoint().angle));
    }
    // Slot 200 stays unmarked, so the gap shows which of its two anchors it copies from.
    area.GetDistance(100).SetMarked(true);
    area.InterpolateDistances();
    for (uint32_t i = 101; i < 200; ++i) {
        const ConArea::Distance& d = area.GetDistance(i);
        EXPECT_NEAR(XY(d.GetPoint()).y, y, 1e-6) << i;
        EXPECT_TRUE(d.IsCalculated());
        EXPECT_TRUE(d.IsMarked());  // copied from the anchor before the gap
    }
    // The ends are filled with 0 and are not marked.
    EXPECT_EQ(area.GetDistance(50).GetPoint().radius, 0.0);
    // The mark of slot 100 spreads into the gap behind it but not outwards to the end.
    EXPECT_FALSE(area.GetDistance(50).IsMarked());
    EXPECT_EQ(area.GetDistance(300).GetPoint().radius, 0.0);
}

TEST(ConAreaModel, AreaWithoutAnchorsEndsAtZeroEverywhere) {
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    // No distance was set, so there is no anchor at all; the interpolation must still leave each
    // slot defined.
    area.InterpolateDistances();
    for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it) {
        EXPECT_TRUE(it->IsDefined());
        EXPECT_TRUE(it->IsCalculated());
        EXPECT_EQ(it->GetPoint().radius, 0.0);
    }
}

// An area keeps what it worked out for its slots' angles from one interpolation to the next.
// Each round moves the slots off the grid (or back) and sets anchors at another stride; the
// area must then give, bit for bit, what a copy that never interpolated gives.
TEST(ConAreaModel, InterpolationAfterTheSlotAnglesMovedEqualsAFreshCopyBitForBit) {
    // The rounds cover a repeat, moved angles under the same anchors, moved anchors under the same
    // angles, a shift the other way, a frame without gaps (stride 1) and a return to the first
    // pattern. 528 is divisible by 1, 3 and 4, so slots 0 and 528 are anchors in each round and no
    // end needs filling.
    const struct {
        uint32_t stride;
        double shift;  // degrees added to every slot's grid angle
    } rounds[] = {{4, 0.0}, {4, 0.0}, {4, 0.01}, {3, 0.01}, {4, -0.2}, {1, 0.0}, {4, 0.0}};
    ConVQ4MeasureArea area;
    for (const auto& r : rounds) {
        SCOPED_TRACE(testing::Message() << "stride " << r.stride << ", shift " << r.shift);
        // The reset puts the angles back on the grid, so the shifts do not add up from round to
        // round.
        area.ResetDistances();
        for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
            ConArea::Distance& d = area.GetDistance(i);
            d.GetPoint().angle += r.shift;
            // The radii jump about between 1000 and 1899: slot 28 gives 28 * 37 = 1036, less 900
            // is 136, so 1136.
            if (i % r.stride == 0) d.SetValue(1000 + (i * 37) % 900);
        }
        // The copy must be taken before the area interpolates; afterwards the gaps would already
        // be defined and nothing would be left to work out.
        ConVQ4MeasureArea fresh(area);
        area.InterpolateDistances();
        fresh.InterpolateDistances();
        for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
            const ConArea::Distance& a = area.GetDistance(i);
            const ConArea::Distance& f = fresh.GetDistance(i);
            // Bit patterns are stricter than ==: they tell 0.0 from -0.0, and they also let
            // identical NaNs match.
            ASSERT_EQ(std::bit_cast<uint64_t>(a.GetPoint().radius),
                      std::bit_cast<uint64_t>(f.GetPoint().radius))
                << i << ": " << a.GetPoint().radius << " against " << f.GetPoint().radius;
            ASSERT_EQ(a.GetPoint().angle, f.GetPoint().angle) << i;
            ASSERT_EQ(a.IsCalculated(), f.IsCalculated()) << i;
            ASSERT_EQ(a.IsMarked(), f.IsMarked()) << i;
        }
    }
}

// Interpolation as written out from the line geometry: every gap between two defined distances
// P and Q is the crossing of its ray with the line through P's and Q's points, its radius that
// crossing's distance from the origin; the ends are 0. Slow, plain, and the standard the area's
// own interpolation is held to bit for bit.
void InterpolateByTheLineGeometry(ConArea& area) {
    const uint32_t n = area.GetDistanceCount();
    // The anchors are listed before any slot is written, because filling a gap defines its slots
    // and they would then be taken for anchors.
    std::vector<uint32_t> anchors;
    for (uint32_t i = 0; i < n; ++i)
        if (area.GetDistance(i).IsDefined()) anchors.push_back(i);
    // With no anchor or one this loop does not run, and the code for the ends below does the whole
    // work.
    for (size_t k = 1; k < anchors.size(); ++k) {
        const ConArea::Distance& p = area.GetDistance(anchors[k - 1]);
        // One line serves the whole gap. Anchors in neighbouring slots leave the inner loop empty.
        const ConArea::Line edge(XY(p.GetPoint()), XY(area.GetDistance(anchors[k]).GetPoint()));
        for (uint32_t i = anchors[k - 1] + 1; i < anchors[k]; ++i) {
            ConArea::Distance& d = area.GetDistance(i);
            const XY crossing =
                ConArea::Line::Intersection(ConArea::Line::Ray(d.GetPoint().angle), edge);
            // The slot keeps its angle, which gave the ray; just the radius is replaced. As a
            // distance from the origin it cannot become negative.
            d.GetPoint().radius = Polar(crossing).radius;
            d.SetDefined(true);
            d.SetCalculated(true);
            d.SetMarked(p.IsMarked());
            d.SetMeasured(p.IsMeasured());
        }
    }
    // An end has an anchor on one side at most, so there is no line to cross. Its mark is cleared,
    // unlike in a gap, and the caller decides the measured flag.
    const auto fillEnd = [](ConArea::Distance& d, bool measured) {
        d.GetPoint().radius = 0.0;
        d.SetDefined(true);
        d.SetCalculated(true);
        d.SetMarked(false);
        d.SetMeasured(measured);
    };
    // Without an anchor the measured flag is taken from slot 0 for the whole area. The test for n
    // > 0 keeps an empty area from being indexed.
    if (anchors.empty()) {
        const bool measured = n > 0 && area.GetDistance(0).IsMeasured();
        for (uint32_t i = 0; i < n; ++i) fillEnd(area.GetDistance(i), measured);
    } else {
        // Each end takes the measured flag of the anchor next to it: the slots before the first
        // anchor from the first, those after the last from the last.
        const bool firstMeasured = area.GetDistance(anchors.front()).IsMeasured();
        const bool lastMeasured = area.GetDistance(anchors.back()).IsMeasured();
        for (uint32_t i = 0; i < anchors.front(); ++i) fillEnd(area.GetDistance(i), firstMeasured);
        for (uint32_t i = anchors.back() + 1; i < n; ++i) fillEnd(area.GetDistance(i), lastMeasured);
    }
    area.CheckDistances();
}

// Frames of every shape a scanner or an edit leaves before the interpolation, on areas that live
// on from frame to frame (as the measurement's does), each compared slot by slot with the line
// geometry above: radius and angle bit for bit, and every flag.
TEST(ConAreaModel, InterpolationGivesBitForBitWhatTheLineGeometryGives) {
    ConVQ4MeasureArea measure;
    ConVQ4ConfigArea field(ConArea::PersonArea);
    // This area has 360 slots of one degree and the next one 421 of half a degree, so the
    // comparison does not hang on the VQ4 grid alone.
    ConArea plain(0, 359, 1, ConArea::ObjectArea, false);
    ConArea mirrored(-10, 200, 0.5, ConArea::ObjectArea, true);
    // radius(i) of the defined slots, 0 for an undefined one; marked(i).
    using Radius = double (*)(uint32_t);
    struct Frame {
        const char* name;
        ConArea* area;
        // The last slot is defined even when the stride misses it: from 40 in steps of 37 the loop
        // reaches 447, and slot 470 is added.
        uint32_t first, last, stride;  // defined: first, first + stride, ..., and last
        Radius radius;
        // The range is half open: 264, 265 marks slot 264 alone, and 0, 0 marks nothing.
        uint32_t markedFrom, markedTo;  // marked defined slots
    } frames[] = {
        {"a room at the demo scanner's resolution", &measure, 0, 528, 4,
         [](uint32_t i) { return 3000.0 + 1800.0 * std::sin(i / 23.0); }, 200, 260},
        {"the same room, every slot", &measure, 0, 528, 1,
         [](uint32_t i) { return 3000.0 + 1800.0 * std::sin(i / 23.0); }, 0, 0},
        {"part of the scan, wide gaps", &measure, 40, 470, 37,
         [](uint32_t i) { return 500.0 + 13.0 * i; }, 100, 300},
        {"anchors at the origin: null edges and edges through it", &measure, 10, 520, 6,
         [](uint32_t i) { return i % 18 < 9 ? 0.0 : 2500.0; }, 0, 0},
        {"a straight wall through the scanner", &measure, 14, 514, 250,
         [](uint32_t) { return 1000.0; }, 0, 0},
        {"one anchor", &measure, 264, 264, 1, [](uint32_t) { return 3000.0; }, 264, 265},
        {"the largest radii", &measure, 0, 528, 5, [](uint32_t) { return 65534.0; }, 0, 0},
        {"a person field", &field, 20, 500, 9, [](uint32_t i) { return 800.0 + 7.0 * i; }, 0, 0},
        {"a whole turn", &plain, 0, 358, 45, [](uint32_t i) { return 1000.0 + i; }, 0, 90},
        {"a gap of more than half a turn", &plain, 10, 300, 290,
         [](uint32_t) { return 2000.0; }, 0, 0},
        {"a mirrored area", &mirrored, 3, 417, 11, [](uint32_t i) { return 1500.0 + 3.0 * i; },
         50, 120},
    };
    // The person field and the mirrored area occur once in the table, so it takes the second round
    // to interpolate them again with state left from before.
    for (int round = 0; round < 2; ++round) {
        for (const Frame& f : frames) {
            SCOPED_TRACE(testing::Message() << f.name << ", round " << round);
            ConArea& area = *f.area;
            // The interpolation leaves each slot defined. Without the reset the slots filled for
            // the previous frame would serve as anchors in this one.
            area.ResetDistances();
            for (uint32_t i = f.first; i <= f.last; i += f.stride) {
                // This mostly visits i twice, which changes nothing; when the next step would pass
                // the last slot, the second visit goes to that slot instead.
                for (uint32_t slot : {i, i + f.stride > f.last ? f.last : i}) {
                    ConArea::Distance& d = area.GetDistance(slot);
                    d.SetValue(0);
                    d.GetPoint().radius = f.radius(slot);
                    d.SetMarked(slot >= f.markedFrom && slot < f.markedTo);
                }
            }
            // The copy is made before the interpolation and in the area's own class, since
            // make_unique<ConArea> on a derived area would copy its base part alone. The explicit
            // unique_ptr<ConArea> gives the branches one common type.
            std::unique_ptr<ConArea> expected =
                &area == &field ? std::unique_ptr<ConArea>(new ConVQ4ConfigArea(field))
                : &area == &measure ? std::unique_ptr<ConArea>(new ConVQ4MeasureArea(measure))
                                    : std::make_unique<ConArea>(area);
            area.InterpolateDistances();
            InterpolateByTheLineGeometry(*expected);
            for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
                const ConArea::Distance& a = area.GetDistance(i);
                const ConArea::Distance& e = expected->GetDistance(i);
                ASSERT_EQ(std::bit_cast<uint64_t>(a.GetPoint().radius),
                          std::bit_cast<uint64_t>(e.GetPoint().radius))
                    << i << ": " << a.GetPoint().radius << " against " << e.GetPoint().radius;
                // The angles must come through untouched, not even changed in the last digit by a
                // way through Cartesian points.
                ASSERT_EQ(std::bit_cast<uint64_t>(a.GetPoint().angle),
                          std::bit_cast<uint64_t>(e.GetPoint().angle))
                    << i;
                ASSERT_EQ(a.IsDefined(), e.IsDefined()) << i;
                ASSERT_EQ(a.IsCalculated(), e.IsCalculated()) << i;
                ASSERT_EQ(a.IsMarked(), e.IsMarked()) << i;
                ASSERT_EQ(a.IsMeasured(), e.IsMeasured()) << i;
                // Neither the frame's set-up nor the gap and end code above sets this flag.
                ASSERT_EQ(a.IsFadedOut(), e.IsFadedOut()) << i;
            }
        }
    }
}

// Random frames of random strides on the measurement's area, slot by slot as above.
TEST(ConAreaModel, InterpolationOfRandomFramesGivesWhatTheLineGeometryGives) {
    // The fixed seed gives the same frames on each run. The numbers are reduced with % because the
    // standard distributions may differ between libraries.
    std::mt19937 rng(2024);
    ConVQ4MeasureArea area;
    for (int frame = 0; frame < 200; ++frame) {
        area.ResetDistances();
        // Strides run from 1 to 12 and first slots from 0 to 19, so there are frames with and
        // without gaps and with ends to fill.
        const uint32_t stride = 1 + rng() % 12;
        for (uint32_t i = rng() % 20; i < area.GetDistanceCount(); i += stride) {
            // A slot left out widens the gap around it to at least twice the stride.
            if (rng() % 10 == 0) continue;  // a slot the frame leaves out
            ConArea::Distance& d = area.GetDistance(i);
            // About one anchor in eight sits at the origin, the others between 200 and 30199. Two
            // zeros in a row make an edge without length.
            d.SetValue(rng() % 8 == 0 ? 0 : 200 + rng() % 30000);
            d.SetMarked(rng() % 4 == 0);
        }
        ConVQ4MeasureArea expected(area);
        area.InterpolateDistances();
        InterpolateByTheLineGeometry(expected);
        for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
            const ConArea::Distance& a = area.GetDistance(i);
            const ConArea::Distance& e = expected.GetDistance(i);
            ASSERT_EQ(std::bit_cast<uint64_t>(a.GetPoint().radius),
                      std::bit_cast<uint64_t>(e.GetPoint().radius))
                << "frame " << frame << ", slot " << i;
            ASSERT_EQ(a.IsMarked(), e.IsMarked()) << "frame " << frame << ", slot " << i;
            ASSERT_EQ(a.IsCalculated(), e.IsCalculated()) << "frame " << frame << ", slot " << i;
        }
    }
}

TEST(ConAreaModel, MaxDistancesOfACircle) {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(1000, 1000);
    // The start values have the opposite sign of the expected results, so an output left untouched
    // would fail. Left is a signed x value, hence -1000.
    double front = -1, left = 1, right = -1;
    area.GetMaxDistances(front, left, right);
    EXPECT_NEAR(front, 1000, 1e-6);
    EXPECT_NEAR(left, -1000, 1e-6);
    EXPECT_NEAR(right, 1000, 1e-6);
    EXPECT_NEAR(area.GetMaxRadius(), 1000, 1e-6);
}

// Snapping goes to the nearest grid angle, unlike GetIndexFromAngle, which goes down. The border
// between 90 and 90.36 is 90.18, so 90.19 moves up and 90.17 down. The radius is rounded
// separately to whole millimetres.
TEST(ConAreaModel, SnapPointToGrid) {
    ConVQ4MeasureArea area;
    const struct {
        double angle, radius;
        double snappedAngle, snappedRadius;
    } cases[] = {
        {90.19, 1000.2, 90.36, 1000},
        {90.17, 1000.7, 90.0, 1001},
        {45.1, 2000.2, 45.0, 2000},
        {0.2, 500.7, 0.36, 501},
    };
    for (const auto& c : cases) {
        // The way to Cartesian and back costs some last digits, hence the tolerance below.
        const Polar snapped(area.SnapPointToGrid(XY(Polar(c.angle, c.radius)), false));
        EXPECT_NEAR(snapped.angle, c.snappedAngle, 1e-6) << c.angle;
        EXPECT_NEAR(snapped.radius, c.snappedRadius, 1e-6) << c.angle;
    }
    // On the y axis the radius is exact: a half millimetre goes up, less goes down.
    EXPECT_EQ(area.SnapPointToGrid(XY(0, 1000.5), false), XY(0, 1001));
    EXPECT_EQ(area.SnapPointToGrid(XY(0, 1000.49), false), XY(0, 1000));
}

TEST(ConAreaModel, AccumulateScanAveragesInsideTheWindowOnly) {
    ConVQ4MeasureArea average, scan;
    for (auto it = average.BeginDistances(); it != average.EndDistances(); ++it)
        it->GetPoint().radius = 3200;
    for (auto it = scan.BeginDistances(); it != scan.EndDistances(); ++it)
        it->GetPoint().radius = 0;
    // The window reads the same in internal and external degrees, because 180 - 45 = 135.
    average.AccumulateScan(scan, 45, 135);
    EXPECT_EQ(average.GetDistance(264).GetPoint().radius, 3100.0);  // (31 * 3200 + 0) / 32
    // Slot 10 lies at external -1.44, outside the window, and its old 3200 is not kept.
    EXPECT_EQ(average.GetDistance(10).GetPoint().radius, 0.0);

    EXPECT_THROW(average.AccumulateScan(scan, 135, 45), ConArea::EX_StartStopAngle);
    // Range, step and type equal those of the measure area; the scanner number does not, and that
    // must be enough for the refusal.
    ConArea foreign(-5.04, 185.04, 0.36, ConArea::MeasureArea, true);
    EXPECT_THROW(average.AccumulateScan(foreign, 0, 360), ConArea::EX_DifferentVQID);
}

TEST(ConAreaModel, CopiesAreIndependent) {
    ConVQ4ConfigArea a(ConArea::PersonArea);
    a.GetDistance(5).SetValue(777);
    a.SetUnclipped(true);
    // A copy takes over radii and the unclipped flag but gets its own instance number, and later
    // writes to one must not show in the other.
    ConVQ4ConfigArea b(a);
    EXPECT_EQ(b.GetDistance(5).GetPoint().radius, 777.0);
    EXPECT_TRUE(b.IsUnclipped());
    EXPECT_NE(a.GetInstanceNumber(), b.GetInstanceNumber());
    b.GetDistance(5).SetValue(1);
    EXPECT_EQ(a.GetDistance(5).GetPoint().radius, 777.0);

    ConVQ4ConfigArea c(ConArea::ObjectArea);
    // Assignment brings the type along, so c turns from an object into a person area. Reading a
    // text does not: there the target keeps its type.
    c = a;
    EXPECT_EQ(c.GetType(), ConArea::PersonArea);
    EXPECT_EQ(c.GetDistance(5).GetPoint().radius, 777.0);
    c = c;  // self-assignment leaves the area (and its lock) alone
    c.Lock();
    c.Unlock();
}

}  // namespace
