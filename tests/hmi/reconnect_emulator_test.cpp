// A link cut in the middle of a configuration transfer, against the emulated scanner: the store
// is reported as failed, and after the reconnection the program reads the configuration from
// the scanner by itself and shows what the scanner really holds, whether the scanner stored the
// new image before the cut or threw it away; the changes were offered for saving first.

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/cyclic.h"
#include "configuration_page_peer.h"
#include "emulator/diag_handler.h"
#include "library/dll_exports.h"
#include "transfer_emulator_fixture.h"

using namespace hmitest;

namespace {

class ReconnectEmulatorTest : public TransferEmulatorTest {
  protected:
    // The distances (mm) of a field in the program's configuration.
    static std::vector<uint16_t> programField(int field) {
        std::uint32_t area = 0;
        EXPECT_EQ(0, createConConfigArea(&area, field % 2 == 0 ? 1 : 0));
        EXPECT_EQ(1, vqCfgGetContourParameter(field, area, 0));
        return takeDistances(area);
    }
    // Silent until the program has seen the link lost, then `swap` runs and the line comes back.
    void cutAndReconnect(const std::function<void()>& swap) {
        emu_->SetSilent(true);
        ASSERT_TRUE(waitFor([] { return stsIsConnect() == 0; }, 30000));
        funcCyclicalProcessing();
        ASSERT_EQ(0, hmiCyclicState().wasConnected);
        if (swap) swap();
        emu_->SetSilent(false);
        ASSERT_TRUE(waitFor([] { return stsIsConnect() == 1; }, 30000));
        funcCyclicalProcessing();
        ASSERT_EQ(1, hmiCyclicState().wasConnected);
    }
};

TEST_F(ReconnectEmulatorTest, ALinkCutInATransferFailsItAndTheReconnectionShowsTheScannersImage) {
    const struct {
        const char* name;
        bool scannerStores;  // the acceptance reached the scanner before the cut
        int answer;          // to the not-saved question before the new read: 1 let go, 2 save
    } cases[] = {
        {"the scanner stored the image, the operator lets the changes go", true, 1},
        {"the scanner threw the image away, the operator saves the changes", false, 2},
    };
    ProgramLibrary& lib = hmiLibrary();
    Strings asked;
    int answer = 0;
    lib.dialogs.callNotSavedDialog = [&asked, &answer](const char*, int transfer, int save,
                                                       int online) {
        asked.push_back(std::to_string(transfer) + std::to_string(save) + std::to_string(online));
        return answer;
    };
    bool scannerStores = false;
    std::atomic<bool> cutAtAcceptance{false};
    lib.dialogs.echoDialog = [this, &scannerStores, &cutAtAcceptance](int, const char*) {
        if (!scannerStores) scanner_->Config().FailNextStore();
        cutAtAcceptance = true;
        return 1;
    };
    // The line goes silent as the operator's acceptance reaches the scanner: the scanner acts
    // on it, its answer and everything after it are lost.
    constexpr uint8_t kAcceptance = 0x34;
    const vq4emu::Handler accept = emu_->GetHandler(kAcceptance);
    emu_->SetHandler(kAcceptance, [this, accept, &cutAtAcceptance](const vq4emu::Request& request,
                                                                   vq4emu::Responder& out) {
        if (cutAtAcceptance.exchange(false)) emu_->SetSilent(true);
        accept(request, out);
    });
    const int rc = runOnScanner([&] {
        login();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            scannerStores = c.scannerStores;
            answer = c.answer;
            asked.clear();
            const Bytes before = scannerImage();
            const std::string startingType = parameter("SK-DATA.STARTING_TYPE");
            const std::string changed = startingType == "1" ? "0" : "1";
            ASSERT_EQ(1, vqCfgSetParameter("SK-DATA.STARTING_TYPE", changed.c_str(), 0));
            const std::vector<uint16_t> circle = changeField(2, c.scannerStores ? 2.0 : 1.5);
            std::filesystem::remove(file);

            configurationPage().funcTransferConfig(1);
            EXPECT_EQ(Strings{"MSG_ERROR_TRANSFER_CONFIG_DATA"}, messages());
            EXPECT_EQ(0, configurationPage().hmiStoreRunning());
            EXPECT_EQ(1, configurationPage().hmiScannerConfigUnknown());
            // The line stays silent until the program has seen the link lost.
            cutAndReconnect(nullptr);
            // Saving was offered (saving only) before the changes were replaced.
            EXPECT_EQ(Strings{"011"}, asked);
            const Strings report = messages();
            ASSERT_FALSE(report.empty());
            EXPECT_EQ("MSG_OK_FETCH_CONFIG_DATA", report.back());
            EXPECT_EQ(0, configurationPage().hmiScannerConfigUnknown());

            // The scanner holds the new image or, to the byte, the old one; the program shows
            // exactly that, as identical.
            const Bytes after = scannerImage();
            if (c.scannerStores)
                EXPECT_EQ(expectedImage(before, after, {{2, circle}}, changed == "1"), after);
            else
                EXPECT_EQ(before, after);
            const std::string held = c.scannerStores ? changed : startingType;
            EXPECT_EQ(held, parameter("SK-DATA.STARTING_TYPE"));
            EXPECT_EQ(fieldDistances(after, 2),
                      c.scannerStores ? circle : fieldDistances(before, 2));
            EXPECT_FALSE(changedVsDevice());

            // Saved changes are in the file as the operator made them.
            EXPECT_EQ(c.answer == 2, std::filesystem::exists(file));
            if (c.answer == 2) {
                ASSERT_GE(
                    uiRunLongCall([this] { return vqCfgLoadConfigDataFromFile(file.c_str()); }), 0);
                EXPECT_EQ(changed, parameter("SK-DATA.STARTING_TYPE"));
                configurationPage().funcFetchConfig();
                messages();
            }
        }
    });
    EXPECT_EQ(0, rc);
}

