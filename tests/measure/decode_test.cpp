// Payload decoding of the measurement messages 0x20, 0x21 and 0x23.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/ptk_message.h"
#include "measure/cmd_vq4_processing.h"
#include "measure_test_util.h"

namespace {

using measuretest::Bytes;
using measuretest::Motion;
using measuretest::MotionRow;
using measuretest::Values;

// Feeds hand-built payloads straight to CmdVQ4Processing::DecodeMeasurement and checks what the
// area holds afterwards: radii, flags, index range, extra value and motion values. Payload indices
// count from 1 and area slots from 0, so a first index of 11 lands in slot 10. The fixture tests
// use values worked out by hand, and the parameterised ones fill the area first and then expect an
// exception and radius 0. The DecodeContour tests reuse one area for a series of frames and
// compare it bit for bit with StraightforwardContour, which keeps nothing between frames, so state
// left over from an earlier frame shows as a difference.
PtkVQ4Message Msg(uint8_t id, const Bytes& data) {
    return PtkVQ4Message(id, data, {});
}

// Returns the radius by value, so a test can compare it exactly with the whole numbers it put into
// the payload.
double Radius(const ConArea& a, uint32_t i) {
    return a.GetDistance(i).GetPoint().radius;
}

// Looks at the radius alone, so angles and flags may differ from slot to slot and the area still
// counts as reset.
bool AllZero(const ConArea& a) {
    for (auto it = a.BeginDistances(); it != a.EndDistances(); ++it)
        if (it->GetPoint().radius != 0.0) return false;
    return true;
}

// A measurement area holding a decoded contour, so that a refused message shows whether it
// reset the area.
class DecodeTest : public testing::Test {
  protected:
    // ASSERT needs a void function and leaves only this helper when it fails; the calling test
    // runs on. The value 3000 is even, so bit 0 is clear and the radius comes out unchanged.
    void Fill() {
        ASSERT_TRUE(
            CmdVQ4Processing::DecodeMeasurement(Msg(0x21, measuretest::FullScan(3000)), 2, area_));
        ASSERT_EQ(Radius(area_, 100), 3000.0);
    }
    // GoogleTest builds a new fixture for each test, so no test sees the contour of another.
    ConVQ4MeasureArea area_;
};

// 0x65 is 101: bit 0 is the marked flag, and the remaining 100 is the radius. 0x10 is even and
// gives 16 unmarked; 0x21 gives 32 marked. First index 11 and last index 13 become slots 10 to 12.
TEST_F(DecodeTest, ByteValuesCarryTheMarkedFlagInBitZero) {
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(
        Msg(0x20, Values(1, 11, 13, {0x65, 0x10, 0x21}, 1)), 1, area_));
    EXPECT_EQ(Radius(area_, 10), 100.0);
    EXPECT_TRUE(area_.GetDistance(10).IsMarked());
    EXPECT_EQ(Radius(area_, 11), 16.0);
    EXPECT_FALSE(area_.GetDistance(11).IsMarked());
    EXPECT_EQ(Radius(area_, 12), 32.0);
    EXPECT_TRUE(area_.GetDistance(12).IsMarked());
    for (uint32_t i : {10u, 11u, 12u}) {
        EXPECT_TRUE(area_.GetDistance(i).IsMeasured());
        EXPECT_TRUE(area_.GetDistance(i).IsDefined());
    }
    // Outside the measured range: radius 0.
    EXPECT_EQ(Radius(area_, 9), 0.0);
    EXPECT_EQ(Radius(area_, 13), 0.0);
    EXPECT_EQ(area_.GetFirstIndex(), 10u);
    EXPECT_EQ(area_.GetLastIndex(), 12u);
    EXPECT_EQ(area_.GetIndexIncrement(), 1u);
    // Message 0x20 has no header in front of the values, so the extra value reads 0.
    EXPECT_EQ(area_.GetExtraValue(), 0u);
    // The actual range runs over the angles of the first and the last index.
    EXPECT_NEAR(area_.GetActualStartAngle(), -5.04 + 10 * 0.36, 1e-9);
    EXPECT_NEAR(area_.GetActualStopAngle(), -5.04 + 12 * 0.36, 1e-9);
}

