// The error handler, its log and its interface module.
#include "foundation/err_handling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"
#include "texts_test_util.h"
#include "vq4/errinterface.h"

using namespace texts_test;

namespace {

// Matches a stamp such as "03.02.2001 04:05". Only the digit layout is checked, not the ranges, so
// a regex_search finds it inside a log line and a regex_match demands that a field holds nothing
// else.
const std::regex kTime(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)");

TEST(ErrLogLineTest, LineFormsOfARecord) {
    // The last two arguments, 0 and 33, appear in none of the expected lines: the log form stops
    // at the minute.
    MscSystemInfo::Time t(3, 2, 2001, 4, 5, 0, 33);
    EXPECT_EQ(ErrHandling::DescibeError(5, "abc", "<not given>", t).ToLogLine(),
              "5,abc,<not given>,03.02.2001 04:05;");
    // An empty text or source is written as a single space, so two commas never stand directly
    // together in the line.
    EXPECT_EQ(ErrHandling::DescibeError(1, "", "17", t).ToLogLine(), "1, ,17,03.02.2001 04:05;");
    EXPECT_EQ(ErrHandling::DescibeError(3, "x", "", t).ToLogLine(), "3,x, ,03.02.2001 04:05;");
    std::ostringstream os;
    os << ErrHandling::DescibeError(2, "t", "s", t);
    // The stream operator adds the line end that ToLogLine() leaves out.
    EXPECT_EQ(os.str(), "2,t,s,03.02.2001 04:05;\n");
}

class ErrHandlingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests below count log lines exactly, so each one has to start without a log left
        // over from another test.
        dir_ = FreshDir("err-handling");
        log_ = (dir_ / "error.log").string();
    }
    std::filesystem::path dir_;
    std::string log_;
};

TEST_F(ErrHandlingTest, TheEleventhReportPushesOutTheFirst) {
    ErrHandling handler(log_, nullptr);
    // Eleven reports are one more than the handler keeps: the kept count stops at 10 while the
    // total goes on to 11, and "report 1" survives only in the log.
    for (int i = 1; i <= 11; ++i) handler.ReportNoSource(2, "report " + std::to_string(i));
    EXPECT_EQ(handler.GetKeptCount(), 10);
    EXPECT_EQ(handler.GetTotalCount(), 11);
    std::vector<std::string> texts;
    {
        // The block ends this iterator's life before Clear() drops the records that its pointers
        // refer to.
        ErrHandling::Iterator it(handler);
        while (it.HasMore()) texts.push_back(it.Next()->GetText());
        // Going past the end yields null instead of repeating the last record.
        EXPECT_EQ(it.Next(), nullptr);
    }
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts.front(), "report 2");
    EXPECT_EQ(texts.back(), "report 11");
    // Every report went to the log, one line each.
    auto lines = ReadLines(log_);
    ASSERT_EQ(lines.size(), 11u);
    // Calling rfind with position 0 can match only at the start of the line, so a result of 0
    // means "begins with".
    EXPECT_EQ(lines[0].rfind("2,report 1,<not given>,", 0), 0u);
    EXPECT_TRUE(std::regex_search(lines[0], kTime));
    EXPECT_EQ(lines[0].back(), ';');

    handler.Clear();
    EXPECT_EQ(handler.GetKeptCount(), 0);
    ErrHandling::Iterator it(handler);
    EXPECT_FALSE(it.HasMore());
}

TEST_F(ErrHandlingTest, SourceIsTheReportersInstanceNumber) {
    ErrHandling handler(log_, nullptr);
    MscBase reporter;
    handler.Report(1, "link", &reporter);
    handler.ReportNoSource(5, "");
    ErrHandling::Iterator it(handler);
    EXPECT_EQ(it.Next()->GetSource(), std::to_string(reporter.GetInstanceNumber()));
    const auto* second = it.Next();
    EXPECT_EQ(second->GetSource(), "<not given>");
    // The 15 characters are "5, ," (4) plus "<not given>" (11), which cuts the line just before
    // the varying time.
    EXPECT_EQ(second->ToLogLine().substr(0, 15), "5, ,<not given>");
}

TEST_F(ErrHandlingTest, LogIsAppendedAndAnUnwritableLogLosesOnlyTheLine) {
    WriteFile(log_, "earlier run\n");
    {
        // The block destroys this handler before the next one is built, because a second live
        // instance would throw EX_InstanceExists.
        ErrHandling handler(log_, nullptr);
        handler.ReportNoSource(2, "now");
    }
    auto lines = ReadLines(log_);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier run");

    // The parent directory does not exist, so the log cannot be opened. The report must still be
    // kept in memory.
    ErrHandling handler((dir_ / "no-such-dir" / "error.log").string(), nullptr);
    handler.ReportNoSource(2, "kept anyway");
    EXPECT_EQ(handler.GetKeptCount(), 1);
}

