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
#include "dialogs/authority/vclauthoritydialog.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "foundation/startup.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "login_test_util.h"
#include "platform/serial_port.h"
#include "platform/system_dialogs.h"
#include "support/scanner_line.h"
#include "support/secret_files.h"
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
    return vq4test::TestHash(secret);
}

class LoginEmulatorTest : public testing::Test {
  protected:
    void SetUp() override {
        files_ = FreshDir("files");
        media_ = FreshDir("medium");
        vq4test::ScannerLine::UseDeviceInfo(files_, "DEFLT2", "DEFLT3");
        WriteContainer(files_ / "vq4authority.cfg",
                       "level-5-password \"" + Hash("PROD55") + "\"\n" + "level-6-password \"" +
                           Hash("DEVEL6") + "\"\n" + "level-5-keycode \"" + Hash("K5-123") +
                           "\"\n" + "level-6-keycode \"" + Hash("K6-456") + "\"\n");
        AthKeyMedia::SetSearchRootsOverride([this] { return std::vector<fs::path>{media_}; });
        ASSERT_TRUE(line_.Open(kPort, files_ / "error.log"));
        scanner_ = &line_.Scanner();
    }

    void TearDown() override {
        line_.Close();
        AthKeyMedia::SetSearchRootsOverride(nullptr);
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

    vq4test::ScannerLine line_;
    fs::path files_, media_;
    std::unique_ptr<ScopedLanguage> language_ = ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{dialogs_};
    vq4emu::DiagScanner* scanner_ = nullptr;  // the line's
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
