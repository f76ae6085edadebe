/*
 * Checks the process-wide progress reporter through its static calls: what it stores and what it
 * passes to its callbacks. The fixture records each percent sent to the status callback, and the
 * table test replays sequences of steps, comparing the report, the stored percent and the done
 * count after each one. A sequence begins with Start, which sets the total that later steps are
 * measured against. Other tests cover running without callbacks, the separate action callback and
 * counting from several threads.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/msc_progress.h"

namespace {

// The reporter is process-wide: every test starts and ends without callbacks.
class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clear();
        reported.clear();
        // The callback captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed; otherwise a later report would write into a dead object.
        MscProgress::SetStatusCallback([this](uint16_t p) { reported.push_back(p); });
    }
    void TearDown() override { Clear(); }
    static void Clear() {
        MscProgress::SetStatusCallback(nullptr);
        MscProgress::SetActionCallback(nullptr);
        MscProgress::SetVisibleCallback(nullptr);
    }
    std::vector<uint16_t> reported;
};

enum class Op { Start, SetPosition, Advance, Finish };
// One call and the state expected after it. The argument is not used for Finish.
struct Step {
    Op op;
    uint32_t arg;
    uint16_t percent;  // reported to the status callback
    uint32_t done;     // afterwards
};

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

void Apply(const Step& s) {
    switch (s.op) {
        case Op::Start:
            MscProgress::Start(s.arg);
            break;
        case Op::SetPosition:
            MscProgress::SetPosition(s.arg);
            break;
        case Op::Advance:
            MscProgress::Advance(s.arg);
            break;
        case Op::Finish:
            MscProgress::Finish();
            break;
    }
}

}  // namespace

TEST_F(ProgressTest, ReportsThePercentOfEachStep) {
    struct Sequence {
        const char* what;
        std::vector<Step> steps;
    };
    // Percents are rounded down: 199 of 200 is 99.5 and reports 99. Positions beyond the total are
    // cut to it, so 250 becomes 200, while moving back to 10 is allowed. In 32 bits, 3,000,000,000
    // times 100 would overflow, and kMax - 1 plus 10 would wrap round to 8; the last two sequences
    // rule out both.
    const Sequence sequences[] = {
        {"positions",
         {{Op::Start, 200, 0, 0},
          {Op::SetPosition, 50, 25, 50},
          {Op::SetPosition, 199, 99, 199},
          {Op::SetPosition, 250, 100, 200},
          {Op::SetPosition, 10, 5, 10}}},
        {"steps",
         {{Op::Start, 3, 0, 0},
          {Op::Advance, 1, 33, 1},
          {Op::Advance, 5, 100, 3},
          {Op::Advance, 1, 100, 3}}},
        {"finish", {{Op::Start, 7, 0, 0}, {Op::Advance, 2, 28, 2}, {Op::Finish, 0, 100, 7}}},
        {"total of zero counts as complete",
         {{Op::Start, 0, 0, 0},
          {Op::SetPosition, 0, 100, 0},
          {Op::SetPosition, 5, 100, 0},
          {Op::Advance, 1, 100, 0},
          {Op::Finish, 0, 100, 0}}},
        {"large totals do not overflow",
         {{Op::Start, 4'000'000'000u, 0, 0},
          {Op::SetPosition, 3'000'000'000u, 75, 3'000'000'000u},
          {Op::Advance, 999'999'999u, 99, 3'999'999'999u},
          {Op::Advance, kMax, 100, 4'000'000'000u}}},
        {"steps near the 32-bit end saturate",
         {{Op::Start, kMax, 0, 0},
          {Op::SetPosition, kMax - 1, 99, kMax - 1},
          {Op::Advance, 10, 100, kMax}}},
    };
    for (const auto& seq : sequences) {
        for (size_t i = 0; i < seq.steps.size(); ++i) {
            reported.clear();
            Apply(seq.steps[i]);
            // Comparing the whole list proves that a step reports exactly once, not merely that
            // the right percent occurs.
            ASSERT_EQ(reported, std::vector<uint16_t>{seq.steps[i].percent})
                << seq.what << ", step " << i;
            EXPECT_EQ(MscProgress::GetPercent(), seq.steps[i].percent)
                << seq.what << ", step " << i;
            EXPECT_EQ(MscProgress::GetDone(), seq.steps[i].done) << seq.what << ", step " << i;
        }
    }
}

TEST_F(ProgressTest, WithoutCallbacksOnlyTheValuesChange) {
    // Removes the recorder that SetUp installed, so the reporter has nothing to call.
    Clear();
    MscProgress::Start(10);
    MscProgress::SetPosition(4);
    MscProgress::Advance(2);
    MscProgress::SetAction("READ_CONFIG");
    EXPECT_EQ(MscProgress::GetTotal(), 10u);
    EXPECT_EQ(MscProgress::GetDone(), 6u);
    EXPECT_EQ(MscProgress::GetPercent(), 60);
    EXPECT_TRUE(reported.empty());
}

TEST_F(ProgressTest, ActionTextGoesToTheActionCallbackOnly) {
    std::vector<std::string> actions;
    MscProgress::SetActionCallback([&](std::string key) { actions.push_back(std::move(key)); });
    int visibleCalls = 0;
    MscProgress::SetVisibleCallback([&](bool) { return ++visibleCalls; });
    EXPECT_TRUE(MscProgress::HasVisibleCallback());

    MscProgress::Start(4);
    MscProgress::SetAction("STORE_CONFIG_TO_VQ");
    MscProgress::SetPosition(2);
    MscProgress::Finish();
    MscProgress::SetAction("");
    // An empty text is passed on like any other.
    EXPECT_EQ(actions, (std::vector<std::string>{"STORE_CONFIG_TO_VQ", ""}));
    // The three entries come from Start, SetPosition and Finish; SetAction adds none.
    EXPECT_EQ(reported, (std::vector<uint16_t>{0, 50, 100}));
    EXPECT_EQ(visibleCalls, 0);  // registered for the windows, never called by the reporter
}

TEST_F(ProgressTest, StepsFromSeveralThreadsAreAllCounted) {
    Clear();  // the recording callback is not thread-safe
    constexpr uint32_t kThreads = 4, kSteps = 2000;
    // The total is one more than the 8000 steps of the threads. The count is cut at the total, so
    // with a total of exactly 8000 a step counted twice would go unseen.
    MscProgress::Start(kThreads * kSteps + 1);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (uint32_t i = 0; i < kSteps; ++i) MscProgress::Advance(1);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(MscProgress::GetDone(), kThreads * kSteps);
    // The 8001st step completes the total; before it the percent would be 99.
    MscProgress::Advance(1);
    EXPECT_EQ(MscProgress::GetPercent(), 100);
}
