// Default entries of the authority area: the exported functions.

#include "library/authority_lib.h"

#include "library/dll_exports.h"

namespace library {

// Exports whose signature already fits are stored directly; the two text queries need lambdas
// because they turn C buffers into strings.
Authority defaultAuthority() {
    Authority a;
    a.init = initAuthorityDLL;
    a.done = doneAuthorityDLL;
    a.checkAction = athCheckAction;
    a.currentLevel = athGetCurrentLevel;
    // Both the zero result and the pointer are checked, since building a std::string from null is
    // undefined; either failure yields an empty name.
    a.currentLevelName = [] {
        const char* text = nullptr;
        return athGetCurrentLevelDesc(&text) == 0 && text != nullptr ? std::string(text)
                                                                     : std::string();
    };
    // Levels whose name cannot be read are skipped, so with three levels and a failure at 1, level
    // 2's name sits at index 1. A zero or negative count gives an empty list.
    a.levelNames = [] {
        std::vector<std::string> names;
        const int count = athGetNumberOfLevels();
        for (int i = 0; i < count; ++i) {
            char name[200] = "";
            if (athGetLevelName(static_cast<unsigned short>(i), name, sizeof name) == 0)
                names.emplace_back(name);
        }
        return names;
    };
    a.setAuthorityLevel = athSetNewAuthorityLevel;
    return a;
}

}  // namespace library
