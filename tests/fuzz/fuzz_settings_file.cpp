// Fuzz target of the settings file reader: any file, edited by hand or damaged, is read without
// a fault, and what the store would write back reads again as the same store (a rewrite loses
// nothing it kept).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_files.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzzfiles::ScratchDir();
    fuzzfiles::WriteRaw(dir / "settings.reg", data, size);
    RegistryStore store(dir / "settings.reg");
    const std::string written = store.Serialize();
    // The program's own values are looked up as it does at start.
    const std::string key = "Software\\Tarvo\\VQ4-configprogram";
    for (const std::string& name : store.GetValueNames(key))
        if (!store.QueryValue(key, name)) std::abort();
    (void)store.GetSubKeys(key);

    fuzzfiles::WriteRaw(dir / "again.reg", reinterpret_cast<const uint8_t*>(written.data()),
                        written.size());
    RegistryStore again(dir / "again.reg");
    if (again.Serialize() != written) std::abort();
    return 0;
}
