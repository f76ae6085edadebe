// The configuration transfer of the whole operator program against the emulated scanner on a
// pseudo terminal: save, load from the file, change, transfer with the echo refused (the
// scanner keeps its image to the byte) and accepted (the scanner holds exactly the change, byte for
// byte), the transfer of the ticked fields only (accepted, and refused at a field's echo), and the
// questions on entering the measure page.
// The echo panels are real and answered by mouse; the library's own echo dialog and check list are
// answered through the seams as the operator would.

#include <fstream>

#include "configuration_page_peer.h"
#include "transfer_emulator_fixture.h"

using namespace hmitest;

namespace {

TEST_F(TransferEmulatorTest, ARefusedEchoLeavesTheScannersImageToTheByte) {
    const int rc = runOnScanner([&] {
        const Bytes original = scannerImage();
        loadSavedFileAndChange();
        // Entering the measure page with it asks whether to fetch or transfer; cancelled.
        EXPECT_EQ(0, configurationPage().funcCheckIfCfgDataChanged(session().handleConfig,
                                                                   session().handleMeasure, 0));
        EXPECT_EQ(Strings{"not identical"}, questions);

        // The second field's echo refused: nothing stored, nothing claims success.
        answerEchoPanels({1, 0});
        configurationPage().funcTransferConfig(1);
        EXPECT_EQ((Strings{"4 sk-data"}), echoDialogs);
        EXPECT_EQ((Strings{"PSF 1", "PSF 2"}), panelsShown);
        // The refusal is told once, as the operator's choice, and not again as a failure.
        EXPECT_EQ(Strings{"MSG_CANCEL_ECHO_CONFIG_DATA"}, messages());
        EXPECT_EQ(original, scannerImage());
        // Still shown as not transferred.
        EXPECT_TRUE(changedVsDevice());
        EXPECT_EQ("1", parameter("SK-DATA.STARTING_TYPE"));
        EXPECT_EQ(0, configurationPage().hmiStoreRunning());
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A damaged configuration file is refused as a whole, and the message says why.
TEST_F(TransferEmulatorTest, ADamagedFileIsRefusedWithTheReasonOnASecondLine) {
    const int rc = runOnScanner([&] {
        login();
        configurationPage().funcStoreConfigToFile();
        EXPECT_EQ(Strings{"MSG_OK_SAVE_CONFIG_DATA"}, messages());
        const std::string before = parameter("SK-DATA.STARTING_TYPE");
        {
            // One byte of the payload changed: the checksum no longer matches.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(200);
            const char c = static_cast<char>(f.peek() ^ 0x01);
            f.seekp(200);
            f.put(c);
        }
        configurationPage().funcLoadConfigFromFile();
        ASSERT_EQ(1u, shown.size());
        char headline[100];
        char text[500];
        ASSERT_GE(funcGetLanguageMainPanelMessage("MSG_ERROR_LOAD_CONFIG_DATA", headline,
                                                  sizeof headline, text, sizeof text),
                  0);
        EXPECT_EQ(std::string(text) + "\n" +
                      langGetTextFromID("MESSAGE_MAINPANEL", "msg-reason-damaged-file"),
                  shown[0].text);
        shown.clear();
        EXPECT_EQ(before, parameter("SK-DATA.STARTING_TYPE"));
    });
    EXPECT_EQ(0, rc);
}

TEST_F(TransferEmulatorTest, AnAcceptedTransferPutsExactlyTheChangeOnTheScanner) {
    const int rc = runOnScanner([&] {
        const Bytes original = scannerImage();
        const std::vector<uint16_t> circle = loadSavedFileAndChange();
        answerEchoPanels({});
        configurationPage().funcTransferConfig(1);
        EXPECT_EQ((Strings{"4 sk-data"}), echoDialogs);
        EXPECT_EQ((Strings{"PSF 1", "PSF 2", "PSF 3", "PSF 4", "PSF 5", "PSF 6", "PSF 7"}),
                  panelsShown);
        EXPECT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
        const Bytes stored = scannerImage();
        EXPECT_EQ(1, word(stored, 0x206));
        EXPECT_EQ(circle, fieldDistances(stored, 2));
        EXPECT_EQ(expectedImage(original, stored, {{2, circle}}, true), stored);
        // The program shows it as identical: the measure page opens without a question.
        EXPECT_FALSE(changedVsDevice());
        EXPECT_EQ(0, vqCfgDataFromFile());
        EXPECT_EQ(1, configurationPage().funcCheckIfCfgDataChanged(session().handleConfig,
                                                                   session().handleMeasure, 0));
        EXPECT_TRUE(questions.empty());
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(TransferEmulatorTest, OnlyTheTickedFieldsOfTheChangedOnesAreTransferred) {
    const int rc = runOnScanner([&] {
        const Bytes original = scannerImage();
        login();
        const std::vector<uint16_t> wide = changeField(4, 2.5);
        changeField(6, 1.5);  // changed, not ticked
        ticks.assign(14, 0);
        ticks[4] = 1;
        configurationPage().funcTransferPA();
        EXPECT_TRUE(echoDialogs.empty());
        EXPECT_EQ((Strings{"PSF 3"}), panelsShown);
        EXPECT_EQ(Strings{"MSG_OK_TRANSFER_SF_DATA"}, messages());
        const Bytes fields = scannerImage();
        EXPECT_EQ(wide, fieldDistances(fields, 4));
        EXPECT_EQ(expectedImage(original, fields, {{4, wide}}, false), fields);
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The ticked field's echo refused: the operator is told the refusal and nothing else, and the
// scanner keeps its field.
TEST_F(TransferEmulatorTest, ARefusedFieldEchoEndsWithTheRefusalAndTheScannerKeepsItsField) {
    const int rc = runOnScanner([&] {
        const Bytes original = scannerImage();
        login();
        changeField(4, 2.5);
        ticks.assign(14, 0);
        ticks[4] = 1;
        answerEchoPanels({0});
        configurationPage().funcTransferPA();
        EXPECT_TRUE(echoDialogs.empty());
        EXPECT_EQ((Strings{"PSF 3"}), panelsShown);
        EXPECT_EQ(Strings{"MSG_CANCEL_ECHO_CONFIG_DATA"}, messages());
        EXPECT_EQ(original, scannerImage());
        EXPECT_TRUE(changedVsDevice());
        EXPECT_EQ(0, configurationPage().hmiStoreRunning());
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(TransferEmulatorTest, TheDownloadAssistantWaitsForTheScannerAndPutsTheFileOnIt) {
    ProgramLibrary& lib = hmiLibrary();
    Strings asked;
    lib.dialogs.initOkCancelDialog = [] { return 0; };
    lib.dialogs.doneOkCancelDialog = [] { return 0; };
    lib.dialogs.callOkCancelDialog = [&asked](const char* message, const char*) {
        asked.push_back(message);
        return asked.size() < 6 ? 1 : 0;  // ok, as long as it does not ask on and on
    };
    int storeResult = 99;
    lib.configuration.cfgStore = [&storeResult] { return storeResult = vqCfgStore(); };
    std::vector<int> offered;
    lib.dialogs.initPcConfigDialog = [&offered](int port, int baud, int type) {
        offered = {port, baud, type};
        return 0;
    };
    // The operator confirms the settings; meanwhile the scanner is back on the line.
    lib.dialogs.callPcConfigDialog = [&offered, this](int* port, int* baud, int* type) {
        *port = offered[0];
        *baud = offered[1];
        *type = offered[2];
        emu_->SetSilent(false);
        return 1;
    };
    lib.dialogs.donePcConfigDialog = [] { return 0; };
    Strings progress;
    lib.dialogs.initProgress = [&progress](const char* action) {
        progress.push_back(action);
        return initProgressDialogDLL(action);
    };
    const int rc = runOnScanner([&] {
        const Bytes original = scannerImage();
        // The level at which the status processing offers the assistant.
        ASSERT_EQ(1, uiRunLongCall([] {
                      return athSetNewAuthorityLevel(2, vq4emu::DemoScanner::kLevel2Password);
                  }));
        configurationPage().funcStoreConfigToFile();
        EXPECT_EQ(Strings{"MSG_OK_SAVE_CONFIG_DATA"}, messages());
        // The scanner falls silent: the assistant has to wait for it.
        emu_->SetSilent(true);
        ASSERT_TRUE(waitFor([] { return stsIsConnect() == 0; }, 30000));
        configurationPage().funcAssistDownload(0);
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ("message_not_connect", asked.front());
        EXPECT_EQ("message_transfer_config", asked.back());
        EXPECT_EQ(kPort, offered[0]);
        EXPECT_NE(progress.end(),
                  std::find(progress.begin(), progress.end(), "WAIT_FOR_CONNECTION"));
        EXPECT_EQ(0, storeResult) << athGetCurrentLevel();
        EXPECT_EQ((Strings{"4 sk-data"}), echoDialogs);
        EXPECT_EQ(7u, panelsShown.size());
        EXPECT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
        // The file held what the scanner held: only the time stamps of the write are new.
        const Bytes stored = scannerImage();
        EXPECT_EQ(expectedImage(original, stored, {}, false), stored);
        EXPECT_EQ(0, vqCfgDataFromFile());
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
