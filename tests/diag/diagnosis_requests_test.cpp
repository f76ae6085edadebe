// The diagnosis exchanges with the scanner, over a scripted scanner behind the link seam.
#include <gtest/gtest.h>

#include <stdexcept>

#include "diag_test_util.h"
#include "diagnosis/dgn_duration.h"
#include "foundation/msc_progress.h"

namespace {

using namespace diagtest;
using Diagnosis = DgnVQ4Diagnosis;

// Fixture that runs the diagnosis requests of a DiagWorld against its scripted scanner. The
// scanner's reaction runs inside each delivered send and queues the answers, so the wait that
// follows finds them at once, or gets nothing, which stands for a time-out. The tests then compare
// the recorded ids, data, extra bytes, waits and write delays. Each test gets a fresh world;
// within a test, reactions, send results and records stay until replaced or cleared.
class RequestTest : public testing::Test {
  protected:
    // Sets level and password directly, so nothing is recorded as sent; later expectations of
    // level bytes 00 03 and the extra field CUST03 come from here.
    void SetUp() override { w_.Enter(3, "CUST03"); }
    // Searches from the newest message back, so a repeated id gives its latest send. The reference
    // points into the scanner's vector: another send or ClearSent makes it invalid. A missing id
    // throws, which fails the test.
    const Sent& Last(uint8_t id) const {
        const auto& sent = w_.scanner.SentMessages();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->id == id) return *it;
        throw std::runtime_error("not sent");
    }
    // Returns the reason of a receiving error and an empty string when fn completes. Exceptions of
    // other types pass through and fail the test.
    std::string ReceivingFailure(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const Diagnosis::EX_ErrorWhileReceiving& e) {
            return e.GetReason();
        }
        return "";
    }

    // Holds the link factory and the shortened timings for the length of one test; its destruction
    // restores both, so tests may change dgnTiming() without undoing it.
    DiagWorld w_;
    Diagnosis::Bytes bytes_;
};

TEST_F(RequestTest, ReadSendsItemAndElementWithThePasswordAfterTheLevel) {
    // The standard reaction finds an item by the first word of the request, so key 12 answers a
    // read that starts with 00 0C.
    w_.items[12] = B("ID42");
    w_.diagnosis.ReadVqID(bytes_);
    EXPECT_EQ(bytes_, B("ID42"));
    ASSERT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x40}));
    const Sent& read = Last(0x40);
    EXPECT_EQ(read.data, (Bytes{0x00, 0x0C, 0x00, 0x00}));
    EXPECT_EQ(read.extra, B("CUST03"));
    EXPECT_FALSE(read.ackRequired);
    EXPECT_EQ(Last(0x15).data, (Bytes{0x00, 0x03}));
    // The fake only records the wait time and never sleeps; one entry shows that the read set it
    // once.
    EXPECT_EQ(w_.scanner.waitTimes, (std::vector<uint32_t>{5000}));
    EXPECT_TRUE(w_.scanner.Balanced());

    // Level 3's stored password: slot 2 is device element 1; slot 0 asks for element 0xFFFF.
    w_.diagnosis.ReadLevelPassword(2, bytes_);
    // Item 9 is not in the table, so the standard reaction answers with a single zero byte after
    // the echo, which is enough for the read to succeed.
    EXPECT_EQ(Last(0x40).data, (Bytes{0x00, 0x09, 0x00, 0x01}));
    w_.diagnosis.ReadLevelPassword(0, bytes_);
    EXPECT_EQ(Last(0x40).data, (Bytes{0x00, 0x09, 0xFF, 0xFF}));

    // With the level push off only the read goes out.
    w_.diagnosis.DisableLevelPush();
    w_.scanner.ClearSent();
    w_.diagnosis.ReadVqID(bytes_);
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x40}));
}

