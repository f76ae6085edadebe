/*
 * Checks a vehicle's speed table, fills its gaps and derives the field sizes for each speed set.
 * The steps build on each other through the public arrays: CheckSpeedTable, then
 * CompleteBrakeDistances, then CalculatePsfDistances, and last CalculateOsfDistances, which reads
 * the finished psf entries. Each step stops at its first problem and returns false with the issue
 * set, so entries written before that point remain changed. Limits are compared as squares or as
 * undivided ratios, which keeps the tests exact.
 */
#include "dialogs/configuration/vclmotioncontrol.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds a positive ratio up.
int64_t ceilDiv(int64_t num, int64_t den) {
    // Integer division cuts off, so any remainder adds one: 2000 / 1000 stays 2, 2001 / 1000
    // becomes 3. This holds for a num of 0 or more and a positive den.
    return num / den + (num % den != 0 ? 1 : 0);
}

// The 64-bit parameter widens 16-bit lengths before multiplying; 65535 squared would not fit an
// int.
uint64_t square(uint64_t v) {
    return v * v;
}

bool fail(MotionIssue& issue, const char* id, int set = 0, int nextSet = 0) {
    issue = {id, set, nextSet};
    return false;
}
}  // namespace

uint64_t CMotionControl::CeilSqrt(uint64_t value) {
    // The floating-point root is only an estimate. The loops first step down to a root whose
    // square is not above value, then up until it is not below: 10 gives 3, then 4, while 9 stays
    // 3.
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root > 0 && square(root) > value) --root;
    while (square(root) < value) ++root;
    return root;
}

// count must not exceed SMS, since the arrays are indexed with it directly. A brake distance of 0
// means not given and passes here, except in the last set.
bool CMotionControl::CheckSpeedTable(uint16_t count, uint16_t psfLimit, MotionIssue& issue) const {
    if (count <= 1) return fail(issue, "msg_spd_col_no_value");
    uint16_t lastBrake = 0;
    for (int i = 1; i <= count; ++i) {
        const uint16_t s = speed[i - 1];
        const uint16_t b = brakedist[i - 1];
        if (s == 0) return fail(issue, "msg_spd_col_gap", i);
        if (s < 200) return fail(issue, "msg_spd_col_value_range_l", i);
        if (s > 8000) return fail(issue, "msg_spd_col_value_range_u", i);
        if (b > psfLimit) return fail(issue, "msg_brd_col_value_range_u", i);
        // Compared with the last given distance, not the previous set, so gaps are skipped: 100,
        // 0, 90 fails at set 3.
        if (b != 0 && b <= lastBrake) return fail(issue, "msg_brd_col_increment", i);
        if (b != 0) lastBrake = b;
    }
    // The distance of at least 100 also makes the speeds strictly rising, which the interpolation
    // needs for a positive denominator.
    for (int i = 1; i < count; ++i)
        if (speed[i] < speed[i - 1] + 100) return fail(issue, "msg_spd_col_difference", i, i + 1);
    // The last set has no later neighbour to interpolate towards, so its distance must be given.
    if (brakedist[count - 1] == 0) return fail(issue, "msg_brd_col_max_value", count);
    return true;
}

bool CMotionControl::CompleteBrakeDistances(uint16_t count, bool (&filled)[SMS],
                                            MotionIssue& issue) {
    std::fill(std::begin(filled), std::end(filled), false);
    // A gap at the start is interpolated from standstill, speed 0 with brake distance 0. Computed
    // values do not replace these two, so rounding does not build up: speeds 500, 1000, 1500 with
    // distances 0, 0, 400 give 134 and 267.
    int64_t prevSpeed = 0, prevBrake = 0;
    for (int i = 0; i + 1 < count; ++i) {
        if (brakedist[i] != 0) {
            prevSpeed = speed[i];
            prevBrake = brakedist[i];
            continue;
        }
        int j = i;
        while (j < count && brakedist[j] == 0) ++j;
        if (j >= count) return fail(issue, "msg_brd_col_calc_error ");
        const int64_t den = speed[j] - prevSpeed;
        if (den <= 0) return fail(issue, "msg_brd_col_calc_error ");
        // Linear between the given neighbours, exactly: x = num / den.
        const int64_t num = (speed[i] - prevSpeed) * (brakedist[j] - prevBrake) + prevBrake * den;
        // A positive num rounds up to at least 1, so a filled distance cannot be mistaken for a
        // missing one.
        if (num <= 0 || num >= kLengthLimit * den) return fail(issue, "msg_brd_col_value_invalid");
        brakedist[i] = static_cast<uint16_t>(ceilDiv(num, den));
        filled[i] = true;
    }
    return true;
}

