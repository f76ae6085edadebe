#pragma once

#include <cstdint>
#include <string>

// A number of minutes as years (of 365 days), days, hours and minutes, with the words of
// language panel "CALENDAR": "1 day  1 minute  ". Parts of 0 are left out; 0 minutes reads as
// "0 minutes" (no blanks after it).
std::string dgnDurationText(uint32_t minutes);