// Filled by the hook and the notification callback, whose lambdas capture nothing. As they outlive
// a test, they are cleared before use.
std::vector<bool> g_flags;
std::vector<std::string> g_notified;

TEST_F(ErrHandlingTest, ReportsSetTheStatusFlagAndNotify) {
    g_flags.clear();
    g_notified.clear();
    ErrHandlingHooks::SetStatusErrorFlag([](bool on) {
        g_flags.push_back(on);
        throw std::runtime_error("no status model");  // ignored by the handler
    });
    {
        ErrHandling handler(
            log_, [](const ErrHandling::DescibeError* r) { g_notified.push_back(r->GetText()); });
        handler.ReportNoSource(3, "scanner says no");
        // The refused second instance must leave the first one untouched, which the kept count of
        // 1 on the next check confirms.
        EXPECT_THROW(ErrHandling second(log_, nullptr),
                     MscSingleInstanceExceptions::EX_InstanceExists);
        EXPECT_EQ(handler.GetKeptCount(), 1);
    }
    // The hook is set apart from any handler object, so it has to be removed here or reports in
    // later tests would still reach it.
    ErrHandlingHooks::SetStatusErrorFlag(nullptr);
    // Exactly one entry: the flag is raised once for the report, and neither the throwing hook nor
    // the handler's destruction adds another call.
    EXPECT_EQ(g_flags, std::vector<bool>{true});
    EXPECT_EQ(g_notified, std::vector<std::string>{"scanner says no"});
    EXPECT_FALSE(MscSingleInstance<ErrHandling>::Exists());
}

TEST_F(ErrHandlingTest, CountsReadWhileReportsArriveOnOtherThreads) {
    ErrHandling handler(log_, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) handler.ReportNoSource(1, "x");
        });
    // Every reading is a count the handler really had: it never falls and the kept count
    // never passes the capacity.
    uint16_t last = 0;
    // The deadline turns a lost count into a failed check at the end instead of an endless loop; 4
    // threads with 50 reports each should reach 200.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (last < 200 && std::chrono::steady_clock::now() < deadline) {
        const uint16_t total = handler.GetTotalCount();
        EXPECT_GE(total, last);
        // The two counts come from separate calls with reports arriving in between, so the kept
        // count is compared with the fixed capacity and not with the total just read.
        EXPECT_LE(handler.GetKeptCount(), ErrHandling::kCapacity);
        last = total;
    }
    // The threads use the handler by reference and must be joined before it goes out of scope;
    // destroying a joinable std::thread would also end the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(last, 200);
}

TEST_F(ErrHandlingTest, ConcurrentReportersAllCount) {
    ErrHandling handler(log_, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) handler.ReportNoSource(1, "x");
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(handler.GetTotalCount(), 200);
    EXPECT_EQ(handler.GetKeptCount(), 10);
    // The log is not bound by the capacity of 10: each of the 200 reports needs its own unbroken
    // line.
    EXPECT_EQ(ReadLines(log_).size(), 200u);
}

// --------------------------------------------------------------------------- exports

int g_listCreated = 0;
int g_listDeleted = 0;
std::string g_listPath;

// Stands in for the error list manager and counts its destruction, which shows when the module
// lets go of the object it received from the factory.
class FakeErrorList : public MscBase {
  public:
    ~FakeErrorList() override { ++g_listDeleted; }
};

class ErrInterfaceTest : public ErrHandlingTest {
  protected:
    void SetUp() override {
        // The base fixture sets log_, which the tests pass to initErrHandlerDLL.
        ErrHandlingTest::SetUp();
        g_listCreated = g_listDeleted = 0;
        ErrHandlingHooks::SetErrorListManagerFactory(
            [](const std::string& path) -> std::unique_ptr<MscBase> {
                ++g_listCreated;
                g_listPath = path;
                return std::make_unique<FakeErrorList>();
            });
    }
    void TearDown() override {
        // Harmless when a test has already shut the module down or never started it, since the
        // call then returns 0. It runs while the hooks are still set.
        doneErrHandlerDLL();
        ErrHandlingHooks::SetErrorListManagerFactory(nullptr);
        ErrHandlingHooks::SetErrorHandlerDialog(nullptr);
    }
};

TEST_F(ErrInterfaceTest, ExportsBeforeInitAnswerMinusTwo) {
    ErrArrayRecord* array = nullptr;
    unsigned short count = 0;
    EXPECT_EQ(errReadErrorArray(&array, &count), -2);
    EXPECT_EQ(errDeleteErrorArray(&array, &count), -2);
    EXPECT_EQ(errResetErrHandler(), -2);
    EXPECT_EQ(errSetCallbackFunction(nullptr), -2);
    EXPECT_EQ(errShowErrorHandlerDialog(), -2);
    EXPECT_EQ(doneErrHandlerDLL(), 0);
    // A missing log path is refused with the same code as a call before init.
    EXPECT_EQ(initErrHandlerDLL(nullptr, "x", nullptr), -2);
}

