/*
 * Turns configuration parameters into the labelled rows and readable values of a list. The row
 * methods walk the layout and report each parameter through a callback, together with a label
 * suffix and a couple index. The caller passes that parameter and index on to get the value text,
 * which reads the raw value from the chosen data set, finds its unit or selection label and then
 * formats it by path name. Switching words, dates, scaled numbers and angles each have their own
 * form; other values are shown with the unit appended.
 */
#include "dialogs/configuration/vclvq4configrows.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

namespace {

// Works byte by byte, so positions found in the result also hold in the original text. The cast to
// unsigned char is needed because toupper is undefined for negative values, which bytes above 127
// can be.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The decimal number at the start of a text after blanks; 0 when it does not start with one.
uint32_t LeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Holding the value at the 32-bit maximum after each digit keeps the next multiplication
        // by ten within 64 bits, so an overlong number saturates instead of wrapping.
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// A unit text " x 40 ms": a marker character, the factor and the unit word. The factor is
// written as the language writes numbers ("0.36", "0,36").
struct Scale {
    double factor = 0.0;
    std::string unit;
};
// Extraction skips blanks, so " x 40 ms" splits into the marker x, the factor 40 and the unit ms.
// If marker or factor is missing or unreadable, the factor is 0 and the unit stays empty.
Scale ReadScale(const std::string& unitText) {
    Scale scale;
    std::istringstream in(unitText);
    char marker = 0;
    std::string factor;
    if (!(in >> marker) || !(in >> factor) || !mscReadDecimal(factor, scale.factor)) {
        scale.factor = 0.0;
        return scale;
    }
    in >> scale.unit;
    return scale;
}

// The unit of a value one blank after it, however many blanks its description starts with.
std::string UnitText(const std::string& description) {
    // A description starting with three blanks before "mm" gives " mm"; an empty or all-blank one
    // gives a single blank.
    const size_t first = description.find_first_not_of(' ');
    return " " + (first == std::string::npos ? std::string() : description.substr(first));
}

}  // namespace

void VclVq4ConfigRows::AskStatusModel(int32_t& couples, uint8_t& dustFts, uint8_t& dustRod) {
    try {
        auto base = MscSingleInstance<StsInfoBase>::GetUser();
        if (auto* model = dynamic_cast<StsVQInfo*>(base.Get())) {
            // All three answers are fetched before the first is stored, so an exception midway
            // leaves every output at the caller's value and not a mixture.
            const int n = model->GetNrOfProtectedAreaCouples();
            const bool fts = model->IsDustFtsSpeedAvailable();
            const bool rod = model->IsDustRodObjectAvailable();
            couples = n;
            dustFts = fts ? 1 : 0;
            dustRod = rod ? 1 : 0;
        }
    } catch (...) {
    }
}

// Only the pointer to the label section is kept, so that string must live as long as this object,
// just like the manager.
VclVq4ConfigRows::VclVq4ConfigRows(VqCfgVq4ConfigManager& manager, uint8_t dataSet,
                                   const char* labelSection, int32_t couples, bool dustFts,
                                   bool dustRod)
    : manager_(manager),
      dataSet_(dataSet),
      labelSection_(labelSection),
      couples_(couples),
      dustFts_(dustFts),
      dustRod_(dustRod) {}

uint16_t VclVq4ConfigRows::ReadApplication() const {
    try {
        std::string text;
        if (manager_.GetParameter("sk-data.application", text, dataSet_))
            return static_cast<uint16_t>(LeadingNumber(text));
    } catch (...) {
    }
    return 0;
}

bool VclVq4ConfigRows::AddSectionRows(const std::string& section, uint16_t application,
                                      const AddRow& add) const {
    const VqCfgConfigLayout& layout = manager_.GetLayout();
    // A section the layout does not have is no error: it adds no rows, and the application 13 step
    // below still runs.
    if (const Parameter* structure = layout.FindParameter(section)) {
        if (structure->GetType() != VqCfgConfigLayout::STRUCTURE) return false;
        for (const Parameter* member : structure->GetMembers()) {
            const std::string path = member->GetPathName();
            // This row needs both the scanner feature and application code 2, whereas the two rod
            // rows below depend on the feature alone.
            if (path == "SK-DATA.DUST_VQ4_FTS_SPEED" && !(dustFts_ && application == 2)) continue;
            if ((path == "SK-DATA.DUST_ROD_OBJECT_SIZE" ||
                 path == "SK-DATA.DUST_ROD_OBJECT_SPEED") &&
                !dustRod_)
                continue;
            // Ordinary rows have no label suffix and pass couple index 0, which matters only for
            // switching texts.
            add(*member, "", 0);
        }
    }
    if (application == 13) {
        const Parameter* vehicle = layout.FindParameter(section + ".M");
        if (vehicle && vehicle->GetType() == VqCfgConfigLayout::STRUCTURE)
            for (const Parameter* member : vehicle->GetMembers()) add(*member, "", 0);
    }
    return true;
}

void VclVq4ConfigRows::AddSwitchingRows(const AddRow& add) const {
    const std::string couple = LangReader::GetText("OPERATION_MODE", "fp");
    for (int k = 0; k < couples_; ++k) {
        // A couple takes two consecutive fields, and its first one supplies the switching word:
        // couple index 3 looks at field 6. The callback gets the zero-based index k, while the
        // label number comes from the manager.
        const auto field = static_cast<uint16_t>(2 * k);
        const Parameter* switching = manager_.GetLayout().FindParameter(
            manager_.CalcSFName(field, true) + ".switch_definition");
        if (!switching) continue;
        add(*switching, " " + couple + " " + std::to_string(manager_.CalcSFNumber(field) + 1), k);
    }
}

