// Fuzz target of the start-up's scan for the language file: the first line of each *.cfg of
// the configuration folder is read for the language number (its second word). Any file is
// either found under its number or skipped; the suffix of a found file is its language.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/startup.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is the number looked for, the rest the file.
    if (size < 1) return 0;
    const auto dir = fuzzfiles::ScratchDir();
    const auto path = dir / "vq4language_english.cfg";
    if (!fuzzfiles::WriteInput(path, data + 1, size - 1)) return 0;
    const std::string found = Startup::FindLanguageFile(dir.string(), data[0]);
    if (!found.empty() && (found != path.string() || Startup::LanguageSuffix(found) != "_english"))
        std::abort();
    // A negative number is no language: nothing is found, whatever the file holds.
    if (!Startup::FindLanguageFile(dir.string(), -1).empty()) std::abort();
    return 0;
}
