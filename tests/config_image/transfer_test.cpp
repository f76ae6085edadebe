// Transfer of the VQ4 image over the real link to the scanner emulator on a pseudo terminal.

#include <atomic>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/vq_cfg_vq4_config_data.h"
#include "foundation/msc_single_instance.h"
#include "image_test_util.h"
#include "link/ptk_interface.h"
#include "link/ptk_timing.h"
#include "support/wait.h"
#include "transfer_rig.h"

namespace {

using Data = VqCfgVQ4ConfigData;
using vq4emu::Bytes;
using vq4emu::ConfigHandler;

// Runs f and turns its outcome into text, so one comparison checks both the exception type and its
// whole message. An exception of another type derived from EX_Base comes back with "<other> " in
// front, and a normal return gives "<no exception>", so neither can match an expected text.
// Exceptions outside EX_Base pass through to the test framework.
template <class Ex>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Ex& ex) {
        return ex.GetMessage();
    } catch (const EX_Base& ex) {
        return "<other> " + ex.GetMessage();
    }
    return "<no exception>";
}

// A clock that stands still makes the stamps predictable: a part stamped with this time holds the
// bytes 0x40, 0xd0 at its stamp, which WordAt reads low byte first as 0xd040.
MscSystemInfo::Time TestClock() {
    return MscSystemInfo::Time(5, 3, 2004, 14, 7, 0, 64);
}

// Runs each test on its own emulator, link and scanner image. The tests follow one pattern: read
// the image, enter configuration mode, write, answer the echo, leave. They wait for the emulator
// to be idle before they look at what it recorded, because link and emulator work beside the
// test's thread.
class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Data::SetClock(&TestClock);
        // If this fails, the ASSERT below ends SetUp and the test body is not run, but TearDown
        // still is. Stop copes with a rig that came up only in part, since it checks the link and
        // the line before it uses them.
        const std::string error = rig_.Start();
        ASSERT_TRUE(error.empty()) << error;
        scannerImage_ = ConfigHandler::ConsistentImage(11);
        rig_.Scanner().SetImage(scannerImage_);
    }
    void TearDown() override {
        rig_.Stop();
        // The clock is set through a static function and would outlast the test. This also removes
        // the ticking clock that one test puts in place of the fixed one.
        Data::SetClock(nullptr);
        if (HasFailure()) {
            for (const auto& e : cfgtest::TransferRig::LinkErrors()) ADD_FAILURE() << "link: " << e;
        }
        cfgtest::TransferRig::ClearLinkErrors();
    }

    // Reads the scanner's image into data, as the manager does after connecting.
    void ReadScanner(Data& data) {
        // A failed ASSERT returns from this helper only. The calling test goes on, with the
        // failure recorded.
        data.ReadAllFromDevice();
        ASSERT_TRUE(data.IsValid());
    }

    // Waits first, so that messages still under way have reached the scanner's image. The length
    // compared is that of the scanner's image, so the buffer of data must be at least as long.
    bool SameAsScanner(const Data& data) {
        EXPECT_TRUE(rig_.Emulator().WaitIdle());
        const Bytes image = rig_.Scanner().Image();
        return std::memcmp(image.data(), data.GetBuffer(), image.size()) == 0;
    }

    // Must stay above rig_: members are built in this order and destroyed in reverse, so the short
    // waits are set before the rig exists and the real ones come back only after it is gone.
    cfgtest::TransferTimingScope timing_{true};
    cfgtest::TransferRig rig_;
    Bytes scannerImage_;
};

TEST_F(TransferTest, ReadsTheWholeImageAndAcceptsIt) {
    Data data;
    ReadScanner(data);
    EXPECT_TRUE(SameAsScanner(data));
    vq4emu::Request request;
    ASSERT_TRUE(rig_.Emulator().WaitForRequest(0x30, vq4test::kWaitMs, &request));
    // Start address 0 and length 0x4000, high byte first. That is 16384 bytes: 1024 for the
    // configuration part, 14 fields of 1096, and 16 at the end.
    EXPECT_EQ(request.frame.data, (Bytes{0x00, 0x00, 0x40, 0x00}));
    EXPECT_TRUE(request.frame.extra.empty());
    EXPECT_TRUE(rig_.Emulator().WaitForRequest(0x34, vq4test::kWaitMs));  // the image was accepted
}

