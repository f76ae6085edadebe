/*
 * Turns raw diagnosis bytes into labelled text. Structured picks a formatter by id, and each
 * formatter checks the datum's length before it reads a word or long, because Word and Long do not
 * check it themselves. Plain rows of words go through Items; layouts with mixed units, repeated
 * groups or registers have functions of their own. ShownLabels works later on the finished text
 * and finds words by their spelling, so a label changed in a formatter has to be matched in its
 * word table.
 */
#include "diagnosis/dgn_value_formats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace DgnValueFormats {
namespace {

// The index counts words, not bytes, and the high byte comes first: bytes 01 2C at index 0 give
// 300. Nothing checks the range here, so the caller must have tested the size.
uint16_t Word(const Bytes& data, size_t index) {
    return static_cast<uint16_t>((data[2 * index] << 8) | data[2 * index + 1]);
}

// The casts come before the shifts because a byte is promoted to int, where shifting a top byte of
// 0x80 or more by 24 would reach the sign bit.
uint32_t Long(const Bytes& data, size_t index) {
    return (static_cast<uint32_t>(data[4 * index]) << 24) |
           (static_cast<uint32_t>(data[4 * index + 1]) << 16) |
           (static_cast<uint32_t>(data[4 * index + 2]) << 8) | data[4 * index + 3];
}

// Items over the words of a datum of exactly words * 2 bytes.
std::string Items(const Bytes& datum, const std::vector<std::string>& labels,
                  int signedIndex = -1) {
    // The number of labels fixes the accepted size, so adding or dropping a label also changes
    // which datum is shown: three labels accept exactly six bytes.
    if (datum.size() != labels.size() * 2) return {};
    std::string text;
    for (size_t i = 0; i < labels.size(); ++i) {
        const uint16_t word = Word(datum, i);
        // The default signedIndex of -1 equals no position, so all words are then unsigned. At the
        // signed position, FFFE shows as -2 instead of 65534.
        if (static_cast<int>(i) == signedIndex)
            text += "[" + labels[i] + ": " + std::to_string(static_cast<int16_t>(word)) + "] ";
        else
            text += Item(labels[i], word);
    }
    return text;
}

std::vector<std::string> Leds(int first, int last) {
    std::vector<std::string> labels;
    for (int k = first; k <= last; ++k) labels.push_back("LED" + std::to_string(k));
    return labels;
}

std::string VqId(const Bytes& datum) {
    // The identity needs its checksum word; a shorter answer is shown as unknown.
    if (datum.size() < 2) return "CRC: ?  #: ";
    return "CRC: " + std::to_string(Word(datum, 0)) +
           "  #: " + std::string(datum.begin() + 2, datum.end());
}

std::string RefMeasureValues(const Bytes& datum) {
    if (datum.size() != 10) return {};
    struct Field {
        const char* label;
        bool divide;
        const char* unit;
    };
    static const Field fields[] = {{"Dist.-Bright MV", true, "mm"},
                                   {"Amp.-Bright MV", false, "bit"},
                                   {"Ref.Dist.", false, "mm"},
                                   {"Dist.-Dark MV", true, "mm"},
                                   {"Amp.-Dark MV", false, "bit"}};
    std::string text;
    for (size_t i = 0; i < 5; ++i) {
        const uint16_t word = Word(datum, i);
        // Integer division drops the remainder: 100 is shown as 3, 3200 as 100. Fields without the
        // flag show the raw word.
        const unsigned value = fields[i].divide ? word / 32u : word;
        text += std::string("[") + fields[i].label + ": " + std::to_string(value) + " " +
                fields[i].unit + "] ";
    }
    return text;
}

std::string CalibValuesWin(const Bytes& datum) {
    // The 24 words are: 0 to 7 upper limits, 8 the maximum ratio, 9 to 14 dirt limits, 15 the
    // minimum ratio, 16 to 23 lower limits. The dirt group covers LED1 to LED6 only; as k starts
    // at 1 there, 8 + k begins at word 9.
    if (datum.size() != 48) return {};
    std::string text = "upper limit: ";
    for (int k = 0; k <= 7; ++k) text += Item("LED" + std::to_string(k), Word(datum, k));
    text += " " + Item("ratio(max)", Word(datum, 8)) + " ";
    text += "dirt limit: ";
    for (int k = 1; k <= 6; ++k) text += Item("LED" + std::to_string(k), Word(datum, 8 + k));
    text += " " + Item("ratio(min)", Word(datum, 15)) + " ";
    text += "lower limit: ";
    for (int k = 0; k <= 7; ++k) text += Item("LED" + std::to_string(k), Word(datum, 16 + k));
    return text;
}

std::string TdcRegisters(const Bytes& datum) {
    // Eleven registers of four bytes each. The names have gaps, so the position in the list picks
    // the bytes, not the register number: R11 is the ninth long, at byte 32.
    if (datum.size() != 44) return {};
    static const char* names[] = {"R0", "R1", "R2",  "R3",  "R4", "R5",
                                  "R6", "R7", "R11", "R12", "R14"};
    std::string text;
    for (size_t i = 0; i < 11; ++i)
        text += std::string("[") + names[i] + ":0x" + Hex(Long(datum, i), 8) + "] ";
    return text;
}

std::string TdcResolution(const Bytes& datum) {
    if (datum.size() != 6) return {};
    const uint16_t w0 = Word(datum, 0);
    const uint16_t w1 = Word(datum, 1);
    const uint16_t w2 = Word(datum, 2);
    // The second word holds the exponent in bits 8 to 10 and the divisor in its low byte. With
    // 0x0280 the exponent is 2 and the factor 128, so the result is 25000 * 4 / (128 * 216) / 3,
    // shown as 1.20563.
    const unsigned exponent = (w1 >> 8) & 7u;
    const unsigned factor = w1 & 0xFFu;
    std::string resolution;
    if (factor == 0) {
        resolution = "---";  // the register holds no divisor: no resolution to show
    } else {
        const double ps = 25000.0 * static_cast<double>(1u << exponent) /
                          (static_cast<double>(factor) * 216.0) * (1.0 / 3.0);
        std::ostringstream os;
        os << ps;
        resolution = os.str();
    }
    return "[TDC resolution: " + resolution + " ps] " + "[table index: " + std::to_string(w0) +
           "] " + "[TDC Reg7 LW: 0x" + Hex(w1, 4) + "] " + "[multiplicator: 0x" + Hex(w2, 4) + "] ";
}

}  // namespace

