#pragma once

// The folders the library's windows remember between runs, each a string PC setting of the user.

#include <string>

namespace VclPathSetting {

// The string PC setting, or the empty text when it does not exist, is not a string or cannot
// be read.
std::string ReadPathSetting(const char* name);
// Stores the string PC setting; failures are ignored.
void StorePathSetting(const char* name, const std::string& directory);

}  // namespace VclPathSetting