// A message carries at most 700 data bytes and does not cross from one part into the next here.
// The first 1024 bytes go as 700 + 324, each of the 14 fields as 700 + 396, and the last 16 bytes
// alone: 2 + 28 + 1 = 31 messages.
TEST_F(TransferTest, WholeImageWriteGoesInThirtyOneMessagesWithEchoAndAcceptance) {
    Data data;
    ReadScanner(data);
    // A change in the safety part and one in field 5.
    const uint8_t changes[2] = {0x42, 0x24};
    data.StoreBytes(changes, 0x20A, 1);
    // Address 1024 + 5480 + 100 = 6604, which is byte 100 of field 5.
    data.StoreBytes(changes + 1, 1024 + 1096 * 5 + 100, 1);

    data.EnterConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_TRUE(rig_.Scanner().InConfigMode());
    // Forgets earlier blocks, so that the indexes below count from the first message of this
    // write.
    rig_.Scanner().ClearWrittenBlocks();
    EXPECT_TRUE(data.WriteAllToDevice());
    EXPECT_TRUE(data.IsEchoReceived());
    EXPECT_TRUE(data.IsEchoValid());

    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    const auto blocks = rig_.Scanner().WrittenBlocks();
    ASSERT_EQ(blocks.size(), 31u);
    EXPECT_EQ(blocks[0].address, 0);
    EXPECT_EQ(blocks[0].data.size(), 700u);
    EXPECT_EQ(blocks[0].field, 0);
    EXPECT_EQ(blocks[1].address, 700);
    EXPECT_EQ(blocks[1].data.size(), 324u);
    EXPECT_EQ(blocks[1].field, 0);
    // Field n takes the blocks 2 + 2n and 3 + 2n. Field 13, the last, takes 28 and 29 and begins
    // at 1024 + 14248 = 15272, so it ends just before the tail at 16368.
    for (uint32_t n = 0; n < 14; ++n) {
        const auto& a = blocks[2 + 2 * n];
        const auto& b = blocks[3 + 2 * n];
        EXPECT_EQ(a.address, 1024 + 1096 * n) << n;
        EXPECT_EQ(a.data.size(), 700u) << n;
        EXPECT_EQ(b.data.size(), 396u) << n;
        EXPECT_EQ(a.field, n);
        EXPECT_EQ(b.field, n);
    }
    EXPECT_EQ(blocks[30].address, 16368);
    EXPECT_EQ(blocks[30].data.size(), 16u);
    // The tail belongs to no field and carries field byte 0, as the configuration part does. The
    // address is what tells them apart.
    EXPECT_EQ(blocks[30].field, 0);
    for (const auto& b : blocks) EXPECT_EQ(b.id, 0x32);
    // Stamps travel with the data: the configuration time in the first message, the time of
    // every field in that field's second message.
    EXPECT_EQ(blocks[0].data[542], 0x40);
    // Block 0 starts at address 0, so the index into its data is also the image address.
    EXPECT_EQ(blocks[0].data[543], 0xd0);
    EXPECT_EQ(blocks[0].data[544], 0x07);
    EXPECT_EQ(blocks[0].data[545], 0x0e);
    // Block 21 is the second message of field 9. It starts at byte 700 of the field, so the stamp
    // at byte 1058 of the field is found at index 358.
    EXPECT_EQ(blocks[3 + 2 * 9].data[1058 - 700], 0x40);
    // The end of the write carries the image CRC and the password bytes in the extra field.
    vq4emu::Request end;
    ASSERT_TRUE(rig_.Emulator().WaitForRequest(0x33, vq4test::kWaitMs, &end));
    EXPECT_EQ(end.frame.data.size(), 2u);
    // The CRC is sent high byte first. The comparison has to come before ConfirmEcho: that call
    // replaces the image with the echo and its renewed CRC, after which GetCRC gives 0.
    EXPECT_EQ(end.frame.data[0] << 8 | end.frame.data[1], data.GetCRC());

    data.ConfirmEcho(true);
    EXPECT_FALSE(data.IsEchoReceived());
    EXPECT_FALSE(data.IsEchoValid());
    data.LeaveConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_FALSE(rig_.Scanner().InConfigMode());
    EXPECT_EQ(rig_.Scanner().StoreCount(), 1);
    // The image now is the scanner's echo: the changes, the stamps and a renewed CRC.
    EXPECT_TRUE(SameAsScanner(data));
    EXPECT_EQ(data.GetBuffer()[0x20A], 0x42);
    EXPECT_EQ(data.GetCRC(), 0);
    EXPECT_TRUE(data.IsValid());
}

