// The configuration block and its text form, on the VQ4 image.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "authority/ath_vq4_control.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_access_level.h"
#include "foundation/msc_single_instance.h"
#include "image_test_util.h"

namespace {

using cfgtest::Lines;
using Data = VqCfgConfigData;

// Checks the configuration block as memory image and as text: storing and loading, the refusal of
// damaged texts, and the guards on buffer access. StoreText produces the text that the load tests
// cut or alter before feeding it back through LoadFromStream. Storing needs a valid image and an
// authority instance, which the text fixtures provide and the plain tests leave out to see the
// failure. Images start with a buffer but invalid; loading a complete text makes them valid, while
// a failed load leaves them invalid.
std::string StoreText(VqCfgVQ4ConfigData& data) {
    std::ostringstream os;
    data.StoreToStream(os);
    return os.str();
}

// Catches just the exception type asked for; another type escapes and fails the test. The
// placeholder returned when nothing is thrown equals none of the expected messages.
template <class Ex>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Ex& ex) {
        return ex.GetMessage();
    }
    return "<no exception>";
}

// The text form carries the authority level in force; level 1 needs no password.
class ConfigBlockTextTest : public ::testing::Test {
  protected:
    // The member authority_ registers the single instance that StoreToStream asks for the level,
    // so it has to live as long as the test stores texts.
    void SetUp() override { ASSERT_EQ(authority_.SetLevel(1, "", false), 1); }
    AthVQ4Control authority_{nullptr, "", false, "", &dgnSendAccessLevel};
};

TEST_F(ConfigBlockTextTest, ImageTextHas658LinesAndRoundTrips) {
    VqCfgVQ4ConfigData data;
    cfgtest::FillValid(data, 3);
    const std::string text = StoreText(data);

    const auto lines = Lines(text);
    // The image has 0x4000 = 16384 bytes, written 25 to a line: 655 full lines hold 16375 and one
    // more holds the last 9. With the header and the closing brace that makes 658.
    ASSERT_EQ(lines.size(), 658u);
    std::istringstream header(lines[0]);
    std::vector<std::string> tokens;
    for (std::string t; header >> t;) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0], "{");
    EXPECT_EQ(tokens[1], "430");
    EXPECT_EQ(tokens[2], "1");  // the level in force when storing
    EXPECT_EQ(tokens[3], "0");
    // Start and stop address are hexadecimal and the stop is inclusive, hence 3fff for 0x4000
    // bytes.
    EXPECT_EQ(tokens[4], "3fff");
    EXPECT_EQ(lines[0].back(), ' ');
    // Each value takes two hex digits and a blank, so 25 values are 75 characters and the blank
    // after the last one stays.
    for (size_t i = 1; i <= 655; ++i) ASSERT_EQ(lines[i].size(), 75u) << "line " << i;
    EXPECT_EQ(lines[656].size(), 27u);  // nine values
    EXPECT_EQ(lines[657], "}");
    EXPECT_EQ(text.find('}'), text.size() - 2);  // the only "}" stands in the last line
    EXPECT_EQ(lines[1].substr(0, 6), "03 0a ");

    VqCfgVQ4ConfigData loaded;
    std::istringstream in(text);
    loaded.LoadFromStream(in);
    EXPECT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetAuthorityLevel(), 1u);
    // The comparison works because storing clears a reserved word in the source image itself, not
    // just in the text, so both sides hold the zero.
    EXPECT_EQ(0, std::memcmp(loaded.GetBuffer(), data.GetBuffer(), cfgtest::Layout::kSize));
}

TEST_F(ConfigBlockTextTest, StoringClearsTheFirstReservedWord) {
    VqCfgVQ4ConfigData data;
    cfgtest::FillValid(data, 1);
    // Makes sure the word is not zero beforehand; otherwise the check after the store would prove
    // nothing.
    ASSERT_NE(cfgtest::WordAt(data.GetBuffer(), 534), 0);
    StoreText(data);
    EXPECT_EQ(cfgtest::WordAt(data.GetBuffer(), 534), 0);
}

class ConfigBlockLoadTest : public ConfigBlockTextTest {
  protected:
    void SetUp() override {
        ConfigBlockTextTest::SetUp();
        VqCfgVQ4ConfigData source;
        cfgtest::FillValid(source, 9);
        // Storing happens once here; each test then changes its own copy of the text, so that one
        // spoiled spot is the sole reason for a refusal.
        text_ = StoreText(source);
    }
    std::string text_;
};

TEST_F(ConfigBlockLoadTest, TextBeforeTheBraceIsSkipped) {
    VqCfgVQ4ConfigData data;
    std::istringstream in("configuration of line 3\n" + text_);
    data.LoadFromStream(in);
    EXPECT_TRUE(data.IsValid());
}

