#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace texts_test {

// A fresh, empty directory below the test's working directory, of the running test alone.
std::filesystem::path FreshDir(const std::string& name);

// Writes data as a scrambled save-stream container, as the shipped data files are.
void WriteContainer(const std::filesystem::path& path, const std::string& data);

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& data);

// A name of the running test's own, for settings keys that parallel tests must not share.
std::string TestKeyName(const std::string& prefix);

}  // namespace texts_test
