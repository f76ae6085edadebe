// Fuzz target of the authority file: any file gives hashes that are empty or single lines
// taken from between quotes, and only levels 5 and 6 have any.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "authority/ath_maker_secrets.h"
#include "authority/ath_secret.h"
#include "fuzz_files.h"

namespace {
void CheckHash(const std::string& hash) {
    if (hash.find('\n') != std::string::npos || hash.find('"') != std::string::npos) std::abort();
    // Only recognised here: checking a typed text against a hash costs what the hash says.
    (void)AthSecret::IsHash(hash);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzfiles::ScratchDir() / AthMakerSecrets::kFileName;
    if (!fuzzfiles::WriteInput(path, data, size)) return 0;
    const AthMakerSecrets secrets = AthMakerSecrets::Read(path.string());
    for (uint16_t level : {5, 6}) {
        CheckHash(secrets.PasswordHash(level));
        CheckHash(secrets.KeyCodeHash(level));
    }
    for (uint16_t level : {0, 1, 2, 3, 4, 7, 133})
        if (!secrets.PasswordHash(level).empty() || !secrets.KeyCodeHash(level).empty())
            std::abort();
    return 0;
}