TEST_F(TransferTest, RefusedEchoLeavesScannerAndImageAsTheyWere) {
    Data data;
    ReadScanner(data);
    const uint8_t change = 0x99;
    data.StoreBytes(&change, 1024 + 1096 * 2 + 4, 1);
    // Taken after the local change, so it holds what the operator's side had before the write, not
    // what the scanner holds.
    const Bytes before(data.GetBuffer(), data.GetBuffer() + Data::MemoryLayout::kSize);

    data.EnterConfigMode();
    uint16_t first = 0, last = 0;
    data.GetMemoryLayout().GetFieldBounds(2, first, last);
    EXPECT_TRUE(data.WriteToDevice(first, last, true));
    data.ConfirmEcho(false);
    // The second refusal: the first began the line session's reads.
    EXPECT_TRUE(rig_.Emulator().WaitForRequest(0x35, vq4test::kWaitMs, nullptr, 2));
    data.LeaveConfigMode();

    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Scanner().StoreCount(), 0);
    EXPECT_EQ(rig_.Scanner().Image(), scannerImage_);
    // Compares fields 0 and 1 only. It ends at 1024 + 2192 = 3216, where field 2 begins, because
    // the write puts a stamp into that field.
    EXPECT_EQ(std::memcmp(data.GetBuffer() + 1024, before.data() + 1024, 2 * 1096), 0);
    EXPECT_FALSE(data.IsEchoReceived());
}

// Field 4 starts at 1024 + 4 * 1096 = 5408, so its stamp is at 6466. The time of the configuration
// part and that of field 0 must keep the values the scanner had before.
TEST_F(TransferTest, SingleFieldWriteStampsOnlyThatField) {
    Data data;
    ReadScanner(data);
    data.EnterConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    rig_.Scanner().ClearWrittenBlocks();
    uint16_t first = 0, last = 0;
    data.GetMemoryLayout().GetFieldBounds(4, first, last);
    EXPECT_TRUE(data.WriteToDevice(first, last, true));
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    const auto blocks = rig_.Scanner().WrittenBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].field, 4);
    EXPECT_EQ(blocks[1].field, 4);
    data.ConfirmEcho(true);
    data.LeaveConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    const Bytes image = rig_.Scanner().Image();
    EXPECT_EQ(cfgtest::WordAt(image.data(), first + 1058), 0xd040);
    EXPECT_EQ(cfgtest::WordAt(image.data(), 542), cfgtest::WordAt(scannerImage_.data(), 542));
    EXPECT_EQ(cfgtest::WordAt(image.data(), 1024 + 1058),
              cfgtest::WordAt(scannerImage_.data(), 1024 + 1058));
}

TEST_F(TransferTest, RangesAcrossThePartsGetTheirCommandFieldAndStamps) {
    struct Case {
        uint16_t first, last;
        uint8_t command;
        size_t messages;
        bool configStamped, field0Stamped;
    };
    // The first range holds the bytes 1000 to 1023 of the configuration part too, yet only field 0
    // gets a stamp. The last one is 1024 bytes long and so needs two messages, 700 + 324.
    const Case cases[] = {
        {1000, 1100, 0x32, 1, false, true},  // one message with field byte 0, stamps field 0
        {512, 1023, 0x32, 1, true, false},   // the protected part: the configuration time
        {0, 1023, 0x32, 2, true, false},
    };
    for (const Case& c : cases) {
        Data data;
        // Every case starts from a new read, so a stamp from the case before cannot be mistaken
        // for one of its own.
        ReadScanner(data);
        data.EnterConfigMode();
        ASSERT_TRUE(rig_.Emulator().WaitIdle());
        rig_.Scanner().ClearWrittenBlocks();
        // The false leaves the write open for further ranges: no echo is fetched. The stamps are
        // therefore looked up in the buffer of data, where the write puts them before sending.
        data.WriteToDevice(c.first, c.last, false);
        ASSERT_TRUE(rig_.Emulator().WaitIdle());
        const auto blocks = rig_.Scanner().WrittenBlocks();
        ASSERT_EQ(blocks.size(), c.messages) << c.first;
        EXPECT_EQ(blocks[0].id, c.command);
        EXPECT_EQ(blocks[0].field, 0);
        EXPECT_EQ(blocks[0].address, c.first);
        const uint8_t* image = data.GetBuffer();
        EXPECT_EQ(cfgtest::WordAt(image, 542) == 0xd040, c.configStamped) << c.first;
        EXPECT_EQ(cfgtest::WordAt(image, 1024 + 1058) == 0xd040, c.field0Stamped) << c.first;
        data.LeaveConfigMode();
    }
}

