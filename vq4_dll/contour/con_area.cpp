// Contour area model: angle conventions, index rules, reset and queries.

#include "contour/con_area.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "contour/con_geometry_util.h"
#include "foundation/msc_thread.h"

namespace {
// Guards against absurd sizes from damaged angle data; a VQ4 area has 529 distances.
constexpr double kMaxDistanceCount = 1u << 20;

// Each area gets a lock of its own. A copy must not share it, or locking one area would block
// users of the other.
std::unique_ptr<MscLockable> MakeContourLock() {
    return std::make_unique<MscLockable>("contour-lock");
}

}  // namespace

// The raw values go to Reset, which limits and checks them and throws on bad ones, so construction
// fails rather than leave an area with an unusable grid.
ConArea::ConArea(double start, double stop, double step, int32_t type, bool mirrored)
    : lock_(MakeContourLock()),
      start_(start),
      stop_(stop),
      step_(step),
      type_(type),
      mirrored_(mirrored) {
    Reset();
}

ConArea::ConArea(const ConArea& other)
    : MscBase(other),
      lock_(MakeContourLock()),
      start_(other.start_),
      stop_(other.stop_),
      actualStart_(other.actualStart_),
      actualStop_(other.actualStop_),
      step_(other.step_),
      type_(other.type_),
      mirrored_(other.mirrored_),
      unclipped_(other.unclipped_),
      distances_(other.distances_),
      slotAngles_(other.slotAngles_) {}

// Replaces the contents under this area's own lock, which stays in place. CopyMembersFrom leaves
// the distances out, so they are copied separately here.
ConArea& ConArea::operator=(const ConArea& other) {
    if (this == &other) return *this;
    MscLockGuard guard(GetLock());
    CopyMembersFrom(other);
    distances_.clear();
    distances_ = other.distances_;
    return *this;
}

ConArea::~ConArea() {
    distances_.clear();
}

// Covers neither lock_ nor distances_. A new member has to be added here and in the copy
// constructor's list, or copies and assignments will differ.
void ConArea::CopyMembersFrom(const ConArea& other) {
    start_ = other.start_;
    stop_ = other.stop_;
    actualStart_ = other.actualStart_;
    actualStop_ = other.actualStop_;
    step_ = other.step_;
    type_ = other.type_;
    mirrored_ = other.mirrored_;
    unclipped_ = other.unclipped_;
    slotAngles_ = other.slotAngles_;
}

void ConArea::Lock() const {
    lock_->Lock(0);
}
void ConArea::Unlock() const {
    lock_->Unlock();
}

// ---------------------------------------------------------------------------------------------
// Reset

void ConArea::Reset() {
    // A NaN compares false with both limits and so passes through the clamp; the check below
    // catches it.
    start_ = std::clamp(start_, -360.0, 360.0);
    stop_ = std::clamp(stop_, -360.0, 360.0);
    if (step_ > 360.0) step_ = 360.0;
    if (std::isnan(start_) || std::isnan(stop_))
        throw std::runtime_error("invalid start/stop angle of contour");
    // GetIndexFromAngle clamps between these two, which needs start_ <= stop_.
    if (start_ > stop_) throw EX_StartStopAngle(start_, stop_);
    // A negative or missing step would give no valid size; refuse it before sizing.
    if (!(step_ > 0.0)) throw std::runtime_error("invalid segment-size of contour");
    // Rounded up, plus one slot for the start itself: 0 to 10 in steps of 3 gives 4 steps and 5
    // slots at 0, 3, 6, 9 and 12, so the last slot may lie beyond stop_.
    const double steps = std::ceil((stop_ - start_) / step_);
    // Written as a negated comparison so that NaN and infinity are refused too, before the cast to
    // an integer.
    if (!(steps < kMaxDistanceCount)) throw std::runtime_error("invalid segment-size of contour");
    const uint32_t n = static_cast<uint32_t>(steps) + 1;

    distances_.clear();
    distances_.resize(n);
    // The order matters: ResetDistances writes into the resized distances_ and takes its angles
    // from slotAngles_, so both must be ready before it runs.
    ComputeSlotAngles();
    ResetDistances();

    if (type_ == MeasureArea) {
        // Both at zero means that no actual range was set, and the full range is used. Otherwise
        // the earlier range is kept and checked again against the current limits.
        if (actualStart_ == 0.0 && actualStop_ == 0.0) {
            actualStart_ = start_;
            actualStop_ = stop_;
        }
        // The stored angles are external but the setter expects internal ones, hence the
        // conversion. Going through the setter also rounds, checks and snaps them to the step.
        SetActualStartStopAngle(ExternalToInternalAngle(actualStart_, *this),
                                ExternalToInternalAngle(actualStop_, *this));
    }
}

