// Parameter values to text and back, the data-set ids of parameter access, the change marks a
// write leaves, and the merge of changed bytes into address ranges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cfg_test_util.h"

using namespace cfgtest;
using ::testing::HasSubstr;

namespace {

// Exercises how a manager turns parameter texts into typed bytes of its data sets and back, and
// what bookkeeping a write leaves behind. The layout text names the parameters with type and hex
// address, followed by a length, mask or bit number where the type needs one; S marks a signed
// value and M a word mask. The fixture builds a manager on it with zeroed data sets. Tests write
// by name through SetParameter, then compare raw bytes, the text read back, change marks and
// merged ranges. A refused write must leave bytes and flags as they were.
const char* kLayout = R"(
"T" "STRUCTURE" 9 {
    "S8" "STRING" 10 8
    M00FF "W" "WORD" 20
    S "SW" "WORD" 30
    "BF" "BITFIELD" 22 38
    "B3" "BIT" 23 3
    S "SB" "BYTE" 24
    "UB" "BYTE" 25
    S "SD" "DWORD" 26
    "UD" "DWORD" 2A
}
"R1" "WORD" 64
"R2" "BYTE" 66
"R3" "BYTE" C8
"R4" "BYTE" 12C
"R5" "BYTE" 190
)";

class ValueTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager = std::make_unique<TestManager>(LayoutOf(kLayout), nullptr, 3);
        // Set 2, the standard data, stays unfilled on purpose: reading from it must fail with its
        // own message in DataSetIdsOfReadingAndWriting.
        for (uint8_t id : {0, 1, 3}) manager->Fill(id, Bytes(kImageSize, 0));
    }

    std::string Get(const std::string& name, uint8_t id = 0) {
        std::string text;
        EXPECT_TRUE(manager->GetParameter(name, text, id));
        return text;
    }
    uint8_t Byte(uint32_t address, uint8_t id = 0) { return manager->Set(id).GetBuffer()[address]; }
    // Returns the refusal's message so that a test can match part of it. A write that goes through
    // yields "no error", which matches none of the expected texts, so a wrongly accepted value
    // fails the test.
    std::string SetError(const std::string& name, const std::string& text) {
        try {
            manager->SetParameter(name, text, 0);
        } catch (const EX_Base& ex) {
            return ex.GetMessage();
        }
        return "no error";
    }

    // Writes ask the access of the level in force; these layouts change from level 0.
    World world;
    // Declared after world and therefore destroyed before it, so the manager does not outlive the
    // surroundings its writes depend on.
    std::unique_ptr<TestManager> manager;
};

TEST_F(ValueTextTest, StringKeepsItsZeroBytesAndRefusesALongerText) {
    // The lower-case name must find the same parameter as T.S8 below.
    ASSERT_TRUE(manager->SetParameter("t.s8", "AB", 0));
    // The explicit length 8 matters: built from the literal alone, the expected string would end
    // at the first zero byte and hold just "AB". The read returns the full width of the field,
    // padding included.
    EXPECT_EQ(Get("T.S8"), std::string("AB\0\0\0\0\0\0", 8));
    EXPECT_EQ(Byte(0x10), 'A');
    EXPECT_EQ(Byte(0x11), 'B');
    for (uint32_t a = 0x12; a < 0x18; ++a) EXPECT_EQ(Byte(a), 0) << a;

    // Nine characters for a field of eight. The text is refused as a whole, not cut, so the
    // earlier value is still there afterwards.
    EXPECT_THAT(SetError("T.S8", "ABCDEFGHI"), HasSubstr("string to long"));
    EXPECT_EQ(Get("T.S8"), std::string("AB\0\0\0\0\0\0", 8));
}

// Mask 00FF covers the low byte at 0x20. The word starts as 0x1234; writing 86 (0x56) makes it
// 0x1256, and reading applies the mask again, so the text is 86 and not 4694.
TEST_F(ValueTextTest, MaskedWordChangesOnlyItsMaskBits) {
    manager->Set(0).GetBuffer()[0x20] = 0x34;
    manager->Set(0).GetBuffer()[0x21] = 0x12;
    ASSERT_TRUE(manager->SetParameter("T.W", "86", 0));
    EXPECT_EQ(Byte(0x20), 0x56);
    EXPECT_EQ(Byte(0x21), 0x12);
    EXPECT_EQ(Get("T.W"), "86");
}

