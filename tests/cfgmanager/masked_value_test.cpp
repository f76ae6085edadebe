// Values of parameters with a value mask: only numbers made of the mask's bits are taken; any
// other number is refused and changes neither the image nor a change mark.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cfg_test_util.h"

using namespace cfgtest;
using ::testing::HasSubstr;

namespace {

const char* kLayout = R"(
"T" "STRUCTURE" 3 {
    M00FF "W" "WORD" 20
    M0F0F "BYTE_LIKE" "BYTE" 22
    M0000FFFF "D" "DWORD" 24
}
)";

class MaskedValueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager = std::make_unique<TestManager>(LayoutOf(kLayout), nullptr, 3);
        for (uint8_t id : {0, 1, 3}) manager->Fill(id, Bytes(kImageSize, 0));
        uint8_t* image = manager->Set(0).GetBuffer();
        // Bits outside the masks that a write must keep.
        image[0x21] = 0x12;
        image[0x22] = 0xF0;
        image[0x26] = 0x34;
    }

    std::string Get(const std::string& name) {
        std::string text;
        EXPECT_TRUE(manager->GetParameter(name, text, 0));
        return text;
    }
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
    std::unique_ptr<TestManager> manager;
};

TEST_F(MaskedValueTest, NumbersWithBitsOutsideTheMaskAreRefused) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case refused[] = {
        {"T.W", "256"},         {"T.W", "4660"},       {"T.W", "65535"}, {"T.BYTE_LIKE", "16"},
        {"T.BYTE_LIKE", "255"}, {"T.BYTE_LIKE", "32"}, {"T.D", "65536"}, {"T.D", "4294967295"},
    };
    const Bytes before = manager->Bytes_(0);
    for (const auto& c : refused) {
        EXPECT_THAT(SetError(c.name, c.text), HasSubstr("value is invalid"))
            << c.name << " <- \"" << c.text << "\"";
    }
    EXPECT_EQ(manager->Bytes_(0), before);
    EXPECT_FALSE(manager->HasChangedVsDevice());
    EXPECT_FALSE(manager->HasChangedVsFile());
}

TEST_F(MaskedValueTest, NumbersInsideTheMaskAreTakenAndKeepTheOtherBits) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t address;
        Bytes bytes;  // from the address on, least significant first
    };
    const Case taken[] = {
        {"T.W", "255", 0x20, {0xFF, 0x12}},
        {"T.W", "0", 0x20, {0x00, 0x12}},
        {"T.BYTE_LIKE", "15", 0x22, {0xFF}},
        {"T.BYTE_LIKE", "0", 0x22, {0xF0}},
        {"T.D", "65535", 0x24, {0xFF, 0xFF, 0x34, 0x00}},
    };
    for (const auto& c : taken) {
        ASSERT_TRUE(manager->SetParameter(c.name, c.text, 0)) << c.name << " <- " << c.text;
        EXPECT_EQ(Get(c.name), c.text) << c.name;
        const Bytes image = manager->Bytes_(0);
        EXPECT_EQ(Bytes(image.begin() + c.address, image.begin() + c.address + c.bytes.size()),
                  c.bytes)
            << c.name << " <- " << c.text;
    }
}

}  // namespace
