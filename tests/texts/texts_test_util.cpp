/*
 * Gives each test its own directories and settings keys, both named after the running test's suite
 * and name, and reads and writes the files it needs. Containers go through the save stream, while
 * WriteFile puts down the bytes as they are, which is how tests make a file that is no container.
 */
#include "texts_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "foundation/msc_save_stream.h"

namespace texts_test {

std::filesystem::path FreshDir(const std::string& name) {
    // Tests of one program may run at the same time in the same working directory: each gets
    // directories of its own.
    std::string test = "no-test";
    if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    auto dir = std::filesystem::current_path() / "scratch" / test / name;
    // Removes what an earlier run left; a second call with the same name in one test empties the
    // directory again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteContainer(const std::filesystem::path& path, const std::string& data) {
    MscSaveOFStream out(path, std::ios::binary | std::ios::trunc, true);
    // Throwing ends the test at once instead of letting it run on without its input.
    if (!out.IsOpen()) throw std::runtime_error("cannot write " + path.string());
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.Close();
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

void WriteFile(const std::filesystem::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string TestKeyName(const std::string& prefix) {
    std::string name = prefix;
    if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + info->test_suite_name() + "." + info->name();
    return name;
}

}  // namespace texts_test