// Each call moves the clock on by a minute.
MscSystemInfo::Time TickingClock() {
    // Lives as long as the process, so the starting minute depends on earlier calls. The first
    // call gives 1, and 59 is followed by 0. Tests can rely on two successive calls differing, not
    // on a certain minute.
    static int minute = 0;
    minute = (minute + 1) % 60;
    return MscSystemInfo::Time(5, 3, 2004, 14, static_cast<uint8_t>(minute), 0, 64);
}

TEST_F(TransferTest, ConfigurationTimeIsStampedOncePerWrite) {
    Data data;
    ReadScanner(data);
    // Set only after the read, so the ticking times concern the write alone.
    Data::SetClock(&TickingClock);
    data.EnterConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    rig_.Scanner().ClearWrittenBlocks();
    // Two messages carry the configuration part; the stamp must not change after the first.
    ASSERT_TRUE(data.WriteAllToDevice());
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    const auto blocks = rig_.Scanner().WrittenBlocks();
    ASSERT_GE(blocks.size(), 2u);
    // Had the second message been stamped anew, the buffer would hold a later time than the first
    // message took to the scanner, and the two bytes would differ.
    EXPECT_EQ(blocks[0].data[544], data.GetBuffer()[544]);
    data.ConfirmEcho(true);
    data.LeaveConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Scanner().StoreCount(), 1);
    EXPECT_TRUE(SameAsScanner(data));
}

TEST_F(TransferTest, UnprotectedRangeIsOneMessageWithoutEcho) {
    Data data;
    ReadScanner(data);
    const uint8_t name[4] = {'T', 'E', 'S', 'T'};
    data.StoreBytes(name, 0, 4);
    data.EnterConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    rig_.Scanner().ClearWrittenBlocks();
    // Returns false although the range is marked as the last one: false here means that there is
    // no echo to confirm, not that the write failed. The 512 bytes fit into one message and go out
    // with 0x31 instead of 0x32.
    EXPECT_FALSE(data.WriteToDevice(0, 511, true));
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    const auto blocks = rig_.Scanner().WrittenBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].id, 0x31);
    EXPECT_EQ(blocks[0].data.size(), 512u);
    EXPECT_FALSE(data.IsEchoReceived());
    data.ConfirmEcho(true);  // nothing to confirm: nothing is sent
    data.LeaveConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Emulator().CountReceived(0x34), 1);  // only the one after the read
    // The scanner stored the range without an acceptance. The single 0x34 counted above belongs to
    // the read.
    EXPECT_EQ(rig_.Scanner().StoreCount(), 1);
    EXPECT_EQ(rig_.Scanner().Image()[0], 'T');
    // Nothing of the protected part changed: no stamp went out.
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(cfgtest::WordAt(rig_.Scanner().Image().data(), 542),
              cfgtest::WordAt(scannerImage_.data(), 542));
}

// The object has read nothing yet, so this command works without a valid image. The later read is
// what shows the new configuration to the PC side.
TEST_F(TransferTest, StandardConfigurationIsSetWithoutAnswer) {
    Data data;
    data.EnterConfigMode();
    data.SetStandardConfig();
    data.LeaveConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitForRequest(0x38, vq4test::kWaitMs));
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_NE(rig_.Scanner().Image(), scannerImage_);
    ReadScanner(data);
    EXPECT_TRUE(SameAsScanner(data));
}

