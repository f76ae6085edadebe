// A working day of the operator against the demo scanner's own configuration: what replaces
// unsent changes asks first and says that they go; the scanner's configuration goes back to it
// after the assistant and through a file.

#include <gmock/gmock.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "configuration_page_peer.h"
#include "transfer_emulator_fixture.h"

using namespace hmitest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Every command that replaces the program's configuration asks before unsent changes go, in
// words that say so; No keeps them, Yes lets them go.
TEST_F(TransferEmulatorTest, ReplacingUnsentChangesAsksInWordsThatSayTheyGo) {
    ProgramLibrary& lib = hmiLibrary();
    Strings asked;
    int answer = 0;
    lib.dialogs.confirmDialog = [&](const char*, const char* text) {
        asked.push_back(text);
        return answer;
    };
    int filesOffered = 0;
    lib.dialogs.openFileDialog = [&](const char*, const char*, const char*) {
        ++filesOffered;
        return std::string();
    };
    lib.dialogs.initOkCancelDialog = [] { return 0; };
    lib.dialogs.doneOkCancelDialog = [] { return 0; };
    lib.dialogs.callOkCancelDialog = [](const char*, const char*) { return 1; };
    const int rc = runOnScanner([&] {
        login();
        const std::vector<uint16_t> edited = changeField(0, 1.2);
        ASSERT_TRUE(changedVsDevice());
        const auto stillEdited = [&] {
            std::uint32_t area = 0;
            EXPECT_EQ(0, createConConfigArea(&area, 1));
            EXPECT_EQ(1, vqCfgGetContourParameter(0, area, 0));
            return takeDistances(area) == edited;
        };

        configurationPage().funcFetchConfig();
        configurationPage().funcLoadConfigFromFile();
        configurationPage().funcAssistDownload(0);
        ASSERT_EQ(3u, asked.size());
        for (const std::string& text : asked) {
            EXPECT_THAT(text, HasSubstr("not yet transferred to the scanner"));
            EXPECT_THAT(text, HasSubstr("will be lost"));
        }
        EXPECT_EQ(0, filesOffered);
        EXPECT_TRUE(stillEdited());
        EXPECT_TRUE(changedVsDevice());

        // The same question in German.
        char headline[100] = "";
        char text[500] = "";
        const std::string files = programDirectory() + "/config_files/vq4language_";
        ASSERT_EQ(0, langReadFromFile((files + "german.cfg").c_str()));
        funcGetLanguageMainPanelMessage("MSG_QUESTION_LOAD_CFG", headline, sizeof headline, text,
                                        sizeof text);
        EXPECT_THAT(std::string(text), HasSubstr("gehen verloren"));
        ASSERT_EQ(0, langReadFromFile((files + "english.cfg").c_str()));

        answer = 1;
        configurationPage().funcFetchConfig();
        EXPECT_EQ(4u, asked.size());
        EXPECT_FALSE(stillEdited());
        EXPECT_FALSE(changedVsDevice());
    });
    EXPECT_EQ(0, rc);
}

// After a transfer the scanner holds the changes: a fetch then, and another after it, asks only
// because no file holds them, and says that nothing is lost.
TEST_F(TransferEmulatorTest, AFetchAfterATransferSaysThatNothingIsLost) {
    Strings asked;
    hmiLibrary().dialogs.confirmDialog = [&asked](const char*, const char* text) {
        asked.push_back(text);
        return 1;
    };
    const int rc = runOnScanner([&] {
        login();
        changeField(0, 1.2);
        answerEchoPanels({1});
        configurationPage().funcTransferConfig(1);
        ASSERT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
        ASSERT_FALSE(changedVsDevice());
        EXPECT_TRUE(asked.empty());

        configurationPage().funcFetchConfig();
        configurationPage().funcFetchConfig();
        EXPECT_EQ((Strings{"MSG_OK_FETCH_CONFIG_DATA", "MSG_OK_FETCH_CONFIG_DATA"}), messages());
        ASSERT_EQ(2u, asked.size());
        for (const std::string& text : asked) {
            EXPECT_THAT(text, Not(HasSubstr("will be lost"))) << text;
            EXPECT_THAT(text, HasSubstr("the scanner holds it")) << text;
        }
    });
    EXPECT_EQ(0, rc);
}

// Before the data of another scanner replace changes in no file, the not-saved question says
// that they are replaced and lost unless saved.
TEST_F(TransferEmulatorTest, AnotherScannersDataOfferSavingWithTheReplacingMessage) {
    Strings ids;
    hmiLibrary().dialogs.callNotSavedDialog = [&ids](const char* id, int, int, int) {
        ids.push_back(id);
        return 1;  // OK without a choice: let them go
    };
    const int rc = runOnScanner([&] {
        login();
        changeField(0, 1.2);
        configurationPage().funcOfferSaveBeforeReplace();
        EXPECT_EQ(Strings{"message_config_replaced"}, ids);
    });
    EXPECT_EQ(0, rc);
}

// The scanner's own configuration, changed in the assistant, goes back to it; saved to a file it
// loads back and goes back to it from there.
TEST_F(TransferEmulatorTest, TheScannersOwnConfigurationGoesBackAfterTheAssistantAndThroughAFile) {
    const int rc = runOnScanner([&] {
        login();
        // The assistant: one value changed, OK.
        QTimer operatorHand;
        bool typed = false;
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* name = dialog != nullptr ? dialog->findChild<QLineEdit*>("nsk_name_") : nullptr;
            if (name == nullptr || typed) return;
            typed = true;
            name->setText("DAYSHIFT");
            name->setModified(true);
            QTest::mouseClick(dialog->findChild<QPushButton*>("ok_button_"), Qt::LeftButton);
        });
        operatorHand.start(10);
        configurationPage().funcShowConfigDialog(1);
        operatorHand.stop();
        ASSERT_TRUE(typed);
        EXPECT_EQ("DAYSHIFT", parameter("NSK-DATA.NAME"));
        // The demo scanner restarts by hand but starts automatically: the assistant corrects the
        // start-up and says what it changed; OK took it like the operator's own change.
        ASSERT_EQ(1u, boxes.size());
        EXPECT_THAT(boxes[0], HasSubstr("\xE2\x80\x9CStart-up\xE2\x80\x9D from \xE2\x80\x9C"
                                        "Automatic start\xE2\x80\x9D to "
                                        "\xE2\x80\x9CStart with restart interlock\xE2\x80\x9D"));
        EXPECT_EQ("1", parameter("SK-DATA.STARTING_TYPE"));
        boxes.clear();

        configurationPage().funcTransferConfig(1);
        EXPECT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_FALSE(changedVsDevice());
        const Bytes transferred = scannerImage();

        // Saved, loaded back, and transferred from the file.
        configurationPage().funcStoreConfigToFile();
        EXPECT_EQ(Strings{"MSG_OK_SAVE_CONFIG_DATA"}, messages());
        configurationPage().funcLoadConfigFromFile();
        EXPECT_EQ(Strings{"MSG_OK_LOAD_CONFIG_DATA"}, messages());
        EXPECT_EQ(1, vqCfgDataFromFile());
        configurationPage().funcTransferConfig(1);
        EXPECT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const Bytes again = scannerImage();
        EXPECT_EQ(expectedImage(transferred, again, {}, false), again);
    });
    EXPECT_EQ(0, rc);
}

}  // namespace