TEST_F(ConfigBlockLoadTest, MissingClosingBraceIsInvalidFileAndLeavesImageInvalid) {
    VqCfgVQ4ConfigData data;
    // Cuts the text just before the final brace. All data values are present, yet without the end
    // mark the file does not count.
    std::istringstream in(text_.substr(0, text_.rfind('}')));
    EXPECT_EQ(MessageOf<Data::EX_InvalidFile>([&] { data.LoadFromStream(in); }),
              "<VqCfgConfigData::EX_InvalidFile> invalid file given");
    EXPECT_FALSE(data.IsValid());
}

TEST_F(ConfigBlockLoadTest, ForeignSystemIdIsRefusedAndBreaksTheStream) {
    std::string text = text_;
    // The first "430" in the text is the system id of the header, as it follows directly on the
    // opening brace.
    text.replace(text.find("430"), 3, "431");
    VqCfgVQ4ConfigData data;
    std::istringstream in(text);
    EXPECT_EQ(MessageOf<Data::EX_InvalidIDRead>([&] { data.LoadFromStream(in); }),
              "<VqCfgConfigData::EX_InvalidIDRead> read invalid system-id 0x431 while reading "
              "from file");
    // The stream is left bad, so a caller cannot go on reading from it after the refusal.
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(data.IsValid());
}

TEST_F(ConfigBlockLoadTest, OnlyTheLowByteOfAValueCounts) {
    std::string text = text_;
    const size_t first = text.find('\n') + 1;  // first data value "09"
    // Three digits replace two, which moves the rest of the line. 0x100 is stored as 0x00, and the
    // next byte is still 0x10: values are separated by blanks, not found by column.
    text.replace(first, 2, "100");
    VqCfgVQ4ConfigData data;
    std::istringstream in(text);
    data.LoadFromStream(in);
    EXPECT_EQ(data.GetBuffer()[0], 0x00);
    EXPECT_EQ(data.GetBuffer()[1], 0x10);
}

TEST_F(ConfigBlockLoadTest, RangeOtherThanTheImageFailsBeforeAllocationAndFrees) {
    // One byte short, a late start, a stop far beyond the image, and a reversed range. For 0 to
    // ffffffff a 32-bit length of stop - start + 1 would wrap to 0, so the addresses themselves
    // have to be compared.
    for (const char* range : {"0 3ffe", "1 3fff", "0 ffffffff", "3fff 0"}) {
        std::string text = text_;
        text.replace(text.find(" 0 3fff"), 7, std::string(" ") + range);
        VqCfgVQ4ConfigData data;
        std::istringstream in(text);
        EXPECT_EQ(MessageOf<Data::EX_ErrorWhileLoading>([&] { data.LoadFromStream(in); }),
                  "<VqCfgConfigData::EX_ErrorWhileLoading> error while loading the config-data: "
                  "checking data after loading from file")
            << range;
        // A new block owns a buffer, so this shows that the failed load released it. The block
        // cannot be used afterwards without a new buffer.
        EXPECT_FALSE(data.HasBuffer());
        EXPECT_FALSE(data.IsValid());
    }
}

TEST_F(ConfigBlockLoadTest, TruncatedFilesNameTheStepThatFailed) {
    struct Case {
        size_t keep;
        const char* step;
    };
    const size_t afterId = text_.find("430") + 3;
    const Case cases[] = {
        {text_.find("430") + 2, "reading system-id from file"},
        {afterId + 1, "reading authority-level from file"},
        {text_.find(" 0 3fff") + 2, "reading start-adress from file"},
        {text_.find(" 0 3fff") + 5, "reading stop-adress from file"},
        {text_.size() / 2, "reading data from file"},
    };
    for (const Case& c : cases) {
        VqCfgVQ4ConfigData data;
        std::istringstream in(text_.substr(0, c.keep));
        EXPECT_EQ(MessageOf<Data::EX_ErrorWhileLoading>([&] { data.LoadFromStream(in); }),
                  std::string("<VqCfgConfigData::EX_ErrorWhileLoading> error while loading the "
                              "config-data: ") +
                      c.step);
        EXPECT_FALSE(data.HasBuffer());
    }
}

TEST(ConfigBlockTest, StoringWithoutAuthorityFailsAfterTheSystemId) {
    VqCfgVQ4ConfigData data;
    cfgtest::FillValid(data, 4);
    std::ostringstream os;
    // No fixture here, so no authority instance exists. The level is fetched after the brace and
    // the id are written, which means a failed store can leave a partial text behind.
    EXPECT_THROW(data.StoreToStream(os), MscSingleInstanceExceptions::EX_InstanceNotExists);
    EXPECT_EQ(os.str(), "{ 430 ");
}