TEST_F(DecodeTest, ResolutionTwoWritesEveryOtherIndexAndTheLastAndInterpolatesTheRest) {
    std::vector<uint16_t> values;
    // The values run from 2000 to 3056 in steps of 4; all are even, so no slot gets the marked
    // flag.
    for (int i = 0; i < 265; ++i) values.push_back(static_cast<uint16_t>(2000 + 4 * i));
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(2, 1, 529, values)), 2, area_));
    // Value j goes to slot 2j, so slot i holds 2000 + 4 * (i / 2) = 2000 + 2i. Slot 10, for
    // example, takes value 5, which is 2020.
    for (uint32_t i = 0; i <= 526; i += 2) {
        EXPECT_EQ(Radius(area_, i), 2000.0 + 2 * i) << i;
        EXPECT_FALSE(area_.GetDistance(i).IsCalculated()) << i;
    }
    // The last value goes to the last index, not to 2 * 264.
    EXPECT_EQ(Radius(area_, 528), 2000.0 + 4 * 264);
    EXPECT_FALSE(area_.GetDistance(528).IsCalculated());
    for (uint32_t i = 1; i < 528; i += 2) {
        EXPECT_TRUE(area_.GetDistance(i).IsCalculated()) << i;
        // On the chord between its neighbours: just inside their mean.
        const double mean = (Radius(area_, i - 1) + Radius(area_, i + 1)) / 2;
        // The chord passes closer to the origin than the arc through its ends. With neighbours
        // 0.36 degrees to either side the difference is about 0.04 at radius 2000 and 0.06 at
        // 3054, which the tolerance of 0.1 covers.
        EXPECT_NEAR(Radius(area_, i), mean, 0.1) << i;
    }
    EXPECT_EQ(area_.GetFirstIndex(), 0u);
    EXPECT_EQ(area_.GetLastIndex(), 528u);
    EXPECT_EQ(area_.GetIndexIncrement(), 2u);
}

// With a single value the rule for the last value wins over the one for the first: 1235 goes to
// slot 199 as 1234 marked, and slot 99, the first index, stays at radius 0.
TEST_F(DecodeTest, OneValueGoesToTheLastIndex) {
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(5, 100, 200, {1235})), 2, area_));
    EXPECT_EQ(Radius(area_, 199), 1234.0);
    EXPECT_TRUE(area_.GetDistance(199).IsMarked());
    EXPECT_EQ(Radius(area_, 99), 0.0);
}

// The smallest case around the length check: six bytes are three 16-bit values and are accepted,
// while the same payload with a seventh byte is refused in the list further down.
TEST_F(DecodeTest, SixValueBytesHoldThreeValues) {
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(1, 1, 3, {1000, 1002, 1004})),
                                                    2, area_));
    EXPECT_EQ(Radius(area_, 0), 1000.0);
    EXPECT_EQ(Radius(area_, 1), 1002.0);
    EXPECT_EQ(Radius(area_, 2), 1004.0);
}

// Payloads refused as a whole: the exception, and the area left with radius 0 everywhere.
struct Refused {
    // Also serves as the test name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    uint8_t id;
    // Bytes per value as passed to DecodeMeasurement; it is independent of the id, which lets a
    // case ask for an unsupported width.
    uint32_t width;
    Bytes data;
    // Selects the check in ResetsTheArea: two kinds have an exception type of their own, the third
    // is recognised by its text.
    enum Kind { NotValid, SizeNotValid, InvalidIndex } kind;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Refused. Without it a failure would print the struct as raw bytes.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

// DecodeTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedPayloadTest : public DecodeTest, public testing::WithParamInterface<Refused> {};

TEST_P(RefusedPayloadTest, ResetsTheArea) {
    const Refused& p = GetParam();
    // Without a contour in the area first, the final check for radius 0 could not tell a reset
    // from an area that was left alone.
    Fill();
    const PtkVQ4Message m = Msg(p.id, p.data);
    switch (p.kind) {
        case Refused::NotValid:
            EXPECT_THROW(CmdVQ4Processing::DecodeMeasurement(m, p.width, area_),
                         CmdVQ4Processing::EX_MessageNotValid);
            break;
        case Refused::SizeNotValid:
            EXPECT_THROW(CmdVQ4Processing::DecodeMeasurement(m, p.width, area_),
                         CmdVQ4Processing::EX_MeasurementSizeNotValid);
            break;
        case Refused::InvalidIndex:
            // EXPECT_THROW checks the type alone, and std::runtime_error is too general to
            // identify this refusal, so the text is compared as well.
            try {
                CmdVQ4Processing::DecodeMeasurement(m, p.width, area_);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "invalid index given");
            }
            break;
    }
    // Runs for all three kinds: the area must be cleared even when the exception leaves the
    // decoder early.
    EXPECT_TRUE(AllZero(area_));
}

