// Fuzz target of the splash's reading of the device info file ("vq4info_<language>.dat"): any
// file gives records with flags of 0 or 1, or the container's own refusal.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "foundation/splash_info.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzfiles::ScratchDir() / "vq4info_english.dat").string();
    if (!fuzzfiles::WriteInput(path, data, size)) return 0;
    try {
        for (const InfoItem& item : ReadInfoFile(path))
            if (item.show > 1 || item.bold > 1) std::abort();
    } catch (const std::runtime_error&) {
        // A file that is no valid container is refused; the start-up goes on without a splash.
    }
    return 0;
}
