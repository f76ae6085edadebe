// The cursor both data-file readers (language files, parameter layout) walk their text with.
#include "foundation/text_cursor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

struct IntegerCase {
    const char* text;
    int64_t min;
    int64_t max;
    bool read;
    int64_t value;  // when read
};

// The ranges the readers ask for: a language file's 16-bit numbers (no sign but a plus), a
// layout's record type and its signed defaults.
constexpr int64_t kWord = 0xFFFF;
const IntegerCase kIntegers[] = {
    {"42", 0, kWord, true, 42},
    {" \t\n+7 rest", 0, kWord, true, 7},
    {"65535", 0, kWord, true, 65535},
    {"65536", 0, kWord, false, 0},
    {"99999999999999999999", 0, kWord, false, 0},
    {"-0", 0, kWord, false, 0},  // a minus only where the range has negative numbers
    {"-5", 0, UINT32_MAX, false, 0},
    {"4294967295", 0, UINT32_MAX, true, 4294967295},
    {"4294967296", 0, UINT32_MAX, false, 0},
    {"-5", INT32_MIN, INT32_MAX, true, -5},
    {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
    {"-2147483649", INT32_MIN, INT32_MAX, false, 0},
    {"+", 0, kWord, false, 0},
    {"x1", 0, kWord, false, 0},
    {"", 0, kWord, false, 0},
};

TEST(TextCursorTest, IntegersWithinTheirRange) {
    for (const IntegerCase& c : kIntegers) {
        const std::string text = c.text;
        TextCursor cursor(text);
        int64_t value = -99;
        EXPECT_EQ(cursor.ReadInteger(c.min, c.max, value), c.read) << '"' << c.text << '"';
        EXPECT_EQ(value, c.read ? c.value : -99) << '"' << c.text << '"';
    }
}

TEST(TextCursorTest, CharactersQuotedTextsAndTheEnd) {
    const std::string text = "  a\t\"b\" x \"two words\" \"open";
    TextCursor c(text);
    char ch = 0;
    ASSERT_TRUE(c.NextNonBlank(ch));
    EXPECT_EQ(ch, 'a');
    ASSERT_TRUE(c.NextRaw(ch));
    EXPECT_EQ(ch, '\t');
    c.PutBack();
    ASSERT_TRUE(c.NextRaw(ch));
    EXPECT_EQ(ch, '\t');
    std::string quoted;
    ASSERT_TRUE(c.ReadQuoted(quoted));
    EXPECT_EQ(quoted, "b");
    ASSERT_TRUE(c.ReadQuoted(quoted));  // what stands before the quote is skipped
    EXPECT_EQ(quoted, "two words");
    EXPECT_FALSE(c.ReadQuoted(quoted));  // no closing quote
    c.SkipSpace();
    EXPECT_FALSE(c.AtEnd());

    const std::string blank = " \r\n\v\f";
    TextCursor end(blank);
    EXPECT_FALSE(end.NextNonBlank(ch));
    EXPECT_TRUE(end.AtEnd());
    EXPECT_FALSE(end.NextRaw(ch));
}

}  // namespace