// Reads the raw value by full name, but looks up texts and formatting by path name. A selection
// value is replaced by the label of its option, with the option's description taking the place of
// the unit.
std::string VclVq4ConfigRows::ValueText(const Parameter& parameter, int couple) const {
    std::string value;
    if (!manager_.GetParameter(parameter.GetFullName(), value, dataSet_)) return "???";
    const uint32_t type = parameter.GetType();
    // Text fields are padded with zeros; the text ends at the first.
    if (type == VqCfgConfigLayout::STRING) value = value.substr(0, value.find('\0'));
    const std::string path = parameter.GetPathName();
    std::string shown = value;
    std::string unit;
    if (type == VqCfgConfigLayout::WORD_SELECTION) {
        shown = "???";
        for (const Parameter* option : parameter.GetMembers()) {
            if (std::to_string(option->GetCount()) == value) {
                shown = option->GetLabel();
                unit = option->GetDescription();
                break;
            }
        }
    } else {
        unit = UnitText(LangReader::GetDescription("CONFIGURATION", path));
    }
    return FormatValue(path, shown, couple, parameter, unit);
}

std::string VclVq4ConfigRows::FormatValue(const std::string& pathName, const std::string& value,
                                          int couple, const Parameter& parameter,
                                          const std::string& unit) const {
    // Comparing in upper case makes the spelling of the path name and of the manager's field names
    // irrelevant.
    const std::string path = Upper(pathName);
    const std::string field0 = Upper(manager_.CalcSFName(0, false));
    const std::string field1 = Upper(manager_.CalcSFName(1, false));

    if (path == "SK-DATA.APPLICATION")
        return value + " / " + LangReader::GetText("CONFIGURATION", "sk-data.resolution") + ": " +
               unit;
    if (path == field0 + ".SWITCH_DEFINITION") return SwitchingText(value, couple);
    // The value 255 means manual here and must be caught before the scaling below, which would
    // otherwise show it as a time.
    if (path == "SK-DATA.PSF_WA_TIME" && static_cast<uint16_t>(LeadingNumber(value)) == 255)
        return LangReader::GetText("VQ4_APPLICATION_DIALOG", "wa_manual");
    if (path == "SK-DATA.PSF_WA_TIME" || path == "SK-DATA.PSF_MIN_VIOLATIONS" ||
        path == "SK-DATA.OSF_MIN_VIOLATIONS" || path == "NSK-DATA.OUTPUT_RESOLUTION") {
        // Shows the raw count with its unit and then the product: value 3 with unit " x 40 ms"
        // becomes "3 x 40 ms (120 ms)".
        const Scale scale = ReadScale(unit);
        return value + unit + " (" + mscShownNumber(LeadingNumber(value) * scale.factor) + " " +
               scale.unit + ")";
    }
    if (path == "SK-DATA.MEASURE_START" || path == "SK-DATA.MEASURE_STOP") {
        // Here the unit text supplies only the factor and the unit word and is not shown itself.
        // With a factor of 0.36, step 100 gives 36 - 5.04 = 30.96 degrees, and step 14 gives zero.
        const Scale scale = ReadScale(unit);
        double angle = LeadingNumber(value) * scale.factor - 5.04;
        // The first angle step sits at -5.04 degrees; floating noise must not show as 1e-15.
        if (std::fabs(angle) < 0.00001) angle = 0.0;
        return value + " (" + mscShownNumber(angle) + " " + scale.unit + ")";
    }
    if (path == "SK-DATA.DATE" || path == field0 + ".DATE" || path == field1 + ".DATE")
        return DateText(parameter, value);
    return value + unit;
}

std::string VclVq4ConfigRows::DateText(const Parameter& parameter, const std::string& value) const {
    // The time is stored beside the date under the same name with TIME in place of DATE. The
    // search runs on an upper-case copy, so a lower-case name is matched too.
    std::string timeName = parameter.GetFullName();
    const size_t at = Upper(timeName).find("DATE");
    if (at != std::string::npos) timeName.replace(at, 4, "TIME");
    // A layout without the time word shows no date rather than failing the whole list.
    if (!manager_.GetLayout().FindParameter(timeName)) return {};
    std::string time;
    if (!manager_.GetParameter(timeName, time, dataSet_)) return {};
    return VqCfgVq4ConfigManager::CreateDateString(value, time);
}

std::string VclVq4ConfigRows::SwitchingText(const std::string& value, int couple) const {
    // Couple i owns bit 2 * i of the word. The word 21 has bits 0, 2 and 4 set, so for couple
    // index 1 it permits the start and, with at least three couples, lists "1, 3" as targets. A
    // couple's own bit means start and is left out of the targets. The limit of 8 couples keeps
    // the shifts within the 16 bits.
    const auto word = static_cast<uint16_t>(LeadingNumber(value));
    std::string text;
    const bool start = couple >= 0 && couple < 8 && (word & (1u << (2 * couple))) != 0;
    if (start) text = LangReader::GetText(labelSection_, "start_label");
    // A seven-couple scanner can name couple 8 in its words.
    const int n = couples_ == 7 ? 8 : couples_;
    std::string targets;
    for (int i = 0; i < n && i < 8; ++i) {
        if (i == couple || (word & (1u << (2 * i))) == 0) continue;
        if (!targets.empty()) targets += ", ";
        targets += std::to_string(i + 1);
    }
    // The dash appears only between a start label and a target list; with neither, the text is
    // empty.
    if (!targets.empty()) {
        if (start) text += " - ";
        text += LangReader::GetText(labelSection_, "switch_label") + ": " + targets;
    }
    return text;
}