std::string ShownLabels(uint16_t id, const std::string& text, const WordLookUp& word) {
    // The scanner's words inside the labels of its structured values (longer ones first, so a
    // word never replaces part of a longer one), each with its identifier in the language file.
    static const std::pair<const char*, const char*> kWords[] = {
        {"upper limit", "word_upper_limit"},
        {"dirt limit", "word_dirt_limit"},
        {"lower limit", "word_lower_limit"},
        {"TDC resolution", "word_tdc_resolution"},
        {"table index", "word_table_index"},
        {"multiplicator", "word_multiplicator"},
        {"Calib-Distance", "word_calib_distance"},
        {"RefUpper", "word_ref_upper"},
        {"RefLower", "word_ref_lower"},
        {"WinUpper", "word_win_upper"},
        {"WinDirt", "word_win_dirt"},
        {"WinLower", "word_win_lower"},
        {"RatioUpper", "word_ratio_upper"},
        {"RatioLower", "word_ratio_lower"},
        {"ratio", "word_ratio"},
        {"Bright", "word_bright"},
        {"Dark", "word_dark"},
        {"Noise", "word_noise"},
        {"Offset", "word_offset"},
        {"Tmitte", "word_tmid"},
        {"Value", "word_value"},
        {"MV", "word_mean_value"},
        {"mv", "word_mean_value"},
    };
    // Ids whose labels contain words of the table. The others return early; for id 12 this also
    // keeps the identity's own characters from being replaced when they happen to spell a word.
    static const uint16_t kLabelled[] = {15, 17, 18, 19, 20, 21, 23, 24, 36, 39, 49, 50, 51};
    if (std::find(std::begin(kLabelled), std::end(kLabelled), id) == std::end(kLabelled))
        return text;
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    std::string shown = text;
    for (const auto& [scanner, wordId] : kWords) {
        const std::string from = scanner;
        std::string to;
        // Each search resumes behind the text just passed, either the inserted word or the skipped
        // one. A translation that contains the scanner's word is therefore not found again, and
        // the loop ends.
        for (size_t at = shown.find(from); at != std::string::npos;
             at = shown.find(from, at + to.size())) {
            const size_t end = at + from.size();
            // Only letters join a word to its neighbour; digits, hyphens, dots and brackets
            // separate. Noise is thus replaced in V-Noise and Value in Value1.
            const bool alone = (at == 0 || !isLetter(shown[at - 1])) &&
                               (end == shown.size() || !isLetter(shown[end]));
            if (!alone) {
                to = from;
                continue;
            }
            to = word(wordId, scanner);
            shown.replace(at, from.size(), to);
        }
    }
    return shown;
}

std::string Item(const std::string& label, uint16_t value) {
    return "[" + label + ": " + std::to_string(value) + "] ";
}

