#pragma once
// Authority: the module, the rights of the level in force and the change of level.

#include <functional>
#include <string>
#include <vector>

namespace library {

struct Authority {
    std::function<int()> init;
    std::function<int()> done;
    std::function<int(const char* action)> checkAction;  // 1 allowed, else refused
    std::function<int()> currentLevel;
    std::function<std::string()> currentLevelName;  // empty when unknown
    // The display names of every level ("Production [maker only]"); none when unknown.
    std::function<std::vector<std::string>()> levelNames;
    std::function<int(unsigned short level, const char* password)> setAuthorityLevel;
};

Authority defaultAuthority();

}  // namespace library
