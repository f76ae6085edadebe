#pragma once
// The language module: texts, descriptions and headlines by identifier (null when missing).

#include <functional>

namespace library {

struct Texts {
    std::function<int(const char* directory, const char* pattern)> init;
    std::function<int()> done;
    // Qt's own file and print dialogs follow the chosen language
    std::function<int()> setSystemWindowsLanguage;
    std::function<const char*(const char* panel, const char* id)> textFromID;
    std::function<const char*(const char* panel, const char* id)> descriptionFromID;
    std::function<const char*(const char* panel)> headlineFromName;
    std::function<const char*()> echoToleranceZoneWarning;
};

Texts defaultTexts();

}  // namespace library
