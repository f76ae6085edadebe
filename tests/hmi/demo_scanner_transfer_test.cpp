// The operator program against the demo scanner: a change that needs no echo (the description)
// is transferred, and a fetch afterwards brings it back.

#include "configuration_page_peer.h"
#include "transfer_emulator_fixture.h"

using namespace hmitest;

namespace {

TEST_F(TransferEmulatorTest, ADescriptionChangeIsTransferredAndFetchedBack) {
    const std::string description = "hall 3, gate east";
    const int rc = runOnScanner([&] {
        login();
        ASSERT_EQ(1, vqCfgSetParameter("NSK-DATA.DESCRIPTION", description.c_str(), 0));
        configurationPage().funcTransferConfig(1);
        EXPECT_TRUE(echoDialogs.empty());
        EXPECT_TRUE(panelsShown.empty());
        EXPECT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
        EXPECT_FALSE(changedVsDevice());

        configurationPage().funcFetchConfig();
        EXPECT_EQ(Strings{"MSG_OK_FETCH_CONFIG_DATA"}, messages());
        EXPECT_EQ(description, parameter("NSK-DATA.DESCRIPTION"));
        EXPECT_EQ(0, configurationPage().hmiStoreRunning());
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
