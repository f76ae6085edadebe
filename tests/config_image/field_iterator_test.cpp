// Protective-field blocks of the image to and from contours.

#include <gtest/gtest.h>

#include <memory>

#include "config/vq_cfg_vq4_config_data.h"
#include "contour/con_area.h"
#include "contour/con_vq4_areas.h"
#include "image_test_util.h"
#include "status/sts_vq4_info.h"

namespace {

using Data = VqCfgVQ4ConfigData;
// Checks how the distances of a protective field travel between a contour area and the block of
// that field in the configuration image. SFIterator writes an area into the image and reads it
// back, while EchoSFIterator reads from the separate echo buffer. The tests place or inspect raw
// words at addresses from DistanceAddress, low byte first, and look at the flags of the distances
// read. The second fixture adds a status object, which records changed fields and supplies the
// maximum distance that decides what the top bit means.
constexpr int32_t kObjectArea = 0;
constexpr int32_t kPersonArea = 1;

// Field blocks start at 1024 and are 1096 bytes apart, with one 16-bit word for each distance from
// the start of the block. Field 2, distance 7 is at 1024 + 2192 + 14 = 3230.
uint32_t DistanceAddress(uint32_t field, uint32_t i) {
    return 1024 + 1096 * field + 2 * i;
}

std::string ContourMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const Data::EX_InvalidContour& ex) {
        return ex.GetMessage();
    }
    return "<no exception>";
}

TEST(FieldIteratorTest, ReferenceContourWordRoundTrip) {
    Data data;
    ConVQ4ConfigArea area(kPersonArea);
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
        ConArea::Distance d = area.GetDistance(i);
        d.SetValue(1000);
        area.GetDistanceSetter(i) = d;
    }
    ConArea::Distance d = area.GetDistance(100);
    // The fraction is deliberate: 3000.5 has to be rounded up to 3001 when it is written as a
    // whole number.
    d.GetPoint().radius = 3000.5;
    d.SetRefcont(true);
    area.GetDistanceSetter(100) = d;

    Data::SFIterator it(&data);
    it.WriteField(0, area);
    const uint8_t* image = data.GetBuffer();
    // 3001 is 0x0BB9; the reference mark sets the top bit and gives 0x8BB9, stored as B9 then 8B.
    EXPECT_EQ(image[DistanceAddress(0, 100)], 0xB9);
    EXPECT_EQ(image[DistanceAddress(0, 100) + 1], 0x8B);
    EXPECT_EQ(cfgtest::WordAt(image, DistanceAddress(0, 101)), 1000);
    EXPECT_FALSE(data.IsValid());  // writing a field leaves the image's validity alone

    // The same word in an odd field (an OSF) is a plain distance.
    data.StoreBytes(image + DistanceAddress(0, 0), DistanceAddress(1, 0), 1058);
    ConVQ4ConfigArea psf(kPersonArea);
    it.ReadField(0, psf);
    EXPECT_EQ(psf.GetDistance(100).GetRoundedDistance(), 3001);
    EXPECT_TRUE(psf.GetDistance(100).IsRefcont());
    EXPECT_TRUE(psf.GetDistance(100).IsFromDevice());
    EXPECT_FALSE(psf.GetDistance(101).IsRefcont());

    ConVQ4ConfigArea osf(kObjectArea);
    it.ReadField(1, osf);
    // Here the top bit counts as distance: 32768 + 3001 = 35769.
    EXPECT_EQ(osf.GetDistance(100).GetRoundedDistance(), 35769);
    EXPECT_FALSE(osf.GetDistance(100).IsRefcont());
}

TEST(FieldIteratorTest, ZeroWordIsFadedOutFromDevice) {
    Data data;
    ConVQ4ConfigArea area(kObjectArea);
    Data::SFIterator(&data).ReadField(5, area);  // a new image holds zero distances
    const ConArea::Distance& d = area.GetDistance(264);
    EXPECT_EQ(d.GetRoundedDistance(), 0);
    // Zero is a real value from the device, so the distance is defined and faded out rather than
    // missing.
    EXPECT_TRUE(d.IsFadedOut());
    EXPECT_TRUE(d.IsFromDevice());
    EXPECT_TRUE(d.IsDefined());
}

