// The working directory belongs to the whole process, and the program runs several threads:
// no code of the program or its libraries may change it. Files beside the program are found
// through the program's directory, file dialogs get their folder handed in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "texts_test_util.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() {
    const char* s = std::getenv("VQ4_SOURCE_DIR");
    return s && *s ? fs::path(s) : fs::path(TEXTS_SOURCE_DIR);
}

// The code of a line without its line comment.
std::string Code(const std::string& line) {
    const size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// Calls that set the working directory: chdir/fchdir, QDir::setCurrent, and
// std::filesystem::current_path with a path (its only argument that is not an error code
// reads it).
std::vector<std::string> DirectoryChanges(const std::string& text) {
    static const std::regex change(R"((^|[^\w])(f?chdir|QDir::setCurrent)\s*\()");
    static const std::regex currentPath(R"(current_path\s*\(([^()]*)\))");
    static const std::regex errorCode(R"(^\s*(ec|error|err|errorCode)\s*$)");
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string code = Code(line);
        if (std::regex_search(code, change)) found.push_back(line);
        for (std::sregex_iterator it(code.begin(), code.end(), currentPath), end; it != end; ++it) {
            const std::string args = (*it)[1];
            const bool reads = args.find_first_not_of(" \t") == std::string::npos ||
                               std::regex_match(args, errorCode);
            if (!reads) found.push_back(line);
        }
    }
    return found;
}

}  // namespace

TEST(WorkingDirectoryTest, TheScanFindsEveryWayOfSettingIt) {
    const struct {
        const char* code;
        bool sets;
    } cases[] = {
        {"std::filesystem::current_path(dir);", true},
        {"fs::current_path(current, ec);", true},
        {"::chdir(\"/\");", true},
        {"QDir::setCurrent(path);", true},
        {"const auto here = std::filesystem::current_path();", false},
        {"const auto here = fs::current_path(ec);", false},
        {"// chdir(x) in a comment", false},
        {"std::string fchdirection;", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DirectoryChanges(c.code).empty(), !c.sets) << c.code;
}

TEST(WorkingDirectoryTest, NoCodeOfTheProgramOrItsLibrariesSetsIt) {
    for (const char* top : {"vq4_dll", "hmi", "vq4graph", "plot", "tools"}) {
        const fs::path dir = SourceDir() / top;
        ASSERT_TRUE(fs::exists(dir)) << dir;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const fs::path& file = entry.path();
            const std::string name = file.filename().string();
            const bool source = file.extension() == ".cpp" || file.extension() == ".h";
            if (!entry.is_regular_file() || !source || name.find("_test") != std::string::npos)
                continue;
            for (const std::string& line : DirectoryChanges(texts_test::ReadFile(file)))
                ADD_FAILURE() << fs::relative(file, SourceDir()).string() << ": " << line;
        }
    }
}