TEST_F(ReconnectEmulatorTest, AnotherScannerReplacesTheChangesOnlyAfterTheOperatorSavedThem) {
    ProgramLibrary& lib = hmiLibrary();
    Strings asked;
    std::vector<int> levelWhenAsked;
    Strings startingTypeWhenAsked;
    lib.dialogs.callNotSavedDialog = [&](const char*, int transfer, int save, int online) {
        asked.push_back(std::to_string(transfer) + std::to_string(save) + std::to_string(online));
        levelWhenAsked.push_back(athGetCurrentLevel());
        startingTypeWhenAsked.push_back(parameter("SK-DATA.STARTING_TYPE"));
        return 2;  // save
    };
    // The other scanner: its own identity, and field 4 at one metre.
    Bytes other = scanner_->Config().Image();
    const std::vector<uint16_t> metre(529, 1000);
    for (int i = 0; i < 529; ++i) {
        other[fieldBlock(4) + 2 * i] = static_cast<uint8_t>(metre[i]);
        other[fieldBlock(4) + 2 * i + 1] = static_cast<uint8_t>(metre[i] >> 8);
    }
    ConfigHandler::MakeConsistent(other);
    const int rc = runOnScanner([&] {
        login();
        std::filesystem::remove(file);
        const std::string original = parameter("SK-DATA.STARTING_TYPE");
        const std::string changed = original == "1" ? "0" : "1";
        ASSERT_EQ(1, vqCfgSetParameter("SK-DATA.STARTING_TYPE", changed.c_str(), 0));
        changeField(4, 2.5);

        cutAndReconnect([&] {
            scanner_->Config().SetImage(other);
            scanner_->Diagnosis().SetItem(12, {0x56, 0x78, 'O', 'T', 'H', 'R'});
        });
        // Asked once, saving only, while the changes and the level were still there.
        EXPECT_EQ(Strings{"011"}, asked);
        EXPECT_EQ(std::vector<int>{3}, levelWhenAsked);
        EXPECT_EQ(Strings{changed}, startingTypeWhenAsked);
        EXPECT_EQ(Strings{"MSG_OK_SAVE_CONFIG_DATA"}, messages());
        // Then the other scanner's configuration, as identical, with its operator logged out.
        EXPECT_EQ(0, athGetCurrentLevel());
        EXPECT_EQ(metre, programField(4));
        EXPECT_EQ(original, parameter("SK-DATA.STARTING_TYPE"));
        EXPECT_FALSE(changedVsDevice());
        // The changes are in the file (opening one needs a level again).
        ASSERT_TRUE(std::filesystem::exists(file));
        login();
        ASSERT_GE(uiRunLongCall([this] { return vqCfgLoadConfigDataFromFile(file.c_str()); }), 0);
        EXPECT_EQ(changed, parameter("SK-DATA.STARTING_TYPE"));
    });
    EXPECT_EQ(0, rc);
}

}  // namespace