// A text is either the whole number of the parameter's type or refused; nothing is stored as
// some other value.
TEST_F(ValueTextTest, TextsThatAreNoNumberOfTheTypeAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Most limits come from the type: a signed word ends at 32767, a signed byte spans -128 to
    // 127, a DWORD ends at 4294967295. BF has mask 0x38, three bits wide, so 7 is its largest
    // value and 8 is refused. Hex notation, trailing letters, an empty text, a lone sign and a
    // blank between digits are refused too.
    const Case refused[] = {
        {"T.W", "0x56"},        {"T.W", "12abc"}, {"T.W", ""},
        {"T.W", "70000"},       {"T.W", "-1"},    {"T.SW", "40000"},
        {"T.UB", "300"},        {"T.UB", "-1"},   {"T.SB", "128"},
        {"T.SB", "-129"},       {"T.B3", "2"},    {"T.B3", "-1"},
        {"T.BF", "8"},          {"T.BF", "256"},  {"T.UD", "4294967296"},
        {"T.SD", "2147483648"}, {"T.UB", "1 2"},  {"T.UB", "+"},
    };
    const Bytes before = manager->Bytes_(0);
    for (const auto& c : refused) {
        EXPECT_THAT(SetError(c.name, c.text), HasSubstr("value is invalid"))
            << c.name << " <- \"" << c.text << "\"";
    }
    // Comparing the whole image also catches a refused value that spilled into a neighbouring
    // parameter.
    EXPECT_EQ(manager->Bytes_(0), before);
    EXPECT_FALSE(manager->HasChangedVsDevice());
}

