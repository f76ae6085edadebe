// The quoted texts of the version info file that the information box shows.
#include "foundation/version_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(VersionFileTest, QuotedTextsInOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"shipped form",
         "Words before.\n\n\"Version 1.0\"\n\"(c) 2026\"\n\"All rights\"\n",
         {"Version 1.0", "(c) 2026", "All rights"}},
        {"no escape character", R"("a\" "b\n")", {"a\\", "b\\n"}},
        {"a text over a line end", "\"one\ntwo\"", {"one\ntwo"}},
        {"a text the end cuts off is dropped", "\"kept\" \"cut", {"kept"}},
        {"empty texts count", "\"\"\"\"", {"", ""}},
        {"nothing quoted", "no quotes at all", {}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share one check.
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        EXPECT_EQ(mscReadQuotedTexts(in), c.texts);
    }
}
