#include "app/measurement_mailbox.h"

#include <algorithm>

namespace vq4hmi {

void MeasurementMailbox::post(const ConPointRecord* points, std::uint32_t count,
                              std::int32_t startIndex, std::int32_t stopIndex,
                              std::int32_t resolution, const std::uint32_t* motionValues,
                              std::uint32_t motionCount) {
    const std::uint32_t copied =
        points == nullptr ? 0 : std::min<std::uint32_t>(count, kMeasureSlots);
    // A count without values counts as none; values beyond the array are not kept.
    const std::uint32_t motion = motionValues == nullptr ? 0 : motionCount;
    const std::lock_guard lock(mutex_);
    MeasurementFrame& f = slot_;
    f.measure_number = copied;
    // The drawing walks from start to stop: both must name a slot.
    f.measure_start_index = std::clamp<std::int32_t>(startIndex, 0, kMeasureSlots - 1);
    f.measure_stop_index = std::clamp<std::int32_t>(stopIndex, 0, kMeasureSlots - 1);
    f.measure_resolution = resolution;
    if (copied != 0) std::copy_n(points, copied, f.measure_area_array);
    std::fill(f.measure_area_array + copied, f.measure_area_array + kMeasureSlots,
              ConPointRecord{});
    // A frame without motion values leaves the last ones in place; only the count says none.
    if (motion != 0)
        std::copy_n(motionValues, std::min<std::uint32_t>(motion, kMotionValues),
                    f.motion_value_array);
    f.motion_value_available = motion;
    if (posted_ != seen_) ++superseded_;
    ++posted_;
}

bool MeasurementMailbox::take(MeasurementFrame& out) {
    const std::lock_guard lock(mutex_);
    if (posted_ == seen_) return false;
    out = slot_;
    seen_ = posted_;
    return true;
}

void MeasurementMailbox::discard() {
    const std::lock_guard lock(mutex_);
    seen_ = posted_;
}

bool MeasurementMailbox::pending() const {
    const std::lock_guard lock(mutex_);
    return posted_ != seen_;
}

std::uint64_t MeasurementMailbox::frameCount() const {
    const std::lock_guard lock(mutex_);
    return posted_;
}

std::uint64_t MeasurementMailbox::supersededCount() const {
    const std::lock_guard lock(mutex_);
    return superseded_;
}

}  // namespace vq4hmi