std::string Hex(uint32_t value, int digits) {
    // The width is a minimum, so nothing is cut from a larger value: 0x12345 with 4 digits gives
    // 12345.
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The labels of a case must follow the order of the words in the datum. A new id with translatable
// labels also has to be added to kLabelled, or ShownLabels returns its text unchanged.
std::string Structured(uint16_t id, const Bytes& datum) {
    switch (id) {
        case 12:
            return VqId(datum);
        case 15:
            return RefMeasureValues(datum);
        case 17:
            return Items(datum, {"K1 MV", "K1 MV/32", "K2 MV", "K2 MV/32"});
        case 18:
            return Items(datum, {"Dist.Bright(min)", "Dist.Bright(max)", "Dist.Bright(mv)",
                                 "Dist.Dark(min)", "Dist.Dark(max)", "Dist.Dark(mv)"});
        case 19:
            return Items(datum, {"Amp.Bright(min)", "Amp.Bright(max)", "Amp.Bright(mv)",
                                 "Amp.Dark(min)", "Amp.Dark(max)", "Amp.Dark(mv)"});
        case 20:
            return Items(datum,
                         {"V-Ref(min)", "V-Ref(max)", "V-Ref(mv)", "V-Noise(min)", "V-Noise(max)",
                          "V-Noise(mv)", "U-Th(min)", "U-Th(max)", "U-Th(mv)"});
        case 21:
            return Items(datum,
                         {"Dist-Diff(min)", "Dist-Diff(max)", "Dist-Diff(mv)", "Amp-Diff(min)",
                          "Amp-Diff(max)", "Amp-Diff(mv)", "Dist-Offset", "Calib-Distance"},
                         6);
        case 22:
            return Items(datum, Leds(0, 7));
        case 23:
            return Items(datum, {"V-Ref", "V-Noise", "U-Th"});
        case 24:
            return CalibValuesWin(datum);
        case 36:
            return Items(datum, {"RefUpper", "RefLower", "WinUpper", "WinDirt", "WinLower",
                                 "RatioUpper", "RatioLower"});
        case 37:
            return Items(datum, {"TDC(max)", "TDC(min)"});
        case 38:
            return Items(datum, {"HV-Temp", "HV-DAC", "HV-Volt"});
        case 39:
            return Items(datum, {"Tmin", "Tmitte", "Tmax"});
        case 47:
            return Items(datum, {"VDDO", "VDDC", "VDDC_HO"});
        case 48:
            return TdcRegisters(datum);
        case 49:
            return TdcResolution(datum);
        case 50:
            return Items(datum, {"VDDO_TDC(min)", "VDDO_TDC(max)", "VDDO_TDC(mv)", "VDDC_TDC(min)",
                                 "VDDC_TDC(max)", "VDDC_TDC(mv)", "VDDC_HO_TDC(min)",
                                 "VDDC_HO_TDC(max)", "VDDC_HO_TDC(mv)"});
        case 51:
            return Items(datum, {"Value1", "Value2", "Value3", "Value4"});
        default:
            return {};
    }
}

std::string DeviceType(uint16_t type, uint16_t version) {
    // The high byte of the version is an ASCII capital, the low byte two hexadecimal digits:
    // 0x4205 gives B05. Any other high byte shows a question mark, so 0x0105 gives ?05.
    const uint8_t high = static_cast<uint8_t>(version >> 8);
    const char letter = (high >= 'A' && high <= 'Z') ? static_cast<char>(high) : '?';
    return "[Type:" + Hex(type, 4) + "] [Version:" + std::string(1, letter) +
           Hex(version & 0xFFu, 2) + "]";
}

std::string AutoRebootType(uint16_t word) {
    // The two states are bitwise complements of each other; any other word, zero included, is
    // shown as undefined.
    const char* state = word == 0x8787 ? " (ENABLED)" : word == 0x7878 ? " (DISABLED)" : " (UNDEF)";
    return Hex(word, 4) + state;
}

std::string FeatureWord(uint32_t value) {
    return "0x" + Hex(value, 8);
}

std::string DustToleranceZones(const DgnVQ4Diagnosis::DustToleranceZones& zones) {
    std::string text;
    uint16_t start = 0;
    for (const auto& zone : zones) {
        text += "[ " + std::to_string(start) + ".." + std::to_string(zone.GetRangeEnd()) +
                " mm: +" + std::to_string(zone.GetToleranceWithDust()) + " mm -" +
                std::to_string(zone.GetToleranceWithoutDust()) + " mm ] ";
        start = static_cast<uint16_t>(start + zone.GetRangeEnd() + 1);
    }
    return text;
}

std::string DustZoneList(const DgnVQ4Diagnosis::DustToleranceZones& zones, bool withDust) {
    std::string text;
    uint16_t start = 0;
    for (const auto& zone : zones) {
        // The separator goes before each zone but the first, so the text never ends in one.
        if (!text.empty()) text += "; ";
        text += std::to_string(start) + ".." + std::to_string(zone.GetRangeEnd()) + " mm: " +
                std::to_string(withDust ? zone.GetToleranceWithDust()
                                        : zone.GetToleranceWithoutDust()) +
                " mm";
        // The same arithmetic as the library's tolerance look-up.
        start = static_cast<uint16_t>(start + zone.GetRangeEnd() + 1);
    }
    return text;
}

}  // namespace DgnValueFormats