// Works in two passes, because the dust supplement is the largest tolerance of all sets and is
// known only after every set has been measured without it.
bool CMotionControl::CalculatePsfDistances(uint16_t count, uint16_t psfLimit,
                                           const std::function<uint16_t(uint16_t)>& dustTolerance,
                                           MotionIssue& issue) {
    const uint64_t limit2 = square(psfLimit);
    uint16_t supplement = 0;
    for (int i = 0; i < count; ++i) {
        // Reaction way plus the brake distance with its additions, in thousandths of a mm.
        const int64_t num =
            int64_t{speed[i]} * (int64_t{psf_min_violations} + fts_response_time) +
            int64_t{10} * (100 + int64_t{fts_brakewear_add} + fts_brakedist_add) * brakedist[i];
        // Example: 1000 mm/s with 80 + 20 ms gives 100000, and 500 mm with 10 percent added gives
        // 550000, together 650 mm. The upper limit keeps the rounded length within 16 bits.
        if (num <= 0 || num >= kLengthLimit * 1000)
            return fail(issue, "msg_xsd_col_value_invalid", i + 1);
        FieldGeometry& f = psf[i];
        f.length = static_cast<uint16_t>(ceilDiv(num, 1000));
        f.left = static_cast<uint16_t>(ftsgeo_left + ftsgeo_addition);
        f.right = static_cast<uint16_t>(ftsgeo_right + ftsgeo_addition);
        f.rear_depth = ftsgeo_instpos == 2 ? 0 : ftsgeo_instpos == 1 ? 35 : 60;
        // The farthest point is the front corner on the wider side. Length 650 and width 400 give
        // 582500, and the corner distance is 764.
        const uint64_t corner2 = square(f.length) + square(std::max(f.left, f.right));
        if (corner2 > limit2) return fail(issue, "msg_xsd_col_value_range_u", i + 1);
        const uint64_t corner = CeilSqrt(corner2);
        const uint16_t t = dustTolerance(static_cast<uint16_t>(std::min<uint64_t>(corner, 0xFFFF)));
        if (t == 0xFFFF) return fail(issue, "msg_xsd_col_zsm_error", i + 1);
        supplement = std::max(supplement, t);
    }
    for (int i = 0; i < count; ++i) {
        FieldGeometry& f = psf[i];
        const uint32_t length = f.length + supplement;
        const uint32_t left = f.left + supplement;
        const uint32_t right = f.right + supplement;
        // Tested again because the supplement can push a field beyond the limit that it met in the
        // first pass. The sums are 32 bits wide and are checked before they are narrowed.
        if (square(length) + square(std::max(left, right)) > limit2 || length > 0xFFFF ||
            left > 0xFFFF || right > 0xFFFF)
            return fail(issue, "msg_xsd_col_value_range_u", i + 1);
        f.length = static_cast<uint16_t>(length);
        f.left = static_cast<uint16_t>(left);
        f.right = static_cast<uint16_t>(right);
    }
    return true;
}

bool CMotionControl::CalculateOsfDistances(uint16_t count, uint16_t osfLimit, MotionIssue& issue) {
    const uint64_t limit2 = square(osfLimit);
    for (int i = 0; i < count; ++i) {
        // Signed: a lead time shorter than the response difference shortens the field.
        int64_t num =
            int64_t{speed[i]} * (int64_t{osf_lead_time} - psf_min_violations + osf_min_violations) +
            int64_t{1000} * psf[i].length;
        // A negative result becomes length 0, so the range test below then depends on the width
        // alone.
        if (num < 0) num = 0;
        if (num >= kLengthLimit * 1000) return fail(issue, "msg_xwd_col_value_invalid", i + 1);
        FieldGeometry& f = osf[i];
        f.length = static_cast<uint16_t>(ceilDiv(num, 1000));
        // Taken from the finished protective field, so the dust supplement is already included.
        f.left = psf[i].left;
        f.right = psf[i].right;
        f.rear_depth = psf[i].rear_depth;
        if (square(f.length) + square(std::max(f.left, f.right)) > limit2)
            return fail(issue, "msg_xwd_col_value_range_u", i + 1);
    }
    return true;
}

uint32_t CMotionControl::Deceleration(uint16_t speed, uint16_t brakedist) {
    if (brakedist == 0) return 0;
    // The 64-bit product cannot overflow for 16-bit speeds. 1000 mm/s over 500 mm gives 1000
    // mm/s².
    return static_cast<uint32_t>(uint64_t{speed} * speed / (2u * brakedist));
}
