// Payload decoding of the measurement messages 0x20, 0x21 and 0x23.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "link/ptk_message.h"
#include "measure/cmd_vq4_processing.h"
#include "measure_test_util.h"

namespace {

using measuretest::Bytes;
using measuretest::Motion;
using measuretest::MotionRow;
using measuretest::Values;

PtkVQ4Message Msg(uint8_t id, const Bytes& data) {
    return PtkVQ4Message(id, data, {});
}

double Radius(const ConArea& a, uint32_t i) {
    return a.GetDistance(i).GetPoint().radius;
}

bool AllZero(const ConArea& a) {
    for (auto it = a.BeginDistances(); it != a.EndDistances(); ++it)
        if (it->GetPoint().radius != 0.0) return false;
    return true;
}

// A measurement area holding a decoded contour, so that a refused message shows whether it
// reset the area.
class DecodeTest : public testing::Test {
  protected:
    void Fill() {
        ASSERT_TRUE(
            CmdVQ4Processing::DecodeMeasurement(Msg(0x21, measuretest::FullScan(3000)), 2, area_));
        ASSERT_EQ(Radius(area_, 100), 3000.0);
    }
    ConVQ4MeasureArea area_;
};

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
    EXPECT_EQ(area_.GetExtraValue(), 0u);
    // The actual range runs over the angles of the first and the last index.
    EXPECT_NEAR(area_.GetActualStartAngle(), -5.04 + 10 * 0.36, 1e-9);
    EXPECT_NEAR(area_.GetActualStopAngle(), -5.04 + 12 * 0.36, 1e-9);
}

TEST_F(DecodeTest, ResolutionTwoWritesEveryOtherIndexAndTheLastAndInterpolatesTheRest) {
    std::vector<uint16_t> values;
    for (int i = 0; i < 265; ++i) values.push_back(static_cast<uint16_t>(2000 + 4 * i));
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(2, 1, 529, values)), 2, area_));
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
        EXPECT_NEAR(Radius(area_, i), mean, 0.1) << i;
    }
    EXPECT_EQ(area_.GetFirstIndex(), 0u);
    EXPECT_EQ(area_.GetLastIndex(), 528u);
    EXPECT_EQ(area_.GetIndexIncrement(), 2u);
}

TEST_F(DecodeTest, OneValueGoesToTheLastIndex) {
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(5, 100, 200, {1235})), 2, area_));
    EXPECT_EQ(Radius(area_, 199), 1234.0);
    EXPECT_TRUE(area_.GetDistance(199).IsMarked());
    EXPECT_EQ(Radius(area_, 99), 0.0);
}

TEST_F(DecodeTest, SixValueBytesHoldThreeValues) {
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(1, 1, 3, {1000, 1002, 1004})),
                                                    2, area_));
    EXPECT_EQ(Radius(area_, 0), 1000.0);
    EXPECT_EQ(Radius(area_, 1), 1002.0);
    EXPECT_EQ(Radius(area_, 2), 1004.0);
}

// Payloads refused as a whole: the exception, and the area left with radius 0 everywhere.
struct Refused {
    const char* name;
    uint8_t id;
    uint32_t width;
    Bytes data;
    enum Kind { NotValid, SizeNotValid, InvalidIndex } kind;
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class RefusedPayloadTest : public DecodeTest, public testing::WithParamInterface<Refused> {};

TEST_P(RefusedPayloadTest, ResetsTheArea) {
    const Refused& p = GetParam();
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
            try {
                CmdVQ4Processing::DecodeMeasurement(m, p.width, area_);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "invalid index given");
            }
            break;
    }
    EXPECT_TRUE(AllZero(area_));
}

Bytes WithExtraByte(Bytes b) {
    b.push_back(0x10);
    return b;
}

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
    const Bytes data = Motion(0x01020304, 0x3A5, 0x012, Values(2, 1, 5, {800, 802, 804}), rows);
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(Msg(0x23, data), 2, area_));
    EXPECT_EQ(area_.GetExtraValue(), 0x01020304u);
    EXPECT_EQ(Radius(area_, 0), 800.0);
    EXPECT_EQ(Radius(area_, 2), 802.0);
    EXPECT_EQ(Radius(area_, 4), 804.0);
    EXPECT_EQ(area_.GetMotionValuesFlag(), 1u);
    const std::array<uint32_t, 15> expected = {265,   0x1234, 0x0102, 0x11, 0x03,  //
                                               0x3A5, 0xFFFE, 0x0000, 0x22, 0x44,  //
                                               0x012, 0x0001, 0x8000, 0x33, 0x55};
    EXPECT_EQ(area_.GetMotionValues(), expected);
}

TEST_F(DecodeTest, MotionMessageWithoutBlockClearsTheFlagAndKeepsTheValues) {
    const std::vector<MotionRow> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    ASSERT_TRUE(CmdVQ4Processing::DecodeMeasurement(
        Msg(0x23, Motion(1, 0, 0, Values(1, 1, 1, {500}), rows)), 2, area_));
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

TEST(DecodeIntoConfigArea, WritesTheDistancesWithoutMeasurementFields) {
    // A single measurement decodes into a handle's configuration area.
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    ASSERT_TRUE(
        CmdVQ4Processing::DecodeMeasurement(Msg(0x21, Values(1, 1, 2, {600, 602})), 2, area));
    EXPECT_EQ(Radius(area, 0), 600.0);
    EXPECT_EQ(Radius(area, 1), 602.0);
}

}  // namespace
