/*
 * Exercises the status model of a scanner through its own calls, without a line or a scanner.
 * Three kinds of state show up: the decoded status, which a disconnect wipes; the feature word,
 * firmware version and distances, which stay; and marks that hold until they are reset. Which
 * applications, commands and diagnostics values are allowed follows from the second kind. Only one
 * model may exist at a time, so the tests each build their own and let it go at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/msc_bitfield.h"
#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

namespace {

std::vector<int> g_connectionCalls;
void RecordConnection(int connected) {
    g_connectionCalls.push_back(connected);
}

TEST(StsVQ4InfoTest, NewModelAnswersWithItsDefaults) {
    StsVQ4Info sts;
    EXPECT_FALSE(sts.IsConnected());
    EXPECT_EQ(sts.GetOperationMode(), 255);
    EXPECT_EQ(sts.GetNrOfProtectedAreaCouples(), 4);  // feature word -1: nothing offered
    EXPECT_EQ(sts.GetNrOfProtectedAreas(), 8);
    for (int code : {1, 2, 16, 99, 0}) EXPECT_TRUE(sts.IsApplicationAvailable(code)) << code;
    for (int code : {8, 10, 13, 32, 64, 128, 160, 0xEEEE})
        EXPECT_FALSE(sts.IsApplicationAvailable(code)) << code;
    EXPECT_EQ(sts.GetEffectiveMaxPSFDistance(), 4000);
    EXPECT_EQ(sts.GetMinSFDistance(), 200);
    EXPECT_EQ(sts.GetMaxOSFDistance(), 15000);
    EXPECT_EQ(sts.GetRangeType(), 1);
    EXPECT_TRUE(sts.Is190SF());
    EXPECT_TRUE(sts.IsDisplayMsg());
    EXPECT_TRUE(sts.IsMaxDistanceCheck());
    EXPECT_EQ(sts.GetConfigSource(), 0);
    EXPECT_FALSE(sts.HasError());
    EXPECT_FALSE(sts.IsActionRunning());
}

TEST(StsVQ4InfoTest, RegistersAsTheSingleStatusModel) {
    {
        StsVQ4Info sts;
        ASSERT_TRUE(MscSingleInstance<StsInfoBase>::Exists());
        auto user = MscSingleInstance<StsInfoBase>::GetUser();
        EXPECT_EQ(user.Get(), &sts);
        // Both users are declared after sts and so end before it, ahead of the check below that
        // nothing is registered any more.
        MscSingleInstance<StsVQ4Info>::User vq4(dynamic_cast<StsVQ4Info*>(user.Get()));
        vq4->DecodeStatus(0x08, 0, 0);
        EXPECT_EQ(sts.GetOperationMode(), 2);
        EXPECT_THROW(StsVQ4Info second, MscSingleInstanceExceptions::EX_InstanceExists);
    }
    EXPECT_FALSE(MscSingleInstance<StsInfoBase>::Exists());
    EXPECT_THROW(MscSingleInstance<StsInfoBase>::GetUser(),
                 MscSingleInstanceExceptions::EX_InstanceNotExists);
}

struct DecodeCase {
    uint8_t mode, status, field;
    uint8_t opMode;
    bool psf1, osf1, bit2, bit3, psf2, osf2;
    uint8_t sel1, sel2;
};

TEST(StsVQ4InfoTest, DecodesTheFlagsBytesOfAFrame) {
    // The mode is bits 2 to 4 of the first byte: 0x0D gives 3. In the second byte bits 0 and 1 are
    // the first PSF and OSF flags, 2 and 3 the plain status bits, 5 and 6 the second pair of
    // flags; bits 4 and 7 change nothing here, as 0x10 and 0x80 show. The third byte holds two
    // field numbers of three bits, the first one lowest: 0x0A is 001 010, so 2 and 1.
    const DecodeCase cases[] = {
        {0x05, 0x00, 0x00, 1, false, false, false, false, false, false, 0, 0},
        {0x1F, 0x6F, 0x0A, 7, true, true, true, true, true, true, 2, 1},
        {0x01, 0x10, 0x08, 0, false, false, false, false, false, false, 8, 0},  // (0, 1) -> (8, 0)
        {0x01, 0x80, 0x3F, 0, false, false, false, false, false, false, 7, 7},
        {0x0D, 0x21, 0x00, 3, true, false, false, false, true, false, 0, 0},
        {0xE3, 0x42, 0xC9, 0, false, true, false, false, false, true, 1, 1},  // bits 6-7 ignored
    };
    StsVQ4Info sts;
    for (const auto& c : cases) {
        sts.DecodeStatus(c.mode, c.status, c.field);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " status " << int(c.status)
                                        << " field " << int(c.field));
        EXPECT_EQ(sts.GetOperationMode(), c.opMode);
        EXPECT_EQ(sts.IsPSFFlag1(), c.psf1);
        EXPECT_EQ(sts.IsOSFFlag1(), c.osf1);
        EXPECT_EQ(sts.GetStatusBit2(), c.bit2);
        EXPECT_EQ(sts.GetStatusBit3(), c.bit3);
        EXPECT_EQ(sts.IsPSFFlag2(), c.psf2);
        EXPECT_EQ(sts.IsOSFFlag2(), c.osf2);
        EXPECT_EQ(sts.GetSelectedField1(), c.sel1);
        EXPECT_EQ(sts.GetSelectedField2(), c.sel2);
    }
}

TEST(StsVQ4InfoTest, ConnectAndDisconnectReachTheCallbackAndResetTheStatus) {
    g_connectionCalls.clear();
    StsVQ4Info sts(&RecordConnection);
    sts.OnConnect();
    EXPECT_TRUE(sts.IsConnected());
    // Gives mode 3, sets the flags and selects the fields 2 and 3, so that the values checked
    // after the disconnect can only come from a reset.
    sts.DecodeStatus(0x0F, 0x7F, 0x1A);
    sts.SetAdditionalFeature(0);
    sts.MemorizeFwVersion("V5.4");
    sts.SetMaxPSFDistance(3000);
    sts.OnDisconnect();
    EXPECT_FALSE(sts.IsConnected());
    EXPECT_EQ(sts.GetOperationMode(), 255);
    EXPECT_FALSE(sts.IsPSFFlag1());
    EXPECT_FALSE(sts.IsOSFFlag2());
    EXPECT_EQ(sts.GetSelectedField1(), 0);
    EXPECT_EQ(sts.GetSelectedField2(), 0);
    // What the scanner told about itself outlives the link.
    EXPECT_EQ(sts.GetAdditionalFeature(), 0);
    EXPECT_DOUBLE_EQ(sts.GetFwVersion(), 5.04);
    EXPECT_EQ(sts.GetMaxPSFDistance(), 3000);
    EXPECT_EQ(g_connectionCalls, (std::vector<int>{1, 0}));
}

// Another thread that sees the link gone must not read the lost scanner's status any more:
// the status is forgotten before the model says it is disconnected.
TEST(StsVQ4InfoTest, WhoeverSeesTheLinkGoneFindsTheStatusForgotten) {
    struct Observed : StsVQ4Info {
        bool connectedWhileForgetting = false;
        void ResetStatus() override {
            // Looks at the connection before passing the call on. A later call overwrites the
            // answer, so what the test reads belongs to the last reset.
            connectedWhileForgetting = IsConnected();
            StsVQ4Info::ResetStatus();
        }
    } sts;
    sts.OnConnect();
    sts.DecodeStatus(0x0F, 0x7F, 0x1A);
    sts.OnDisconnect();
    EXPECT_TRUE(sts.connectedWhileForgetting);
    EXPECT_FALSE(sts.IsConnected());
}

TEST(StsVQ4InfoTest, ApplicationCodesSetLimitsAndFlags) {
    StsVQ4Info sts;
    EXPECT_EQ(sts.SetApplication("32"), 2800);
    EXPECT_EQ(sts.GetEffectiveMaxPSFDistance(), 2800);
    // The smaller of the application's limit and the set distance counts: 2800 against 4000 gave
    // 2800, against 2000 it gives 2000.
    sts.SetMaxPSFDistance(2000);
    EXPECT_EQ(sts.GetEffectiveMaxPSFDistance(), 2000);
    sts.SetMaxPSFDistance(4000);

    // A 0 means that the application brings no limit of its own, so the set 4000 applies again
    // instead of the earlier 2800.
    EXPECT_EQ(sts.SetApplication("13"), 0);
    EXPECT_TRUE(sts.IsFullAngleApplication());
    EXPECT_EQ(sts.GetEffectiveMaxPSFDistance(), 4000);
    EXPECT_EQ(sts.SetApplication("10"), 0);
    EXPECT_FALSE(sts.IsFullAngleApplication());

    EXPECT_EQ(sts.SetApplication("64"), 2200);
    EXPECT_EQ(sts.SetApplication(" 128 "), 1600);
    EXPECT_EQ(sts.SetApplication("77"), 4000);
    // Text that is no number counts as an unknown code.
    EXPECT_EQ(sts.SetApplication("abc"), 4000);
    EXPECT_EQ(sts.SetApplication("12x"), 4000);
    EXPECT_EQ(sts.SetApplication("70000"), 4000);

    for (int code : {1, 2, 10, 13, 16, 32, 160}) EXPECT_FALSE(sts.IsApplicationWithRefcont(code));
    for (int code : {8, 64, 128, 0, 99}) EXPECT_TRUE(sts.IsApplicationWithRefcont(code));
}

TEST(StsVQ4InfoTest, FeatureWordDecidesAvailability) {
    StsVQ4Info sts;
    // A clear bit offers a feature, a set one withholds it. Bit 0 alone brings code 8 and 0xEEEE,
    // but not 64 and 128.
    sts.SetAdditionalFeature(~0x1);  // only bit 0 clear
    EXPECT_TRUE(sts.IsApplicationAvailable(8));
    EXPECT_FALSE(sts.IsApplicationAvailable(64));
    EXPECT_FALSE(sts.IsApplicationAvailable(128));
    EXPECT_TRUE(sts.IsApplicationAvailable(0xEEEE));
    // As a signed 16-bit number the code is negative (-4370) and must still be recognised.
    EXPECT_TRUE(sts.IsApplicationAvailable(static_cast<int16_t>(0xEEEE)));
    EXPECT_EQ(sts.GetNrOfProtectedAreaCouples(), 4);

    sts.SetAdditionalFeature(0);
    EXPECT_EQ(sts.GetNrOfProtectedAreaCouples(), 7);
    EXPECT_EQ(sts.GetNrOfProtectedAreas(), 14);
    EXPECT_TRUE(sts.IsDustFtsSpeedAvailable());
    EXPECT_TRUE(sts.IsDustRodObjectAvailable());
    // The word has bits 0 to 31; numbers outside that range are refused even though no bit
    // withholds anything now.
    EXPECT_FALSE(sts.IsFeatureAvailable(32));
    EXPECT_FALSE(sts.IsFeatureAvailable(-1));

    sts.SetAdditionalFeature(1 << 10 | 1 << 11);
    EXPECT_FALSE(sts.IsDustFtsSpeedAvailable());
    EXPECT_FALSE(sts.IsDustRodObjectAvailable());
    sts.ResetAdditionalFeature();
    EXPECT_EQ(sts.GetAdditionalFeature(), -1);
}

TEST(StsVQ4InfoTest, FirmwareVersionTextsAndTheirTests) {
    // The number after the point counts in hundredths, so 5.4 becomes 5.04 and ranks below 5.12. A
    // leading v, blanks and what follows the second number are skipped; a missing second number
    // counts as 0, and text without a number gives 0.0.
    struct {
        const char* text;
        double version;
    } cases[] = {{"V5.4", 5.04}, {"5.12", 5.12},  {"V7", 7.0},      {"none", 0.0},
                 {"", 0.0},      {"2.12a", 2.12}, {"v 4.0.1", 4.0}, {"8.", 8.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StsVQInfo::ParseFwVersion(c.text), c.version) << c.text;

    StsVQ4Info sts;
    sts.MemorizeFwVersion("none");  // unknown: every value valid, 0x55 not supported
    EXPECT_TRUE(sts.IsValidDiagnosticsValue(51));
    EXPECT_FALSE(sts.IsCommandSupported(0x55));
    EXPECT_TRUE(sts.IsCommandSupported(0x50));

    sts.MemorizeFwVersion("V5.4");
    EXPECT_EQ(sts.GetFwVersionText(), "V5.4");
    EXPECT_TRUE(sts.IsValidDiagnosticsValue(45));   // needs 5.04
    EXPECT_FALSE(sts.IsValidDiagnosticsValue(47));  // needs 7
    EXPECT_TRUE(sts.IsValidDiagnosticsValue(34));   // not listed
    EXPECT_FALSE(sts.IsCommandSupported(0x55));
    // 5.01 lies between the two needs: enough for value 43, too old for 45.
    sts.MemorizeFwVersion("5.01");
    EXPECT_TRUE(sts.IsValidDiagnosticsValue(43));
    EXPECT_FALSE(sts.IsValidDiagnosticsValue(45));
    sts.MemorizeFwVersion("V7");
    EXPECT_TRUE(sts.IsCommandSupported(0x55));
    // Version 7 does not cover 51, which passed above only because the version was unknown.
    EXPECT_FALSE(sts.IsValidDiagnosticsValue(51));
}

TEST(StsVQ4InfoTest, DistancesSetTheRangeType) {
    StsVQ4Info sts;
    // The second distance decides the type: 10001 is the first value past the limit and gives 3,
    // while 10000 still gives 1. It also becomes the maximum PSF distance.
    sts.SetSFDistances(200, 10001);
    EXPECT_EQ(sts.GetRangeType(), 3);
    EXPECT_EQ(sts.GetMaxPSFDistance(), 10001);
    sts.SetSFDistances(150, 10000);
    EXPECT_EQ(sts.GetRangeType(), 1);
    EXPECT_EQ(sts.GetMinSFDistance(), 150);
    sts.SetMaxOSFDistance(12000);
    EXPECT_EQ(sts.GetMaxOSFDistance(), 12000);
    EXPECT_EQ(sts.GetRangeType(), 1);
}

TEST(StsVQ4InfoTest, ChangeMarksAndConfigurationState) {
    StsVQ4Info sts;
    sts.SetSFAreaChanged(0);
    sts.SetSFAreaChanged(13);
    sts.SetSFAreaChanged(15);
    EXPECT_TRUE(sts.IsSFAreaChanged(13));
    EXPECT_FALSE(sts.IsSFAreaChanged(1));
    // Marks exist for 0 to 15. A refused number must leave them as they were: area 1 stays
    // unmarked and area 0 marked.
    EXPECT_THROW(sts.SetSFAreaChanged(16), MscBitFieldExceptions::EX_InvalidBitNr);
    EXPECT_FALSE(sts.IsSFAreaChanged(1));
    EXPECT_TRUE(sts.IsSFAreaChanged(0));
    sts.ResetSFAreasChanged();
    EXPECT_FALSE(sts.IsSFAreaChanged(0));
    EXPECT_FALSE(sts.IsSFAreaChanged(15));

    sts.SetConfigChanged();
    EXPECT_TRUE(sts.IsConfigChanged());
    sts.ResetConfigChanged();
    EXPECT_FALSE(sts.IsConfigChanged());
    // The source is one value, not two flags: the later call replaces the earlier, 1 by 2.
    sts.SetConfigSourceDevice();
    EXPECT_EQ(sts.GetConfigSource(), 1);
    sts.SetConfigSourceFile();
    EXPECT_EQ(sts.GetConfigSource(), 2);

    sts.SetError();
    EXPECT_TRUE(sts.HasError());
    sts.ResetError();
    EXPECT_FALSE(sts.HasError());
    sts.SetActionRunning();
    EXPECT_TRUE(sts.IsActionRunning());
    sts.ResetActionRunning();
    EXPECT_FALSE(sts.IsActionRunning());
}

}  // namespace
