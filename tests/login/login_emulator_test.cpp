// The login window against the scanner emulator on a pseudo terminal: the real port, protocol
// engine, authority module and status model. Levels 2 and 3 are checked against the scanner's
// passwords and sent to it; levels 5 and 6 need their password and the service key file on a
// mounted medium (the medium search points at a folder of this test).
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "authority/ath_key_media.h"
#include "authority/ath_secret.h"
#include "diagnosis/dgn_timing.h"
#include "dialogs/vclauthoritydialog.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "foundation/startup.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "login_test_util.h"
#include "platform/serial_port.h"
#include "platform/system_dialogs.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vclauthority_itf.h"

using namespace login_test;
namespace fs = std::filesystem;

namespace {

constexpr unsigned char kPort = 11;

std::string Hash(const std::string& secret) {
    return AthSecret::Hash(secret, AthSecret::Cost::Minimum);
}

class LoginEmulatorTest : public testing::Test {
  protected:
    void SetUp() override {
        savedPtk_ = ptkTiming();
        savedSettings_ = PtkVQ4::GetSettings();
        savedDgn_ = dgnTiming();
        ptkTiming().sendPauseMs = 2;
        // Generous where an answer is expected, so that a loaded machine fails nothing.
        ptkTiming().defaultAckWaitMs = 5000;
        ptkTiming().checkIntervalMs = 50;
        ptkTiming().checkRounds = 100;
        ptkTiming().startPauseMs = 0;
        ptkTiming().recoveryPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        dgnTiming().readWaitMs = 10000;
        dgnTiming().levelPauseMs = 20;

        files_ = FreshDir("files");
        media_ = FreshDir("medium");
        std::string info;
        for (int i = 1; i <= 6; ++i) info += "\"label\" 0 0 8 0 0 0\n";
        info += "\"" + Hash("DEFLT2") + "\" 0 0 8 0 0 0\n";
        info += "\"" + Hash("DEFLT3") + "\" 0 0 8 0 0 0\n";
        info += "\"4000\" 0 0 8 0 0 0\n\"15000\" 0 0 8 0 0 0\n";
        WriteContainer(files_ / "vq4info_test.dat", info);
        WriteContainer(files_ / "vq4authority.cfg",
                       "level-5-password \"" + Hash("PROD55") + "\"\n" + "level-6-password \"" +
                           Hash("DEVEL6") + "\"\n" + "level-5-keycode \"" + Hash("K5-123") +
                           "\"\n" + "level-6-keycode \"" + Hash("K6-456") + "\"\n");
        Startup::SetDeviceInfoFilePath((files_ / "vq4info_test.dat").string());
        AthKeyMedia::SetSearchRootsOverride([this] { return std::vector<fs::path>{media_}; });

        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 20;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        scanner_ = std::make_unique<vq4emu::DiagScanner>(*emu_);
        scanner_->SetLevelPassword(1, "MAINT2");
        scanner_->SetLevelPassword(2, "CUST03");
        serialPortSetDeviceOverride(kPort, emu_->SlavePath());

        ASSERT_EQ(initErrHandlerDLL((files_ / "error.log").c_str(),
                                    ShippedFile("vq4error_list.cfg").c_str(), nullptr),
                  0);
        ASSERT_EQ(initStsInterfaceDLL(nullptr), 0);
        ASSERT_EQ(initPtkVQInterfaceDLL(kPort, 57600, 232, 5), 0);
        ASSERT_TRUE(WaitUntil([] { return stsIsConnect() == 1; }));
        ASSERT_EQ(initVqDiagnosisDLL(), 0);
        ASSERT_EQ(initAuthorityDLL(), 0);
    }

    void TearDown() override {
        EXPECT_EQ(doneAuthorityDLL(), 0);
        EXPECT_EQ(doneVqDiagnosisDLL(), 0);
        EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
        EXPECT_EQ(doneStsInterfaceDLL(), 0);
        EXPECT_EQ(doneErrHandlerDLL(), 0);
        serialPortSetDeviceOverride(kPort, "");
        scanner_.reset();
        emu_.reset();
        AthKeyMedia::SetSearchRootsOverride(nullptr);
        Startup::SetDeviceInfoFilePath("");
        ptkTiming() = savedPtk_;
        PtkVQ4::GetSettings() = savedSettings_;
        dgnTiming() = savedDgn_;
    }

    // Chooses the level-list entry and types the password into the shown login, confirms with
    // Enter and closes a window that stayed open. Returns whether OK closed it.
    bool Login(int entry, const std::string& password) {
        bool closed = false;
        WhenShown<TAuthorityDialog>([&](TAuthorityDialog& f) {
            f.authority_combo_->setFocus();
            QTest::keyClick(f.authority_combo_, Qt::Key_Home);
            for (int i = 0; i < entry; ++i) QTest::keyClick(f.authority_combo_, Qt::Key_Down);
            QTest::keyClick(f.authority_combo_, Qt::Key_Return);
            QTest::keyClicks(f.password_edit_, QString::fromStdString(password));
            QTest::keyClick(f.password_edit_, Qt::Key_Return);
            closed = !f.isVisible();
            if (!closed) QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        });
        EXPECT_EQ(initAuthorityDialogDLL(), 0);
        EXPECT_EQ(doneAuthorityDialogDLL(), 0);
        return closed;
    }

    PtkTiming savedPtk_;
    PtkVQ4::Settings savedSettings_;
    DgnTiming savedDgn_;
    fs::path files_, media_;
    std::unique_ptr<ScopedLanguage> language_ = ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{dialogs_};
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DiagScanner> scanner_;
};

}  // namespace

TEST_F(LoginEmulatorTest, LevelsOfTheScannerAndOfTheMakerThroughTheLoginWindow) {
    struct Case {
        const char* name;
        int entry;  // 1 maintenance, 2 customer, 3 production, 4 development
        const char* password;
        const char* keyFile;  // written to the medium first, or none
        int levelAfter;
        bool accepted;
    };
    const Case cases[] = {
        {"maintenance", 1, "MAINT2", nullptr, 2, true},
        {"customer", 2, "CUST03", nullptr, 3, true},
        {"wrong password", 2, "WRONG3", nullptr, 3, false},
        {"the device info file's default", 1, "DEFLT2", nullptr, 3, false},
        {"production without key file", 3, "PROD55", nullptr, 3, false},
        {"production with key file", 3, "PROD55", "vq4su5.dat", 5, true},
        {"development with the key file of 5", 4, "DEVEL6", "vq4su5.dat", 5, false},
        {"development with its key file", 4, "DEVEL6", "vq4su6.dat", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"vq4su5.dat", "vq4su6.dat"}) fs::remove(media_ / name);
        if (c.keyFile)
            std::ofstream(media_ / c.keyFile)
                << (std::string(c.keyFile) == "vq4su5.dat" ? "K5-123\n" : "K6-456\n");
        dialogs_->Clear();
        const int before = scanner_->LevelMessages();
        EXPECT_EQ(Login(c.entry, c.password), c.accepted);
        EXPECT_EQ(athGetCurrentLevel(), c.levelAfter);
        if (c.accepted) {
            // Sent to the connected scanner with its password.
            EXPECT_TRUE(WaitUntil([&] { return scanner_->LevelMessages() > before; }));
            EXPECT_TRUE(WaitUntil([&] { return scanner_->Level() == c.levelAfter; }));
            EXPECT_EQ(scanner_->LevelPassword(), c.password);
            EXPECT_TRUE(dialogs_->Messages().empty());
        } else {
            const auto messages = dialogs_->Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "The password is not valid for this authority level.");
        }
    }
}