// Takes its argument by value and extends that copy, which turns a whole number of 16-bit values
// into an odd byte count.
Bytes WithExtraByte(Bytes b) {
    b.push_back(0x10);
    return b;
}

// The area has slots 0 to 528, so a payload index must lie between 1 and 529. First index 0 has no
// slot, and last index 530 would be slot 529. In ValuesRunPastTheArea both ends fit, but with
// resolution 10 the values start at slot 499 and the fourth one falls on 499 + 30 = 529.
// MotionBlockWithoutValues has a complete motion block but nothing to measure.
INSTANTIATE_TEST_SUITE_P(
    Payloads, RefusedPayloadTest,
    testing::Values(
        Refused{"LastBelowFirst", 0x21, 2, Values(1, 10, 9, {100, 100}), Refused::NotValid},
        Refused{"SevenValueBytes", 0x21, 2, WithExtraByte(Values(1, 1, 3, {1000, 1002, 1004})),
                Refused::NotValid},
        Refused{"ResolutionZero", 0x21, 2, Values(0, 1, 3, {1000, 1002}), Refused::NotValid},
        Refused{"OnlyTheIndexFields", 0x21, 2, Values(1, 1, 3, {}), Refused::NotValid},
        Refused{"Empty", 0x20, 1, {}, Refused::NotValid},
        Refused{"ShortMotionMessage", 0x23, 2, {0x00}, Refused::NotValid},
        Refused{"MotionBlockWithoutValues", 0x23, 2,
                Motion(1, 0, 0, Values(1, 1, 1, {}), {{}, {}, {}}), Refused::NotValid},
        Refused{"WidthThree", 0x21, 3, Values(1, 1, 1, {1000}), Refused::SizeNotValid},
        Refused{"FirstIndexZero", 0x21, 2, Values(1, 0, 2, {1000, 1000}), Refused::InvalidIndex},
        Refused{"LastIndexPastTheArea", 0x21, 2, Values(1, 529, 530, {1000, 1000}),
                Refused::InvalidIndex},
        Refused{"ValuesRunPastTheArea", 0x21, 2, Values(10, 500, 520, {1, 2, 3, 4, 5}),
                Refused::InvalidIndex}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST_F(DecodeTest, MotionMessageWithBlockFillsTheFifteenValues) {
    const std::vector<MotionRow> rows = {
        {0x1234, 0x0102, 0x11, 0x03}, {0xFFFE, 0x0000, 0x22, 0x44}, {0x0001, 0x8000, 0x33, 0x55}};
    // Three values at resolution 2 from index 1 to 5 land in slots 0, 2 and 4, which shows that
    // the header and the motion block are not read as distances.
    const Bytes data = Motion(0x01020304, 0x3A5, 0x012, Values(2, 1, 5, {800, 802, 804}), rows);
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(Msg(0x23, data), 2, area_));
    EXPECT_EQ(area_.GetExtraValue(), 0x01020304u);
    EXPECT_EQ(Radius(area_, 0), 800.0);
    EXPECT_EQ(Radius(area_, 2), 802.0);
    EXPECT_EQ(Radius(area_, 4), 804.0);
    EXPECT_EQ(area_.GetMotionValuesFlag(), 1u);
    // Three groups of five: a leading number, then the four fields of one row. The second and
    // third groups start with the 0x3A5 and 0x012 given to Motion. 0xFFFE must come back as 65534,
    // without sign extension.
    const std::array<uint32_t, 15> expected = {265,   0x1234, 0x0102, 0x11, 0x03,  //
                                               0x3A5, 0xFFFE, 0x0000, 0x22, 0x44,  //
                                               0x012, 0x0001, 0x8000, 0x33, 0x55};
    EXPECT_EQ(area_.GetMotionValues(), expected);
}

TEST_F(DecodeTest, MotionMessageWithoutBlockClearsTheFlagAndKeepsTheValues) {
    const std::vector<MotionRow> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // The first message carries a block, so there are motion values for the second message to
    // keep.
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(
        Msg(0x23, Motion(1, 0, 0, Values(1, 1, 1, {500}), rows)), 2, area_));
    // A copy, since auto drops a reference; it still holds the old values after the next decode.
    const auto before = area_.GetMotionValues();

    // Without a block the trailing 18 bytes are values too.
    std::vector<uint16_t> values(10, 700);
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(
        Msg(0x23, Motion(7, 0, 0, Values(1, 1, 10, values), {})), 2, area_));
    EXPECT_EQ(area_.GetMotionValuesFlag(), 0u);
    EXPECT_EQ(area_.GetMotionValues(), before);
    EXPECT_EQ(area_.GetExtraValue(), 7u);
    EXPECT_EQ(Radius(area_, 9), 700.0);
}