TEST_F(TransferTest, ConfigurationModeCannotBeEnteredTwiceOrLeftWithoutEntering) {
    Data data;
    EXPECT_EQ(MessageOf<Data::EX_NotInConfig>([&] { data.LeaveConfigMode(); }),
              "<VqCfgVQ4ConfigData::EX_NotInConfig> VQ4 is not in operation mode 'config' ");
    data.EnterConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    // Drops the first 0x11 from the record, so that the count below shows whether the second
    // attempt sent one.
    rig_.Emulator().ClearReceived();
    EXPECT_EQ(MessageOf<Data::EX_InConfig>([&] { data.EnterConfigMode(); }),
              "<VqCfgVQ4ConfigData::EX_InConfig> VQ4 is currently in operation mode 'config' ");
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Emulator().CountReceived(0x11), 0);
    // Does not throw: the failed second entry has left the object in configuration mode.
    data.LeaveConfigMode();
}

// The acceptance that ends a read also stores a write whose echo waits for the operator. So each
// line session (a start of the link, a line lost and back) begins its reads by telling the
// scanner to drop any write it holds; later reads in the same session do not repeat it.
TEST_F(TransferTest, EachLineSessionBeginsItsReadsWithARefusal) {
    // Returns the ids of the read requests (0x30), acceptances (0x34) and refusals (0x35) in the
    // order received, then clears the record, so each call covers only what came since the last
    // one.
    auto transferIds = [this] {
        EXPECT_TRUE(rig_.Emulator().WaitIdle());
        std::vector<uint8_t> ids;
        for (const auto& r : rig_.Emulator().Received())
            if (r.frame.id == 0x30 || r.frame.id == 0x34 || r.frame.id == 0x35)
                ids.push_back(r.frame.id);
        rig_.Emulator().ClearReceived();
        return ids;
    };
    Data data;
    ReadScanner(data);
    ReadScanner(data);
    // Two reads, but one refusal, ahead of the first.
    EXPECT_EQ(transferIds(), (std::vector<uint8_t>{0x35, 0x30, 0x34, 0x30, 0x34}));

    // The line is pulled until the link has given it up, and put back.
    // The link reads these while it runs.
    std::atomic_ref<uint32_t>(ptkTiming().checkIntervalMs).store(20);
    // Shortens the time until the link gives up the line. Both values are put back with the rest
    // of PtkTiming when timing_ is destroyed.
    std::atomic_ref<uint32_t>(ptkTiming().checkRounds).store(5);
    // Noted before the line is pulled. A number read afterwards might already be the new one, and
    // the wait below would then run out.
    const uint64_t session = MscSingleInstance<PtkInterface>::GetUser()->GetLineSession();
    rig_.Emulator().SetLinePulled(true);
    ASSERT_TRUE(vq4test::WaitUntil([&] {
        return MscSingleInstance<PtkInterface>::GetUser()->GetLineSession() != session;
    }));
    rig_.Emulator().SetLinePulled(false);
    ReadScanner(data);
    EXPECT_EQ(transferIds(), (std::vector<uint8_t>{0x35, 0x30, 0x34}));
}

// A write whose echo got no answer is refused by the next read, whenever it comes: the read's
// acceptance then accepts the read alone, and the scanner keeps what it had.
TEST_F(TransferTest, AReadAfterAnUnansweredEchoLeavesTheScannersConfiguration) {
    Data data;
    ReadScanner(data);
    const uint8_t change = 0x5C;
    data.StoreBytes(&change, 0x280, 1);
    data.EnterConfigMode();
    // Address 0x280 is 640, inside this range, so the open write really differs from the scanner's
    // image.
    EXPECT_TRUE(data.WriteToDevice(512, 1023, true));

    // A second object on the same link. The refusal that begins the line session was already used
    // by the first read, so the one that protects the scanner here comes from the echo left open.
    Data reader;
    ReadScanner(reader);
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Scanner().StoreCount(), 0);
    EXPECT_EQ(rig_.Scanner().Image(), scannerImage_);
    EXPECT_TRUE(SameAsScanner(reader));
}

// --- faults: every one ends in its exception and nothing half-written counts as stored ---