TEST(ConfigBlockTest, StoringInvalidBlockThrowsAndWritesNothing) {
    VqCfgVQ4ConfigData data;
    std::ostringstream os;
    // Validity is checked before the first character goes out, unlike the missing authority above.
    EXPECT_EQ(MessageOf<Data::EX_DataIsNotValid>([&] { data.StoreToStream(os); }),
              "<VqCfgConfigData::EX_DataIsNotValid> use of invalid configuration data");
    EXPECT_TRUE(os.str().empty());
}

TEST(ConfigBlockTest, IteratorChecksBufferRangeAndValidity) {
    VqCfgVQ4ConfigData data;
    Data::Iterator it(&data);
    // The new block has a buffer but is not valid yet, so the refusal is about validity, not about
    // missing data.
    EXPECT_EQ(MessageOf<Data::EX_DataIsNotValid>([&] { it.Read(0); }),
              "<VqCfgConfigData::EX_DataIsNotValid> use of invalid configuration data");
    data.SetValid();
    // 0x4000 is the first address behind the image, whose last byte is 0x3fff.
    EXPECT_EQ(MessageOf<Data::EX_InvalidAdress>([&] { it.Read(0x4000); }),
              "<VqCfgConfigData::EX_InvalidAdress> invalid access to outbound adress 4000");
    it.Write(0x3abc, 0x5a);
    EXPECT_EQ(it.Read(0x3abc), 0x5a);
    data.Free();
    EXPECT_EQ(MessageOf<Data::EX_NoDataCreated>([&] { it.Read(0); }),
              "<VqCfgConfigData::EX_NoDataCreated> no configuration data-block was created");
}

TEST(ConfigBlockTest, StoreBytesRefusesRangesBeyondTheImage) {
    VqCfgVQ4ConfigData data;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    try {
        data.StoreBytes(bytes, 0x3ffe, 4);
        FAIL() << "no exception";
    } catch (const Data::EX_InvalidAdress& ex) {
        // The exception carries the end of the refused range, 0x3ffe + 4 = 0x4002, not its start.
        EXPECT_EQ(ex.GetAddress(), 0x4002u);
    }
    EXPECT_THROW(data.StoreBytes(bytes, 0x4000, 1), Data::EX_InvalidAdress);
    // The largest range that fits: it ends exactly at 0x4000, and its last byte lands on 0x3fff.
    data.StoreBytes(bytes, 0x3ffc, 4);
    EXPECT_EQ(data.GetBuffer()[0x3fff], 4);
    EXPECT_FALSE(data.IsValid());         // storing bytes does not make the image valid
    data.StoreBytes(nullptr, 0x9999, 3);  // a null source is ignored
}

TEST(ConfigBlockTest, AssignmentCopiesImageEchoAndFlags) {
    VqCfgVQ4ConfigData source;
    cfgtest::FillValid(source, 5);
    // A pattern different from that of the image, so a copy that mixed up image and echo would
    // show.
    const auto echo = cfgtest::PatternImage(77);
    source.StoreEchoBytes(echo.data(), 0, cfgtest::Layout::kSize);
    source.SetEchoValid();
    source.SetAuthorityLevel(3);

    VqCfgVQ4ConfigData copy;
    copy = source;
    EXPECT_TRUE(copy.IsValid());
    EXPECT_TRUE(copy.IsEchoValid());
    EXPECT_EQ(copy.GetAuthorityLevel(), 3u);
    EXPECT_EQ(0, std::memcmp(copy.GetBuffer(), source.GetBuffer(), cfgtest::Layout::kSize));
    EXPECT_EQ(0, std::memcmp(copy.GetEcho(), echo.data(), cfgtest::Layout::kSize));
    EXPECT_EQ(copy.GetCRC(), source.GetCRC());
    EXPECT_EQ(copy.GetCRC(), 0);  // consistent image: CRC over all bytes is 0
}

TEST(ConfigBlockTest, ClearAndFreeMakeTheImageInvalid) {
    VqCfgVQ4ConfigData data;
    cfgtest::FillValid(data, 2);
    // Both ends are inclusive: bytes 10 and 19 are cleared and byte 20 keeps its value. Clearing a
    // part is enough to make the whole image invalid.
    data.ClearRange(10, 19);
    EXPECT_FALSE(data.IsValid());
    EXPECT_EQ(data.GetBuffer()[10], 0);
    EXPECT_EQ(data.GetBuffer()[19], 0);
    EXPECT_NE(data.GetBuffer()[20], 0);
    data.Free();
    EXPECT_FALSE(data.HasBuffer());
    EXPECT_EQ(data.GetEcho(), nullptr);
    // Without a buffer the CRC is 0 as well, the same result as for a consistent image, so a CRC
    // of 0 alone does not prove that data are present.
    EXPECT_EQ(data.GetCRC(), 0);
    EXPECT_THROW(data.ClearAll(), Data::EX_NoDataCreated);
}

}  // namespace
