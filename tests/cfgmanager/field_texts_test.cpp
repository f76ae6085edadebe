// Texts built from the words of the image: dates, switch definitions and scaled values.
#include <gtest/gtest.h>

#include "cfg_test_util.h"

using namespace cfgtest;
using M = VqCfgVq4ConfigManager;

namespace {

const char* kPanels = R"(
{ "vqstatusinfodialog" "Status"
  "start_label"  "Start" "" 0
  "switch_label" "Switches to" "" 0
}
{ "VQ4_APPLICATION_DIALOG" "Application"
  "wa_manual" "manual" "" 0
}
{ "CONFIGURATION" "Configuration"
  "SK-DATA.MEASURE_START" "Measure start" "* 0.36 deg" 0
  "SK-DATA.PSF_WA_TIME"   "Restart time"  "x 0.1 s" 0
  "SK-DATA.RESOLUTION"    "Resolution"    "x" 0
}
)";

std::string Word(unsigned value) {
    return std::to_string(value);
}

TEST(FieldTextsTest, DatesOfDateAndTimeWords) {
    struct Case {
        unsigned date, time;
        const char* text;
    };
    const Case cases[] = {
        {53307, 2565, "29.02.2004 10:05"},
        {0, 0, "01.01.1900 00:00"},
        {(104u << 9) | 365u, (23u << 8) | 59u, "31.12.2004 23:59"},  // last day of a leap year
        {(100u << 9) | 59u, 0, "29.02.2000 00:00"},                  // 2000 is a leap year
        {(101u << 9) | 58u, 0, "28.02.2001 00:00"},
        {(101u << 9) | 59u, 0, "01.03.2001 00:00"},
        // Days beyond the year's end have no date but a defined text.
        {(101u << 9) | 365u, 0, "--.--.2001 00:00"},
        {(104u << 9) | 511u, 0, "--.--.2004 00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::CreateDateString(Word(c.date), Word(c.time)), c.text) << c.date;
    EXPECT_EQ(M::CreateDateString("no number", ""), "01.01.1900 00:00");
}

TEST(FieldTextsTest, SwitchDefinitions) {
    ScopedLanguage language(kPanels);
    EXPECT_EQ(M::CreateSwitchDefString(Word(0x0011)), "1, 3");
    EXPECT_EQ(M::CreateSwitchDefString(Word(0)), "");
    EXPECT_EQ(M::CreateSwitchDefString(Word(0xFFFF)), "1, 2, 3, 4, 5, 6, 7, 8");
    // Odd bits name no couple.
    EXPECT_EQ(M::CreateSwitchDefString(Word(0xAAAA)), "");

    EXPECT_EQ(M::CreateSwitchStartString(Word(0x0004), 2), "Start");
    EXPECT_EQ(M::CreateSwitchStartString(Word(0x0004), 4), "");
    EXPECT_EQ(M::CreateSwitchStartString(Word(0x0004), 34), "Start");  // bit number modulo 32

    EXPECT_EQ(M::CreateSwitchToString(Word(0x0015), 2), "Switches to: 1, 3");
    EXPECT_EQ(M::CreateSwitchToString(Word(0x0004), 2), "");
}

TEST(FieldTextsTest, SwitchStringSeenFromTheFieldsOwnCouple) {
    ScopedLanguage language(kPanels);
    TestManager manager(ShippedLayout(), nullptr, 3);
    const auto* psf2 = manager.GetLayout().FindParameter("SF#2.PSF.SWITCH_DEFINITION");
    ASSERT_NE(psf2, nullptr);
    EXPECT_EQ(M::CreateSwitchString(psf2, Word(0x0014)), "Start - Switches to: 2");
    EXPECT_EQ(M::CreateSwitchString(psf2, Word(0x0010)), "Start");
    EXPECT_EQ(M::CreateSwitchString(psf2, Word(0x0001)), "Switches to: 1");
    EXPECT_EQ(M::CreateSwitchString(psf2, Word(0)), "");
}

TEST(FieldTextsTest, ScaledValues) {
    ScopedLanguage language(kPanels);
    EXPECT_EQ(M::FormatWaTimeValue("255"), "manual");
    EXPECT_EQ(M::FormatWaTimeValue("254"), "");
    EXPECT_EQ(M::FormatScaledValue("SK-DATA.PSF_WA_TIME", "25"), "25x 0.1 s (2.5 s)");
    // The offset of the scan's start angle; a rounding rest is shown as 0.
    EXPECT_EQ(M::FormatScaledOffsetValue("SK-DATA.MEASURE_START", "14"), "14 (0 deg)");
    EXPECT_EQ(M::FormatScaledOffsetValue("SK-DATA.MEASURE_START", "0"), "0 (-5.04 deg)");
    EXPECT_EQ(M::FormatScaledOffsetValue("SK-DATA.MEASURE_START", "528"), "528 (185.04 deg)");
    // A description without factor and unit scales by 0.
    EXPECT_EQ(M::FormatScaledValue("SK-DATA.RESOLUTION", "70"), "70x (0 )");
}

}  // namespace
