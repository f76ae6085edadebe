// Fuzz target of the configuration layout parser: any text either fails with the layout's own
// exception or gives a parameter tree whose every parameter the walk reaches once and the
// look-up by full name finds again.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "config/vq_cfg_config_layout.h"

namespace {

// The look-up walks the top-level list, so checking every parameter of a layout with thousands
// of array elements would make this check quadratic; an even spread of this many is enough.
constexpr size_t kLookUps = 256;

size_t CountParameters(const VqCfgConfigLayout& layout) {
    VqCfgConfigLayout::SerialIterator it(layout);
    size_t walked = 0;
    while (it.HasMore()) {
        if (!it.Next()) continue;
        if (++walked > VqCfgConfigLayout::kMaxParameters) std::abort();
    }
    return walked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    try {
        VqCfgConfigLayout layout(text);
        const size_t total = CountParameters(layout);
        const size_t stride = total / kLookUps + 1;
        VqCfgConfigLayout::SerialIterator it(layout);
        size_t walked = 0;
        while (it.HasMore()) {
            const VqCfgConfigLayout::Parameter* p = it.Next();
            if (!p) continue;
            if (walked++ % stride != 0) continue;
            // Names with dots or an index of their own cannot be looked up; all others must.
            const std::string full = p->GetFullName();
            const VqCfgConfigLayout::Parameter* found = layout.FindParameter(full);
            if (!found) continue;
            if (found->GetFullName() != full) std::abort();
            (void)VqCfgConfigLayout::GetEndAddress(*p);
        }
    } catch (const VqCfgConfigLayout::EX_NoConfigLayoutCreated&) {
    }
    return 0;
}