// A frame for the comparison with the straightforward computation: indices counted from 1,
// raw values with the marked flag in bit 0.
struct Frame {
    const char* name;
    uint8_t id;  // 0x20 byte values, 0x21 words, 0x23 words behind the header
    // Distance in slots between neighbouring values; the slots between them are interpolated.
    uint8_t resolution;
    // First and last are both inclusive and count from 1. They must be at least 1, because the
    // comparison subtracts 1 in unsigned arithmetic.
    uint16_t first;
    uint16_t last;
    std::vector<uint16_t> values;
};

// n values of a scene with corners and straight runs, every seventh marked; a byte frame keeps
// the low byte.
std::vector<uint16_t> Scene(size_t n, uint32_t seed, bool bytes = false) {
    std::vector<uint16_t> v;
    for (size_t i = 0; i < n; ++i) {
        // Gives 800 to 20799, which fits 16 bits. Steps of 7919 modulo 20000 make neighbours jump:
        // with seed 17 the first three values are 817, 8736 and 16655 before bit 0 is replaced.
        uint32_t r = 800 + (seed + static_cast<uint32_t>(i) * 7919u) % 20000u;
        if (i % 11 == 3) r = 0;  // no echo: an anchor at the origin
        if (bytes) r &= 0xFF;
        // Bit 0 of the distance is replaced by the flag. At i = 14 both rules meet: the distance
        // is 0 and the flag is set, so the raw value is 1, a marked anchor at the origin.
        v.push_back(static_cast<uint16_t>((r & ~1u) | (i % 7 == 0 ? 1u : 0u)));
    }
    return v;
}

Bytes Payload(const Frame& f) {
    // Only 0x20 packs one byte per value; both other ids use 16-bit words. The last argument must
    // agree with the width the caller passes to DecodeMeasurement.
    const Bytes values = Values(f.resolution, f.first, f.last, f.values, f.id == 0x20 ? 1 : 2);
    if (f.id != 0x23) return values;
    return Motion(0x0A0B0C0D, 120, 400, values, {{300, 2000, 0, 1}, {310, 2100, 1, 0}, {}});
}

