/*
 * Declares a small value type for local time and two queries about the running process. A Time is
 * filled by Now, by the full constructor or by the input operator, and is read through getters or
 * as text.
 */
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace MscSystemInfo {

// Local date and time; its text form "dd.mm.yyyy hh:mm" stands in every log line and file header.
class Time {
public:
    // Leaves all fields at 0, which is no calendar date, as day and month count from 1.
    Time() = default;
    Time(uint8_t day, uint8_t month, int16_t year, uint8_t hour, uint8_t minute, uint8_t second,
         int16_t dayOfYear)
        : day_(day), month_(month), year_(year), hour_(hour), minute_(minute), second_(second),
          dayOfYear_(dayOfYear) {}

    static Time Now();

    uint8_t GetDay() const { return day_; }
    uint8_t GetMonth() const { return month_; }
    int16_t GetYear() const { return year_; }
    uint8_t GetHour() const { return hour_; }
    uint8_t GetMinute() const { return minute_; }
    uint8_t GetSecond() const { return second_; }
    int16_t GetDayOfYear() const { return dayOfYear_; }

    std::string ToText() const;

    friend std::ostream& operator<<(std::ostream& os, const Time& t);
    friend std::istream& operator>>(std::istream& is, Time& t);

private:
    uint8_t day_ = 0;
    uint8_t month_ = 0;
    int16_t year_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    // Counted from 0 when set by Now; reading from text resets it to 0.
    int16_t dayOfYear_ = 0;
};

std::string GetUserName();
unsigned long GetProcessId();

}  // namespace MscSystemInfo
