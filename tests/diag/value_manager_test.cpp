// The diagnosis value manager: its tables, range check, read dispatch with the value formats,
// write dispatch and the text report.
#include <gtest/gtest.h>

#include <sstream>

#include "diag_test_util.h"
#include "diagnosis/dgn_value_formats.h"
#include "foundation/msc_progress.h"

namespace {

using namespace diagtest;

// Built from the byte range and not from a C string, so zeros inside the data stay visible to the
// comparison.
std::string S(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Writes each word with its high byte first, as the scanner does: 1600 is 0x0640 and becomes 06
// 40.
Bytes Words(std::initializer_list<uint16_t> words) {
    Bytes out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w >> 8));
        out.push_back(static_cast<uint8_t>(w));
    }
    return out;
}

class ValueManagerTest : public testing::Test {
  protected:
    void SetUp() override { w_.Enter(3, "CUST03"); }
    std::string Read(uint16_t id, uint16_t element = 0) {
        return S(w_.manager.ReadValue(id, element));
    }
    std::vector<Bytes> Writes() const {
        std::vector<Bytes> out;
        for (const auto& s : w_.scanner.SentMessages())
            if (s.id == 0x42) out.push_back(s.data);
        return out;
    }
    DiagWorld w_;
};

TEST_F(ValueManagerTest, TablesInTheirOrder) {
    // The position in the table matters as well as the count, because the report prints its lines
    // in this order and the report test indexes them.
    EXPECT_EQ(w_.manager.GetNumberOfValues(), 41);
    EXPECT_EQ(w_.manager.GetValues().front().GetName(), "softwareVersion");
    EXPECT_EQ(w_.manager.GetValues().front().GetID(), 16);
    EXPECT_EQ(w_.manager.GetValues().back().GetName(), "cpuBoardDiag");
    EXPECT_EQ(w_.manager.GetNumberOfActions(), 9u);
    std::vector<uint16_t> actionIds;
    for (const auto& a : w_.manager.GetActions()) {
        actionIds.push_back(a.GetID());
        EXPECT_EQ(a.GetNumberOfElements(), 0);
        EXPECT_EQ(a.GetKind(), 1);
    }
    EXPECT_EQ(actionIds, (std::vector<uint16_t>{5, 3, 4, 7, 13, 32, 34, 40, 44}));
}

TEST_F(ValueManagerTest, LookUpByNameIsExactAndSkipsActions) {
    EXPECT_EQ(w_.manager.GetValueId("vqID"), 12);
    try {
        w_.manager.GetValueId("vqid");
        // Reached only if no exception came; without it a missing exception would pass unnoticed.
        FAIL();
    } catch (const DgnManager::EX_CannotFindDiagnosisValue& e) {
        EXPECT_EQ(e.GetMessage(),
                  "<DgnManager::EX_CannotFindDiagnosisValue> cannot find a diagnosis value with "
                  "the name vqid");
    }
    // setDeviceType names an action, and actions are not found through the lookup for values.
    EXPECT_THROW(w_.manager.GetValueId("setDeviceType"), DgnManager::EX_CannotFindDiagnosisValue);
}

