#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace texts_test {

// A fresh, empty directory below the test's working directory.
std::filesystem::path FreshDir(const std::string& name);

// Writes data as a scrambled save-stream container, as the shipped data files are.
void WriteContainer(const std::filesystem::path& path, const std::string& data);

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& data);

}  // namespace texts_test
