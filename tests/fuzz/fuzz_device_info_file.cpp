// Fuzz target of the device info file: any file gives lines no longer than the limit, and the
// numbers read from them are positive or -1.
#include <cstdint>
#include <cstdlib>

#include "foundation/misc_info_file.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzfiles::ScratchDir() / "vq4info_english.dat").string();
    if (!fuzzfiles::WriteInput(path, data, size)) return 0;
    for (const std::string& line : MscInfoFile::ReadLines(path))
        if (line.size() > MscInfoFile::kMaxLineLength) std::abort();
    // The lines the program reads numbers from: the maximum PSF and OSF distances.
    for (size_t index : {8u, 9u}) {
        const int value = MscInfoFile::PositiveNumberOnLine(path, index);
        if (value == 0 || value < -1) std::abort();
    }
    return 0;
}
