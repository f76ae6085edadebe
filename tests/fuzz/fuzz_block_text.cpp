// Fuzz target of the configuration block text: any text either fails with the block's own
// exceptions (the image then stays invalid) or loads a complete, valid image.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "config/vq_cfg_vq4_config_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    VqCfgVQ4ConfigData image;
    try {
        image.LoadFromStream(text);
    } catch (const EX_Base&) {
        if (image.IsValid()) std::abort();
        return 0;
    }
    if (!image.IsValid() || !image.IsComplete() || image.GetSize() != 16384) std::abort();
    return 0;
}