class TransferFaultTest : public TransferTest {
  protected:
    // Leaves data_ valid and with one changed byte in the protected part (0x300 is 768), so that a
    // write which is wrongly stored shows up in the scanner's image. The read also uses up the
    // refusal that begins the line session, which is why tests below wait for the second 0x35.
    void SetUp() override {
        TransferTest::SetUp();
        ReadScanner(data_);
        const uint8_t change = 0x77;
        data_.StoreBytes(&change, 0x300, 1);
    }
    // Checks both signs of a store: the count also catches one that wrote the same bytes, the
    // image also catches a change that was not counted.
    void ExpectNothingStored() {
        ASSERT_TRUE(rig_.Emulator().WaitIdle());
        EXPECT_EQ(rig_.Scanner().StoreCount(), 0);
        EXPECT_EQ(rig_.Scanner().Image(), scannerImage_);
    }
    Data data_;
};

TEST_F(TransferFaultTest, EnterWithoutAnswer) {
    rig_.Scanner().DropNextAnswer(0x11);
    EXPECT_EQ(MessageOf<Data::EX_CannotSwitchVQ4ToConfig>([&] { data_.EnterConfigMode(); }),
              "<VqCfgVQ4ConfigData::EX_CannotSwitchVQ4ToConfig> cannot switch the VQ4 into "
              "operation mode 'config': didn't received correct answer");
    // Silence must not count as success: the object may take itself to be in configuration mode
    // only after the right answer.
    EXPECT_FALSE(data_.IsInConfigMode());
}

TEST_F(TransferFaultTest, RefusedAccessLevelEndsTheTransferBeforeItBegins) {
    // Every transfer first tells the scanner the level in force; a NAK there passes on.
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    rig_.Emulator().ClearReceived();
    // Needs the idle emulator above, or the NAK could meet a message left over from the read in
    // SetUp. It now meets 0x15, the level message that goes out ahead of 0x11.
    rig_.Emulator().NakNext(1);
    EXPECT_EQ(MessageOf<AthVQ4Control::EX_CannotSendCommand>([&] { data_.EnterConfigMode(); }),
              "<AthVQ4Control::EX_CannotSendCommand> cannot send command 0x15");
    EXPECT_FALSE(data_.IsInConfigMode());
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Emulator().CountReceived(0x11), 0);
}

TEST_F(TransferFaultTest, NakInTheMiddleOfAStore) {
    data_.EnterConfigMode();
    uint16_t first = 0, last = 0;
    data_.GetMemoryLayout().GetFieldBounds(1, first, last);
    EXPECT_FALSE(data_.WriteToDevice(first, last, false));  // the first field went out
    data_.GetMemoryLayout().GetFieldBounds(2, first, last);
    // The NAK meets the level message that precedes the data of field 2, hence the exception of
    // AthVQ4Control. Field 1 is already with the scanner at that point.
    rig_.Emulator().NakNext(1);
    EXPECT_THROW(data_.WriteToDevice(first, last, true), AthVQ4Control::EX_CannotSendCommand);
    EXPECT_FALSE(data_.IsEchoReceived());
    data_.LeaveConfigMode();
    ExpectNothingStored();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    // Leaving the mode makes the scanner throw away field 1, which it held from the unfinished
    // write.
    EXPECT_EQ(rig_.Scanner().DiscardCount(), 1);
}

TEST_F(TransferFaultTest, LeavingRefusedByNak) {
    data_.EnterConfigMode();
    rig_.Emulator().NakNext(1);  // leaving sends no level message: the NAK meets 0x12
    EXPECT_EQ(MessageOf<Data::EX_CannotEndVQ4Config>([&] { data_.LeaveConfigMode(); }),
              "<VqCfgVQ4ConfigData::EX_CannotEndVQ4Config> cannot end VQ4 operation mode "
              "'config': cannot send message");
    // A failed leave keeps the mode, so the caller can try again. The one NAK is used up and the
    // second attempt goes through.
    EXPECT_TRUE(data_.IsInConfigMode());
    data_.LeaveConfigMode();
    EXPECT_FALSE(data_.IsInConfigMode());
}

TEST_F(TransferFaultTest, WriteRefusedByTheScanner) {
    rig_.Scanner().RefuseNextWrite();
    data_.EnterConfigMode();
    EXPECT_EQ(MessageOf<Data::EX_ErrorWhileStoring>([&] { data_.WriteAllToDevice(); }),
              "<VqCfgConfigData::EX_ErrorWhileStoring> error while storing the config-data: "
              "received negativ result");
    data_.LeaveConfigMode();
    ExpectNothingStored();
}

