/*
 * Checks how the parser turns an argument vector into option values, usage text and errors. Most
 * tests build an Args object, create a parser over it, register options and then either call
 * Analyse and read values through the typed getters, or look at the usage text and look-ups
 * directly. Options are registered before Analyse, which fills in values and defaults and ends the
 * process for -help or an absent required option. The tests of those endings therefore run Analyse
 * inside EXPECT_EXIT, which keeps the test program itself alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/msc_command_line.h"

namespace {

// The arguments of one run, kept alive as long as the parser that points into them.
class Args {
  public:
    // The program path goes in front because argument 0 is the program, so {"-log"} yields argc 2.
    // The pointers are collected only after that insertion, since it moves the strings and would
    // leave earlier pointers dangling.
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {
        words_.insert(words_.begin(), "/opt/vq4/vq4_hmi");
        for (auto& w : words_) argv_.push_back(w.c_str());
    }
    int32_t argc() const { return static_cast<int32_t>(argv_.size()); }
    // The array has no closing null pointer, so a reader has to stop at argc().
    const char* const* argv() const { return argv_.data(); }

  private:
    // These strings own the characters that argv_ points to. They must not change after
    // construction, and an Args must not be copied, because the copy's argv_ would still point
    // into the first object's strings.
    std::vector<std::string> words_;
    std::vector<const char*> argv_;
};

// The two options the library declares for the operator program.
void AddSystemOptions(MscCommandLine& cl) {
    // The fourth argument is the default as text and the last one marks a required option. Both
    // options here are optional, so Analyse returns normally even when no words are given.
    cl.AddOption("source", MscCommandLine::kString,
                 "the source of the serial-interface (com | simulate)", "com", false);
    cl.AddOption("log", MscCommandLine::kBool, "log the internal locking of objects", "", false);
}

// The words leave out the program path, which Args adds; source and log are the values expected
// after Analyse.
struct SystemCase {
    const char* name;
    std::vector<std::string> words;
    std::string source;
    bool log;
};

class SystemOptionsTest : public ::testing::TestWithParam<SystemCase> {};

}  // namespace

TEST_P(SystemOptionsTest, ValuesAfterAnalyse) {
    Args args(GetParam().words);
    MscCommandLine cl(args.argc(), args.argv());
    AddSystemOptions(cl);
    // Analyse has to come after AddSystemOptions and before the getters, since the expected values
    // combine the given words with the registered defaults.
    cl.Analyse();
    EXPECT_EQ(cl.GetStringValue("source"), GetParam().source);
    EXPECT_EQ(cl.GetBoolValue("log"), GetParam().log);
}

// Words that match no option, such as "extra" or a name without its dash, are skipped without an
// error. The lambda turns each case name into the test's suffix, so names must be unique and free
// of blanks and dashes.
INSTANTIATE_TEST_SUITE_P(
    Words, SystemOptionsTest,
    ::testing::Values(
        SystemCase{"NoWords", {}, "com", false},
        SystemCase{"SourceSimulate", {"-source", "simulate"}, "simulate", false},
        // an option word is never taken as a value
        SystemCase{"SourceFollowedByOption", {"-source", "-log"}, "com", true},
        SystemCase{"SourceLast", {"-source"}, "com", false},
        SystemCase{"WithoutDash", {"source", "simulate"}, "com", false},
        SystemCase{
            "LogFirstAndExtraWord", {"-log", "-source", "simulate", "extra"}, "simulate", true},
        SystemCase{"LaterValueWins", {"-source", "simulate", "-source", "com"}, "com", false},
        SystemCase{"CaseSensitive", {"-SOURCE", "simulate", "-Log"}, "com", false},
        // given with an empty value: the default applies
        SystemCase{"EmptyValue", {"-source", ""}, "com", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTest, SystemUsageTextIsExact) {
    Args args({});
    MscCommandLine cl(args.argc(), args.argv());
    AddSystemOptions(cl);
    // The text starts with argument 0. The colons line up because "-help" gets three blanks and
    // "-source" one, and the default is shown only where it is not empty, so -log has none.
    EXPECT_EQ(cl.UsageText(),
              "/opt/vq4/vq4_hmi  [ -help -source <string> -log ]\n"
              "\n"
              "\t-help   :  prints this message\n"
              "\t-source :  the source of the serial-interface (com | simulate) (default=com)\n"
              "\t-log    :  log the internal locking of objects\n");
}

// Required options come first, outside the brackets, and -help leads the optional ones; within
// both groups the order of registration holds. The longest word, "-configuration", has 14
// characters, so "-port" is followed by ten blanks to reach the same column.
TEST(CommandLineTest, UsageListsRequiredOptionsFirstAndPadsToTheLongestWord) {
    Args args({});
    MscCommandLine cl(args.argc(), args.argv());
    cl.AddOption("configuration", MscCommandLine::kString, "file to load", "", false);
    cl.AddOption("port", MscCommandLine::kInteger, "port number", "1", true);
    // The number 9 matches none of the named types; the option is still listed, with <<undefined>>
    // as its type.
    cl.AddOption("odd", 9, "unknown type", "", false);
    cl.AddOption("v", MscCommandLine::kBool, "verbose", "", true);
    cl.AddOption("ratio", MscCommandLine::kFloat, "scale", "0.5", false);
    cl.AddOption("c", MscCommandLine::kChar, "letter", "", false);
    EXPECT_EQ(cl.UsageText(),
              "/opt/vq4/vq4_hmi -port <integer> -v  [ -help -configuration <string> "
              "-odd <<undefined>> -ratio <float> -c <char> ]\n"
              "\n"
              "\t-port          :  port number (default=1)\n"
              "\t-v             :  verbose\n"
              "\t-help          :  prints this message\n"
              "\t-configuration :  file to load\n"
              "\t-odd           :  unknown type\n"
              "\t-ratio         :  scale (default=0.5)\n"
              "\t-c             :  letter\n");
}

TEST(CommandLineTest, LookUpErrorsNameTheOptionOrTheAskedType) {
    Args args({});
    MscCommandLine cl(args.argc(), args.argv());
    AddSystemOptions(cl);
    try {
        // The option exists but is a string, so the error carries the name of the type asked for,
        // not of the one declared.
        cl.GetPair("source", MscCommandLine::kBool);
        ADD_FAILURE() << "no exception";
    } catch (const MscCommandLine::EX_InvalidType& e) {
        EXPECT_EQ(e.GetTypeName(), "bool");
        EXPECT_EQ(e.GetMessage(), "<MscCommandLine::EX_InvalidType> invalid type <bool> given");
    }
    try {
        // No option "port" was registered, so the name is reported rather than the type.
        cl.GetPair("port", MscCommandLine::kString);
        ADD_FAILURE() << "no exception";
    } catch (const MscCommandLine::EX_InvalidParameter& e) {
        EXPECT_EQ(e.GetName(), "port");
        EXPECT_EQ(e.GetMessage(),
                  "<MscCommandLine::EX_InvalidParameter> invalid parameter port given");
    }
    EXPECT_THROW(cl.GetStringValue("log"), MscCommandLine::EX_InvalidType);
    EXPECT_THROW(cl.GetBoolValue("source"), MscCommandLine::EX_InvalidType);
    // The getters take the name without its dash, whereas Find takes the word as typed, so "-log"
    // is unknown here.
    EXPECT_THROW(cl.GetBoolValue("-log"), MscCommandLine::EX_InvalidParameter);
    // An empty name leaves just the class prefix and its trailing blank.
    EXPECT_EQ(MscCommandLine::EX_InvalidParameter("").GetMessage(),
              "<MscCommandLine::EX_InvalidParameter> ");
}

TEST(CommandLineTest, BoolDefaultIsTrueOnlyForTrueInAnyCase) {
    Args args({});
    MscCommandLine cl(args.argc(), args.argv());
    const std::vector<std::pair<std::string, bool>> defaults = {
        {"", false},    {"TRUE", true}, {"true", true},   {"tRuE", true},
        {"yes", false}, {"1", false},   {"false", false}, {" TRUE", false}};
    // Registers b0 to b7, one for each default, so that a single Analyse without words settles
    // them all. The last one shows that blanks are not trimmed: " TRUE" gives false.
    for (size_t i = 0; i < defaults.size(); ++i)
        cl.AddOption("b" + std::to_string(i), MscCommandLine::kBool, "", defaults[i].first, false);
    cl.Analyse();
    for (size_t i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(cl.GetBoolValue("b" + std::to_string(i)), defaults[i].second)
            << "default '" << defaults[i].first << "'";
}

TEST(CommandLineTest, FindComparesTheWholeWordExactly) {
    Args args({});
    MscCommandLine cl(args.argc(), args.argv());
    AddSystemOptions(cl);
    // Find with the dash and GetPair without it must lead to the same entry.
    EXPECT_EQ(cl.Find("-source"), cl.GetPair("source", MscCommandLine::kString));
    EXPECT_EQ(cl.Find("source"), nullptr);
    EXPECT_EQ(cl.Find("-sourc"), nullptr);
    EXPECT_EQ(cl.Find("-source "), nullptr);
    EXPECT_EQ(cl.Find(""), nullptr);
}

TEST(CommandLineTest, NoArgumentVectorAtAll) {
    // The count claims three words but there is no array, so the parser must not read by the count
    // alone.
    MscCommandLine cl(3, nullptr);
    AddSystemOptions(cl);
    cl.Analyse();
    EXPECT_EQ(cl.GetStringValue("source"), "com");
    // A match of rfind at position 0 means "starts with": without argument 0 the program name is
    // empty and the text begins with the blanks before the bracket.
    EXPECT_EQ(cl.UsageText().rfind("  [ -help", 0), 0u);
}

using CommandLineDeathTest = ::testing::Test;

TEST_F(CommandLineDeathTest, HelpPrintsUsageAndEndsWithCodeOne) {
    Args args({"-source", "simulate", "-help", "-log"});
    MscCommandLine cl(args.argc(), args.argv());
    AddSystemOptions(cl);
    // EXPECT_EXIT runs the statement in a child process and matches the text against its standard
    // error as a regular expression, which is why the brackets are escaped. The valid options
    // around -help do not prevent the exit.
    EXPECT_EXIT(
        cl.Analyse(), ::testing::ExitedWithCode(1),
        "vq4_hmi  \\[ -help -source <string> -log \\]\n\n\t-help   :  prints this message\n");
}

TEST_F(CommandLineDeathTest, MissingRequiredOptionPrintsUsageAndEndsWithCodeOne) {
    Args args({"-log"});
    MscCommandLine cl(args.argc(), args.argv());
    AddSystemOptions(cl);
    cl.AddOption("port", MscCommandLine::kInteger, "port number", "", true);
    EXPECT_EXIT(cl.Analyse(), ::testing::ExitedWithCode(1), "vq4_hmi -port <integer>  \\[ -help");

    // The counterpart: once the required option is given, Analyse returns. An integer option still
    // keeps its value as the text "3".
    Args given({"-port", "3"});
    MscCommandLine ok(given.argc(), given.argv());
    ok.AddOption("port", MscCommandLine::kInteger, "port number", "", true);
    ok.Analyse();
    EXPECT_TRUE(ok.GetPair("port", MscCommandLine::kInteger)->given);
    EXPECT_EQ(ok.GetPair("port", MscCommandLine::kInteger)->value, "3");
}