TEST_F(RequestTest, ReadAnswersThatAreRefused) {
    struct Case {
        const char* what;
        std::function<void(const Sent&, FakeScanner&)> answer;
        std::string reason;
    };
    // Each answer breaks one condition of a valid read: the four echoed bytes must match the
    // request, at least one byte must follow them, and the answer must come before too many other
    // messages.
    const Case cases[] = {
        {"echo only", [](const Sent& s, FakeScanner& f) { f.Push('A', Echo(s)); },
         Diagnosis::kInvalidData},
        {"other element",
         [](const Sent& s, FakeScanner& f) {
             Bytes d = Echo(s, {1});
             // The echo 00 0C 00 00 becomes 00 0C 00 01: the item still matches and only the
             // element differs.
             d[3] ^= 1;
             f.Push('A', d);
         },
         Diagnosis::kInvalidData},
        {"three bytes",
         [](const Sent&, FakeScanner& f) {
             // Too short to hold the item and element words, even though the bytes present match.
             f.Push('A', {0, 12, 0});
         },
         Diagnosis::kInvalidData},
        {"nothing", [](const Sent&, FakeScanner&) {}, Diagnosis::kTimeout},
        {"100 foreign",
         [](const Sent& s, FakeScanner& f) {
             // A correct answer is queued behind the 100 others, yet the read gives up before
             // reaching it. The reason is kNoData, not kTimeout, because messages did arrive.
             f.PushForeign(100);
             f.Push('A', Echo(s, {1}));
         },
         Diagnosis::kNoData},
    };
    for (const auto& c : cases) {
        // The reaction keeps a reference to c. That holds because the read runs within the same
        // pass and the next React call replaces the reaction.
        w_.scanner.React([&](const Sent& s, FakeScanner& f) {
            if (s.id == 0x40) c.answer(s, f);
        });
        EXPECT_EQ(ReceivingFailure([&] { w_.diagnosis.ReadVqID(bytes_); }), c.reason) << c.what;
        EXPECT_TRUE(bytes_.empty()) << c.what;
        EXPECT_TRUE(w_.scanner.Balanced()) << c.what;
    }
    // 99 foreign messages before the answer are handed back and the answer still counts.
    w_.scanner.React([](const Sent& s, FakeScanner& f) {
        if (s.id != 0x40) return;
        f.PushForeign(99);
        f.Push('A', Echo(s, B("X")));
    });
    // The foreign messages of the last refused case were counted too, so the counter restarts
    // here. Exactly 99 then shows that the answer itself is not handed back.
    w_.scanner.handedBack = 0;
    w_.diagnosis.ReadVqID(bytes_);
    EXPECT_EQ(bytes_, B("X"));
    EXPECT_EQ(w_.scanner.handedBack, 99);
}

