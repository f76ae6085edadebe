/*
 * Splits a count of minutes into years, days, hours and minutes by repeated division and joins the
 * parts that are not zero with commas, in the words of the language in use.
 */
#include "diagnosis/dgn_duration.h"

#include "foundation/lang_reader.h"

namespace {

void AppendPart(std::string& text, uint32_t value, const char* singular, const char* plural) {
    if (value == 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(value) + " " +
            LangReader::GetText("CALENDAR", value == 1 ? singular : plural);
}

}  // namespace

std::string dgnDurationText(uint32_t minutes) {
    constexpr uint32_t kYear = 525600;  // 365 days
    constexpr uint32_t kDay = 1440;
    const uint32_t years = minutes / kYear;
    // The remainder feeds the next smaller unit: 527041 leaves 1441, then 1, which reads "1 year,
    // 1 day, 1 minute" in English.
    uint32_t rest = minutes % kYear;
    const uint32_t days = rest / kDay;
    rest %= kDay;
    const uint32_t hours = rest / 60;
    const uint32_t mins = rest % 60;

    std::string text;
    AppendPart(text, years, "year", "years");
    AppendPart(text, days, "day", "days");
    AppendPart(text, hours, "hour", "hours");
    AppendPart(text, mins, "minute", "minutes");
    if (text.empty()) text = "0 " + LangReader::GetText("CALENDAR", "minutes");
    return text;
}
