// Fuzz target of the PC parameter layout parser: any data either fails with
// EX_InvalidPcCfgFile or gives parameters that, written out again, read back the same.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/pccfg_container.h"

namespace {

std::string Write(const PcCfgContainer::ParameterMap& parameters) {
    std::string out;
    for (const auto& [name, p] : parameters) {
        out += std::to_string(p->GetType()) + " \"" + name + "\" ";
        if (p->GetType() == 1)
            out += "\"" + static_cast<PcCfgContainer::StringParameter*>(p.get())->GetDefault() +
                   "\"\n";
        else
            out += std::to_string(
                       static_cast<PcCfgContainer::IntegerParameter*>(p.get())->GetDefault()) +
                   "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    PcCfgContainer::ParameterMap parameters;
    try {
        PcCfgContainer::Parse(text, parameters);
    } catch (const PcCfgContainer::EX_InvalidPcCfgFile&) {
        return 0;
    }
    PcCfgContainer::ParameterMap again;
    try {
        PcCfgContainer::Parse(Write(parameters), again);
    } catch (...) {
        std::abort();
    }
    if (Write(again) != Write(parameters)) std::abort();
    return 0;
}