TEST_F(RequestTest, ReadThatCannotBeSentThrows) {
    // Any send result other than 1 makes the fake record the message but skip the reaction, so no
    // answer is queued. The level message 0x15 still goes through.
    w_.scanner.SetSendResult(0x40, 254);
    try {
        w_.diagnosis.ReadVqID(bytes_);
        FAIL();
    } catch (const Diagnosis::EX_CannotSendCommand& e) {
        EXPECT_NE(e.GetMessage().find("cannot send command 0x40"), std::string::npos);
    }
    // The system lock and the queueing must be released on the throwing path as well.
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(RequestTest, WriteDelayIsZeroDuringReadsOutsideOperationMode2) {
    w_.items[12] = B("X");
    w_.status.DecodeStatus(2 << 2, 0, 0);  // operation mode 2
    w_.diagnosis.ReadVqID(bytes_);
    EXPECT_TRUE(w_.scanner.writeDelays.empty());

    w_.status.DecodeStatus(1 << 2, 0, 0);
    w_.diagnosis.ReadVqID(bytes_);
    // Zero before the exchange, then the link's default, which the fake sets to 40. The earlier
    // read in mode 2 added nothing to this list.
    EXPECT_EQ(w_.scanner.writeDelays, (std::vector<uint32_t>{0, 40}));
    // Also restored after a failed read.
    w_.scanner.writeDelays.clear();
    w_.scanner.React([](const Sent&, FakeScanner&) {});
    EXPECT_THROW(w_.diagnosis.ReadVqID(bytes_), Diagnosis::EX_ErrorWhileReceiving);
    EXPECT_EQ(w_.scanner.writeDelays, (std::vector<uint32_t>{0, 40}));
}

TEST_F(RequestTest, WordsAndLongWords) {
    uint16_t word = 0;
    w_.items[23] = {0xFF, 0xFE};
    w_.diagnosis.ReadMinSFDistance(word);
    // The high byte comes first and the word is unsigned: FF FE is 65534, not -2.
    EXPECT_EQ(word, 65534);
    // One byte too few and one too many: a word answer must have exactly two bytes, and a refused
    // one leaves the caller's variable as it was.
    for (const Bytes& bad : {Bytes{0x01}, Bytes{0x01, 0x02, 0x03}}) {
        w_.items[23] = bad;
        word = 7;
        EXPECT_THROW(w_.diagnosis.ReadMinSFDistance(word), Diagnosis::EX_ErrorWhileReceiving);
        EXPECT_EQ(word, 7);
    }
    int value = 5;
    w_.items[36] = {0x80, 0x00, 0x00, 0x01};
    w_.diagnosis.ReadAdditionalFeature(value);
    // The top bit is set, so the int is negative; the cast compares the bit pattern.
    EXPECT_EQ(static_cast<uint32_t>(value), 0x80000001u);
    w_.items[36] = {0x01, 0x02, 0x03};
    value = 5;
    w_.diagnosis.ReadAdditionalFeature(value);  // other sizes leave the value alone
    EXPECT_EQ(value, 5);

    uint16_t type = 1, version = 2;
    w_.items[30] = {0x00, 0xA3, 0x42, 0x05};
    w_.diagnosis.ReadDeviceType(type, version);
    EXPECT_EQ(type, 0x00A3);
    EXPECT_EQ(version, 0x4205);
    w_.items[30] = {0x00, 0xA3};
    w_.diagnosis.ReadDeviceType(type, version);
    EXPECT_EQ(type, 0x00A3);
}

TEST_F(RequestTest, DurationTexts) {
    struct Case {
        uint32_t minutes;
        const char* text;
    };
    // A year counts as 365 days, or 525600 minutes, without leap days. Units that are zero are
    // left out, unless the whole duration is zero. The largest value, 4294967295 minutes, is 8171
    // years with 289695 minutes left; these are 201 days and 255 minutes, hence 4 hours and 15
    // minutes.
    const Case cases[] = {
        {0, "0 minutes"},
        {1, "1 minute"},
        {61, "1 hour, 1 minute"},
        {1441, "1 day, 1 minute"},
        {525600, "1 year"},
        {2 * 525600 + 1, "2 years, 1 minute"},
        {525600 + 2 * 1440 + 3 * 60 + 4, "1 year, 2 days, 3 hours, 4 minutes"},
        {0xFFFFFFFFu, "8171 years, 201 days, 4 hours, 15 minutes"},
    };
    for (const auto& c : cases) EXPECT_EQ(dgnDurationText(c.minutes), c.text) << c.minutes;

    // The hour counter comes as a long word of minutes; other sizes leave the output alone.
    w_.items[6] = {0x00, 0x00, 0x05, 0xA1};
    // 0x05A1 is 1441 minutes, one day and one minute. The output receives the finished text, not
    // the four raw bytes.
    w_.diagnosis.ReadHourCounter(bytes_);
    EXPECT_EQ(std::string(bytes_.begin(), bytes_.end()), "1 day, 1 minute");
    for (const Bytes& bad : {Bytes{0, 0, 1}, Bytes{0, 0, 0, 0, 1}}) {
        w_.items[6] = bad;
        bytes_ = B("old");
        w_.diagnosis.ReadHourCounter(bytes_);
        EXPECT_EQ(bytes_, B("old"));
    }
}

TEST_F(RequestTest, DustToleranceZones) {
    Diagnosis::DustToleranceZones zones, kept;
    // A count word comes first, then three words per zone: 1000, 50, 100. The second and third are
    // in the opposite order to the constructor's arguments, hence (1000, 100, 50) below.
    w_.items[29] = {0x00, 0x01, 0x03, 0xE8, 0x00, 0x32, 0x00, 0x64};
    w_.diagnosis.ReadDustToleranceZones(zones);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones.front(), Diagnosis::DustToleranceZoneItem(1000, 100, 50));
    // The diagnosis object keeps its own copy of the last zones read and returns it without a new
    // exchange.
    w_.diagnosis.GetDustToleranceZones(kept);
    EXPECT_EQ(kept, zones);

    // Failures leave both lists as they were.
    Bytes count2(13, 0);
    // Two zones need 2 + 2 * 6 = 14 bytes; with 13 the last one is a byte short.
    count2[1] = 2;
    const Bytes shortCount = {0x2A, 0xAB};  // 10923 zones: 6 * N + 2 wraps in 16 bits
    for (const Bytes& bad : {Bytes{0x01}, count2, shortCount}) {
        w_.items[29] = bad;
        EXPECT_THROW(w_.diagnosis.ReadDustToleranceZones(zones), Diagnosis::EX_ErrorWhileReceiving);
        EXPECT_EQ(zones.size(), 1u);
        w_.diagnosis.GetDustToleranceZones(kept);
        EXPECT_EQ(kept.size(), 1u);
    }
    // A count of zero is a valid answer, not a failure, so it empties both the caller's list and
    // the kept one.
    w_.items[29] = {0x00, 0x00};
    w_.diagnosis.ReadDustToleranceZones(zones);
    EXPECT_TRUE(zones.empty());
    w_.diagnosis.GetDustToleranceZones(kept);
    EXPECT_TRUE(kept.empty());
}

