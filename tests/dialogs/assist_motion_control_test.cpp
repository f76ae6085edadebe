// The speed-table calculation against values computed by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/configuration/vclmotioncontrol.h"

namespace {

// One row of the table test: the inputs, then the results expected of each step. Rows are
// initialised by position, so a field added or moved here shifts the values in every row. An
// expected list left empty switches its checks off, which is how a failing row leaves out the
// steps that were not reached.
struct Vehicle {
    const char* name;
    std::vector<uint16_t> speed, brake;
    // psf_min_violations, osf_min_violations, left, right, addition, instpos, lead, response,
    // brake wear, brake distance addition
    uint16_t psfMv, osfMv, left, right, addition, instpos, lead, response, wear, distAdd;
    // Limit for the warning fields only; the protective fields are checked against the fixed 4000
    // in the test body.
    uint16_t osfLimit;
    bool dust;  // tolerance 100 mm up to 900 mm, 200 mm beyond
    // expected
    std::vector<uint16_t> brakeDone, psfLength, osfLength;
    uint16_t width[2];  // left, right after the supplement
    // Follows instpos alone in these rows: 0 expects 60, 1 expects 35 and 2 expects 0, whatever
    // the side addition or the dust supplement.
    uint16_t rear;
    std::vector<uint32_t> deceleration;
    const char* issue;  // of the first failing step, or null
    // Counted from 1, so 2 means the values at index 1.
    int issueSet;
};

// Copies the inputs of a row into a fresh calculation. The loop runs over speed and reads brake at
// the same index, so both lists need the same length; a brake distance still to be interpolated is
// given as 0.
CMotionControl Record(const Vehicle& v) {
    CMotionControl m;
    for (size_t i = 0; i < v.speed.size(); ++i) {
        m.speed[i] = v.speed[i];
        m.brakedist[i] = v.brake[i];
    }
    m.psf_min_violations = v.psfMv;
    m.osf_min_violations = v.osfMv;
    m.ftsgeo_left = v.left;
    m.ftsgeo_right = v.right;
    m.ftsgeo_addition = v.addition;
    m.ftsgeo_instpos = v.instpos;
    m.osf_lead_time = v.lead;
    m.fts_response_time = v.response;
    m.fts_brakewear_add = v.wear;
    m.fts_brakedist_add = v.distAdd;
    return m;
}

TEST(MotionControlTest, FieldsOfVehiclesAgreeWithHandComputedValues) {
    const Vehicle vehicles[] = {
        // 1000 * 0.28 + 1.2 * 500 = 880; 2000 * 0.28 + 1.2 * 1200 = 2000; the warning field adds
        // speed * (200 - 80 + 160) ms: 1160 and 2560.
        {"two given sets",
         {1000, 2000},
         {500, 1200},
         80,
         160,
         400,
         300,
         50,
         0,
         200,
         200,
         10,
         10,
         15000,
         false,
         {500, 1200},
         {880, 2000},
         {1160, 2560},
         {450, 350},
         60,
         {1000, 1666},
         nullptr,
         0},
        // Brake 2 interpolated: 100 + 500 / 1000 * 101 = 150.5, up to 151.
        {"interpolated between given",
         {1000, 1500, 2000},
         {100, 0, 201},
         40,
         40,
         0,
         0,
         0,
         2,
         0,
         0,
         0,
         0,
         15000,
         false,
         {100, 151, 201},
         {140, 211, 281},
         {140, 211, 281},
         {0, 0},
         0,
         {5000, 7450, 9950},
         nullptr,
         0},
        // From the origin: 100 and 200; the warning field is shorter by speed * 80 ms.
        {"interpolated from the origin",
         {1000, 2000, 3000},
         {0, 0, 300},
         120,
         40,
         500,
         500,
         0,
         1,
         0,
         300,
         5,
         0,
         15000,
         false,
         {100, 200, 300},
         {525, 1050, 1575},
         {445, 890, 1335},
         {500, 500},
         35,
         {5000, 10000, 15000},
         nullptr,
         0},
        // Fractions round up: 37.34 -> 38, 86.77 -> 87; 57.98 -> 58, 133.62 -> 134.
        {"fractions", {333, 777}, {10, 23}, 80,        40,         100, 250,
         25,          0,          100,      0,         3,          4,   15000,
         false,       {10, 23},   {38, 87}, {58, 134}, {125, 275}, 60,  {5544, 13124},
         nullptr,     0},
        // Corners 567 and 921 mm: the larger tolerance, 200 mm, widens every field.
        {"dust supplement",
         {1000, 1500},
         {300, 600},
         80,
         80,
         300,
         300,
         0,
         2,
         0,
         100,
         0,
         0,
         15000,
         true,
         {300, 600},
         {680, 1070},
         {680, 1070},
         {500, 500},
         0,
         {1666, 1875},
         nullptr,
         0},
        // 4000 * 0.7 + 1.2 * 3000 = 6400 is beyond the 4000 mm of the scanner.
        {"protective field too long",
         {2000, 4000},
         {1000, 3000},
         200,
         200,
         500,
         500,
         100,
         0,
         0,
         500,
         10,
         10,
         15000,
         false,
         {1000, 3000},
         {},
         {},
         {0, 0},
         0,
         {},
         "msg_xsd_col_value_range_u",
         2},
        // The warning field of set 2 reaches sqrt(2560^2 + 450^2) = 2599 mm > 2500 mm.
        {"warning field too long",
         {1000, 2000},
         {500, 1200},
         80,
         160,
         400,
         300,
         50,
         0,
         200,
         200,
         10,
         10,
         2500,
         false,
         {500, 1200},
         {880, 2000},
         {},
         {450, 350},
         60,
         {},
         "msg_xwd_col_value_range_u",
         2},
    };
    for (const Vehicle& v : vehicles) {
        SCOPED_TRACE(v.name);
        CMotionControl m = Record(v);
        const auto count = static_cast<uint16_t>(v.speed.size());
        MotionIssue issue;
        bool filled[CMotionControl::SMS];
        // Stands in for the scanner's dust zones: it receives a corner distance and returns the
        // tolerance there. In the dust row the corners 567 and 921 give 100 and 200, and the
        // larger is added to lengths and sides alike: 480 + 200 = 680 and 300 + 200 = 500.
        const auto dust = [&](uint16_t d) -> uint16_t {
            return v.dust ? (d <= 900 ? 100 : 200) : 0;
        };
        // The order matters: the check admits missing brake distances, the second step fills them,
        // the protective fields use them, and the warning fields build on the protective ones. The
        // chain stops at the first failure, so issue still describes that step.
        bool ok = m.CheckSpeedTable(count, 4000, issue) &&
                  m.CompleteBrakeDistances(count, filled, issue) &&
                  m.CalculatePsfDistances(count, 4000, dust, issue) &&
                  m.CalculateOsfDistances(count, v.osfLimit, issue);
        if (v.issue) {
            ASSERT_FALSE(ok);
            EXPECT_STREQ(issue.id, v.issue);
            EXPECT_EQ(issue.set, v.issueSet);
        } else {
            ASSERT_TRUE(ok) << issue.id;
        }
        // Also checked for failing rows, as far as they list results: a protective field that is
        // too long still leaves the completed brake distances to compare.
        for (size_t i = 0; i < v.brakeDone.size(); ++i) EXPECT_EQ(m.brakedist[i], v.brakeDone[i]);
        for (size_t i = 0; i < v.psfLength.size(); ++i) {
            EXPECT_EQ(m.psf[i].length, v.psfLength[i]) << i;
            EXPECT_EQ(m.psf[i].left, v.width[0]);
            EXPECT_EQ(m.psf[i].right, v.width[1]);
            EXPECT_EQ(m.psf[i].rear_depth, v.rear);
        }
        for (size_t i = 0; i < v.osfLength.size(); ++i) {
            EXPECT_EQ(m.osf[i].length, v.osfLength[i]) << i;
            // The warning field differs from the protective field in its length; side and rear
            // depth are taken over unchanged.
            EXPECT_EQ(m.osf[i].left, m.psf[i].left);
            EXPECT_EQ(m.osf[i].rear_depth, m.psf[i].rear_depth);
        }
        // Speed squared over twice the brake distance, with the fraction dropped: 2000 * 2000 / (2
        // * 1200) = 1666.67 gives 1666. An interpolated brake distance enters as completed, so
        // 1500 with 151 gives 7450.
        for (size_t i = 0; i < v.deceleration.size(); ++i)
            EXPECT_EQ(CMotionControl::Deceleration(m.speed[i], m.brakedist[i]), v.deceleration[i]);
    }
}

TEST(MotionControlTest, TableRulesNameTheFirstOffendingSpeedSet) {
    struct Case {
        std::vector<uint16_t> speed, brake;
        const char* issue;
        int set, nextSet;
    };
    // The rows sit on both sides of each bound: a speed step of 50 is refused and 100 accepted,
    // 199 is too slow, 8000 passes and 8001 does not. Brake distances must grow from one given
    // value to the next; a 0 between them is skipped, so 300, 0, 300 blames set 3. A 0 in the last
    // set is refused, as no later value is there to interpolate towards.
    const Case cases[] = {
        {{200}, {100}, "msg_spd_col_no_value", 0, 0},
        {{}, {}, "msg_spd_col_no_value", 0, 0},
        {{1000, 0, 2000}, {100, 0, 300}, "msg_spd_col_gap", 2, 0},
        {{1000, 1050}, {100, 200}, "msg_spd_col_difference", 1, 2},
        {{1000, 1100}, {100, 200}, nullptr, 0, 0},
        {{199, 1000}, {100, 200}, "msg_spd_col_value_range_l", 1, 0},
        {{1000, 8000}, {100, 200}, nullptr, 0, 0},
        {{1000, 8001}, {100, 200}, "msg_spd_col_value_range_u", 2, 0},
        {{1000, 2000}, {300, 300}, "msg_brd_col_increment", 2, 0},
        {{1000, 2000, 3000}, {300, 0, 300}, "msg_brd_col_increment", 3, 0},
        {{1000, 2000}, {300, 4001}, "msg_brd_col_value_range_u", 2, 0},
        {{1000, 2000}, {100, 0}, "msg_brd_col_max_value", 2, 0},
    };
    for (const Case& c : cases) {
        CMotionControl m;
        uint16_t count = 0;
        for (size_t i = 0; i < c.speed.size(); ++i) {
            m.speed[i] = c.speed[i];
            m.brakedist[i] = c.brake[i];
            // The count reaches to the last speed that is not 0. For 1000, 0, 2000 it is 3, so the
            // gap lies inside the table and is reported as set 2; a list without speeds gives 0.
            if (c.speed[i]) count = static_cast<uint16_t>(i + 1);
        }
        SCOPED_TRACE(::testing::Message()
                     << "count " << count << " expect " << (c.issue ? c.issue : "pass"));
        MotionIssue issue;
        EXPECT_EQ(m.CheckSpeedTable(count, 4000, issue), c.issue == nullptr);
        if (!c.issue) continue;
        EXPECT_STREQ(issue.id, c.issue);
        EXPECT_EQ(issue.set, c.set);
        // Set only where two neighbouring sets are at fault together, as with 1000 and 1050; the
        // other rows expect 0.
        EXPECT_EQ(issue.nextSet, c.nextSet);
    }
}

TEST(MotionControlTest, ArithmeticStaysExactAtItsLimits) {
    // Exactly 65519 is accepted, 65520 refused.
    CMotionControl m;
    m.speed[0] = 65519;
    m.speed[1] = 1000;
    // A time of 1000 ms makes the length in mm equal to the speed, as the brake distance is left
    // at its initial value. The range limit passed below is 0xFFFF, so the refusal of 65520 comes
    // from the calculation's own bound and not from the scanner's range.
    m.psf_min_violations = 1000;
    MotionIssue issue;
    EXPECT_TRUE(m.CalculatePsfDistances(
        1, 0xFFFF, [](uint16_t) -> uint16_t { return 0; }, issue));
    EXPECT_EQ(m.psf[0].length, 65519);
    m.speed[0] = 65520;
    EXPECT_FALSE(m.CalculatePsfDistances(
        1, 0xFFFF, [](uint16_t) -> uint16_t { return 0; }, issue));
    EXPECT_STREQ(issue.id, "msg_xsd_col_value_invalid");
    // No dust zone holds the corner.
    m.speed[0] = 1000;
    // The length of 1000 would fit into 4000; the refusal comes from the tolerance callback, whose
    // 0xFFFF means that no zone was found.
    EXPECT_FALSE(m.CalculatePsfDistances(
        1, 4000, [](uint16_t) -> uint16_t { return 0xFFFF; }, issue));
    EXPECT_STREQ(issue.id, "msg_xsd_col_zsm_error");
    // A warning field that a short lead time would make shorter than nothing holds at 0:
    // 1000 * (0 - 500 + 0) ms + 100 mm < 0.
    m.speed[0] = 1000;
    m.psf_min_violations = 500;
    // Written by hand instead of calculated, so that the warning field starts from a known length
    // of 100 mm: 100 - 500 = -400, which must not wrap around in 16 bits.
    m.psf[0] = {100, 300, 300, 60};
    ASSERT_TRUE(m.CalculateOsfDistances(1, 4000, issue)) << issue.id;
    EXPECT_EQ(m.osf[0].length, 0);
    EXPECT_EQ(m.osf[0].left, 300);
    // Decelerations above 16 bits are kept whole.
    EXPECT_EQ(CMotionControl::Deceleration(8000, 100), 320000u);
    EXPECT_EQ(CMotionControl::CeilSqrt(976900), 989u);  // sqrt = 988.38
    // 2050 * 2050 is exactly 4202500: a perfect square is not rounded up to the next number.
    EXPECT_EQ(CMotionControl::CeilSqrt(4202500), 2050u);
}

}  // namespace
