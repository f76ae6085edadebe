// The error-text file: (function, error number) pairs to language identifiers.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "diag_test_util.h"
#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/err_handling.h"

namespace {

using namespace diagtest;

class ErrorTextTest : public testing::Test {
  protected:
    ErrVQ4ErrorListManager manager_{""};
    void Read(const std::string& data) {
        std::istringstream in(data);
        manager_.ReadData(in);
    }
    std::string Text(uint16_t f, uint16_t n) { return manager_.GetText(f, n); }
};

TEST_F(ErrorTextTest, TagsGiveEntriesInEitherOrderAndTextsAreKeptAsTheyAre) {
    Read("<F3><N12><err_f3_n12> <N12><F4>< text >\n<f 5 ignored><n 7>\n<two\nlines>");
    EXPECT_TRUE(manager_.IsKnown(3, 12));
    EXPECT_FALSE(manager_.IsKnown(3, 13));
    EXPECT_EQ(Text(3, 12), "err_f3_n12");
    EXPECT_EQ(Text(4, 12), " text ");
    EXPECT_EQ(Text(5, 7), "two\nlines");
}

TEST_F(ErrorTextTest, UnknownPairsThrowTheirOwnTexts) {
    Read("<F3><N12><x>");
    try {
        Text(4, 1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot find function-item with given number");
    }
    try {
        Text(3, 13);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot find error-item with given number");
    }
}

TEST_F(ErrorTextTest, OddTagsAndDuplicates) {
    // One tag sets one number only; the next tag then counts as a number tag whose letter
    // means nothing, so no entry results.
    Read("<F3 N12><x>");
    EXPECT_FALSE(manager_.IsKnown(3, 12));
    EXPECT_FALSE(manager_.IsKnown(3, 0));
    // A later number tag completes the pair, and the tag after it is the text.
    Read("<F3 N12><x><N1><F1>");
    EXPECT_EQ(Text(3, 1), "F1");
    // The first text of a pair stays.
    Read("<F1><N1><first>comment outside tags<F1><N1><second>");
    EXPECT_EQ(Text(1, 1), "first");
    // Every entry needs its own F and N tag before its text.
    Read("<F9><N9><a><b>");
    EXPECT_EQ(Text(9, 9), "a");
    EXPECT_FALSE(manager_.IsKnown(9, 0));
}

TEST_F(ErrorTextTest, ReadingEndsAtABadNumberAndDropsAnOpenText) {
    Read("<F1><N1><one><F70000><N2><lost>");
    EXPECT_TRUE(manager_.IsKnown(1, 1));
    EXPECT_FALSE(manager_.IsKnown(1, 2));
    Read("<F2><N2><two><Fx><N3><lost>");
    EXPECT_TRUE(manager_.IsKnown(2, 2));
    EXPECT_FALSE(manager_.IsKnown(2, 3));
    Read("<F6><N6><never closed");
    EXPECT_FALSE(manager_.IsKnown(6, 6));
}

TEST(ErrorTextFileTest, ReadsTheContainerAndAnEmptyPathKnowsNothing) {
    {
        ErrVQ4ErrorListManager empty("");
        EXPECT_FALSE(empty.IsKnown(0, 0));
    }
    const auto path = FreshDir("etf") / "vq4error_list.cfg";
    WriteContainer(path, "<F2><N5><vq4_err_f2_n5>\n");
    ErrVQ4ErrorListManager manager(path.string());
    EXPECT_EQ(manager.GetText(2, 5), "vq4_err_f2_n5");
    EXPECT_THROW(ErrVQ4ErrorListManager second(""), MscSingleInstanceExceptions::EX_InstanceExists);
}

TEST(ErrorTextFileTest, DamagedFileFailsTheConstructorAndLeavesNothingRegistered) {
    const auto path = FreshDir("etf") / "broken.cfg";
    std::ofstream(path) << "<F2><N5><not a container>";
    EXPECT_THROW(ErrVQ4ErrorListManager manager(path.string()), std::runtime_error);
    EXPECT_FALSE(MscSingleInstance<ErrVQ4ErrorListManager>::Exists());
}

TEST(ErrorTextFileTest, TheErrorHandlerCreatesTheManagerThroughItsFactory) {
    auto factory = ErrHandlingHooks::GetErrorListManagerFactory();
    ASSERT_NE(factory, nullptr);
    auto manager = factory("");
    EXPECT_TRUE(MscSingleInstance<ErrVQ4ErrorListManager>::Exists());
    manager.reset();
    EXPECT_FALSE(MscSingleInstance<ErrVQ4ErrorListManager>::Exists());
}

// The shipped file: every pair it lists has an identifier of panel "VQ4_ERROR_MESSAGES".
TEST(ErrorTextFileTest, ShippedFileListsPlausiblePairs) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(dir, nullptr);
    ErrVQ4ErrorListManager manager(std::string(dir) + "/vq4error_list.cfg");
    EXPECT_TRUE(manager.IsKnown(1, 1));
    EXPECT_EQ(manager.GetText(1, 1).rfind("vq4_err_", 0), 0u);
}

}  // namespace