// The contour a frame gives, worked out the plain way with the model's primitives and nothing
// kept from one frame to the next: every slot reset to its grid angle, each value on its slot,
// every gap on the straight line between its anchors, the ends at radius 0.
std::vector<ConArea::Distance> StraightforwardContour(const ConArea& grid, const Frame& f) {
    const uint32_t count = grid.GetDistanceCount();
    std::vector<ConArea::Distance> d(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Uses the same conversion and grid as the model, because the angles too are compared to
        // the last bit.
        const double angle =
            ConArea::ExternalToInternalAngle(grid.GetExternalAngleFromIndex(i), grid);
        d[i] = ConArea::Distance(ConArea::PolarPoint(angle, grid.GetDefaultDistance()));
        d[i].SetMeasured(grid.GetType() == ConArea::MeasureArea);
    }
    const size_t n = f.values.size();
    for (size_t j = 0; j < n; ++j) {
        // The last value goes to the last index whatever the stride says. With resolution 3,
        // indices 5 to 300 and 100 values, value 98 lands in slot 4 + 294 = 298, and value 99 in
        // slot 299 rather than 301.
        const uint32_t index =
            (j + 1 == n) ? f.last - 1u : f.first - 1u + static_cast<uint32_t>(j) * f.resolution;
        ConArea::Distance& v = d[index];
        // Rebuilding the slot from its point keeps the angle and drops the flags set during the
        // reset.
        v = ConArea::Distance(v.GetPoint());
        v.SetValue(f.values[j] & ~1u);
        v.SetMeasured(true);
        v.SetMarked((f.values[j] & 1u) != 0);
    }
    // A firstAnchor equal to count means that no anchor has been found yet.
    size_t firstAnchor = count, lastAnchor = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!d[i].IsDefined()) continue;
        // Only a gap between two anchors is filled here. Anchors in slots 0 and 4 give slots 1 to
        // 3; neighbouring anchors leave nothing to do. The filled slots lie behind i, so the loop
        // does not take them for anchors.
        if (firstAnchor < count && i > lastAnchor + 1) {
            const ConArea::Distance& p = d[lastAnchor];
            const ConArea::Line edge{ConArea::XYPoint(p.GetPoint()),
                                     ConArea::XYPoint(d[i].GetPoint())};
            for (size_t k = lastAnchor + 1; k < i; ++k) {
                const ConArea::XYPoint x =
                    ConArea::Line::Intersection(ConArea::Line::Ray(d[k].GetPoint().angle), edge);
                // The result is compared bit for bit, so the form of the expression matters;
                // std::hypot could round differently in the last place.
                d[k].GetPoint().radius = std::sqrt(x.x * x.x + x.y * x.y);
                d[k].SetDefined(true);
                d[k].SetCalculated(true);
                // Filled slots take the marked and measured flags from the anchor before the gap,
                // not from the one after it.
                d[k].SetMarked(p.IsMarked());
                d[k].SetMeasured(p.IsMeasured());
            }
        }
        if (firstAnchor == count) firstAnchor = i;
        lastAnchor = i;
    }
    // Needs at least one anchor, as firstAnchor would otherwise index past the end; each entry of
    // Frames() has at least one value. The ends take the measured flag from the nearest anchor but
    // stay unmarked.
    for (size_t i = 0; i < count; ++i) {
        if (i >= firstAnchor && i <= lastAnchor) continue;
        const bool measured = d[i < firstAnchor ? firstAnchor : lastAnchor].IsMeasured();
        d[i].GetPoint().radius = 0.0;
        d[i].SetDefined(true);
        d[i].SetCalculated(true);
        d[i].SetMarked(false);
        d[i].SetMeasured(measured);
    }
    return d;
}

// A slot's angle, radius (as bits) and flags, so that a difference in the last place shows.
std::string Describe(const ConArea::Distance& d) {
    char text[160];
    // The %a format writes a double exactly in hexadecimal, so two different values cannot print
    // alike, and even 0 and -0 differ.
    std::snprintf(text, sizeof text, "%a %a c%d d%d m%d s%d f%d r%d v%d", d.GetPoint().angle,
                  d.GetPoint().radius, d.IsCalculated(), d.IsDefined(), d.IsMarked(),
                  d.IsMeasured(), d.IsFadedOut(), d.IsRefcont(), d.IsFromDevice());
    return text;
}

// Decodes f into area and compares everything the area holds with the plain computation.
void ExpectStraightforwardContour(ConArea& area, const Frame& f) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(f.id, Payload(f)), f.id == 0x20 ? 1 : 2, area));
    // The decoded area serves as the grid: just its angles, slot count, type and default distance
    // are read, not its contour.
    const std::vector<ConArea::Distance> expected = StraightforwardContour(area, f);
    ASSERT_EQ(area.GetDistanceCount(), expected.size());
    // Stops after five differing slots, so one fault early in the contour does not print hundreds
    // of lines.
    int mismatches = 0;
    for (uint32_t i = 0; i < expected.size() && mismatches < 5; ++i) {
        const std::string got = Describe(area.GetDistance(i));
        if (got != Describe(expected[i])) ++mismatches;
        EXPECT_EQ(got, Describe(expected[i])) << "slot " << i;
    }
    // The expected range is set on a copy through the model's own method, which leaves the area
    // under test unchanged.
    ConArea range(area);
    range.SetActualStartStopAngle(
        ConArea::ExternalToInternalAngle(area.GetExternalAngleFromIndex(f.first - 1u), area),
        ConArea::ExternalToInternalAngle(area.GetExternalAngleFromIndex(f.last - 1u), area));
    EXPECT_EQ(std::bit_cast<uint64_t>(area.GetActualStartAngle()),
              std::bit_cast<uint64_t>(range.GetActualStartAngle()));
    EXPECT_EQ(std::bit_cast<uint64_t>(area.GetActualStopAngle()),
              std::bit_cast<uint64_t>(range.GetActualStopAngle()));
    // The grid test passes a plain ConArea, which has no index fields to compare.
    if (const auto* measure = dynamic_cast<const ConVQ4MeasureArea*>(&area)) {
        EXPECT_EQ(measure->GetFirstIndex(), f.first - 1u);
        EXPECT_EQ(measure->GetLastIndex(), f.last - 1u);
        EXPECT_EQ(measure->GetIndexIncrement(), f.resolution);
        EXPECT_EQ(measure->GetExtraValue(), f.id == 0x23 ? 0x0A0B0C0Du : 0u);
    }
}

