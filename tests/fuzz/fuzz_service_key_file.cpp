// Fuzz target of the service key file: the key word is one word of the file's head, without
// white space, never longer than what was read.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "authority/ath_key_media.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzfiles::ScratchDir() / "vq4su5.dat";
    fuzzfiles::WriteRaw(path, data, size);
    const std::string word = AthKeyMedia::ReadKeyWord(path);
    if (word.size() > size) std::abort();
    for (char c : word)
        if (std::isspace(static_cast<unsigned char>(c))) std::abort();
    if (!word.empty() &&
        std::string(reinterpret_cast<const char*>(data), size).find(word) == std::string::npos)
        std::abort();
    return 0;
}
