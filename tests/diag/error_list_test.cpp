// The scanner's error list: reading, records, texts, the list text and clearing.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "diag_test_util.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis/err_vq4_error_list_manager.h"

namespace {

using namespace diagtest;

// Builds one record as the scanner sends it: three 16-bit values, high byte first, in the order
// number, parameter, function. Record(5, 7, 2) gives 00 05 00 07 00 02. DgnVQ4ErrorItem takes the
// same values in another order: function, number, parameter.
Bytes Record(uint16_t number, uint16_t parameter, uint16_t function) {
    return {static_cast<uint8_t>(number >> 8),    static_cast<uint8_t>(number),
            static_cast<uint8_t>(parameter >> 8), static_cast<uint8_t>(parameter),
            static_cast<uint8_t>(function >> 8),  static_cast<uint8_t>(function)};
}

// The count is written as given and not taken from the records, so a caller must keep the two in
// step.
Bytes List(uint16_t count, const std::vector<Bytes>& records) {
    Bytes data = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (const auto& r : records) data.insert(data.end(), r.begin(), r.end());
    return data;
}

class ErrorListTest : public testing::Test {
  protected:
    void SetUp() override {
        w_.Enter(1, "");
        // Only the pair function 2, number 5 gets a text identifier; EntryTexts relies on number 6
        // having none.
        texts_.AddText(2, 5, "vq4_err_f2_n5");
    }
    // The scanner answers the list request with this message.
    void Answer(uint8_t id, const Bytes& data) {
        // The reaction runs after Answer has returned, so it holds copies of id and data. Both
        // list requests get the same message, which lets a test pair either request with either
        // answer.
        w_.scanner.React([id, data](const Sent& s, FakeScanner& f) {
            if (s.id == 0x50 || s.id == 0x55) f.Push(id, data);
            // Clearing in operation mode 2 goes on to 0x52 only once the 0x11 has been answered.
            if (s.id == 0x11) f.Push(0x11, {});
        });
    }
    std::string Text() {
        std::ostringstream os;
        list_.WriteToStream(os);
        return os.str();
    }

    DiagWorld w_;
    // Only one such manager can exist at a time, so a test on this fixture must not create a
    // second one.
    ErrVQ4ErrorListManager texts_{""};
    DgnVQ4ErrorList list_;
};

TEST_F(ErrorListTest, RecordsOfTheAnswerBecomeTheEntries) {
    Answer('Q', List(3, {Record(5, 7, 2), Record(1, 0, 9), Record(65535, 1, 3)}));
    EXPECT_EQ(list_.ReadFromDevice(), 0);
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x50}));
    EXPECT_TRUE(w_.scanner.SentMessages().back().ackRequired);
    ASSERT_EQ(list_.GetCount(), 3);
    EXPECT_EQ(list_.GetTotal(), 3);
    EXPECT_EQ(list_.At(0).GetNumber(), 5);
    EXPECT_EQ(list_.At(0).GetParameter(), 7);
    EXPECT_EQ(list_.At(0).GetFunction(), 2);
    // 65535 fills both bytes, so a lost high byte or a signed reading would show here.
    EXPECT_EQ(list_.At(2).GetNumber(), 65535);
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(ErrorListTest, AtMostEightEntriesAndTheReportedTotal) {
    std::vector<Bytes> records;
    for (uint16_t i = 0; i < 12; ++i) records.push_back(Record(i, 0, 1));
    Answer('Q', List(12, records));
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    // The entries stop at eight, index 0 to 7, while the total keeps the 12 the scanner reported.
    EXPECT_EQ(list_.GetCount(), 8);
    EXPECT_EQ(list_.GetTotal(), 12);
    const std::string text = Text();
    EXPECT_EQ(text.rfind("total number: 12\n\n  0: ", 0), 0u);
    EXPECT_NE(text.find("\n  7: "), std::string::npos);
    EXPECT_EQ(text.find("\n  8: "), std::string::npos);
}

TEST_F(ErrorListTest, ShortRecordsReadAsZero) {
    // After the count of 2, the bytes 00 05 are the first number and the last 00 is half a
    // parameter. The announced count decides how many entries result, and missing bytes become
    // zeros.
    Answer('Q', {0x00, 0x02, 0x00, 0x05, 0x00});  // the second record is missing
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    ASSERT_EQ(list_.GetCount(), 2);
    EXPECT_EQ(list_.At(0).GetNumber(), 5);
    EXPECT_EQ(list_.At(0).GetParameter(), 0);
    EXPECT_EQ(list_.At(1).GetNumber(), 0);
}