TEST_F(TransferFaultTest, EndOfWriteWithoutAnswer) {
    rig_.Scanner().DropNextAnswer(0x33);
    data_.EnterConfigMode();
    // The text differs from that of a refused write: "no result" stands for silence, "negativ
    // result" for an answer that says no.
    EXPECT_EQ(MessageOf<Data::EX_ErrorWhileStoring>([&] { data_.WriteAllToDevice(); }),
              "<VqCfgConfigData::EX_ErrorWhileStoring> error while storing the config-data: "
              "received no result");
    data_.LeaveConfigMode();
    ExpectNothingStored();
}

TEST_F(TransferFaultTest, EchoWithWrongCrcIsRefused) {
    rig_.Scanner().CorruptNextCrc();
    data_.EnterConfigMode();
    // The write itself throws and sends the refusal. No ConfirmEcho is needed, and no echo is left
    // to confirm.
    EXPECT_EQ(MessageOf<Data::EX_ReceivedDataIsInvalid>([&] { data_.WriteAllToDevice(); }),
              "<VqCfgVQ4ConfigData::EX_ReceivedDataIsInvalid> received config-data is invalid");
    // The second refusal: the first began the line session's reads.
    EXPECT_TRUE(rig_.Emulator().WaitForRequest(0x35, vq4test::kWaitMs, nullptr, 2));
    EXPECT_FALSE(data_.IsEchoReceived());
    EXPECT_FALSE(data_.IsEchoValid());
    data_.LeaveConfigMode();
    ExpectNothingStored();
}

// Together with the next test this fixes the limit: ten foreign messages inside an echo end it,
// nine do not.
TEST_F(TransferFaultTest, TenForeignMessagesEndTheEcho) {
    rig_.Scanner().SendForeignInsideNextImage(10);
    data_.EnterConfigMode();
    EXPECT_EQ(MessageOf<Data::EX_ErrorWhileLoading>([&] { data_.WriteAllToDevice(); }),
              "<VqCfgConfigData::EX_ErrorWhileLoading> error while loading the config-data: "
              "didn't received result");
    data_.LeaveConfigMode();
    ExpectNothingStored();
}

TEST_F(TransferFaultTest, NineForeignMessagesDoNotDisturbTheEcho) {
    rig_.Scanner().SendForeignInsideNextImage(9);
    // These twenty come ahead of an answer, not inside the echo, and do not count towards the
    // limit of ten.
    rig_.Scanner().SendForeignBeforeNextAnswer(20);
    data_.EnterConfigMode();
    EXPECT_TRUE(data_.WriteAllToDevice());
    data_.ConfirmEcho(true);
    data_.LeaveConfigMode();
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    EXPECT_EQ(rig_.Scanner().StoreCount(), 1);
}

TEST_F(TransferFaultTest, StoringFailsInTheScanner) {
    rig_.Scanner().FailNextStore();
    data_.EnterConfigMode();
    // The write and its echo still succeed, as the scanner stores only on the acceptance. The
    // fault therefore appears in ConfirmEcho.
    ASSERT_TRUE(data_.WriteAllToDevice());
    const Bytes before(data_.GetBuffer(), data_.GetBuffer() + Data::MemoryLayout::kSize);
    EXPECT_EQ(MessageOf<Data::EX_ConfigError>([&] { data_.ConfirmEcho(true); }),
              "<VqCfgVQ4ConfigData::EX_ConfigError> error while configuration: received command "
              "storage-failed");
    EXPECT_FALSE(data_.IsEchoReceived());
    EXPECT_FALSE(data_.IsEchoValid());
    // The echo is not taken over when storing fails: the image keeps the operator's changes as
    // they were before the confirmation.
    EXPECT_EQ(std::memcmp(before.data(), data_.GetBuffer(), before.size()), 0);
    data_.LeaveConfigMode();
    ExpectNothingStored();
}