TEST(DustToleranceTest, ZonesAreWalkedWithARunningStart) {
    using Z = Diagnosis::DustToleranceZoneItem;
    const Diagnosis::DustToleranceZones two = {Z(1000, 11, 10), Z(2000, 21, 20)};
    // The flag picks the tolerance: true gives the zone's second value, false its third.
    EXPECT_EQ(Diagnosis::FindDustTolerance(0, two, true), 11);
    EXPECT_EQ(Diagnosis::FindDustTolerance(1000, two, false), 10);
    // A zone's upper end belongs to it: 1000 is still in the first zone, 1001 is in the second.
    // Past the last end the result is -1.
    EXPECT_EQ(Diagnosis::FindDustTolerance(1001, two, true), 21);
    EXPECT_EQ(Diagnosis::FindDustTolerance(2000, two, false), 20);
    EXPECT_EQ(Diagnosis::FindDustTolerance(2001, two, true), -1);
    const Diagnosis::DustToleranceZones three = {Z(1000, 1, 1), Z(2000, 2, 2), Z(5000, 3, 3)};
    // These results fit a start that adds up the first values of the zones passed, while each
    // zone's own first value is its end. The third zone then starts at 1000 + 2000 = 3000 and ends
    // at 5000, so 2500 falls in the gap after the second zone's end at 2000, and 4000 is inside.
    EXPECT_EQ(Diagnosis::FindDustTolerance(2500, three, true), -1);
    EXPECT_EQ(Diagnosis::FindDustTolerance(4000, three, true), 3);
    EXPECT_EQ(Diagnosis::FindDustTolerance(0, {}, true), -1);
}

// --- writes -----------------------------------------------------------------------------------

