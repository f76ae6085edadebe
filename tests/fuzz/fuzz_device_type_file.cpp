// Fuzz target of the offline device-type list: any file is read without a fault, each taken
// type is one bounded line of the input whose name is not empty and holds no separator and no
// binary byte, and the list read
// through the save-stream container (as the program reads it) is the same as from plain text.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "config/offline_devtype_file.h"
#include "fuzz_files.h"

namespace {
std::vector<DeviceTypeLine> ReadAll(std::istream& in) {
    std::vector<DeviceTypeLine> types;
    ReadDeviceTypeLines(in, [&](const DeviceTypeLine& t) { types.push_back(t); });
    return types;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream plain(text);
    const std::vector<DeviceTypeLine> types = ReadAll(plain);

    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (types.size() > lines) std::abort();
    for (const DeviceTypeLine& t : types) {
        // A type is whole: a name with something in it, and no binary bytes.
        if (t.name.find_first_not_of(" \t") == std::string::npos) std::abort();
        for (char c : t.name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        if (t.name.size() > 255 || t.name.find(';') != std::string::npos ||
            t.name.find('\n') != std::string::npos || text.find(t.name) == std::string::npos)
            std::abort();
    }

    const auto path = fuzzfiles::ScratchDir() / "vq4offlineDevType.cfg";
    fuzzfiles::WritePacked(path, data, size);
    try {
        MscSaveIFStream in(path, std::ios::in, true);
        const std::vector<DeviceTypeLine> packed = ReadAll(in);
        if (packed.size() != types.size()) std::abort();
        for (size_t i = 0; i < types.size(); ++i)
            if (packed[i].name != types[i].name ||
                packed[i].data.feature_word != types[i].data.feature_word ||
                packed[i].data.max_psf_distance != types[i].data.max_psf_distance ||
                packed[i].preselected != types[i].preselected)
                std::abort();
    } catch (...) {
        std::abort();  // what was just written must read back
    }
    return 0;
}