const std::vector<Frame>& Frames() {
    // The value count must match the stride: indices 11 to 401 at resolution 2 need 390 / 2 + 1 =
    // 196. Indices 5 to 300 at resolution 3 have 99 values on the stride, up to slot 298, and one
    // more for slot 299.
    static const std::vector<Frame> frames = {
        {"resolution 1, byte values over the whole range", 0x20, 1, 1, 529, Scene(529, 5, true)},
        {"resolution 4, the demo frame with motion values", 0x23, 4, 1, 529, Scene(133, 17)},
        {"resolution 2, gaps at both ends", 0x21, 2, 11, 401, Scene(196, 29)},
        {"resolution 3, the last value off the stride", 0x21, 3, 5, 300, Scene(100, 41)},
        {"resolution 4, gaps at both ends, no motion block", 0x23, 4, 40, 480, Scene(111, 53)},
        {"resolution 1, a short run in the middle", 0x21, 1, 250, 260, Scene(11, 67)},
        {"resolution 4, one value", 0x21, 4, 300, 300, Scene(1, 71)},
    };
    return frames;
}

// Frame after frame into the same area: whatever the decoding keeps from the frame before, each
// contour is the one the plain computation gives.
TEST(DecodeContour, EachFrameEqualsTheStraightforwardComputationBitForBit) {
    ConVQ4MeasureArea area;
    // The second pass makes the first frame follow the last one, so a frame over the whole range
    // also comes after one with a single value.
    for (int pass = 0; pass < 2; ++pass)
        for (const Frame& f : Frames()) ExpectStraightforwardContour(area, f);
}

// The same area given another grid between two frames: no slot keeps its angle, and nothing
// worked out for the old angles may serve the new ones.
TEST(DecodeContour, AFrameAfterTheSlotAnglesChangedEqualsTheStraightforwardComputation) {
    // All three grids span 528 steps, for example (262 + 2) / 0.5, so the frames fit each of them
    // while the angles differ.
    const ConArea grids[] = {
        ConArea(ConVQ4MeasureArea::kStartAngle, ConVQ4MeasureArea::kStopAngle,
                ConVQ4MeasureArea::kAngleStep, ConArea::MeasureArea, true),
        ConArea(-4.68, 185.4, 0.36, ConArea::MeasureArea, false),
        ConArea(-2.0, 262.0, 0.5, ConArea::MeasureArea, true),
    };
    ConArea area(grids[0]);
    for (const Frame& f : Frames()) {
        for (const ConArea& grid : grids) {
            SCOPED_TRACE(testing::Message() << "grid from " << grid.GetStartAngle());
            ASSERT_GE(grid.GetDistanceCount(), 529u);
            // The assignment replaces the slot angles before each decode. With the grids in the
            // inner loop, the same frame is decoded on all three in turn.
            area = grid;
            ExpectStraightforwardContour(area, f);
        }
    }
}

TEST(DecodeIntoConfigArea, WritesTheDistancesWithoutMeasurementFields) {
    // A single measurement decodes into a handle's configuration area.
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    // The same decoder accepts this area type; indices 1 and 2 become slots 0 and 1.
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(1, 1, 2, {600, 602})), 2, area));
    EXPECT_EQ(Radius(area, 0), 600.0);
    EXPECT_EQ(Radius(area, 1), 602.0);
}

}  // namespace