TEST_F(RequestTest, WriteRunsInsideConfigurationModeAndCarriesTheWordsOfItsCode) {
    w_.diagnosis.DisableLevelPush();
    struct Case {
        std::function<Diagnosis::Bytes()> write;
        Bytes data;
    };
    // Each request starts with the write's code and a second word, then any payload. The second
    // word is the element for a level password (slot 2 is element 1) but the value itself for the
    // table offset. Serial numbers are filled with blanks to 15 characters, passwords with zero
    // bytes to 8, and 65538 goes out as the words 1 and 2.
    const Case cases[] = {
        {[&] { return w_.diagnosis.SetSerialNumber("AB"); },
         Bytes{0, 102, 0, 0, 'A', 'B', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
               ' '}},
        {[&] { return w_.diagnosis.SetSerialNumber("12345678901234567890"); },
         [] {
             Bytes d = {0, 102, 0, 0};
             // Twenty characters are given, but only the first 15 are sent.
             for (char c : std::string("123456789012345")) d.push_back(c);
             return d;
         }()},
        {[&] { return w_.diagnosis.SetLevelPassword(2, "AB"); },
         Bytes{0, 105, 0, 1, 'A', 'B', 0, 0, 0, 0, 0, 0}},
        {[&] { return w_.diagnosis.SetDeviceType(0x00A3, 0x4205); },
         Bytes{0, 107, 0, 0, 0x00, 0xA3, 0x42, 0x05}},
        {[&] { return w_.diagnosis.SetAutoRebootType(0x8787); }, Bytes{0, 108, 0, 0, 0x87, 0x87}},
        {[&] { return w_.diagnosis.SetAdditionalFeature(65538); },
         Bytes{0, 109, 0, 0, 0x00, 0x01, 0x00, 0x02}},
        {[&] { return w_.diagnosis.SetHvTableOffset(7); }, Bytes{0, 110, 0, 7}},
        {[&] { return w_.diagnosis.ResetHourCounter(); }, Bytes{0, 104, 0, 0}},
    };
    for (const auto& c : cases) {
        // Without this the id list below would also hold the messages of the earlier cases.
        w_.scanner.ClearSent();
        // The standard reaction answers a write with its bare echo, so nothing is left to return.
        EXPECT_TRUE(c.write().empty());
        ASSERT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x11, 0x42, 0x12}));
        EXPECT_EQ(Last(0x42).data, c.data);
        EXPECT_EQ(Last(0x42).extra, B("CUST03"));
        EXPECT_TRUE(Last(0x11).ackRequired);
        EXPECT_TRUE(Last(0x12).ackRequired);
        EXPECT_EQ(Last(0x12).extra, B("CUST03"));
    }
    EXPECT_TRUE(w_.scanner.Balanced());
    // In configuration mode bytes go out back to back; the default delay comes back after.
    EXPECT_EQ(w_.scanner.writeDelays.front(), 0u);
    EXPECT_EQ(w_.scanner.writeDelays.back(), 40u);

    w_.scanner.ClearSent();
    // Unlike the read of slot 0, which asks for element 0xFFFF, the write of slot 0 sends nothing
    // and returns an empty result, without even entering configuration mode.
    EXPECT_TRUE(w_.diagnosis.SetLevelPassword(0, "AB").empty());
    EXPECT_TRUE(w_.scanner.SentMessages().empty());
}

TEST_F(RequestTest, WriteAnswerBeyondTheEchoIsTheResult) {
    w_.scanner.React([](const Sent& s, FakeScanner& f) {
        if (s.id == 0x11) f.Push(0x11, {});
        // The answer has 4 + 98 bytes; the write strips the echoed four and returns the other 98.
        if (s.id == 0x42) f.Push('A', Echo(s, Bytes(98, 0x11)));
    });
    EXPECT_EQ(w_.diagnosis.AdjustWindowsSupervision().size(), 98u);
}

