/*
 * Checks how the export frame turns a failing body into a return code, exception-log lines and an
 * error report, and how helpers for exceptions, object counting, checksums, times, bit fields and
 * text behave at their edges. The frame tests share a fixture: a body runs through vq4::Export,
 * its answer is compared, then the log is read back and the captured reports are counted. Log
 * path, report hook and captured list are static state, so the fixture sets them up before each of
 * its tests and detaches path and hook afterwards. The other tests need no fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/ex_base.h"
#include "foundation/exception_report.h"
#include "foundation/export_frame.h"
#include "foundation/msc_base.h"
#include "foundation/msc_bitfield.h"
#include "foundation/msc_crc.h"
#include "foundation/msc_string.h"
#include "foundation/msc_system_info.h"
#include "foundation/msc_thread.h"
#include "support/program_end.h"

namespace {

// A file that cannot be opened gives an empty list. An empty line counts as a line, which the
// foreign-throw test relies on.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The name passed to EX_Base leads the message in angle brackets, so EX_Sample(7) reads
// "<Owner::EX_Sample> value was 7".
class EX_Sample : public EX_Base {
  public:
    explicit EX_Sample(int v) : EX_Base("Owner::EX_Sample") { GetStream() << "value was " << v; }
};

class ExportFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests count the log's lines exactly, so lines left by an earlier test would break
        // them.
        std::remove(kLog);
        mscSetExceptionLogPath(std::filesystem::absolute(kLog).string());
        reported.clear();
        MscReportHooks::SetErrorReport([](int n, const std::string& t) {
            reported.push_back({n, t});
        });
    }
    void TearDown() override {
        // Hook and path outlive the fixture object; left in place, they would catch the failures
        // of later tests.
        MscReportHooks::SetErrorReport(nullptr);
        mscSetExceptionLogPath("");
    }
    static constexpr const char* kLog = "frame_exception.log";
    // Static, so that the report hook, a lambda without captures, can reach it. It therefore
    // outlives each test and has to be cleared in SetUp.
    static inline std::vector<std::pair<int, std::string>> reported;
};

TEST_F(ExportFrameTest, LibraryExceptionGivesMinusOneTwoLogLinesAndErrorTwo) {
    // The declared int matters: a lambda that just throws would otherwise be deduced to return
    // void.
    int r = vq4::Export("exports/testinterface", true, []() -> int { throw EX_Sample(7); });
    EXPECT_EQ(r, -1);
    auto lines = ReadLines(kLog);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(": <Owner::EX_Sample> value was 7"), std::string::npos);
    EXPECT_EQ(lines[0].substr(2, 1), ".");  // starts with the dd.mm.yyyy time
    // rfind with position 0 can match at the start alone, so this checks a prefix: the second line
    // carries no time.
    EXPECT_EQ(lines[1].rfind("   file: exports/testinterface   line: ", 0), 0u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, 2);
    EXPECT_EQ(reported[0].second, "exception-error");  // no language reader: the identifier
}

TEST_F(ExportFrameTest, StandardExceptionIsOneLineAndErrorFive) {
    int r = vq4::Export("m", true, []() -> int { throw std::runtime_error("boom"); });
    EXPECT_EQ(r, -1);
    auto lines = ReadLines(kLog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": boom   file: m   line: "), std::string::npos);
    ASSERT_EQ(reported.size(), 1u);
    // The number tells the kinds of failure apart: 2 for the library's own exceptions, 5 for
    // standard ones.
    EXPECT_EQ(reported[0].first, 5);
    EXPECT_EQ(reported[0].second, "c++-exception-error");
}

TEST_F(ExportFrameTest, ForeignThrowBecomesNotDefinedFollowedByEmptyLine) {
    int r = vq4::Export("exports/x", true, []() -> int { throw 42; });
    EXPECT_EQ(r, -1);
    auto lines = ReadLines(kLog);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(
        lines[0].find("<EX_NotDefined> an undefined exception occured: file: exports/x   line: "),
        std::string::npos);
    // getline yields this second, empty line because the entry ends with two line feeds.
    EXPECT_EQ(lines[1], "");
}

// A refusal is the caller's matter: the same answer, a refusal line with its reason, the
// reason kept for the program's box, and nothing for the error handler. Handlers that go on
// after a failure report it the same way.
TEST_F(ExportFrameTest, RefusalAnswersMinusOneAndIsLoggedAsRefusalWithoutTheErrorHandler) {
    const std::vector<std::pair<const char*, std::function<void()>>> frames = {
        {"export",
         [] {
             EXPECT_EQ(vq4::Export("m", true, []() -> int { throw MscRefusal("bad size"); }), -1);
         }},
        {"handler",
         [] {
             try {
                 throw MscRefusal("bad size");
             } catch (...) {
                 // The exception is not passed along, so the call has to stand inside the catch
                 // block, where it is still the current one.
                 reportCaughtException("m", 7);
             }
         }},
    };
    for (const auto& [frame, run] : frames) {
        SCOPED_TRACE(frame);
        std::remove(kLog);
        // Takes away a reason left by the frame before, which has the same text and could satisfy
        // the check below.
        mscTakeLastReason();
        run();
        auto lines = ReadLines(kLog);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(": refused: bad size   file: m"), std::string::npos) << lines[0];
        EXPECT_TRUE(reported.empty());
        EXPECT_EQ(mscTakeLastReason(), "msg-reason bad size");  // no language reader: the id
    }
    // Other standard exceptions stay faults.
    EXPECT_EQ(vq4::Export("m", true, []() -> int { throw std::runtime_error("bad size"); }), -1);
    // The text equals that of the refusals, so the exception's type decides. The list was not
    // cleared since SetUp: one entry in all means the refusals added none.
    EXPECT_EQ(reported.size(), 1u);
}

// A call the program's end cut short (a wait of it ended, a request of it refused) failed
// because of the end: one line of the exception log says so, and the error handler, whose log a
// service technician reads as the faults of the line and the library, hears nothing. A failure
// the end did not cause stays a fault while the program ends, also on a thread whose earlier
// call the end cut.
TEST_F(ExportFrameTest, CallTheEndCutShortIsLoggedAsEndedAndNotAsAFault) {
    // Ten minutes is far beyond the test's run: the wait comes back early because the program is
    // ending, and the throw after it is the failure the frame sees.
    const auto cutWait = []() -> int {
        MscTimeout answer("answer", true);
        answer.Wait(10 * 60 * 1000);
        throw EX_Sample(7);
    };
    // While the program ends, this makes the frame answer -1. After Resume the same call passes
    // and the 0 is returned.
    const auto refusedRequest = []() -> int {
        MscCallWaits::RefuseRequest("reading item 3");
        return 0;
    };
    const auto uncut = []() -> int { throw EX_Sample(8); };
    struct Case {
        const char* name;
        std::vector<std::function<int()>> calls;  // on one thread, in this order
        const char* logged;                       // the last line of the exception log
        // Expected error reports; 0 also means that the entry to check is the log's last line.
        size_t faults;
    } cases[] = {
        {"wait cut", {cutWait}, ": value was 7: ended by the program's end   file: m", 0},
        {"request refused", {refusedRequest}, ": reading item 3: ended by the program's end", 0},
        {"not cut", {uncut}, ": <Owner::EX_Sample> value was 8", 1},
        {"not cut after a cut call", {cutWait, uncut}, ": <Owner::EX_Sample> value was 8", 1},
    };
    vq4test::ScopedProgramEnd end;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(kLog);
        reported.clear();
        for (const auto& call : c.calls) EXPECT_EQ(vq4::Export("m", true, call), -1);
        const auto lines = ReadLines(kLog);
        ASSERT_FALSE(lines.empty());
        // A fault of the library takes two lines, text first and file second, so its text is the
        // last but one. A call cut by the end leaves its text in the last line.
        const std::string& last = c.faults == 0 ? lines.back() : lines[lines.size() - 2];
        EXPECT_NE(last.find(c.logged), std::string::npos) << last;
        EXPECT_EQ(reported.size(), c.faults);
    }
    end.Resume();
    // Once the program goes on, a failure is a fault again.
    reported.clear();
    EXPECT_EQ(vq4::Export("m", true, refusedRequest), 0);
    EXPECT_EQ(vq4::Export("m", true,
                          []() -> int {
                              MscTimeout answer("answer", true);
                              // This wait runs out by itself, so the throw after it is a fault,
                              // although the body has the same shape as cutWait.
                              answer.Wait(1);
                              throw EX_Sample(9);
                          }),
              -1);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ExportFrameTest, NotInitialisedModuleAnswersMinusTwoWithoutRunningTheBody) {
    bool ran = false;
    // The false stands for a module that was not started. Its answer -2 differs from the -1 of a
    // body that failed.
    EXPECT_EQ(vq4::Export("m", false,
                          [&] {
                              ran = true;
                              return 0;
                          }),
              -2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(vq4::Export("m", true, [] { return 0; }), 0);
}

TEST(ExBase, CopyKeepsTextAndTypeNameLeadsIt) {
    EX_Sample a(3);
    // Copying into the base type drops the derived part, so the text has to live in EX_Base
    // itself.
    EX_Base b = a;
    EXPECT_EQ(b.GetMessage(), "<Owner::EX_Sample> value was 3");
    std::ostringstream os;
    os << a;
    EXPECT_EQ(os.str(), "<Owner::EX_Sample> value was 3\n");
    EXPECT_EQ(EX_PureVirtualFunctionCalled("").GetMessage(),
              "<EX_PureVirtualFunctionCalled> a pure virtual function was called ");
}

TEST(MscBaseTest, CopyTakesNewNumberAndCountsAsLiveObject) {
    // The later checks compare with this stored count, so objects still alive from elsewhere do
    // not disturb them.
    MscBase::StoreNumberOfObjects();
    EXPECT_TRUE(MscBase::TestNumberOfObjects());
    auto* a = new MscBase;
    EXPECT_FALSE(MscBase::TestNumberOfObjects());
    // The copy must be counted too: after a is deleted, b alone keeps the count above the stored
    // one.
    MscBase b(*a);
    EXPECT_NE(b.GetInstanceNumber(), a->GetInstanceNumber());
    delete a;
    EXPECT_FALSE(MscBase::TestNumberOfObjects());  // b is still alive
}

TEST(MscCrcTest, CheckValueAndEmptyInput) {
    MscCRC crc;
    EXPECT_EQ(crc.Compute("123456789", 9, 0), 0x31C3);
    // Without input the result is 0, not the start value 0x1234; a null pointer gives the same
    // even with a length of 5.
    EXPECT_EQ(crc.Compute("", 0, 0x1234), 0);
    EXPECT_EQ(crc.Compute(nullptr, 5, 0x1234), 0);
    // Chaining two halves gives the CRC of the whole.
    EXPECT_EQ(crc.Compute("6789", 4, crc.Compute("12345", 5, 0)), 0x31C3);
}

TEST(TimeTest, TextFormAndReadBack) {
    MscSystemInfo::Time t(3, 2, 2001, 4, 5, 33, 33);
    EXPECT_EQ(t.ToText(), "03.02.2001 04:05");
    std::istringstream in("03.02.2001 04:05");
    MscSystemInfo::Time r;
    in >> r;
    EXPECT_EQ(r.GetDay(), 3);
    EXPECT_EQ(r.GetMonth(), 2);
    EXPECT_EQ(r.GetYear(), 2001);
    EXPECT_EQ(r.GetHour(), 4);
    EXPECT_EQ(r.GetMinute(), 5);
    // The text ends at the minutes, so a time read from it has 0 seconds.
    EXPECT_EQ(r.GetSecond(), 0);
}

TEST(TimeTest, ReadingStopsAtGarbageOrEnd) {
    // The input ends after the month, has letters in the month's place, or is empty.
    for (const char* text : {"03.02", "03.xx.2001 04:05", ""}) {
        std::istringstream in(text);
        MscSystemInfo::Time r;
        in >> r;  // must return, whatever it left in the fields
        EXPECT_TRUE(in.fail() || in.eof()) << text;
    }
}

TEST(BitFieldTest, BoundsAndText) {
    unsigned short v = 5;
    MscBitField<unsigned short> bf(&v);
    // 5 is binary 101; the text shows all 16 bits, highest first, hence 13 zeros before it.
    EXPECT_EQ(bf.ToString(), std::string(13, '0') + "101");
    EXPECT_TRUE(bf.Test(15) == false);
    EXPECT_THROW(bf.Test(16), MscBitFieldExceptions::EX_InvalidBitNr);
    char c = static_cast<char>(0x80);
    MscBitField<char> cb(&c);
    EXPECT_TRUE(cb.Test(7));
    // The bound follows the width of the type: 7 is the last bit of a char, 15 that of an unsigned
    // short.
    EXPECT_THROW(cb.Test(8), MscBitFieldExceptions::EX_InvalidBitNr);
    try {
        bf.Set(16);
    } catch (const EX_Base& e) {
        EXPECT_EQ(e.GetMessage(),
                  "<MscBitFieldExceptions::EX_InvalidBitNr> the given bit-number 16 is invalid");
    }
}

// Codes that are already upper case, such as 'A', 154 and 220, must come back unchanged, as must
// '1' and 255.
TEST(CaseTableTest, NationalPairsAndAscii) {
    struct Case {
        int in, out;
    } cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {129, 154}, {130, 144},
        {132, 142}, {134, 143}, {148, 153}, {164, 165}, {228, 196}, {246, 214},
        {252, 220}, {220, 220}, {154, 154}, {255, 255},
    };
    for (auto c : cases) {
        std::string s(1, static_cast<char>(c.in));
        mscToUpper(s);
        // Where char is signed, 154 would read as -102 and never match, hence the cast.
        EXPECT_EQ(static_cast<unsigned char>(s[0]), c.out) << c.in;
    }
    MscAsciiTable table;
    EXPECT_EQ(static_cast<unsigned char>(table.ToLower(static_cast<char>(220))), 252);
    EXPECT_EQ(mscToUpperCopy("msg-dialog\\left"), "MSG-DIALOG\\LEFT");
}

TEST(TrimTest, BlanksAndTabsOnly) {
    // With nothing but blanks, trimming from both ends must stop at the empty text.
    std::string s = " \t \t";
    mscTrim(s);
    EXPECT_EQ(s, "");
    s = "\tab c ";
    mscTrim(s);
    // The blank between b and c stays: trimming touches the ends alone.
    EXPECT_EQ(s, "ab c");
    s = "\nx\n";
    mscTrim(s);
    EXPECT_EQ(s, "\nx\n");  // line ends are not blanks
}

}  // namespace
