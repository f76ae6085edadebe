// Breaking printed values into lines: a number keeps its unit on its line.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/system/vclprintlines.h"

namespace {

std::vector<std::string> Broken(const std::string& text, int width) {
    // One unit of width per character: the cases read as a fixed-pitch page.
    const std::function<int(const QString&)> measure = [](const QString& s) {
        return int(s.size());
    };
    std::vector<std::string> lines;
    for (const QString& line : vclPrintLines(QString::fromUtf8(text), width, measure))
        lines.push_back(line.toStdString());
    return lines;
}

}  // namespace

TEST(PrintLinesTest, ANumberAndItsUnitStayOnOneLine) {
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Aufl\u00f6sung: 70 mm", 14, {"Aufl\u00f6sung:", "70 mm"}},
        {"Restart delay 5 x 40 ms", 20, {"Restart delay 5 x", "40 ms"}},
        {"Startwinkel 0 (-5,04 \u00b0)", 18, {"Startwinkel 0", "(-5,04 \u00b0)"}},
        {"bis 2,2 m/s fahren", 9, {"bis", "2,2 m/s", "fahren"}},
        {"Zone 0..1000 mm: 100 mm", 21, {"Zone 0..1000 mm:", "100 mm"}},
        // A number before a word that is no unit breaks as any word does.
        {"genau 7 Feldpaare", 9, {"genau 7", "Feldpaare"}},
        // A number and its unit longer than a line are placed as words.
        {"70 mm", 3, {"70", "mm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Broken(c.text, c.width), c.lines);
    }
}
