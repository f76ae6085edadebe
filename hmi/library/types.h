#pragma once
// The library's record types and flags that the operator program works with. The point record
// and its flags live in the contour module's export header, which comes along with them; the
// program calls the library only through hmiLibrary() (library/library.h).

#include <cstdint>

#include "vq4/coninterface.h"

namespace library {

// The callbacks the program hands to the library, in the form the exports take them.
using MotionCallback = void (*)(const ConPointRecord* points, std::uint32_t count,
                                std::int32_t startIndex, std::int32_t stopIndex,
                                std::int32_t resolution, const std::uint32_t* motionValues,
                                std::uint32_t motionCount);
using StatusMessageCallback = void (*)(const char* text);
using DisplayMessageCallback = void (*)(int shown);
using ConfirmCallback = void (*)(short* flags);
using ConfigHostCallback = void (*)();
using ErrorCallback = void (*)(const void* record);

}  // namespace library