TEST_F(ValueManagerTest, RangeCheckAndInvalidIds) {
    try {
        w_.manager.ReadValue(12, 1);
        FAIL();
    } catch (const DgnManager::EX_InvalidDiagnosisValue& e) {
        EXPECT_NE(e.GetMessage().find("cannot access the diagnosis value with the id 12 and the "
                                      "element-number 1"),
                  std::string::npos);
    }
    // 44 belongs to an action and is valid for writing, but it cannot be read, so it is refused
    // like an unknown id.
    for (uint16_t id : {0, 14, 44, 52, 1000}) {
        try {
            w_.manager.ReadValue(id, 0);
            FAIL() << id;
        } catch (const DgnManager::EX_InvalidDiagnosisID& e) {
            EXPECT_NE(
                e.GetMessage().find("the given diagnosis-id " + std::to_string(id) + " is invalid"),
                std::string::npos);
        }
    }
    w_.scanner.ClearSent();
    // These ids are accepted but have nothing to read: the text is empty and no message goes out.
    for (uint16_t id : {5, 6, 13}) EXPECT_EQ(Read(id), "");
    EXPECT_TRUE(w_.scanner.SentMessages().empty());

    // Id 9 (a level's password) has no entry, so its element passes: slot 2 is element 1.
    w_.scanner.React([](const Sent& s, FakeScanner& f) {
        // The second word of the request is the element. The script answers element 1 with one
        // password and any other element with the second, which shows that the slot passed to Read
        // is lowered by one.
        if (s.id == 0x40) f.Push('A', Echo(s, B(Word(s.data, 2) == 1 ? "CUST03" : "MAINT2")));
    });
    EXPECT_EQ(Read(9, 2), "CUST03");
    EXPECT_EQ(Read(9, 1), "MAINT2");
}

TEST_F(ValueManagerTest, ValueFormatsByIdentifier) {
    // The id of a value and the item asked for on the wire are different numbers: id 16 reads item
    // 7, and ids 32 and 33 share item 30.
    struct Case {
        uint16_t id;
        uint16_t item;
        Bytes datum;
        std::string text;
    };
    // Values behind some of the texts: 0x1234 is 4660; for id 15 the two distances are divided by
    // 32, so 1600 gives 50 mm and 800 gives 25 mm, while the amplitudes stay as they are. For id
    // 21 the same word 0xFFFE is signed as an offset (-2) and unsigned as a distance (65534). Id
    // 17 needs exactly four words, and three or five give an empty text. In a device type 0x42 is
    // the letter B, whereas the lower-case 0x61 is shown as "?".
    const Case cases[] = {
        {1, 1, B("VQ4-R"), "VQ4-R"},
        {16, 7, B("V5.4"), "V5.4"},
        {8, 8, Words({3}), "3"},
        {10, 10, Words({65535}), "65535"},
        {12, 12, {0x12, 0x34, 'A', 'B', 'C'}, "CRC: 4660  #: ABC"},
        {12, 12, {0x12}, "CRC: ?  #: "},
        {15, 14, Words({1600, 291, 500, 800, 16}),
         "[Dist.-Bright MV: 50 mm] [Amp.-Bright MV: 291 bit] [Ref.Dist.: 500 mm] "
         "[Dist.-Dark MV: 25 mm] [Amp.-Dark MV: 16 bit] "},
        {17, 15, Words({1, 2, 3, 4}), "[K1 MV: 1] [K1 MV/32: 2] [K2 MV: 3] [K2 MV/32: 4] "},
        {17, 15, Words({1, 2, 3}), ""},
        {17, 15, Words({1, 2, 3, 4, 5}), ""},
        {21, 19, Words({0, 0, 0, 0, 0, 0, 0xFFFE, 0xFFFE}),
         "[Dist-Diff(min): 0] [Dist-Diff(max): 0] [Dist-Diff(mv): 0] [Amp-Diff(min): 0] "
         "[Amp-Diff(max): 0] [Amp-Diff(mv): 0] [Dist-Offset: -2] [Calib-Distance: 65534] "},
        {23, 21, Words({1, 2, 3}), "[V-Ref: 1] [V-Noise: 2] [U-Th: 3] "},
        {25, 23, Words({200}), "200 mm"},
        {26, 24, Words({4000}), "4000 mm"},
        {29, 27, Words({40}), "40 ms"},
        {31,
         29,
         {0, 3, 0x07, 0xD0, 0, 1, 0, 2, 0x0B, 0xB8, 0, 3, 0, 4, 0x0F, 0xA0, 0, 5, 0, 6},
         "[ 0..2000 mm: +2 mm -1 mm ] [ 2001..3000 mm: +4 mm -3 mm ] "
         "[ 5002..4000 mm: +6 mm -5 mm ] "},
        {31, 29, {0, 0}, ""},
        {33, 30, {0x00, 0xA3, 0x42, 0x05}, "[Type:00A3] [Version:B05]"},
        {32, 30, {0x00, 0xA3, 0x61, 0x05}, "[Type:00A3] [Version:?05]"},
        {33, 30, {0x00, 0xA3}, ""},
        {35, 31, Words({0x8787}), "8787 (ENABLED)"},
        {34, 31, Words({0x7878}), "7878 (DISABLED)"},
        {35, 31, Words({0}), "0000 (UNDEF)"},
        {37, 33, Words({9, 8}), "[TDC(max): 9] [TDC(min): 8] "},
        {41, 36, {0, 0, 0, 4}, "0x00000004"},
        {40, 36, {0xAB, 0xCD, 0xEF, 0x01}, "0xABCDEF01"},
        {42, 37, {0, 0, 0}, ""},
        {45, 39, Words({77}), "CRC: 77"},
        {46, 40, {0, 0, 0, 0}, "0 minutes"},
        {49, 43, Words({5, 0x0001, 0x00FF}),
         "[TDC resolution: 38.5802 ps] [table index: 5] [TDC Reg7 LW: 0x0001] "
         "[multiplicator: 0x00FF] "},
        {49, 43, Words({5, 0x0300, 0}),
         "[TDC resolution: --- ps] [table index: 5] [TDC Reg7 LW: 0x0300] "
         "[multiplicator: 0x0000] "},
        {51, 45, Words({1, 2, 3, 4}), "[Value1: 1] [Value2: 2] [Value3: 3] [Value4: 4] "},
    };
    for (const auto& c : cases) {
        // Only the item of the current case remains, so a value that asked for another item could
        // not pick up data from an earlier case.
        w_.items.clear();
        w_.items[c.item] = c.datum;
        w_.scanner.ClearSent();
        EXPECT_EQ(Read(c.id), c.text) << "id " << c.id;
        // Fatal because back() below is undefined on an empty list. The first word of the last
        // message is then the item asked for.
        ASSERT_FALSE(w_.scanner.SentMessages().empty());
        EXPECT_EQ(Word(w_.scanner.SentMessages().back().data, 0), c.item) << "id " << c.id;
    }
}