TEST_F(TransferFaultTest, AcceptedEchoWithoutAnswer) {
    rig_.Scanner().DropNextAnswer(0x34);
    data_.EnterConfigMode();
    ASSERT_TRUE(data_.WriteAllToDevice());
    // Only the answer is lost, so the PC side cannot tell whether the scanner has stored. The test
    // accordingly checks the echo flag and makes no statement about the scanner's image.
    EXPECT_EQ(MessageOf<Data::EX_ConfigError>([&] { data_.ConfirmEcho(true); }),
              "<VqCfgVQ4ConfigData::EX_ConfigError> error while configuration: error at VQ4 "
              "while storing config-data");
    EXPECT_FALSE(data_.IsEchoReceived());
    data_.LeaveConfigMode();
}

TEST_F(TransferFaultTest, ReadWithoutAnswerTimesOut) {
    rig_.Scanner().DropNextAnswer(0x30);
    Data data;
    EXPECT_EQ(MessageOf<Data::EX_ErrorWhileLoading>([&] { data.ReadAllFromDevice(); }),
              "<VqCfgConfigData::EX_ErrorWhileLoading> error while loading the config-data: "
              "timeout while receiving data");
    EXPECT_FALSE(data.IsValid());
}

TEST_F(TransferFaultTest, ShortDataMessageIsInvalid) {
    rig_.Scanner().ShortenNextData();
    Data data;
    // A data message that is too short ends with the same exception as a wrong CRC, not with a
    // time-out.
    EXPECT_EQ(MessageOf<Data::EX_ReceivedDataIsInvalid>([&] { data.ReadAllFromDevice(); }),
              "<VqCfgVQ4ConfigData::EX_ReceivedDataIsInvalid> received config-data is invalid");
    EXPECT_FALSE(data.IsValid());
}

TEST_F(TransferFaultTest, DataMessageOfTheWrongFieldEndsTheRead) {
    // With blocks of 1096 bytes, field 0 (1024 to 2119) arrives in a single data message, and that
    // one carries the wrong number: 1 instead of 0.
    rig_.Scanner().SetBlockSize(1096);
    rig_.Scanner().WrongFieldInNextData();
    Data data;
    EXPECT_EQ(
        MessageOf<Data::EX_ReceivedSFNumberIsInvalid>([&] { data.ReadFromDevice(1024, 2119); }),
        "<VqCfgVQ4ConfigData::EX_ReceivedSFNumberIsInvalid> received sf-number 1 is invalid");
    EXPECT_FALSE(data.IsValid());
}

TEST_F(TransferFaultTest, ReadImageWithWrongCrcIsRefused) {
    rig_.Scanner().CorruptNextCrc();
    Data data;
    EXPECT_EQ(MessageOf<Data::EX_ReceivedDataIsInvalid>([&] { data.ReadAllFromDevice(); }),
              "<VqCfgVQ4ConfigData::EX_ReceivedDataIsInvalid> received config-data is invalid");
    // The second refusal: the first began the line session's reads.
    EXPECT_TRUE(rig_.Emulator().WaitForRequest(0x35, vq4test::kWaitMs, nullptr, 2));
    EXPECT_FALSE(data.IsValid());
}

TEST_F(TransferFaultTest, ForeignMessagesDuringAReadAreHandedBack) {
    // A read puts up with far more foreign messages than an echo does: 99 pass and the hundredth
    // ends it, against ten for the echo.
    rig_.Scanner().SendForeignInsideNextImage(99);
    Data data;
    data.ReadAllFromDevice();
    EXPECT_TRUE(data.IsValid());
    rig_.Scanner().SendForeignInsideNextImage(100);
    EXPECT_EQ(MessageOf<Data::EX_ErrorWhileLoading>([&] { data.ReadAllFromDevice(); }),
              "<VqCfgConfigData::EX_ErrorWhileLoading> error while loading the config-data: "
              "didn't received result");
    // The object was valid after the first read. A failed read takes that away, so an old image is
    // not passed off as the result.
    EXPECT_FALSE(data.IsValid());
}

TEST_F(TransferFaultTest, WritingAnInvalidImageSendsNothing) {
    Data data;
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    rig_.Emulator().ClearReceived();
    EXPECT_THROW(data.WriteAllToDevice(), VqCfgConfigData::EX_DataIsNotValid);
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    // Neither count can be negative, so a sum of 0 shows that no data message of either kind went
    // out.
    EXPECT_EQ(rig_.Emulator().CountReceived(0x31) + rig_.Emulator().CountReceived(0x32), 0);
}

}  // namespace