// Each read of a field resets its 529 slots; the fuzzer's coverage instrumentation would turn
// every test of this loop, which no input steers, into a call.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void ConArea::ResetDistances() {
    // As Distance(i, def, *this) for every slot, without checking each index again.
    const uint16_t def = GetDefaultDistance();
    const bool measured = type_ == MeasureArea;
    const uint32_t n = GetDistanceCount();
    Distance d(PolarPoint(0.0, def));
    d.SetMeasured(measured);
    for (uint32_t i = 0; i < n; ++i) {
        // One prototype serves all slots; only its angle changes from copy to copy.
        d.GetPoint().angle = slotAngles_[i];
        distances_[i] = d;
    }
}

// Caches the internal angle of every slot. The values depend on start_, step_ and mirrored_, so
// after a change to one of these they are stale until this runs again.
void ConArea::ComputeSlotAngles() {
    const uint32_t n = GetDistanceCount();
    slotAngles_.resize(n);
    for (uint32_t i = 0; i < n; ++i) slotAngles_[i] = ExternalToInternalAngle(GridAngle(i), *this);
}

// ---------------------------------------------------------------------------------------------
// Angles and indices

double ConArea::InternalToExternalAngle(double a, const ConArea& area) {
    // Maps 0..360 to -90..270 before mirroring. Internal 350 becomes -10, and in a mirrored area
    // 180 - (-10) = 190.
    if (a > 270.0) a -= 360.0;
    if (area.mirrored_) a = 180.0 - a;
    if (std::fabs(a) < 0.000001) a = 0.0;
    // Four decimals; a value half-way between two goes to the lower one. Dividing (rather than
    // multiplying by 0.0001) yields the double nearest to the decimal, so that 185.04 comes back
    // as the stop angle itself and not one unit in the last place above it.
    return conutil::SaturateToInt32(std::ceil(a * 10000.0 - 0.5)) / 10000.0;
}

// Keeps the two inputs beside the result. The conversion reads nothing but the angle and the
// mirroring, so an entry holds as long as both match.
void ConArea::ExternalAngleCache::Renew(Entry& e, double internalAngle, const ConArea& area) {
    e.internal = internalAngle;
    e.mirrored = area.IsMirrored();
    e.external = InternalToExternalAngle(internalAngle, area);
}

double ConArea::GridAngle(uint32_t index) const {
    // Multiplied from the start rather than summed step by step, so rounding errors do not pile up
    // over the slots. A tiny remainder around zero becomes exactly 0.
    double e = start_ + index * step_;
    if (std::fabs(e) < 0.00001) e = 0.0;
    return e;
}

double ConArea::GetExternalAngleFromIndex(uint32_t index) const {
    if (index >= GetDistanceCount()) throw std::runtime_error("invalid index");
    return GridAngle(index);
}

double ConArea::GetAngleFromIndex(uint32_t index) const {
    if (index >= GetDistanceCount()) throw std::runtime_error("invalid index");
    return slotAngles_[index];
}

// Finds the slot at or just above an angle; angles outside the range end up in the first or last
// slot instead of failing. Division by step_ relies on Reset having refused steps that are not
// positive.
uint32_t ConArea::GetIndexFromAngle(double internalAngle) const {
    double e = InternalToExternalAngle(internalAngle, *this);
    e = std::clamp(e, start_, stop_);
    double d = e - start_;
    if (std::fabs(d) < 0.000001) d = 0.0;
    // The 0.001 absorbs rounding noise. With start 0 and step 0.5, 10.2 gives ceil(20.399) = 21,
    // the slot at 10.5, while 10.0004 gives ceil(19.9998) and stays in slot 20.
    const int32_t index = conutil::SaturateToInt32(std::ceil(d / step_ - 0.001));
    const int32_t last = static_cast<int32_t>(GetDistanceCount()) - 1;
    // With no slots, last is -1; the inner max keeps the clamp bounds in order and the result is
    // 0.
    return static_cast<uint32_t>(std::clamp(index, 0, std::max(last, 0)));
}

namespace {
// |v| snapped to a whole multiple of step: down (fraction dropped) or up to the next one.
// A value that already is a multiple within rounding noise stays as it is.
double SnapMagnitude(double v, double step, bool up) {
    const double m = std::fabs(v);
    const double k = std::round(m / step);
    // Without this tolerance a multiple with a tiny rounding error would be moved by a whole step.
    if (std::fabs(m - k * step) <= step * 1e-9) return v;
    // Works on the magnitude, so down means towards zero and up away from it: with step 0.5, -5.1
    // becomes -5.0 or -5.5. The multiples count from zero, not from start_.
    const double snapped = up ? std::ceil(m / step) * step : std::floor(m / step) * step;
    return v < 0.0 ? -snapped : snapped;
}
}  // namespace

