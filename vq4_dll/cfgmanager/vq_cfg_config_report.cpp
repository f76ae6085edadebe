// The configuration report: the configuration as plain text for saving and printing.
#include <algorithm>
#include <atomic>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "cfgmanager/vq_cfg_manager_services.h"
#include "foundation/lang_reader.h"

using VqCfgManagerServices::TellStatus;

namespace {

// Width of the header's label column; a longer label is not cut, it only pushes its colon to the
// right.
constexpr size_t kHeaderWidth = 30;
// The bits 0, 2, 4 up to 12 together, one for each of the couples 1 to 7. A word built from such
// even bits can exceed this sum only by holding bit 14, the eighth couple: 0x4000 alone is already
// greater.
constexpr uint16_t kSwitchDefinitionOfCouples1To7 = 0x1555;
constexpr uint16_t kFullAngleApplication = 13;
constexpr uint16_t kVehicleApplication = 2;

// Null means the system's own clock or user name. Both are file-wide, so one setting serves the
// reports of all managers.
std::atomic<VqCfgConfigManager::ClockFn> g_clock{nullptr};
std::atomic<VqCfgConfigManager::UserNameFn> g_userName{nullptr};

// One buffered report line.
struct ParamItem {
    // Not owned: it points into the layout, which must outlive the buffered line.
    const VqCfgConfigLayout::Parameter* parameter;
    std::string label;
};

// Pads the label to the common column, so that the colons of the header stand below each other.
void HeaderLine(std::ostream& os, const std::string& label, const std::string& value) {
    os << label;
    if (label.size() < kHeaderWidth) os << std::string(kHeaderWidth - label.size(), ' ');
    os << ": " << value << "\n";
}

std::string WithoutBlanksAtTheEnds(const std::string& text) {
    // Text of blanks alone must leave early, because substr with a start of npos would throw.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The ancestor that many levels above p (p itself for 0).
const VqCfgConfigLayout::Parameter* Ancestor(const VqCfgConfigLayout::Parameter* p, int levels) {
    // Stops at the topmost parameter when levels asks for more than there are, so a non-null p
    // never yields null.
    for (int i = 0; i < levels && p && p->GetParent(); ++i) p = p->GetParent();
    return p;
}

}  // namespace

// Passing null for either function brings back the system's own source for it.
void VqCfgConfigManager::SetReportEnvironment(ClockFn clock, UserNameFn userName) {
    g_clock = clock;
    g_userName = userName;
}

// Finds the value's text in three attempts: the label of the matching selection member, then the
// format hook, then the plain value with its unit. Values come from the data set named by
// reportDataId_, which WriteConfigReport sets beforehand.
void VqCfgConfigManager::WriteReportLine(const std::string& label, const Parameter* parameter,
                                         std::ostream& os, uint16_t width) {
    os << label;
    if (label.size() < width) os << std::string(width - label.size(), ' ');
    os << ": ";
    // A line without a parameter ends after its colon.
    if (!parameter) {
        os << "\n";
        return;
    }
    bool written = false;
    const std::string path = parameter->GetPathName();
    const std::string fullName = parameter->GetFullName();
    if (parameter->GetType() == VqCfgConfigLayout::WORD_SELECTION ||
        parameter->GetType() == VqCfgConfigLayout::BYTE_SELECTION) {
        std::string text;
        GetParameter(fullName, text, reportDataId_);
        std::istringstream in(text);
        // Text that holds no number leaves 0 here, so the member with count 0 is then the one
        // shown.
        unsigned long value = 0;
        in >> value;
        for (const Parameter* item : parameter->GetMembers()) {
            // A selection member carries the value it stands for in its count, not a length. When
            // no member matches, written stays false and the next attempts take over.
            if (item->GetCount() != value) continue;
            const std::string itemLabel = item->GetLabel();
            if (path == "SK-DATA.APPLICATION") {
                // The last opening bracket splits the label, so earlier brackets stay on the first
                // line. The second line is indented by width + 2, the padded label plus ": ", and
                // so begins right below the value.
                const size_t open = itemLabel.rfind('(');
                const std::string indent(width + 2u, ' ');
                if (open != std::string::npos)
                    os << WithoutBlanksAtTheEnds(itemLabel.substr(0, open)) << "\n"
                       << indent << itemLabel.substr(open);
                else
                    os << itemLabel;
                os << "\n"
                   << indent << LangReader::GetText("CONFIGURATION", "sk-data.resolution") << ": "
                   << item->GetDescription();
            } else {
                os << itemLabel;
            }
            written = true;
            break;
        }
    }
    // Asked only when no member matched; by returning false the hook must leave the stream as it
    // was, since the plain value is written next.
    if (!written && formatHook_) written = formatHook_(parameter, os);
    if (!written) {
        std::string text;
        GetParameter(fullName, text, reportDataId_);
        // Text from the data set may carry filling after its end; everything from the first NUL on
        // is dropped.
        const size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        // The language's units begin with their blank, made for writing right after a value.
        const std::string unit = WithoutBlanksAtTheEnds(parameter->GetDescription());
        if (!text.empty()) os << text << (unit.empty() ? "" : " " + unit);
    }
    // Only a report of the temporary set marks unsaved edits.
    if (reportDataId_ == kTemporaryId && parameter->IsChangedInTemporary())
        os << "   [" << LangReader::GetText("PRINT_CONFIG_DIALOG", "changed_not_stored") << "]";
    os << "\n";
}

// Writes header, parameters and the note on the eighth couple in one pass. Failures do not reach
// the caller: they become an error line below whatever was already written.
void VqCfgConfigManager::WriteConfigReport(std::ostream& os, uint8_t dataId) {
    // The format hook reads from the same data set while the report is written.
    struct DataSet {
        uint8_t& id;
        // Runs on each way out, exceptions included, so that later reads through reportDataId_
        // find the actual set again.
        ~DataSet() { id = kActualId; }
    } dataSet{reportDataId_};
    reportDataId_ = dataId;
    try {
        // These values stand when the status model is missing: four couples, no optional feature,
        // unknown source. If a query fails midway, those already assigned keep the model's answer.
        int couples = 4;
        bool app13 = false;
        bool ftsSpeed = false;
        bool rodObject = false;
        int source = 0;
        TellStatus([&](StsVQ4Info& s) {
            source = s.GetConfigSource();
            couples = s.GetNrOfProtectedAreaCouples();
            app13 = s.IsApplicationAvailable(kFullAngleApplication);
            ftsSpeed = s.IsDustFtsSpeedAvailable();
            rodObject = s.IsDustRodObjectAvailable();
        });
        uint16_t application = 0;
        // An application that cannot be read counts as 0. That equals neither 13 nor 2, so the
        // parameters tied to those applications are left out.
        if (!ReadWord("sk-data.application", reportDataId_, application)) application = 0;

        // --- header ---
        const ClockFn clock = g_clock.load();
        // Both functions are loaded once, so that the null test and the call see the same pointer
        // even if SetReportEnvironment runs in between.
        const UserNameFn user = g_userName.load();
        HeaderLine(os, LangReader::GetText("PRINT_CONFIG_DIALOG", "date"),
                   (clock ? clock() : MscSystemInfo::Time::Now()).ToText());
        HeaderLine(os, LangReader::GetText("PRINT_CONFIG_DIALOG", "user"),
                   user ? user() : MscSystemInfo::GetUserName());
        std::string sourceText = "<unknown>";
        if (source == 1) sourceText = LangReader::GetText("MAIN_PANEL", "status_source_vq");
        if (source == 2) sourceText = LangReader::GetText("MAIN_PANEL", "status_source_file");
        HeaderLine(os, LangReader::GetText("PRINT_CONFIG_DIALOG", "source"), sourceText);
        if (infoHook_) {
            std::string answer;
            if (infoHook_("serial_number", answer))
                HeaderLine(os, LangReader::GetText("PRINT_CONFIG_DIALOG", "serial_number"), answer);
            // Emptied so that the serial number cannot show up as the version.
            answer.clear();
            if (infoHook_("version", answer))
                HeaderLine(os, LangReader::GetText("PRINT_CONFIG_DIALOG", "version"), answer);
            std::string withDust;
            std::string withoutDust;
            const bool with = infoHook_("with_dust", withDust);
            const bool without = infoHook_("without_dust", withoutDust);
            if (with && without) {
                HeaderLine(os, LangReader::GetText("DIAGNOSIS", "dustToleranceZone"), withDust);
                // Each mark of the legend with its meaning on a line of its own.
                os << LangReader::GetText("vqstatusinfodialog", "dust_hint_1") << "\n"
                   << LangReader::GetText("vqstatusinfodialog", "dust_hint_2") << "\n";
            }
        }
        os << "\n";

        // --- parameters ---
        std::vector<ParamItem> group;
        // Writes the buffered lines with one common width, that of the longest label, indent
        // included. With labels of 12 and 20 characters both colons stand after column 20. The
        // width is known only once the group is complete, hence the buffer.
        auto flush = [&] {
            if (group.empty()) return;
            size_t width = 0;
            for (const auto& item : group) width = std::max(width, item.label.size());
            for (const auto& item : group)
                WriteReportLine(item.label, item.parameter, os, static_cast<uint16_t>(width));
            group.clear();
        };
        VqCfgConfigLayout::SerialIterator it(layout_);
        while (it.HasMore()) {
            const Parameter* p = it.Next();
            if (!p || p->IsExcludedFromReport()) continue;
            const int depth = p->GetDepth();
            const std::string path = p->GetPathName();
            // Going up by the parameter's whole depth reaches its root. Each descendant therefore
            // tests the couple's index itself: with four couples the roots 0 to 3 stay, and
            // everything under index 4 or higher is passed over.
            const Parameter* root = Ancestor(p, depth);
            if (root->GetPathName() == "SF" && root->GetType() == VqCfgConfigLayout::STRUCTURE &&
                root->GetIndex() >= static_cast<uint32_t>(couples))
                continue;
            if (!app13 && (path == "NSK-DATA.OUTPUT_MOTION" || path == "NSK-DATA.OUTPUT_MOTION_2" ||
                           path == "NSK-DATA.OUTPUT_MOTION_3"))
                continue;
            // One level less than the depth gives the element just below the root, so the whole
            // SK-DATA.M branch is left out and not just its heading.
            if (application != kFullAngleApplication &&
                Ancestor(p, depth > 0 ? depth - 1 : 0)->GetPathName() == "SK-DATA.M")
                continue;
            // Needs both the scanner's ability and the vehicle application; one of them is not
            // enough.
            if (path == "SK-DATA.DUST_VQ4_FTS_SPEED" &&
                (!ftsSpeed || application != kVehicleApplication))
                continue;
            if ((path == "SK-DATA.DUST_ROD_OBJECT_SIZE" ||
                 path == "SK-DATA.DUST_ROD_OBJECT_SPEED") &&
                !rodObject)
                continue;
            const std::string indent(static_cast<size_t>(depth) * 4u, ' ');
            if (p->GetType() == VqCfgConfigLayout::STRUCTURE) {
                // The buffered values belong above this heading and must be written before it.
                flush();
                if (path != "SF.OSF") os << "\n";
                os << indent << p->GetLabel() << ":\n";
            } else {
                // The indent is part of the label, so it counts towards the common width.
                group.push_back({p, indent + p->GetLabel()});
            }
        }
        // The last group has no heading after it that would write it.
        flush();

        // --- a switch definition that names the eighth couple ---
        bool eighth = false;
        // Looks at the even fields 0, 2 up to 12, the first field of each of the seven couples,
        // and stops at the first hit.
        for (uint16_t k = 0; k < 7 && !eighth; ++k) {
            uint16_t word = 0;
            std::string name;
            // A field whose name cannot be formed is skipped, so that the remaining couples are
            // still examined.
            try {
                name = FormatSFName(static_cast<uint16_t>(2 * k), true) + ".switch_definition";
            } catch (...) {
                continue;
            }
            if (ReadWord(name, reportDataId_, word) && word > kSwitchDefinitionOfCouples1To7)
                eighth = true;
        }
        if (eighth) {
            os << "\n"
               << LangReader::GetText("CONFIGURATION", "sf") << " 8:\n\n"
               << LangReader::GetText("PRINT_CONFIG_DIALOG", "sf.switch_to_fp8") << "\n";
        }
    } catch (const EX_Base& ex) {
        os << "ERROR: cannot print configuration : " << ex.GetMessage() << "\n\n";
    } catch (const std::exception& ex) {
        os << "ERROR: cannot print configuration : " << ex.what() << "\n";
    } catch (...) {
        os << "ERROR: cannot print configuration : <unknown error>\n";
    }
}