TEST(ValueFormatsTest, GroupsWithTheirOwnLabels) {
    // 24 words counting from 0 to 23, so each label shows which position it was filled from: eight
    // upper limits, one ratio, six dirt limits, one ratio and eight lower limits.
    Bytes win;
    for (uint16_t i = 0; i < 24; ++i) {
        win.push_back(0);
        win.push_back(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(DgnValueFormats::Structured(24, win),
              "upper limit: [LED0: 0] [LED1: 1] [LED2: 2] [LED3: 3] [LED4: 4] [LED5: 5] [LED6: 6] "
              "[LED7: 7]  [ratio(max): 8]  dirt limit: [LED1: 9] [LED2: 10] [LED3: 11] "
              "[LED4: 12] [LED5: 13] [LED6: 14]  [ratio(min): 15]  lower limit: [LED0: 16] "
              "[LED1: 17] [LED2: 18] [LED3: 19] [LED4: 20] [LED5: 21] [LED6: 22] [LED7: 23] ");
    // 44 bytes are eleven registers of four bytes. Byte 3 is the low byte of the first one, R0,
    // and byte 43 that of the last one, which is labelled R14: the labels have gaps and do not
    // follow the position.
    Bytes regs(44, 0);
    regs[3] = 0x0A;
    regs[43] = 0xFF;
    const std::string text = DgnValueFormats::Structured(48, regs);
    EXPECT_EQ(text.substr(0, 16), "[R0:0x0000000A] ");
    EXPECT_NE(text.find("[R11:0x00000000] [R12:0x00000000] [R14:0x000000FF] "), std::string::npos);
    // Seven zero words must give text as long as the expected one; only the length is compared.
    EXPECT_EQ(DgnValueFormats::Structured(36, Bytes(14, 0)).size(),
              std::string("[RefUpper: 0] [RefLower: 0] [WinUpper: 0] [WinDirt: 0] [WinLower: 0] "
                          "[RatioUpper: 0] [RatioLower: 0] ")
                  .size());
    EXPECT_EQ(DgnValueFormats::FeatureWord(4), "0x00000004");
}

TEST_F(ValueManagerTest, FirmwareTooOldGivesEmptyValuesWithoutAsking) {
    w_.status.MemorizeFwVersion("V6.9");
    w_.scanner.ClearSent();
    EXPECT_EQ(Read(48), "");
    EXPECT_EQ(Read(41), "");  // 5 and newer: asked
    // One level message and one read, both for value 41; value 48 has sent nothing.
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x40}));
}