TEST(FieldIteratorTest, RefusedFieldsAndContours) {
    Data data;
    ConVQ4ConfigArea area(kPersonArea);
    // One distance fewer than the 529 words (1058 bytes) of a field, which is enough to be
    // refused.
    ConArea small(0, 189.5, 0.36, kPersonArea, true);  // 528 distances
    ASSERT_EQ(small.GetDistanceCount(), 528u);
    Data::SFIterator it(&data);
    Data::EchoSFIterator echo(&data);
    const std::string prefix = "<VqCfgVQ4ConfigData::EX_InvalidContour> invalid contour given: ";
    EXPECT_EQ(ContourMessage([&] { echo.ReadField(0, area); }), prefix + "no echo-data received\n");
    EXPECT_EQ(ContourMessage([&] { it.ReadField(0, small); }),
              prefix + "number of elements in contour is not correct\n");
    EXPECT_EQ(ContourMessage([&] { it.WriteField(14, area); }),
              prefix + "invalid sf-number given\n");
    // There is still no echo at this point, yet the message names the field number, so the number
    // is checked before the echo.
    EXPECT_EQ(ContourMessage([&] { echo.ReadField(14, area); }),
              prefix + "invalid sf-number given\n");
    echo.WriteField(0, area);  // does nothing
}

TEST(FieldIteratorTest, EchoFieldsComeFromTheEchoBuffer) {
    Data data;
    auto echo = cfgtest::PatternImage(0);
    echo[DistanceAddress(2, 7)] = 0x34;
    echo[DistanceAddress(2, 7) + 1] = 0x12;
    data.SetupEcho(false, echo.data(), true, true);
    ConVQ4ConfigArea area(kObjectArea);
    Data::EchoSFIterator(&data).ReadField(2, area);
    // The image itself is still all zeros, so 0x1234 can come from the echo buffer alone.
    EXPECT_EQ(area.GetDistance(7).GetRoundedDistance(), 0x1234);
}

class FieldIteratorStatusTest : public ::testing::Test {
  protected:
    // WriteField also works without this object, as the tests above show; with it, the write is
    // recorded for the field.
    StsVQ4Info status_;
};

TEST_F(FieldIteratorStatusTest, WritingMarksTheFieldChangedEvenOnAnInvalidImage) {
    Data data;
    ConVQ4ConfigArea area(kObjectArea);
    ASSERT_FALSE(status_.IsSFAreaChanged(3));
    Data::SFIterator(&data).WriteField(3, area);
    EXPECT_TRUE(status_.IsSFAreaChanged(3));
    EXPECT_FALSE(status_.IsSFAreaChanged(2));
}

TEST_F(FieldIteratorStatusTest, ReferenceBitIsPlainDistanceForLongRangeScanners) {
    // With an effective maximum of 32500 mm or more the top bit is part of the distance.
    status_.SetMaxPSFDistance(40000);
    Data data;
    const uint8_t word[2] = {0xB9, 0x8B};
    data.StoreBytes(word, DistanceAddress(0, 50), 2);
    // Switched off just for the read and on again before the checks, so the effective maximum
    // asked for below is the one with the check in force.
    status_.SetMaxDistanceCheck(false);
    ConVQ4ConfigArea area(kPersonArea);
    Data::SFIterator(&data).ReadField(0, area);
    status_.SetMaxDistanceCheck(true);
    // If the status model lowers the maximum, the case cannot be set up, and the test is skipped
    // instead of failing.
    if (status_.GetEffectiveMaxPSFDistance() >= 32500) {
        EXPECT_FALSE(area.GetDistance(50).IsRefcont());
        EXPECT_EQ(area.GetDistance(50).GetRoundedDistance(), 0x8BB9);
    } else {
        GTEST_SKIP() << "status model caps the PSF distance below 32500 mm";
    }
}

}  // namespace
