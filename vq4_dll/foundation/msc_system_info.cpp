/*
 * Supplies the local time, its text form, the user name and the process id from POSIX calls. Now
 * fills a Time from the system clock; the stream operators write and read the same minute-precise
 * text, and ToText goes through the output operator. A Time read back from text therefore has no
 * seconds and no day of the year.
 */
#include "foundation/msc_system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <vector>

namespace MscSystemInfo {

Time Time::Now() {
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    // tm counts months from 0 and years from 1900, hence the offsets; tm_yday is passed on as it
    // is, so 1 January is day 0.
    return Time(static_cast<uint8_t>(tmv.tm_mday), static_cast<uint8_t>(tmv.tm_mon + 1),
                static_cast<int16_t>(tmv.tm_year + 1900), static_cast<uint8_t>(tmv.tm_hour),
                static_cast<uint8_t>(tmv.tm_min), static_cast<uint8_t>(tmv.tm_sec),
                static_cast<int16_t>(tmv.tm_yday));
}

std::string Time::ToText() const {
    std::ostringstream os;
    os << *this;
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const Time& t) {
    // The casts make the uint8_t fields print as numbers, not characters. setw holds for one field
    // only and is repeated, while the zero fill stays set on the caller's stream.
    os << std::setfill('0') << std::setw(2) << unsigned(t.day_) << "." << std::setw(2)
       << unsigned(t.month_) << "." << t.year_ << " " << std::setw(2) << unsigned(t.hour_) << ":"
       << std::setw(2) << unsigned(t.minute_);
    return os;
}

// Reads "dd.mm.yyyy hh:mm", possibly spread over two words; stops at the minute.
std::istream& operator>>(std::istream& is, Time& t) {
    int assigned = 0;
    while (assigned < 5) {
        std::string word;
        if (!(is >> word)) break;
        for (char& c : word)
            if (c == '.' || c == ':') c = ' ';
        std::istringstream ws(word);
        unsigned long v = 0;
        bool bad = false;
        while (assigned < 5) {
            if (!(ws >> v)) {
                // Running out of digits at the word's end is normal: "05.03.2024" gives three
                // fields, and the next word supplies the rest. A stop before the end, as at a
                // letter, is a format error.
                bad = !ws.eof();
                break;
            }
            auto n = static_cast<uint16_t>(v);
            switch (assigned) {
                case 0: t.day_ = static_cast<uint8_t>(n); break;
                case 1: t.month_ = static_cast<uint8_t>(n); break;
                case 2: t.year_ = static_cast<int16_t>(n); break;
                case 3: t.hour_ = static_cast<uint8_t>(n); break;
                case 4: t.minute_ = static_cast<uint8_t>(n); break;
            }
            ++assigned;
        }
        if (bad) {
            is.setstate(std::ios::failbit);
            break;
        }
    }
    t.second_ = 0;
    t.dayOfYear_ = 0;
    return is;
}

std::string GetUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result ||
        !result->pw_name)
        return {};
    // pw_name points into buf, so the name is copied before buf goes away.
    std::string name = result->pw_name;
    if (name.size() >= 199) return {};  // the name must fit the 199-character buffer
    return name;
}

unsigned long GetProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace MscSystemInfo