TEST_F(ErrorListTest, NoAnswerKeepsTheListAndAZeroCountEmptiesIt) {
    Answer('Q', List(1, {Record(5, 7, 2)}));
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    struct Case {
        const char* what;
        std::function<void(const Sent&, FakeScanner&)> answer;
    };
    // In each case the request is sent but brings no usable answer, so the entry read before must
    // survive. The 150 foreign messages exceed the limit at which the read gives up.
    const Case cases[] = {
        {"silence", [](const Sent&, FakeScanner&) {}},
        {"no data", [](const Sent&, FakeScanner& f) { f.Push('Q', {}); }},
        {"only foreign messages", [](const Sent&, FakeScanner& f) { f.PushForeign(150); }},
    };
    for (const auto& c : cases) {
        w_.scanner.React(c.answer);
        EXPECT_EQ(list_.ReadFromDevice(), -1) << c.what;
        EXPECT_EQ(list_.GetCount(), 1) << c.what;
    }
    EXPECT_EQ(w_.scanner.handedBack, 100);  // the foreign messages end the read at 100
    // Read throws where ReadFromDevice turns the same missing answer into -1. It comes after the
    // count above because it meets the foreign messages again.
    EXPECT_THROW(list_.Read(), DgnVQ4ErrorList::EX_NoAnswer);

    // A count of zero is a valid answer, unlike no data at all: it succeeds, empties the list and
    // leaves not even a total line in the text.
    Answer('Q', List(0, {}));
    EXPECT_EQ(list_.ReadFromDevice(), 0);
    EXPECT_EQ(list_.GetCount(), 0);
    EXPECT_EQ(Text(), "");
}

TEST_F(ErrorListTest, TimeStampsOnlyFromFirmware7AndEitherAnswerIsTaken) {
    list_.SetWithTimestamp(1);
    // The version outweighs the wish for time stamps: below 7 the plain request 0x50 is sent.
    w_.status.MemorizeFwVersion("6.3");
    Answer('Q', List(1, {Record(5, 7, 2)}));
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x50);

    w_.status.MemorizeFwVersion("V7");
    Bytes v = List(1, {Record(5, 7, 2)});
    // The time stamp follows the six record bytes as four more, high byte first: 0x05A1 is 5 * 256
    // + 161 = 1441 minutes.
    for (uint8_t b : {0x00, 0x00, 0x05, 0xA1}) v.push_back(b);
    Answer('V', v);
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x55);
    EXPECT_EQ(list_.At(0).GetTime(), 1441u);

    // Unknown firmware version: no time stamps.
    w_.status.MemorizeFwVersion("none");
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x50);
    EXPECT_EQ(list_.At(0).GetTime(), 1441u);  // the 'V' answer was taken all the same
}

TEST_F(ErrorListTest, EntryTexts) {
    ScopedLanguage language(
        "{ \"VQ4_ERROR_MESSAGES\" \"M\"\n"
        "  \"vq4_err_f2_n5\" \"Laser power too low\" \"\" 0\n"
        "  \"vq4_error_default\" \"Unknown message\" \"\" 0\n}\n"
        "{ \"ERROR_LIST_DIALOG\" \"E\"\n"
        "  \"function\" \"F\" \"\" 0\n  \"number\" \"N\" \"\" 0\n"
        "  \"parameter\" \"P\" \"\" 0\n}\n");
    const DgnVQ4ErrorItem known(2, 5, 7);
    EXPECT_EQ(known.GetText(), " Laser power too low [F2N5P7] ");
    EXPECT_EQ(known.GetReportText(), "Laser power too low [F: 2; N: 5; P: 7] ");
    // Number 6 has no identifier, so the text of vq4_error_default is used. 1441 minutes are 1440
    // for the day and 1 more.
    const DgnVQ4ErrorItem unknown(2, 6, 0, 1441);
    EXPECT_EQ(unknown.GetText(), " Unknown message [F2N6P0]   <1 day, 1 minute> ");
    // 525600 is 365 * 24 * 60, exactly one year; parts that are zero are left out.
    const DgnVQ4ErrorItem year(1, 1, 1, 525600);
    EXPECT_NE(year.GetReportText().find("  <1 year> "), std::string::npos);
    std::ostringstream os;
    os << known;
    EXPECT_EQ(os.str(), known.GetReportText());
}

// Runs without the fixture, whose texts_ would be the very manager that has to be absent here.
TEST(ErrorItemTextTest, WithoutErrorTextManagerTheDisplayTextIsOneBlank) {
    EXPECT_EQ(DgnVQ4ErrorItem(2, 5, 7).GetText(), " ");
    EXPECT_EQ(DgnVQ4ErrorItem(2, 5, 7).GetReportText(), "");
}

