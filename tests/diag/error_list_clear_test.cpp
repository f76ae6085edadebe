// Clearing the scanner's error list when the switch to configuration mode itself fails to send:
// the scanner may have taken the 0x11 all the same, so configuration mode is ended before the
// failure goes on.
#include <gtest/gtest.h>

#include "diag_test_util.h"
#include "diagnosis/dgn_vq4_error_list.h"

namespace {

using namespace diagtest;

TEST(ErrorListClearTest, ConfigurationModeEndsWhenItsRequestCannotBeSent) {
    struct Case {
        const char* what;
        uint8_t sendResult;
    };
    const Case cases[] = {{"no acknowledgement", 254}, {"refused with NAK", 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagWorld w;
        w.Enter(1, "");
        w.scanner.React([](const Sent& s, FakeScanner& f) {
            if (s.id == 0x50) f.Push('Q', {0x00, 0x01, 0x00, 0x05, 0x00, 0x07, 0x00, 0x02});
        });
        DgnVQ4ErrorList list;
        ASSERT_EQ(list.ReadFromDevice(), 0);
        w.status.DecodeStatus(2 << 2, 0, 0);  // operation mode 2: through configuration mode
        w.scanner.SetSendResult(0x11, c.sendResult);
        w.scanner.ClearSent();

        try {
            list.ClearOnDevice();
            ADD_FAILURE() << "no exception";
        } catch (const DgnVQ4Manager::EX_CannotSendCommand& e) {
            EXPECT_NE(e.GetMessage().find("0x11"), std::string::npos) << e.GetMessage();
        }
        EXPECT_EQ(w.scanner.SentIds(), (std::vector<uint8_t>{0x15, 0x11, 0x12}));
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_TRUE(w.scanner.Balanced());
    }
}

}  // namespace
