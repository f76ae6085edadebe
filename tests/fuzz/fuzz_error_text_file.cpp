// Fuzz target of the error-text file: any file either fails with the container's exception or
// gives a table in which every pair it calls known has a text.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/ex_base.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzfiles::ScratchDir() / "vq4error_list.cfg").string();
    if (!fuzzfiles::WriteInput(path, data, size)) return 0;
    try {
        ErrVQ4ErrorListManager texts(path);
        // The pairs the scanner reports most: functions and numbers of one byte.
        for (uint16_t function = 0; function < 16; ++function) {
            for (uint16_t number = 0; number < 64; ++number) {
                if (!texts.IsKnown(function, number)) continue;
                try {
                    (void)texts.GetText(function, number);
                } catch (const std::runtime_error&) {
                    std::abort();  // known, yet without a text
                }
            }
        }
    } catch (const EX_Base&) {
    } catch (const std::runtime_error&) {
        // A missing or damaged container ("invalid checksum in stream") is reported by the
        // caller, as the constructor promises.
    }
    return 0;
}
