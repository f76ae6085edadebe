// The library's forms sit below its exported C interface: they call the modules underneath
// (viewers, window hooks, managers), never the exports that wrap them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An include directive of the exported interface, in either spelling of the directive.
bool IncludesExportedInterface(const std::string& line) {
    static const std::regex directive(R"(^\s*#\s*include\s*["<]vq4/)");
    return std::regex_search(line, directive);
}

TEST(DialogLayeringTest, TheDetectorKnowsAnIncludeOfTheExportedInterface) {
    struct Case {
        const char* line;
        bool isExportInclude;
    };
    const Case cases[] = {
        {R"(#include "vq4/vclprogress_itf.h")", true},
        {R"(#include <vq4/vclstatus_itf.h>)", true},
        {R"(  #  include "vq4/vclmessage_itf.h")", true},
        {R"(#include "dialogs/system/vclprogressviewer.h")", false},
        {R"(#include "exports/vq4_frame.h")", false},
        {R"(// the export (vq4/vclprogress_itf.h) answers -2)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncludesExportedInterface(c.line), c.isExportInclude) << c.line;
}

TEST(DialogLayeringTest, NoFormIncludesTheExportedInterface) {
    const char* source = std::getenv("VQ4_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path dialogs = fs::path(source) / "vq4_dll" / "dialogs";
    ASSERT_TRUE(fs::is_directory(dialogs)) << dialogs;

    int scanned = 0;
    std::vector<std::string> offenders;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dialogs)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        ++scanned;
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (IncludesExportedInterface(line))
                offenders.push_back(fs::relative(path, dialogs).string() + ":" +
                                    std::to_string(number) + ": " + line);
    }
    // A wrong folder must not pass for a clean one.
    EXPECT_GT(scanned, 50);
    std::string list;
    for (const std::string& o : offenders) list += "\n  " + o;
    EXPECT_TRUE(offenders.empty()) << "forms that include the exported interface:" << list;
}

}  // namespace