TEST_F(RequestTest, SinglePasswordWrite) {
    w_.diagnosis.SetPWWithSPW("SPW12345", "abc");
    // After code 106 come two fields of eight bytes: the first password as given, then the new one
    // in capitals and filled with zeros, so abc is sent as ABC and five zero bytes.
    const Bytes expected = {0,   106, 0,   0,   'S', 'P', 'W', '1', '2', '3',
                            '4', '5', 'A', 'B', 'C', 0,   0,   0,   0,   0};
    EXPECT_EQ(Last(0x42).data, expected);
    w_.scanner.ClearSent();
    // Seven and nine characters: the first password must have exactly eight. The check comes
    // before any exchange, so not even the level message is sent.
    for (const char* spw : {"SPW1234", "SPW123456"})
        EXPECT_THROW(w_.diagnosis.SetPWWithSPW(spw, "ABC"), std::runtime_error);
    EXPECT_TRUE(w_.scanner.SentMessages().empty());
}

TEST_F(RequestTest, FailedWriteStillEndsConfigurationMode) {
    w_.scanner.React([](const Sent& s, FakeScanner& f) {
        if (s.id == 0x11) f.Push(0x11, {});
    });
    EXPECT_EQ(ReceivingFailure([&] { w_.diagnosis.SetSerialNumber("X"); }), Diagnosis::kTimeout);
    // The write got no answer, but 0x12 is still the last message; otherwise the scanner would
    // stay in configuration mode.
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x12);
    EXPECT_TRUE(w_.scanner.Balanced());

    // Echo of a write: exactly four bytes are a success, another code a failure.
    w_.scanner.React([](const Sent& s, FakeScanner& f) {
        if (s.id == 0x11) f.Push(0x11, {});
        // Right length, wrong code: 99 instead of the 102 of the serial number write.
        if (s.id == 0x42) f.Push('A', {0, 99, 0, 0});
    });
    EXPECT_EQ(ReceivingFailure([&] { w_.diagnosis.SetSerialNumber("X"); }),
              Diagnosis::kInvalidData);

    // An echo that names no write is the scanner's refusal: told apart from a broken answer,
    // and configuration mode is still ended.
    w_.scanner.ClearSent();
    w_.scanner.React([](const Sent& s, FakeScanner& f) {
        if (s.id == 0x11) f.Push(0x11, {});
        if (s.id == 0x42) f.Push('A', {0, 0, 0, 0});
    });
    // A refusal has an exception type of its own here, and the next line sees it as a receiving
    // error with the reason kRefused.
    EXPECT_THROW(w_.diagnosis.SetPWWithSPW("SPW12345", "NEW123"), Diagnosis::EX_WriteRefused);
    EXPECT_EQ(ReceivingFailure([&] { w_.diagnosis.SetSerialNumber("X"); }), Diagnosis::kRefused);
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x12);
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(RequestTest, WriteWithoutConfigurationModeSendsNothing) {
    w_.scanner.React([](const Sent&, FakeScanner&) {});  // 0x11 not confirmed
    EXPECT_THROW(w_.diagnosis.SetSerialNumber("X"), Diagnosis::EX_CannotSwitchVQ4ToConfigMode);
    // The level goes out before configuration mode is requested. With 0x11 unconfirmed, neither
    // the write nor the closing 0x12 follows.
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x11}));
    w_.scanner.ClearSent();
    w_.scanner.SetSendResult(0x11, 255);
    // An undeliverable 0x11 gives a write the same exception as an unconfirmed one, although
    // SwitchToConfigMode called directly reports the two differently.
    EXPECT_THROW(w_.diagnosis.SetSerialNumber("X"), Diagnosis::EX_CannotSwitchVQ4ToConfigMode);
    EXPECT_TRUE(w_.scanner.Balanced());

    // A scanner that does not take 0x12 after the write.
    w_.scanner.SetSendResult(0x11, 1);
    w_.scanner.SetSendResult(0x12, 254);
    w_.scanner.React(StandardScanner(&w_.items));
    // The write itself was confirmed, yet the call still throws, since the scanner may not have
    // left configuration mode.
    EXPECT_THROW(w_.diagnosis.SetSerialNumber("X"), Diagnosis::EX_CannotEndVQ4ConfigMode);
}

