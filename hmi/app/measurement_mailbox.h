#pragma once
// Hand-over of measurement frames from the library's receiving thread to the user-interface
// thread. One slot, latest frame wins: a frame not yet taken is replaced by the next one and
// counted as superseded, so the display always shows the newest scan.

#include <cstdint>
#include <mutex>

#include "library/types.h"

namespace vq4hmi {

inline constexpr int kMeasureSlots = 530;
inline constexpr int kMotionValues = 15;

// One frame as the measurement callback delivers it, already held within its slots.
struct MeasurementFrame {
    ConPointRecord measure_area_array[kMeasureSlots] = {};
    std::uint32_t measure_number = 0;
    std::int32_t measure_start_index = 0;
    std::int32_t measure_stop_index = 0;
    std::int32_t measure_resolution = 0;
    std::uint32_t motion_value_array[kMotionValues] = {};
    std::uint32_t motion_value_available = 0;
};

class MeasurementMailbox {
  public:
    // On the library's thread, with the arguments of the measurement callback. Counts and
    // indices are held within the 530 slots; a null array counts as empty. Never allocates.
    void post(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
              std::int32_t stopIndex, std::int32_t resolution, const std::uint32_t* motionValues,
              std::uint32_t motionCount);

    // On the user-interface thread: true and the newest frame when one came since the last take.
    bool take(MeasurementFrame& out);

    // Forgets a frame not yet taken (reading started or stopped); it does not count as superseded.
    void discard();

    // True while a frame not yet taken waits.
    bool pending() const;
    // Frames posted so far.
    std::uint64_t frameCount() const;
    // Frames replaced by a newer one before they were taken.
    std::uint64_t supersededCount() const;

  private:
    mutable std::mutex mutex_;
    MeasurementFrame slot_;
    std::uint64_t posted_ = 0;
    // Number of the frame last taken or discarded; the slot is new while posted_ is beyond it.
    std::uint64_t seen_ = 0;
    std::uint64_t superseded_ = 0;
};

}  // namespace vq4hmi