TEST_F(ErrorListTest, IteratorHoldsTheLockAndAnEmptyListRefusesNext) {
    {
        // With no next entry, Next falls back to the last index. For an empty list that is 0 - 1,
        // which is 65535 in 16 bits, and it is refused.
        DgnVQ4ErrorList::Iterator it(list_);
        EXPECT_FALSE(it.HasNext());
        DgnVQ4ErrorItem item;
        try {
            it.Next(item);
            FAIL();
        } catch (const DgnErrorListExceptions::EX_InvalidIndex& e) {
            EXPECT_NE(e.GetMessage().find("invalid index 65535 while accessing error-list"),
                      std::string::npos);
        }
    }
    Answer('Q', List(2, {Record(1, 0, 1), Record(2, 0, 1)}));
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    std::atomic<bool> cleared{false};
    // Declared outside the block because the thread can be joined only after the iterator has
    // released the lock; a join inside would wait forever.
    std::thread clearer;
    {
        DgnVQ4ErrorList::Iterator it(list_);
        DgnVQ4ErrorItem item;
        clearer = std::thread([&] {
            list_.Clear();  // waits for the iterator
            cleared = true;
        });
        // Gives the other thread time to reach Clear, so that the check below finds it waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(cleared);
        ASSERT_TRUE(it.HasNext());
        it.Next(item);
        EXPECT_EQ(item.GetNumber(), 1);
        it.Next(item);
        EXPECT_EQ(item.GetNumber(), 2);
        EXPECT_FALSE(it.HasNext());
        it.Next(item);  // no next entry: the last one again
        EXPECT_EQ(item.GetNumber(), 2);
    }
    clearer.join();
    EXPECT_TRUE(cleared);
    EXPECT_THROW(list_.At(0), DgnErrorListExceptions::EX_InvalidIndex);
}

TEST_F(ErrorListTest, ClearingGoesThroughConfigurationModeOnlyInOperationMode2) {
    Answer('Q', List(1, {Record(5, 7, 2)}));
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    // The operation mode starts at bit 2 of the first status byte, so mode 2 is sent as 8 and mode
    // 3 below as 12.
    w_.status.DecodeStatus(2 << 2, 0, 0);
    w_.scanner.ClearSent();
    EXPECT_EQ(list_.ClearOnDevice(), 0);
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x11, 0x52, 0x12}));
    EXPECT_EQ(list_.GetCount(), 0);

    // The first clearing emptied the list, so it is filled again before mode 3 is tried.
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    w_.status.DecodeStatus(3 << 2, 0, 0);
    w_.scanner.ClearSent();
    EXPECT_EQ(list_.ClearOnDevice(), 0);
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x52}));
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(ErrorListTest, ClearingThatTheScannerRefuses) {
    Answer('Q', List(1, {Record(5, 7, 2)}));
    ASSERT_EQ(list_.ReadFromDevice(), 0);
    w_.status.DecodeStatus(2 << 2, 0, 0);
    // The 0x11 is sent but never answered, so clearing stops there with -1: neither 0x52 nor 0x12
    // follows, and the entry stays.
    w_.scanner.React([](const Sent&, FakeScanner&) {});  // no configuration mode
    EXPECT_EQ(list_.ClearOnDevice(), -1);
    EXPECT_EQ(list_.GetCount(), 1);
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x11);

    // Now the 0x11 is answered and the refusal hits the 0x52 itself. That failure is thrown, not
    // returned, and the entries are kept because the scanner did not take the command.
    w_.scanner.React(StandardScanner(&w_.items));
    w_.scanner.SetSendResult(0x52, 255);
    EXPECT_THROW(list_.ClearOnDevice(), DgnVQ4ErrorList::EX_CannotSendCommand);
    EXPECT_EQ(w_.scanner.SentIds().back(), 0x12);  // configuration mode ended all the same
    EXPECT_EQ(list_.GetCount(), 1);
    EXPECT_TRUE(w_.scanner.Balanced());
}

TEST_F(ErrorListTest, RequestThatCannotBeSent) {
    // A request that fails to send leaves ReadFromDevice as an exception, while a sent request
    // without an answer returns -1.
    w_.scanner.SetSendResult(0x50, 254);
    try {
        list_.ReadFromDevice();
        FAIL();
    } catch (const DgnVQ4ErrorList::EX_CannotSendCommand& e) {
        EXPECT_NE(e.GetMessage().find("cannot send command 0x50"), std::string::npos);
    }
    EXPECT_TRUE(w_.scanner.Balanced());
}

}  // namespace