TEST_F(RequestTest, ConfigurationModeSwitchToleratesAHundredForeignMessages) {
    // The confirmation may be the 101st message but not the 102nd. This is one more than a read
    // allows, where 100 foreign messages are already too many.
    for (int foreign : {100, 101}) {
        w_.scanner.React([foreign](const Sent& s, FakeScanner& f) {
            if (s.id != 0x11) return;
            f.PushForeign(foreign);
            f.Push(0x11, {});
        });
        w_.scanner.writeDelays.clear();
        EXPECT_EQ(DgnVQ4Manager::SwitchToConfigMode(), foreign == 100 ? 0 : -1) << foreign;
        // The write delay changes only once the switch is confirmed; a failed switch leaves it
        // alone, so there is nothing to restore.
        EXPECT_EQ(w_.scanner.writeDelays.size(), foreign == 100 ? 1u : 0u);
    }
    w_.scanner.SetSendResult(0x11, 254);
    // A failed send throws, while a missing confirmation returns -1, so callers must handle both.
    EXPECT_THROW(DgnVQ4Manager::SwitchToConfigMode(), DgnVQ4Manager::EX_CannotSendCommand);
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(RequestTest, StandardConfiguration) {
    w_.diagnosis.DisableLevelPush();
    // The standard reaction queues nothing for 0x38, so success rests on the acknowledged send
    // alone, which is given a long wait of 10000 ms.
    EXPECT_TRUE(w_.diagnosis.SetStandardConfig().empty());
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x11, 0x38, 0x12}));
    EXPECT_TRUE(Last(0x38).ackRequired);
    EXPECT_EQ(Last(0x38).ackWaitMs, 10000u);
    EXPECT_EQ(Last(0x38).extra, B("CUST03"));
    w_.scanner.ClearSent();
    w_.scanner.SetSendResult(0x38, 255);
    EXPECT_THROW(w_.diagnosis.SetStandardConfig(), Diagnosis::EX_CannotSendCommand);
    // The failed command does not skip the 0x12 that ends configuration mode.
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x11, 0x38, 0x12}));
}

// --- other commands ---------------------------------------------------------------------------

TEST_F(RequestTest, ResetSendsBothConfigurationMessagesAndReportsWhenItCannot) {
    w_.scanner.React([](const Sent&, FakeScanner&) {});  // 0x11 not confirmed
    // The reset goes on to 0x12 even though 0x11 is never confirmed; only a failed send stops it
    // with an exception.
    w_.diagnosis.ResetScanner();
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x11, 0x12}));  // no level push
    EXPECT_EQ(MscProgress::GetDone(), 2u);

    // No scanner on the line: the reset says so, and the progress still ends.
    w_.scanner.SetSendResult(0x11, 254);
    EXPECT_THROW(w_.diagnosis.ResetScanner(), DgnVQ4Manager::EX_CannotSendCommand);
    EXPECT_EQ(MscProgress::GetDone(), 2u);
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(RequestTest, EndOfConfigurationModeWaitsForTheScannerToRestart) {
    // Three and four steps replace the two of the fast timing. The pause between steps stays zero,
    // so even a wait that runs through all of them takes no real time.
    dgnTiming().restartDropPolls = 3;
    dgnTiming().restartReturnPolls = 4;
    // Connected throughout: the drop never comes; the return wait ends at once.
    w_.status.OnConnect();
    DgnVQ4Manager::EndConfigMode();
    // Not connected throughout: every return step is waited.
    w_.status.OnDisconnect();
    DgnVQ4Manager::EndConfigMode();
    // Both calls return normally with one 0x12 each: running out of steps ends the wait without an
    // error.
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x12, 0x12}));
    EXPECT_EQ(w_.scanner.writeDelays, (std::vector<uint32_t>{40, 40}));
}

