// Memory map of the VQ4 image, its word formats and time stamps.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "config/vq_cfg_vq4_config_data.h"
#include "image_test_util.h"

namespace {

using Layout = VqCfgVQ4ConfigData::MemoryLayout;

// The rows sit one byte before, on and behind each border. The field area covers 1024 to 16367 and
// the protected area 512 to 16367.
TEST(MemoryLayoutTest, AreaTestsAtTheBorders) {
    const Layout layout;
    struct Case {
        uint16_t address, length;
        bool field, protectedArea;
    };
    // A range counts as touching when one of its bytes lies inside: 511 with length 2 reaches byte
    // 512 and is protected, with length 1 it is not. Bytes from 16368 on, the CRC included, belong
    // to neither area.
    const Case cases[] = {
        {1023, 1, false, true},    {1023, 2, true, true},    {16367, 1, true, true},
        {16368, 14, false, false}, {511, 1, false, false},   {511, 2, false, true},
        {0, 16384, true, true},    {16382, 2, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.TouchesFieldArea(c.address, c.length), c.field) << c.address;
        EXPECT_EQ(layout.TouchesProtectedArea(c.address, c.length), c.protectedArea) << c.address;
    }
}

// Uses try and catch instead of EXPECT_THROW because the reported value and the exact message are
// compared too. The spelling "adress" is part of the expected text.
TEST(MemoryLayoutTest, AreaTestsRefuseEmptyAndOutsideRanges) {
    const Layout layout;
    try {
        layout.TouchesFieldArea(0, 0);
        FAIL();
    } catch (const Layout::EX_InvalidSize& ex) {
        EXPECT_EQ(ex.GetValue(), 0);
        EXPECT_EQ(ex.GetMessage(),
                  "<VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidSize> the given size 0 is invalid");
    }
    try {
        // The start is still a valid address, but 16383 + 2 = 16385 exceeds the size of 16384. The
        // exception reports the start, not the end.
        layout.TouchesProtectedArea(16383, 2);
        FAIL();
    } catch (const Layout::EX_InvalidAdress& ex) {
        EXPECT_EQ(ex.GetValue(), 16383);
        EXPECT_EQ(ex.GetMessage(),
                  "<VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidAdress> the given adress 16383 is "
                  "invalid");
    }
}

TEST(MemoryLayoutTest, FieldNumberOfRanges) {
    const Layout layout;
    struct Case {
        uint16_t address, length;
        int32_t field;
    };
    // A range gets a number when it touches one block and does not run past its end. 1000 with
    // length 100 starts before the area but ends at 1099 in block 0; with length 1200 it reaches
    // block 1 at 2120 and gives -1, as does running out behind block 13.
    const Case cases[] = {{1024, 1096, 0}, {1024, 1097, -1}, {1000, 100, 0}, {1000, 1200, -1},
                          {2120, 10, 1},   {16360, 20, -1},  {0, 100, -1},   {15272, 1096, 13}};
    for (const Case& c : cases) {
        EXPECT_EQ(layout.GetFieldNumber(c.address, c.length), c.field)
            << c.address << "+" << c.length;
    }
}

TEST(MemoryLayoutTest, FieldBounds) {
    const Layout layout;
    uint16_t first = 0, last = 0;
    // Both bounds are inclusive: 1024 + 13 * 1096 = 15272, and 1095 bytes further is 16367.
    layout.GetFieldBounds(13, first, last);
    EXPECT_EQ(first, 15272);
    EXPECT_EQ(last, 16367);
    try {
        // Blocks run from 0 to 13, so 14 is the first number refused.
        layout.GetFieldBounds(14, first, last);
        FAIL();
    } catch (const Layout::EX_InvalidSFNumber& ex) {
        EXPECT_EQ(ex.GetMessage(),
                  "<VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidSFNumber> the given sf-number 14 "
                  "is invalid");
    }
}

TEST(MemoryLayoutTest, ValidImageNeedsBlockNumbersAndCrc) {
    const Layout layout;
    std::vector<uint8_t> image(Layout::kSize, 0);
    EXPECT_FALSE(layout.IsValidImage(image.data()));  // block 1 does not hold 1
    image = cfgtest::PatternImage(0);
    EXPECT_TRUE(layout.IsValidImage(image.data()));
    // Flips one bit in the first byte, in the middle and in the last byte the CRC covers. None of
    // them holds a block number, so it is the CRC that has to notice.
    for (uint32_t address : {0u, 700u, 16381u}) {
        auto changed = image;
        changed[address] ^= 0x01;
        EXPECT_FALSE(layout.IsValidImage(changed.data())) << address;
    }
    auto wrongBlock = image;
    wrongBlock[2120 + 1066] = 5;  // block 1 claims to be block 5, with a matching CRC
    // Without the new CRC the image would fail for that reason already, and the block number check
    // would not be tested.
    cfgtest::RenewCrc(wrongBlock.data());
    EXPECT_FALSE(layout.IsValidImage(wrongBlock.data()));
}

// A constant time makes the stamp words predictable.
MscSystemInfo::Time FixedClock() {
    return MscSystemInfo::Time(5, 3, 2004, 14, 7, 30, 64);
}

// The clock is a static setting shared by all images, so it is reset after each test and the fixed
// time does not leak into others.
class StampTest : public ::testing::Test {
  protected:
    void SetUp() override { VqCfgVQ4ConfigData::SetClock(&FixedClock); }
    void TearDown() override { VqCfgVQ4ConfigData::SetClock(nullptr); }
};

TEST_F(StampTest, DateAndTimeWords) {
    // The expected word equals (2004 - 1900) * 512 = 0xd000 plus the last clock argument, 64 =
    // 0x40.
    EXPECT_EQ(VqCfgVQ4ConfigData::MakeDateWord(FixedClock()), 0xd040);
    // The hour 14 = 0x0e stands in the high byte and the minute 7 in the low byte; the 30 seconds
    // do not appear.
    EXPECT_EQ(VqCfgVQ4ConfigData::MakeTimeWord(FixedClock()), 0x0e07);
}

TEST_F(StampTest, NewImageCarriesTheTimeInAllStamps) {
    VqCfgVQ4ConfigData data;
    const uint8_t* image = data.GetBuffer();
    EXPECT_EQ(cfgtest::WordAt(image, 542), 0xd040);
    EXPECT_EQ(cfgtest::WordAt(image, 544), 0x0e07);
    EXPECT_EQ(image[542], 0x40);  // low byte first
    // Plain numbers keep this check independent of the layout constants. The stamps of block 0 lie
    // at 2082 and 2084.
    for (uint32_t n = 0; n < 14; ++n) {
        EXPECT_EQ(cfgtest::WordAt(image, 1024 + 1096 * n + 1058), 0xd040) << n;
        EXPECT_EQ(cfgtest::WordAt(image, 1024 + 1096 * n + 1060), 0x0e07) << n;
    }
    // Carrying stamps does not make a new image valid; that takes a separate step.
    EXPECT_FALSE(data.IsValid());
    EXPECT_FALSE(data.IsEchoValid());
    EXPECT_EQ(data.GetEchoSize(), 16384u);
    EXPECT_THROW(data.StampFieldTime(14), Layout::EX_InvalidSFNumber);
}

TEST(VQ4ImageTest, EchoIsTakenOverOnlyWhenReceivedAndValid) {
    VqCfgVQ4ConfigData data;
    // Different seeds make image and echo differ, so the comparisons show whether the copy took
    // place.
    cfgtest::FillValid(data, 1);
    const auto echo = cfgtest::PatternImage(2);
    data.StoreEchoBytes(echo.data(), 0, Layout::kSize);
    data.TakeOverEcho();  // nothing received: nothing happens
    EXPECT_NE(0, std::memcmp(data.GetBuffer(), echo.data(), Layout::kSize));

    // From here on an echo is expected, so taking it over before it is marked valid throws instead
    // of doing nothing.
    data.SetupEcho(false, echo.data(), false, true);
    EXPECT_THROW(data.TakeOverEcho(), VqCfgConfigData::EX_DataIsNotValid);
    data.SetEchoValid();
    data.TakeOverEcho();
    EXPECT_EQ(0, std::memcmp(data.GetBuffer(), echo.data(), Layout::kSize));
    // Taking over uses up the echo: its valid mark is gone afterwards.
    EXPECT_FALSE(data.IsEchoValid());
}

TEST(VQ4ImageTest, EchoIteratorChecks) {
    VqCfgVQ4ConfigData data;
    VqCfgVQ4ConfigData::EchoIterator it(&data);
    EXPECT_THROW(it.Read(0), VqCfgConfigData::EX_DataIsNotValid);
    data.SetEchoValid();
    // 16384 is one past the last address. The valid mark had to be set first, or the other
    // exception would come.
    EXPECT_THROW(it.Read(16384), VqCfgConfigData::EX_InvalidAdress);
    it.Write(100, 0x42);
    EXPECT_EQ(it.Read(100), 0x42);
    // After the release the missing buffer is reported, not the missing valid mark.
    data.ReleaseEcho();
    EXPECT_THROW(it.Read(0), VqCfgConfigData::EX_NoDataCreated);
}

TEST(VQ4ImageTest, StoreEchoBytesChecksAddressesFirst) {
    VqCfgVQ4ConfigData data;
    const uint8_t bytes[3] = {1, 2, 3};
    // Three bytes from 16382 would end one byte behind the image.
    EXPECT_THROW(data.StoreEchoBytes(bytes, 16382, 3), VqCfgConfigData::EX_InvalidAdress);
    data.ReleaseEcho();
    // Without an echo buffer even address 0 is refused as an address error, whereas the iterator
    // reports EX_NoDataCreated in that state.
    EXPECT_THROW(data.StoreEchoBytes(bytes, 0, 3), VqCfgConfigData::EX_InvalidAdress);
}

}  // namespace
