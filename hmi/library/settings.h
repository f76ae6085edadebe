#pragma once
// The PC settings of the program (communication, layout, last paths, options).

#include <functional>

namespace library {

struct Settings {
    std::function<int(const char* applicationSubkey, const char* layoutFile)> init;
    std::function<int()> done;
    std::function<int(const char* name, int* value)> readInt;
    std::function<int(const char* name, char* buffer, int length)> readString;
    std::function<int(const char* name, int value)> writeInt;
    std::function<int(const char* name, const char* value)> writeString;
};

Settings defaultSettings();

}  // namespace library