TEST_F(ValueManagerTest, WritesByIdentifier) {
    w_.diagnosis.DisableLevelPush();
    // What counts is whether the text is empty: an empty one sends 0x7878 (disabled), a single
    // blank already sends 0x8787 (enabled).
    w_.manager.WriteValue(34, "", 0);
    w_.manager.WriteValue(34, " ", 0);
    // Hex digits and the version letter are accepted in lower case, and the letter is sent as a
    // capital B. A "?" in its place is sent as that character.
    w_.manager.WriteValue(32, "[Type:00a3] [Version:b05]", 0);
    w_.manager.WriteValue(32, "[Type:00A3] [Version:?05]", 0);
    // The prefix selects the base: 0x is hexadecimal, and a leading 0 is octal, so 017 becomes 15.
    // Reading stops at the first character that does not fit, which turns 12x into 12.
    w_.manager.WriteValue(40, "0x8000000F", 0);
    w_.manager.WriteValue(40, "017", 0);
    w_.manager.WriteValue(40, "12x", 0);
    // The text is ignored for this action; only the element 9 goes out, with no data behind it.
    w_.manager.WriteValue(44, "ignored", 9);
    // Slot 2 is sent as element 1, and the six characters are filled up with zeros to eight bytes.
    w_.manager.WriteValue(9, "NEWPW1", 2);
    const std::vector<Bytes> expected = {
        {0, 108, 0, 0, 0x78, 0x78},
        {0, 108, 0, 0, 0x87, 0x87},
        {0, 107, 0, 0, 0x00, 0xA3, 'B', 0x05},
        {0, 107, 0, 0, 0x00, 0xA3, '?', 0x05},
        {0, 109, 0, 0, 0x80, 0x00, 0x00, 0x0F},
        {0, 109, 0, 0, 0x00, 0x00, 0x00, 15},
        {0, 109, 0, 0, 0x00, 0x00, 0x00, 12},
        {0, 110, 0, 9},
        {0, 105, 0, 1, 'N', 'E', 'W', 'P', 'W', '1', 0, 0},
    };
    EXPECT_EQ(Writes(), expected);

    // The text the value read shows is accepted back.
    EXPECT_EQ(DgnValueFormats::DeviceType(0x12AB, 0x5A7F), "[Type:12AB] [Version:Z7F]");
    uint16_t type = 0, version = 0;
    ASSERT_TRUE(DgnVQ4Manager::ParseDeviceType("[Type:12AB] [Version:Z7F]", type, version));
    EXPECT_EQ(type, 0x12AB);
    EXPECT_EQ(version, 0x5A7F);

    w_.scanner.ClearSent();
    // Without the version part the text cannot be parsed: the result is empty and nothing is sent.
    EXPECT_TRUE(w_.manager.WriteValue(32, "[Type:00A3]", 0).empty());
    EXPECT_TRUE(w_.scanner.SentMessages().empty());
    // Ids 2 and 41 can be read but not written, and 0 is no id at all.
    for (uint16_t id : {2, 0, 41})
        EXPECT_THROW(w_.manager.WriteValue(id, "", 0), DgnManager::EX_InvalidDiagnosisID);
}