// Takes internal angles but stores external ones. The range is checked before snapping and again
// afterwards.
void ConArea::SetActualStartStopAngle(double internalStart, double internalStop) {
    double s = InternalToExternalAngle(internalStart, *this);
    double t = InternalToExternalAngle(internalStop, *this);
    if (t > stop_ || s < start_ || s > t)
        throw std::runtime_error("cannot set actual start/stop angle");
    actualStart_ = SnapMagnitude(s, step_, false);
    actualStop_ = SnapMagnitude(t, step_, true);
    // Snapping can leave the allowed range: with stop_ at 10.2 and step 0.5, a stop of 10.2
    // becomes 10.5 and is refused.
    if (actualStop_ > stop_ || actualStart_ < start_ || actualStart_ > actualStop_)
        throw std::runtime_error("cannot set actual start/stop angle");
}

// ---------------------------------------------------------------------------------------------
// Distances

ConArea::Distance& ConArea::GetDistance(uint32_t index) {
    if (index >= GetDistanceCount()) throw std::runtime_error("invalid index given");
    return distances_[index];
}

const ConArea::Distance& ConArea::GetDistance(uint32_t index) const {
    if (index >= GetDistanceCount()) throw std::runtime_error("invalid index given");
    return distances_[index];
}

// The slot pointer handed over must not be used after the next Reset or assignment, as both clear
// distances_.
ConArea::Distance::SetWithIndex ConArea::GetDistanceSetter(uint32_t index) {
    return Distance::SetWithIndex(&GetDistance(index), index, this);
}

void ConArea::PutDistance(const Distance& d) {
    // Several angles can share a slot, and the last one put there wins. In an area without slots
    // the index is 0 and at() throws.
    Distance& target = distances_.at(GetIndexFromAngle(d.GetPoint().angle));
    target = d;
    // Set after the copy, so these flags override whatever d brought along.
    target.SetDefined(true);
    target.SetMeasured(type_ == MeasureArea);
}

// ---------------------------------------------------------------------------------------------
// Contour rules and queries

void ConArea::GetMaxDistances(double& front, double& left, double& right) const {
    MscLockGuard guard(GetLock());
    front = 0.0;
    left = 0.0;
    right = 0.0;
    // Left is the smallest x and therefore zero or negative. A side without points stays 0. Points
    // at exactly 90 or 270 degrees count for neither left nor right.
    for (const Distance& d : distances_) {
        const double a = d.GetPoint().angle;
        const XYPoint p(d.GetPoint());
        if (a > 0.0 && a < 180.0) front = std::max(front, p.y);
        if (a > 90.0 && a < 270.0) left = std::min(left, p.x);
        if ((a > 270.0 && a <= 360.0) || (a >= 0.0 && a < 90.0)) right = std::max(right, p.x);
    }
}

double ConArea::GetMaxRadius() const {
    double m = 0.0;
    // Slots still at their reset value count as well, with the default distance as radius.
    for (const Distance& d : distances_) m = std::max(m, d.GetPoint().radius);
    return m;
}

uint16_t ConArea::CountRefcontDistances() const {
    return static_cast<uint16_t>(std::count_if(distances_.begin(), distances_.end(),
                                               [](const Distance& d) { return d.IsRefcont(); }));
}

uint16_t ConArea::CountFadedOutDistances() const {
    return static_cast<uint16_t>(std::count_if(distances_.begin(), distances_.end(),
                                               [](const Distance& d) { return d.IsFadedOut(); }));
}

ConArea::XYPoint ConArea::SnapPointToGrid(const XYPoint& point, bool limit) const {
    const PolarPoint p(point);
    const double lo = std::trunc(p.angle / step_) * step_;
    const double hi = lo + step_;
    // The nearer neighbour wins and a tie goes up: with step 0.5, 10.25 becomes 10.5. The radius
    // is rounded to a whole number in the same way.
    const double angle = (std::fabs(p.angle - lo) >= std::fabs(hi - p.angle)) ? hi : lo;
    const double r0 = std::trunc(p.radius);
    const double r1 = r0 + 1.0;
    double radius = (std::fabs(p.radius - r0) >= std::fabs(r1 - p.radius)) ? r1 : r0;
    // Limiting comes after rounding, so the conversion to 16 bits drops no fraction.
    if (limit) radius = LimitDistance(conutil::SaturateToUInt16(radius));
    return XYPoint(PolarPoint(angle, radius));
}
