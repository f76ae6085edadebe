// Fuzz target of the configuration manager over an image of any content, as a configuration
// file or a scanner can deliver it. Each input goes one of five ways (its third byte chooses):
// loaded as a configuration file (text form, compatibility checks), the compatibility checks
// on the image as the scanner delivered it, every parameter read as text, one pair of fields
// read as contours with their texts (the fourth byte chooses), or the configuration report.
// One way per input keeps an input at a few contour reads instead of some thirty, so that
// the fuzzer tries many more images. Nothing may crash; failures are the manager's own
// exceptions.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "contour/con_vq4_areas.h"
#include "foundation/msc_save_stream.h"
#include "fuzz_files.h"
#include "status/sts_vq4_info.h"

namespace {

// The parts of the shipped layout that decide how the manager reads an image.
const char* kLayout = R"(
"NSK-DATA" "STRUCTURE" 4 {
    "NAME" "STRING" 000 20
    M00FF "OUTPUT_START" "WORD" 060
    "BAUDRATE" "WORD_SELECTION" 066 2 { "9600" 0 "115200" 4 }
    S "SIGNED" "DWORD" 070
}
"SK-DATA" "STRUCTURE" 8 {
    "APPLICATION" "WORD_SELECTION" 200 3 { "HAZARD_AREA" 1 "VEHICLE" 2 "VEHICLE_SPEED" 0D }
    "VERSION" "WORD" 202
    "DUST_ENABLE" "WORD_SELECTION" 20E 2 { "ON" 1 "OFF" 0 }
    "DATE" "WORD" 21E
    "TIME" "WORD" 220
    "FLAGS" "BITFIELD" 230 38
    "BIT" "BIT" 231 5
    S "BYTE" "BYTE" 232
}
"SF" "ASTRUCTURE" 2 7 {
    "PSF" "STRUCTURE" 4 {
        "OUTLINE" "STRING" 400 422
        "DATE" "WORD" 822
        "SWITCH_DEFINITION" "WORD" 826
        "NAME" "STRING" 838 10
    }
    "OSF" "STRUCTURE" 4 {
        "OUTLINE" "STRING" 848 422
        "DATE" "WORD" C6A
        "SWITCH_DEFINITION" "WORD" C6E
        "NAME" "STRING" C80 10
    }
}
)";

// The manager with the image put straight into its actual set, as a read from the scanner
// leaves it, and its compatibility checks run on that set.
class FuzzManager : public VqCfgVq4ConfigManager {
  public:
    using VqCfgVq4ConfigManager::VqCfgVq4ConfigManager;
    // Into the buffer the set already has: a fresh 16 KB buffer per input costs more than
    // everything the input is used for.
    void Take(const VqCfgVQ4ConfigData& image) {
        actual_->StoreBytes(image.GetBuffer(), 0, VqCfgVQ4ConfigData::MemoryLayout::kSize);
        actual_->SetValid();
    }
    void CheckActual() { RunChecks(kActualId, CheckFor::Load); }
};

class World {
  public:
    World() {
        status_.SetAdditionalFeature(0);
        // In the process's own scratch directory: the fuzzer runs wherever it is started.
        const std::string path = (fuzzfiles::ScratchDir() / "layout.cfg").string();
        {
            MscSaveOFStream out(path, std::ios::out | std::ios::trunc, true);
            out << kLayout;
        }
        manager_ = std::make_unique<FuzzManager>(path, nullptr, 3);
    }
    FuzzManager& Manager() { return *manager_; }
    StsVQ4Info& Status() { return status_; }
    // The image of the input; kept from input to input for the same reason.
    VqCfgVQ4ConfigData& Image() { return image_; }

  private:
    StsVQ4Info status_;
    AthInterface authority_;
    AthControl control_{7};
    std::unique_ptr<FuzzManager> manager_;
    VqCfgVQ4ConfigData image_;
};

World& TheWorld() {
    static World world;
    return world;
}

// Every parameter read as text: a string is exactly as long as the layout says.
void ReadParameters(VqCfgVq4ConfigManager& manager) {
    VqCfgConfigLayout::SerialIterator it(manager.GetLayout());
    while (it.HasMore()) {
        const VqCfgConfigLayout::Parameter* p = it.Next();
        if (!p) continue;
        std::string text;
        try {
            if (manager.GetParameter(p->GetFullName(), text, 0) &&
                p->GetType() == VqCfgConfigLayout::STRING && text.size() != p->GetCount())
                std::abort();
        } catch (const EX_Base&) {
        }
    }
}

// A protective field and its warning field as contours, with their texts.
void ReadFieldPair(VqCfgVq4ConfigManager& manager, uint16_t first) {
    for (uint16_t field = first; field < first + 2; ++field) {
        ConVQ4ConfigArea area(field % 2 == 0 ? 1 : 0);
        try {
            manager.GetContour(field, area, 0);
        } catch (const EX_Base&) {
        }
        std::string date, time, word;
        const std::string name = manager.CalcSFName(field, true);
        try {
            manager.GetParameter(name + ".DATE", date, 0);
            manager.GetParameter(name + ".SWITCH_DEFINITION", word, 0);
        } catch (const EX_Base&) {
        }
        VqCfgVq4ConfigManager::CreateDateString(date, time);
        VqCfgVq4ConfigManager::CreateSwitchString(
            manager.GetLayout().FindParameter(name + ".SWITCH_DEFINITION"), word);
        VqCfgVq4ConfigManager::CreateSwitchToString(word, field);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    FuzzManager& manager = world.Manager();
    // The first two bytes choose the scanner's features, the third the way, the fourth the
    // field pair; the rest is the image.
    if (size < 4) return 0;
    world.Status().SetAdditionalFeature(static_cast<int32_t>(data[0] | (data[1] << 8)));
    VqCfgVQ4ConfigData& image = world.Image();
    const size_t n = std::min<size_t>(size - 4, 16384);
    image.ClearRange(0, 16383);
    image.StoreBytes(data + 4, 0, static_cast<uint32_t>(n));
    image.SetValid();

    switch (data[2] % 5) {
        case 0: {
            // As a configuration file: the checks decide whether it is taken.
            std::stringstream file;
            image.StoreToStream(file);
            try {
                manager.LoadFromStream(file);
            } catch (const EX_Base&) {
                return 0;
            }
            if (!manager.IsDataValid()) std::abort();
            break;
        }
        case 1:
            manager.Take(image);
            try {
                manager.CheckActual();
            } catch (const EX_Base&) {
                // an incompatible image is refused by its check
            }
            break;
        case 2:
            manager.Take(image);
            ReadParameters(manager);
            break;
        case 3:
            manager.Take(image);
            ReadFieldPair(manager, static_cast<uint16_t>(data[3] % 7 * 2));
            break;
        default: {
            manager.Take(image);
            std::ostringstream report;
            manager.WriteConfigReport(report);
            if (report.str().empty() || report.str().back() != '\n') std::abort();
            break;
        }
    }
    return 0;
}