TEST_F(ErrInterfaceTest, InitCreatesHandlerAndErrorListOnce) {
    ASSERT_EQ(initErrHandlerDLL(log_.c_str(), "texts.cfg", nullptr), 0);
    // A repeated init reports success but builds nothing: the factory count stays 1 and the path
    // stays "texts.cfg".
    EXPECT_EQ(initErrHandlerDLL(log_.c_str(), "other.cfg", nullptr), 0);
    EXPECT_EQ(g_listCreated, 1);
    EXPECT_EQ(g_listPath, "texts.cfg");
    EXPECT_TRUE(MscSingleInstance<ErrHandling>::Exists());
    EXPECT_EQ(doneErrHandlerDLL(), 0);
    EXPECT_EQ(g_listDeleted, 1);
    EXPECT_FALSE(MscSingleInstance<ErrHandling>::Exists());
}

TEST_F(ErrInterfaceTest, ReadOutCopiesTheKeptRecordsAndFreesThePreviousArray) {
    ASSERT_EQ(initErrHandlerDLL(log_.c_str(), "", nullptr), 0);
    ErrArrayRecord* array = nullptr;
    unsigned short count = 0;
    // With no records the read succeeds and leaves the array null, so callers must go by the count
    // before touching it.
    EXPECT_EQ(errReadErrorArray(&array, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);

    auto handler = MscSingleInstance<ErrHandling>::GetUser();
    handler->ReportNoSource(5, "first");
    handler->ReportNoSource(2, "second");
    ASSERT_EQ(errReadErrorArray(&array, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(array[0].number, 5);
    EXPECT_STREQ(array[0].text, "first");
    EXPECT_STREQ(array[1].source, "<not given>");
    EXPECT_TRUE(std::regex_match(array[1].time, kTime));
    // A second read releases the first array (the sanitizer build sees any leak).
    handler->ReportNoSource(1, "third");
    // The array from the previous read is passed back in and released, so the pointer handed over
    // must be null or come from an earlier read.
    ASSERT_EQ(errReadErrorArray(&array, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(errDeleteErrorArray(&array, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);

    EXPECT_EQ(errResetErrHandler(), 0);
    EXPECT_EQ(errReadErrorArray(&array, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
    // After init a null argument gives -3, distinct from the -2 that means the module is not
    // running.
    EXPECT_EQ(errReadErrorArray(nullptr, &count), -3);
}

TEST_F(ErrInterfaceTest, CaughtExceptionsOfExportsBecomeErrorsWithTheLanguageText) {
    auto dir = FreshDir("err-lang");
    WriteContainer(dir / "lang.cfg",
                   "\"E\" 1 { \"ERROR_HANDLER_DIALOG\" \"\" \"exception-error\" \"A library "
                   "error occurred.\" \"\" 0 }");
    ASSERT_EQ(initErrHandlerDLL(log_.c_str(), "", nullptr), 0);
    {
        // The reader lives only for this block, so the first exception finds its text in the
        // container and the second one, raised after the block, does not.
        LangReader reader((dir / "lang.cfg").string());
        // Export swallows the exception and turns it into a report. The explicit int return type
        // is needed because a body that only throws would otherwise deduce void.
        vq4::Export("exports/testinterface", true, []() -> int { throw EX_Base("X::EX_Test"); });
    }
    vq4::Export("exports/testinterface", true,
                []() -> int { throw std::runtime_error("standard"); });
    ErrArrayRecord* array = nullptr;
    unsigned short count = 0;
    ASSERT_EQ(errReadErrorArray(&array, &count), 0);
    ASSERT_EQ(count, 2);
    // The exception type picks the number: an EX_Base is reported as 2, a std::exception as 5 with
    // its own identifier.
    EXPECT_EQ(array[0].number, 2);
    EXPECT_STREQ(array[0].text, "A library error occurred.");
    EXPECT_EQ(array[1].number, 5);
    EXPECT_STREQ(array[1].text, "c++-exception-error");  // no reader any more: the identifier
    errDeleteErrorArray(&array, &count);
}

TEST_F(ErrInterfaceTest, DialogRunsThroughTheDialogLayer) {
    ASSERT_EQ(initErrHandlerDLL(log_.c_str(), "", nullptr), 0);
    EXPECT_EQ(errShowErrorHandlerDialog(), -3);  // no dialog layer yet
    ErrHandlingHooks::SetErrorHandlerDialog([] { return 0; });
    EXPECT_EQ(errShowErrorHandlerDialog(), 0);
    // A failing dialog gives the same -3 as a missing one; the hook's own -1 is not passed on.
    ErrHandlingHooks::SetErrorHandlerDialog([] { return -1; });
    EXPECT_EQ(errShowErrorHandlerDialog(), -3);
}

}  // namespace
