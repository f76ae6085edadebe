/*
 * Reads and writes single string settings through the registered PcCfgManager, turning every
 * exception into an empty text or an ignored store.
 */
#include "dialogs/system/vclpathsetting.h"

#include "foundation/msc_single_instance.h"
#include "foundation/pccfg_manager.h"

namespace VclPathSetting {

std::string ReadPathSetting(const char* name) {
    try {
        auto user = MscSingleInstance<PcCfgManager>::GetUser();
        auto* p = user.Get()->GetParameter(name);
        // The static_cast below checks nothing itself, so the null and type tests must come first.
        if (!p || p->GetType() != 1) return {};
        return static_cast<PcCfgContainer::StringParameter*>(p)->GetValue();
    } catch (...) {
        return {};
    }
}

void StorePathSetting(const char* name, const std::string& directory) {
    try {
        MscSingleInstance<PcCfgManager>::GetUser().Get()->SetStringParameter(name, directory);
    } catch (...) {
        // The next dialog then starts in the folder it started in before.
    }
}

}  // namespace VclPathSetting
