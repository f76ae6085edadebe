#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagnosis/dgn_vq4_diagnosis.h"

// Text forms of the scanner's diagnosis data, as the reports keep them: labels and units are the
// scanner's fixed English texts, which ShownLabels turns into the language's words for the
// windows. A structured datum whose size is not the expected one gives the empty text.
namespace DgnValueFormats {

using Bytes = std::vector<uint8_t>;

// The text of a structured datum by diagnosis manager id (12, 15, 17 to 24, 36 to 39, 47 to
// 51); empty for other ids and for a datum of the wrong size.
std::string Structured(uint16_t id, const Bytes& datum);

// The language's word by its identifier, given the scanner's word for a language without it.
using WordLookUp = std::function<std::string(const char* id, const char* scannerWord)>;
// A structured value (Structured's text of the id) with the scanner's words inside its labels
// replaced by the language's; symbols such as LED0, V-Ref or R11 stay. Other ids unchanged.
std::string ShownLabels(uint16_t id, const std::string& text, const WordLookUp& word);

// "[label: value] " for a 16-bit word.
std::string Item(const std::string& label, uint16_t value);
// Upper-case hexadecimal, at least digits wide, filled with "0".
std::string Hex(uint32_t value, int digits);

// "[Type:00A3] [Version:B05]".
std::string DeviceType(uint16_t type, uint16_t version);
// "8787 (ENABLED)", "7878 (DISABLED)", else " (UNDEF)".
std::string AutoRebootType(uint16_t word);
// "0x" and eight hexadecimal digits.
std::string FeatureWord(uint32_t value);
// One "[ start..end mm: +with mm -without mm ] " group per zone, the start running on.
std::string DustToleranceZones(const DgnVQ4Diagnosis::DustToleranceZones& zones);
// The zones as printouts and windows show them: "0..1000 mm: 100 mm; 1001..4000 mm: 80 mm",
// the tolerance with dust or without, a blank before each unit.
std::string DustZoneList(const DgnVQ4Diagnosis::DustToleranceZones& zones, bool withDust);

}  // namespace DgnValueFormats