TEST_F(ValueTextTest, NumbersReadBackAsTheirTypeShowsThem) {
    struct Case {
        const char* name;
        const char* written;
        const char* read;
    };
    // Blanks around a number and a leading plus are accepted but do not come back in the text,
    // while the blank inside "1 2" is refused above.
    const Case cases[] = {
        {"T.SB", "-1", "-1"},
        {"T.UB", " 255 ", "255"},
        {"T.SB", "+5", "5"},
        {"T.SD", "-2", "-2"},
        {"T.UD", "4294967295", "4294967295"},
        {"T.BF", "7", "7"},
        {"T.B3", "1", "1"},
        // A signed word reads back without its sign.
        {"T.SW", "-1", "65535"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(manager->SetParameter(c.name, c.written, 0)) << c.name;
        EXPECT_EQ(Get(c.name), c.read) << c.name << " <- " << c.written;
    }
    // Value 7 is shifted to the lowest bit of the mask: 7 << 3 is 0x38. B3 works alike, 1 << 3
    // being 0x08.
    EXPECT_EQ(Byte(0x22), 0x38);  // bit field 3..5
    EXPECT_EQ(Byte(0x23), 0x08);  // bit 3 only
}

TEST_F(ValueTextTest, SignedByteStoredAsMinusOneReadsUnsignedWithoutTheFlag) {
    ASSERT_TRUE(manager->SetParameter("T.SB", "-1", 0));
    std::string text;
    VqCfgConfigData::Iterator reader(&manager->Set(0));
    // Calls the conversion directly to pass false for the signed flag, which GetParameter takes
    // from the layout. The stored byte 0xFF then reads as 255 instead of -1.
    manager->ValueToText(reader, VqCfgConfigLayout::BYTE, 0x24, 0, text, 0xFF, false);
    EXPECT_EQ(text, "255");
}

TEST_F(ValueTextTest, BitFieldMaskWithTwoRunsIsRefused) {
    try {
        // Mask 0x28 has bits 3 and 5 set with a gap at bit 4, so no single shift could place a
        // value in it.
        manager->TextToValue(manager->Set(0), VqCfgConfigLayout::BITFIELD, 0x22, 0x28, "1",
                             0xFFFFFFFF, false);
        FAIL() << "no exception";
    } catch (const VqCfgConfigManager::EX_InvalidParameterSetting& ex) {
        EXPECT_THAT(ex.GetMessage(), HasSubstr("invalid bitfield-mask"));
    }
}

TEST_F(ValueTextTest, DataSetIdsOfReadingAndWriting) {
    manager->Set(3).GetBuffer()[0x25] = 42;
    EXPECT_EQ(Get("T.UB", 3), "42");
    EXPECT_EQ(Get("T.UB", 0), "0");

    const Bytes before = manager->Bytes_(0);
    try {
        // Set 3 can be read but not written. The refusal must come before any side effect: the
        // actual data and the not-in-device flag stay untouched.
        manager->SetParameter("T.UB", "7", 3);
        FAIL() << "no exception";
    } catch (const VqCfgConfigManager::EX_InvalidParameterSetting& ex) {
        EXPECT_THAT(ex.GetMessage(), HasSubstr("Wrong config-data-id."));
    }
    EXPECT_EQ(manager->Bytes_(0), before);
    EXPECT_FALSE(manager->IsNotInDevice());

    std::string text;
    // An unknown name raises different exception types for writing and reading, so a caller has to
    // handle both.
    EXPECT_THROW(manager->SetParameter("T.NONE", "7", 0), VqCfgConfigData::EX_NoDataCreated);
    EXPECT_THROW(manager->GetParameter("T.NONE", text, 0),
                 VqCfgConfigManager::EX_InvalidParameterGetting);
    try {
        manager->GetParameter("T.UB", text, 2);
        FAIL() << "no exception";
    } catch (const VqCfgConfigManager::EX_InvalidParameterGetting& ex) {
        EXPECT_THAT(ex.GetMessage(), HasSubstr("standard config-data not given."));
    }
    EXPECT_THROW(manager->GetParameter("T.UB", text, 9),
                 VqCfgConfigManager::EX_InvalidParameterGetting);
}

TEST_F(ValueTextTest, WriteMarksTheParameterAndTheFlags) {
    manager->SetQuestionSuppressed();
    // A write to set 1 marks the parameter as changed in the temporary data, not against the
    // device, yet it already raises the manager-wide flags and ends the suppression of the
    // question.
    ASSERT_TRUE(manager->SetParameter("T.UB", "1", 1));
    const auto* ub = manager->GetLayout().FindParameter("T.UB");
    EXPECT_TRUE(ub->IsChangedInTemporary());
    EXPECT_FALSE(ub->IsChangedVsDevice());
    EXPECT_TRUE(manager->IsNotInDevice());
    EXPECT_TRUE(manager->IsNotInFile());
    EXPECT_FALSE(manager->IsQuestionSuppressed());
    EXPECT_TRUE(world.status.IsConfigChanged());

    ASSERT_TRUE(manager->SetParameter("T.UB", "1", 0));
    EXPECT_TRUE(ub->IsChangedVsDevice());
    EXPECT_TRUE(ub->IsChangedVsFile());
    EXPECT_TRUE(manager->HasChangedVsDevice());
    EXPECT_TRUE(manager->HasChangedVsFile());
    // The two marks are independent: clearing the one against the device must keep the one against
    // the file, which still lacks the change.
    manager->ResetChangedVsDevice();
    EXPECT_FALSE(manager->HasChangedVsDevice());
    EXPECT_TRUE(manager->HasChangedVsFile());
}

TEST_F(ValueTextTest, WriteToAnInvalidSetIsRefused) {
    manager->Set(0).SetInvalid();
    EXPECT_THROW(manager->SetParameter("T.UB", "1", 0), VqCfgConfigData::EX_DataIsNotValid);
    EXPECT_FALSE(manager->IsNotInDevice());
}

TEST_F(ValueTextTest, ChangedBytesMergeIntoAtMostTheRangeLimit) {
    uint32_t ranges[3][2] = {};
    // Starts at 99 so that the zero expected below proves the call sets the count itself, even
    // when nothing has changed.
    uint32_t count = 99;
    EXPECT_TRUE(manager->FillChangedRangeArray(ranges, count));
    EXPECT_EQ(count, 0u);

    manager->SetParameter("R1", "1", 0);
    manager->SetParameter("R2", "1", 0);
    EXPECT_TRUE(manager->FillChangedRangeArray(ranges, count));
    ASSERT_EQ(count, 1u);
    // R1 is a word at 0x64 and covers bytes 100 and 101; R2 is the byte 102 right behind it. They
    // merge into one range whose end address is inclusive.
    EXPECT_EQ(ranges[0][0], 100u);
    EXPECT_EQ(ranges[0][1], 102u);

    // R3, R4 and R5 lie apart at 200, 300 and 400. Together with 100 to 102 that makes four ranges
    // for an array of three, so the call answers false.
    for (const char* name : {"R3", "R4", "R5"}) manager->SetParameter(name, "1", 0);
    EXPECT_FALSE(manager->FillChangedRangeArray(ranges, count));
}

}  // namespace
