#pragma once
// The scanner's measurement output for the live display: reading on and off, and the motion
// callback through which the library's thread hands frames to the pass.

#include <cstdint>

#include "library/library.h"

// The scanner's measurement output for the live display on and off; 0 or -1.
int startReading();
int stopReading();

// The motion callback handed to the library: posts the frame into the pass's mailbox, where it
// replaces one not yet taken. Counts and indices are held within the 530 slots; a null array
// counts as empty.
void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount);