TEST_F(RequestTest, LookUpTable) {
    w_.diagnosis.LookUpTableStart();
    // The stop answers below must repeat this word 00 07 to count.
    EXPECT_EQ(Last(0x65).data, (Bytes{0x00, 0x07}));
    EXPECT_TRUE(Last(0x65).ackRequired);

    struct Case {
        std::function<void(FakeScanner&)> answer;
        int result;
    };
    // The stop gives 0 when the word after 00 07 is 1 and -10 when it is another value. It gives
    // -20 when no usable answer is found: another first word, fewer than four bytes, nothing at
    // all, or too many foreign messages first.
    const Case cases[] = {
        {[](FakeScanner& f) {
             f.Push(0x66, {0x00, 0x07, 0x00, 0x01});
         },
         0},
        {[](FakeScanner& f) {
             f.Push(0x66, {0x00, 0x07, 0x00, 0x02});
         },
         -10},
        {[](FakeScanner& f) {
             f.Push(0x66, {0x00, 0x08, 0x00, 0x01});
         },
         -20},
        {[](FakeScanner& f) {
             f.Push(0x66, {0x00, 0x07, 0x00});
         },
         -20},
        {[](FakeScanner&) {}, -20},
        {[](FakeScanner& f) {
             // The answer is the tenth message and is still read; with ten foreign messages in
             // front, as in the last case, it is the eleventh and is not reached.
             f.PushForeign(9);
             f.Push(0x66, {0x00, 0x07, 0x00, 0x01});
         },
         0},
        {[](FakeScanner& f) {
             f.PushForeign(10);
             f.Push(0x66, {0x00, 0x07, 0x00, 0x01});
         },
         -20},
    };
    for (const auto& c : cases) {
        w_.scanner.React([&](const Sent& s, FakeScanner& f) {
            if (s.id == 0x66) c.answer(f);
        });
        EXPECT_EQ(w_.diagnosis.LookUpTableStop(), c.result);
        EXPECT_TRUE(w_.scanner.Balanced());
    }
    w_.scanner.SetSendResult(0x66, 255);
    // A stop that cannot be sent is reported through the same -20 as a missing answer, whereas the
    // start throws.
    EXPECT_EQ(w_.diagnosis.LookUpTableStop(), -20);
    w_.scanner.SetSendResult(0x65, 255);
    EXPECT_THROW(w_.diagnosis.LookUpTableStart(), Diagnosis::EX_CannotSendCommand);
}

TEST_F(RequestTest, OutputParameterAndBaudrateCarryNoPassword) {
    w_.diagnosis.SetOutputParameter(0, 528, 1);
    // Three words, high byte first; 528 is 0x0210.
    EXPECT_EQ(Last(0x1A).data, (Bytes{0x00, 0x00, 0x02, 0x10, 0x00, 0x01}));
    EXPECT_TRUE(Last(0x1A).extra.empty());
    EXPECT_FALSE(Last(0x1A).ackRequired);
    w_.diagnosis.SetBaudrate(0x1234);
    EXPECT_EQ(Last(0x19).data, (Bytes{0x12, 0x34}));
    EXPECT_TRUE(Last(0x19).extra.empty());
    // Zero counts as not delivered, just as 254 and 255 do in the tests above.
    w_.scanner.SetSendResult(0x19, 0);
    EXPECT_THROW(w_.diagnosis.SetBaudrate(1), Diagnosis::EX_CannotSendCommand);
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(RequestTest, PasswordFieldHoldsAtMostEightCharacters) {
    w_.Enter(5, "LONGPASSWORD");
    w_.items[12] = B("X");
    w_.diagnosis.ReadVqID(bytes_);
    // The twelve characters are cut to the first eight, in the read as well as in the level
    // message before it.
    EXPECT_EQ(Last(0x40).extra, B("LONGPASS"));
    EXPECT_EQ(Last(0x15).extra, B("LONGPASS"));
}

}  // namespace
