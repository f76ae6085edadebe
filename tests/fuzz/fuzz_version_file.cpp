// Fuzz target of the version info file the program's information box reads: any file gives its
// quoted texts, none of which holds a double quote, or the container's own refusal.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "foundation/msc_save_stream.h"
#include "foundation/version_file.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzfiles::ScratchDir() / "vq4version.dat").string();
    if (!fuzzfiles::WriteInput(path, data, size)) return 0;
    try {
        std::ifstream file(path, std::ios::binary);
        MscSaveIStream stream(file, true);
        size_t total = 0;
        for (const std::string& text : mscReadQuotedTexts(stream)) {
            if (text.find('"') != std::string::npos) std::abort();
            total += text.size() + 2;
        }
        if (total > size) std::abort();
    } catch (const std::runtime_error&) {
        // A file that is no valid container is refused, as the information box refuses it.
    }
    return 0;
}
