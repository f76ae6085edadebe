// Fuzz target of the configuration manager over an image of any content, as a configuration
// file or a scanner can deliver it: every parameter read as text, every field read as a
// contour, the field texts, the compatibility checks of a file load and the configuration
// report. Nothing may crash; failures are the manager's own exceptions.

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
        manager_ = std::make_unique<VqCfgVq4ConfigManager>(path, nullptr, 3);
    }
    VqCfgVq4ConfigManager& Manager() { return *manager_; }
    StsVQ4Info& Status() { return status_; }

  private:
    StsVQ4Info status_;
    AthInterface authority_;
    AthControl control_{7};
    std::unique_ptr<VqCfgVq4ConfigManager> manager_;
};

World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    VqCfgVq4ConfigManager& manager = world.Manager();
    // The first bytes choose the scanner's features, the rest is the image.
    if (size < 4) return 0;
    world.Status().SetAdditionalFeature(static_cast<int32_t>(data[0] | (data[1] << 8)));
    VqCfgVQ4ConfigData image;
    const size_t n = std::min<size_t>(size - 4, 16384);
    image.StoreBytes(data + 4, 0, static_cast<uint32_t>(n));
    image.SetValid();

    // As a configuration file: the checks decide whether it is taken.
    std::stringstream file;
    image.StoreToStream(file);
    try {
        manager.LoadFromStream(file);
    } catch (const EX_Base&) {
        return 0;
    }
    if (!manager.IsDataValid()) std::abort();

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
    for (uint16_t field = 0; field < 14; ++field) {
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
    std::ostringstream report;
    manager.WriteConfigReport(report);
    if (report.str().empty() || report.str().back() != '\n') std::abort();
    return 0;
}