TEST_F(ValueManagerTest, LoadingStepsSendTheLevelOnce) {
    // Between these two steps a single level message (0x15) covers both reads. After AfterLoading
    // the next read is preceded by a level message again.
    w_.manager.BeforeLoading();
    Read(1);
    Read(2);
    w_.manager.AfterLoading();
    Read(3);
    EXPECT_EQ(w_.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x40, 0x40, 0x15, 0x40}));
}

TEST_F(ValueManagerTest, ReportHasOneLinePerValueInOneColumn) {
    // Only two values get a label from the language file; the others are printed under their own
    // names, which keeps the longest label known.
    ScopedLanguage language(
        "{ \"DIAGNOSIS\" \"Diagnosis\"\n"
        "  \"softwareVersion\" \"Software\" \"\" 0\n"
        "  \"systemName\" \"Name\" \"\" 0\n}\n");
    w_.items[7] = B("V5.4");
    w_.items[1] = B("VQ4");
    std::ostringstream os;
    w_.manager.WriteReport(os);
    std::istringstream lines(os.str());
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // Fatal because the checks below index the lines.
    ASSERT_EQ(all.size(), 41u);
    // The longest label is "numberOfCodewheelPulses" (23): values start at column 25.
    EXPECT_EQ(all[0], "Software: " + std::string(23 - 8, ' ') + "V5.4");
    // The padding follows the translated label, not the internal name: "Name" has 4 characters, so
    // 19 more blanks come after the colon and its blank.
    EXPECT_EQ(all[1], "Name: " + std::string(23 - 4, ' ') + "VQ4");
    EXPECT_EQ(all[21].substr(0, 25), "numberOfCodewheelPulses: ");
    // Progress counts one step for each value of the report and has to end at 100 percent.
    EXPECT_EQ(MscProgress::GetTotal(), 41u);
    EXPECT_EQ(MscProgress::GetPercent(), 100);
}

TEST_F(ValueManagerTest, ReportShowsEveryFailedRead) {
    // A silent scanner makes each read fail. The report must carry on regardless and print one
    // line for each of the 41 values.
    w_.scanner.React([](const Sent&, FakeScanner&) {});
    std::ostringstream os;
    w_.manager.WriteReport(os);
    std::istringstream lines(os.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.substr(line.size() - 11), "-- error --") << line;
    EXPECT_EQ(count, 41);
}

TEST(DgnManagerTest, BaseManagerReadsAndWritesNothing) {
    DgnManager manager;
    // One entry with id 100 and three elements, so its valid elements run from 1 to 3.
    manager.AddValue(DgnManager::DiagEntry("table", 100, 3, 1));
    EXPECT_THROW(manager.ReadValue(1, 0), EX_PureVirtualFunctionCalled);
    EXPECT_THROW(manager.WriteValue(1, "", 0), EX_PureVirtualFunctionCalled);
    // A value with elements: element 0 and elements beyond the count are refused.
    EXPECT_THROW(manager.CheckValueAccess(100, 0), DgnManager::EX_InvalidDiagnosisValue);
    EXPECT_THROW(manager.CheckValueAccess(100, 4), DgnManager::EX_InvalidDiagnosisValue);
    EXPECT_NO_THROW(manager.CheckValueAccess(100, 3));
    // Id 7 has no entry in the table, so there is no count to check against and any element
    // passes.
    EXPECT_NO_THROW(manager.CheckValueAccess(7, 9));
    std::ostringstream os;
    // The base class cannot read, but the report catches that for each element and prints an error
    // line instead. An entry with elements gets one numbered line for each, starting at 1.
    manager.WriteReport(os);
    EXPECT_EQ(os.str(), "table 1: -- error --\ntable 2: -- error --\ntable 3: -- error --\n");
}

}  // namespace
