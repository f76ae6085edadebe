// Fuzz target of the hexadecimal key file ("vq4spw.key"): a key is taken only from a first
// word of exactly 64 hexadecimal digits, and it is those digits' bytes.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "authority/ath_key_media.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzfiles::ScratchDir() / "vq4spw.key";
    fuzzfiles::WriteRaw(path, data, size);
    const std::string word = AthKeyMedia::ReadKeyWord(path);
    const auto key = AthKeyMedia::ReadHexKey(path, 32);
    bool hex = word.size() == 64;
    for (char c : word) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (key.has_value() != hex) std::abort();
    if (!key) return 0;
    if (key->size() != 32) std::abort();
    for (size_t i = 0; i < 32; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", (*key)[i]);
        for (int k = 0; k < 2; ++k)
            if (std::tolower(static_cast<unsigned char>(word[2 * i + k])) != digits[k])
                std::abort();
    }
    return 0;
}
