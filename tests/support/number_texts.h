#pragma once
// Numbers, units and dates as a reader of the language expects them in any text the program
// writes: windows, printouts, reports and the language files themselves. One list of the faults
// that have been seen, so each kind fails every test that looks at a text where it comes back.
//
// Texts are UTF-8 or code page 1252 (the degree sign either way).

#include <regex>
#include <string>
#include <vector>

namespace vq4test {

struct NumberFault {
    std::string what;  // the kind of fault
    std::string at;    // the text around it
};

// Every fault of the text; decimalComma: the language writes decimals with a comma (German).
inline std::vector<NumberFault> NumberFaults(const std::string& text, bool decimalComma) {
    // A unit of the program after a number: lengths, times, speeds, angles, percent, counts.
    static const std::string unit = "(mm/s|m/s|mm|cm|ms|ps|m|s|h|%|#|bit|\xC2\xB0|\xB0)";
    struct Kind {
        const char* what;
        std::regex pattern;
        bool commaOnly;
    };
    static const std::vector<Kind> kinds = {
        {"a decimal point in a number",
         std::regex("(^|[^0-9A-Za-z.,:])-?[0-9]+[.][0-9]+([^0-9.]|$)"), true},
        {"two blanks before a unit", std::regex("[0-9]  +" + unit + "([^A-Za-z0-9]|$)"), false},
        {"a unit touching its number", std::regex("[0-9]" + unit + "([^A-Za-z0-9]|$)"), false},
        {"a time before its date",
         std::regex("[0-9]{1,2}:[0-9]{2} +[0-9-]{1,2}[.][0-9-]{1,2}[.][0-9]{2,4}"), false},
    };
    std::vector<NumberFault> faults;
    for (const Kind& kind : kinds) {
        if (kind.commaOnly && !decimalComma) continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kind.pattern);
             it != std::sregex_iterator(); ++it) {
            const size_t at = static_cast<size_t>(it->position());
            const size_t from = at > 20 ? at - 20 : 0;
            faults.push_back({kind.what, text.substr(from, at - from + it->length() + 20)});
        }
    }
    return faults;
}

// One line per fault, for a test's failure message.
inline std::string Describe(const std::vector<NumberFault>& faults) {
    std::string out;
    for (const NumberFault& f : faults) out += f.what + ": \"" + f.at + "\"\n";
    return out;
}

}  // namespace vq4test
