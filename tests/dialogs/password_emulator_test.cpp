// The password change against the scanner emulator on a pseudo terminal: the real port,
// protocol engine, authority module, configuration manager and diagnosis manager. A changed
// password is checked by logging in with it, which the scanner decides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "authority/ath_key_media.h"
#include "authority/ath_secret.h"
#include "diagnosis/dgn_timing.h"
#include "dialogs/authority/vclpassworddialog.h"
#include "dialogs/authority/vclvq4setpwwithspw.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "emulator/config_handler.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "foundation/log_directory.h"
#include "foundation/misc_info_file.h"
#include "foundation/startup.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "login/login_test_util.h"
#include "platform/serial_port.h"
#include "platform/system_dialogs.h"
#include "support/scanner_line.h"
#include "support/secret_files.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vclpassword_itf.h"
#include "vq4/vqcfginterface.h"

using namespace login_test;
namespace fs = std::filesystem;

namespace {

constexpr unsigned char kPort = 12;
constexpr uint16_t kPasswordWrite = 105;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A picture of the box a request shows, drawn by the library's own message box, when
// LOGIN_SCREENSHOTS names a folder.
void BoxPicture(const SystemDialogs::MessageRequest& request, const std::string& name) {
    const char* dir = std::getenv("LOGIN_SCREENSHOTS");
    if (dir == nullptr || *dir == '\0') return;
    QTimer::singleShot(0, [name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        Screenshot(*box, name);
        box->escapeButton()->click();
    });
    VclSystemDialogs().ShowMessage(request);
}

class PasswordEmulatorTest : public testing::Test {
  protected:
    void SetUp() override {
        files_ = FreshDir("files");
        vq4test::ScannerLine::UseDeviceInfo(files_, "DEFLT2", "DEFLT2");
        WriteContainer(files_ / "vq4authority.cfg",
                       "level-5-password \"" + vq4test::TestHash("PROD55") +
                           "\"\nlevel-5-keycode \"" + vq4test::TestHash("K5-123") + "\"\n");
        media_ = FreshDir("medium");
        AthKeyMedia::SetSearchRootsOverride([this] { return std::vector<fs::path>{media_}; });

        vq4test::ScannerLine::Hooks hooks;
        hooks.beforeDiagnosis = [this](vq4emu::ScannerEmulator& emu) {
            config_ = std::make_unique<vq4emu::ConfigHandler>(emu);
            config_->SetImage(vq4emu::ConfigHandler::ConsistentImage(3));
        };
        ASSERT_TRUE(line_.Open(kPort, files_ / "error.log", hooks));
        scanner_ = &line_.Scanner();
        ASSERT_EQ(initVqCfgManagerDLL(ShippedFile("vq4cfglayout.cfg").c_str(), nullptr, 3), 0);
        cfgOpen_ = true;
        ASSERT_EQ(vqCfgLoad(), 0);
        ASSERT_EQ(vqCfgIsDataValid(), 1);
    }

    void TearDown() override {
        if (cfgOpen_) { EXPECT_EQ(doneVqCfgManagerDLL(), 0); }
        line_.Close();
        AthKeyMedia::SetSearchRootsOverride(nullptr);
    }

    // Runs the password change: chooses the offered level (0 or 1), types the new password
    // twice with key events and confirms with Enter, or cancels with Escape when typed is
    // empty. Returns the module's answer; the window is freed afterwards.
    int Change(int level, const std::string& typed, const std::string& repeated) {
        bool shown = false;
        WhenShown<TPasswordDialog>([&](TPasswordDialog& f) {
            shown = true;
            Screenshot(f, "password_dialog.png");
            f.pw_selection_box_->setCurrentIndex(level);
            if (typed.empty()) {
                QTest::keyClick(f.new_password_edit_, Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(f.new_password_edit_, QString::fromStdString(typed));
            QTest::keyClick(f.new_password_edit_, Qt::Key_Return);
            QTest::keyClicks(f.repeat_password_edit_, QString::fromStdString(repeated));
            QTest::keyClick(f.repeat_password_edit_, Qt::Key_Return);
            if (f.isVisible()) QTest::keyClick(f.repeat_password_edit_, Qt::Key_Escape);
        });
        const int result = initPasswordDialogDLL();
        EXPECT_TRUE(shown);
        EXPECT_EQ(initPasswordDialogDLL(), -2);  // the window waits for its done call
        EXPECT_EQ(donePasswordDialogDLL(), 0);
        return result;
    }

    std::vector<vq4emu::DiagScanner::Write> PasswordWrites() const {
        std::vector<vq4emu::DiagScanner::Write> found;
        for (const auto& w : scanner_->Writes())
            if (w.code == kPasswordWrite) found.push_back(w);
        return found;
    }

    // The line before the configuration side a test adds to its emulator, which goes first.
    vq4test::ScannerLine line_;
    bool cfgOpen_ = false;
    fs::path files_, media_;
    std::unique_ptr<ScopedLanguage> language_ = ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{dialogs_};
    std::unique_ptr<vq4emu::ConfigHandler> config_;
    vq4emu::DiagScanner* scanner_ = nullptr;  // the line's
};

}  // namespace

TEST_F(PasswordEmulatorTest, NewPasswordOfEachLevelReachesItsSlotAndOpensTheLevel) {
    struct Case {
        const char* name;
        int offered;  // 0 maintenance, 1 customer
        int level;    // the level whose password changes
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"maintenance, typed in lower case", 0, 2, "new mt", "NEW MT"},
        {"customer, eight characters", 1, 3, "CUST2024", "CUST2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(athSetNewAuthorityLevel(3, "CUST03"), 1);
        const size_t before = PasswordWrites().size();
        EXPECT_EQ(Change(c.offered, c.typed, c.typed), 0);
        const auto writes = PasswordWrites();
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_EQ(writes.back().element, c.offered);  // slot 1 or 2 of the scanner
        std::string payload(writes.back().payload.begin(), writes.back().payload.end());
        EXPECT_EQ(payload.substr(0, payload.find('\0')), c.stored);
        EXPECT_TRUE(dialogs_->Messages().empty());
        // The scanner now takes the new password for that level, and no longer the old one.
        ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
        EXPECT_EQ(athSetNewAuthorityLevel(c.level, c.stored), 1);
        EXPECT_EQ(athGetCurrentLevel(), c.level);
        ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
        EXPECT_NE(athSetNewAuthorityLevel(c.level, c.offered == 0 ? "MAINT2" : "CUST03"), 1);
        scanner_->SetLevelPassword(2, "CUST03");
    }
    // Nothing of the passwords in the logs.
    for (const fs::path& log : {files_ / "error.log"}) {
        const std::string text = ReadAll(log);
        for (const char* secret : {"NEW MT", "CUST2024", "new mt"})
            EXPECT_EQ(text.find(secret), std::string::npos) << log;
    }
}

TEST_F(PasswordEmulatorTest, RefusalsAndFailuresAnswerTheirCodeAndWriteNothing) {
    // Below the customer level the right is refused before any window.
    ASSERT_EQ(athSetNewAuthorityLevel(2, "MAINT2"), 1);
    EXPECT_EQ(initPasswordDialogDLL(), -6);
    EXPECT_TRUE(TopLevels<TPasswordDialog>().empty());
    ASSERT_EQ(athSetNewAuthorityLevel(3, "CUST03"), 1);

    // Data not valid.
    ASSERT_EQ(vqCfgSetDataInValid(), 0);
    EXPECT_EQ(initPasswordDialogDLL(), -4);
    ASSERT_EQ(vqCfgLoad(), 0);

    // Cancelled: 0 and nothing written.
    EXPECT_EQ(Change(1, "", ""), 0);
    // Two different entries keep the window open; it is cancelled then.
    EXPECT_EQ(Change(1, "ABCDEF", "ABCDEG"), 0);
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].text,
              LangReader::GetText("PASSWORD_DIALOG", "msg_not_same_password"));
    EXPECT_TRUE(PasswordWrites().empty());

    // No level chosen: a confirmed password that reaches no slot is a failed store.
    EXPECT_EQ(Change(-1, "ABCDEF", "ABCDEF"), -5);
    EXPECT_TRUE(PasswordWrites().empty());

    // The scanner does not answer the write: storing failed.
    scanner_->SetNoAnswer(0x42, true);
    dgnTiming().writeWaitMs = 300;
    EXPECT_EQ(Change(0, "ABCDEF", "ABCDEF"), -5);
    scanner_->SetNoAnswer(0x42, false);
}

TEST_F(PasswordEmulatorTest, SuperPasswordProcedureFromTheCodeToTheNewPassword) {
    const std::string key(64, '7');
    std::ofstream(media_ / "vq4su5.dat") << "K5-123\n";
    std::ofstream(media_ / "vq4spw.key") << key << "\n";
    scanner_->SetItemText(11, std::string("QX7 42AB") + '\0' + "junk");

    // Below the maker's level: the code and the setting, not the derivation.
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    std::string code;
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        Screenshot(f, "spw_get.png");
        EXPECT_EQ(f.page_control_->currentWidget(), f.get_spw_tab_);
        EXPECT_FALSE(f.page_control_->isTabVisible(2));
        QTest::mouseClick(f.generate_spw_button_, Qt::LeftButton);
        code = f.get_spw_label_->text().toStdString();
        QTest::keyClick(f.generate_spw_button_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    EXPECT_EQ(code, "QX7 42AB");  // up to the first zero byte

    // At the maker's level the code gives the super password.
    ASSERT_EQ(athSetNewAuthorityLevel(5, "PROD55"), 1);
    std::string spw;
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        f.page_control_->setCurrentWidget(f.prove_spw_tab_);
        QTest::keyClicks(f.non_proved_edit_, "qx7 42a");
        EXPECT_FALSE(f.prove_button_->isEnabled());
        QTest::keyClick(f.non_proved_edit_, Qt::Key_B);
        ASSERT_TRUE(f.prove_button_->isEnabled());
        QTest::mouseClick(f.prove_button_, Qt::LeftButton);
        spw = f.proved_label_->text().toStdString();
        Screenshot(f, "spw_prove.png");
        QTest::keyClick(f.non_proved_edit_, Qt::Key_Backspace);
        EXPECT_TRUE(f.proved_label_->text().isEmpty());
        QTest::keyClick(f.non_proved_edit_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    std::string expected = "QX7 42AB";
    ASSERT_TRUE(TVQ4SetPWWithSPW::DeriveProvedCode(expected, *TVQ4SetPWWithSPW::ReadMakerKey()));
    EXPECT_EQ(spw, expected);

    // The setting, with the controls unlocking in their order.
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        f.page_control_->setCurrentWidget(f.set_new_pw_tab_);
        QTest::keyClicks(f.pspw_edit_, QString::fromStdString(spw.substr(0, 7)));
        EXPECT_FALSE(f.new_pw_edit_->isEnabled());
        QTest::keyClick(f.pspw_edit_, spw[7]);
        EXPECT_TRUE(f.new_pw_edit_->isEnabled());
        QTest::keyClicks(f.new_pw_edit_, "fresh1");
        EXPECT_TRUE(f.confirm_pw_edit_->isEnabled());
        QTest::keyClicks(f.confirm_pw_edit_, "FRESH2");
        EXPECT_TRUE(f.set_pw_button_->isEnabled());
        // Shortening the super password locks everything after it; completing it again
        // opens only the new password.
        QTest::keyClick(f.pspw_edit_, Qt::Key_Backspace);
        EXPECT_FALSE(f.new_pw_edit_->isEnabled());
        EXPECT_FALSE(f.confirm_pw_edit_->isEnabled());
        EXPECT_FALSE(f.set_pw_button_->isEnabled());
        QTest::keyClick(f.pspw_edit_, spw[7]);
        EXPECT_TRUE(f.new_pw_edit_->isEnabled());
        EXPECT_FALSE(f.confirm_pw_edit_->isEnabled());
        EXPECT_FALSE(f.set_pw_button_->isEnabled());
        QTest::keyClick(f.new_pw_edit_, Qt::Key_Backspace);
        QTest::keyClick(f.new_pw_edit_, Qt::Key_1);
        EXPECT_TRUE(f.confirm_pw_edit_->isEnabled());
        EXPECT_FALSE(f.set_pw_button_->isEnabled());
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_Backspace);
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_2);
        EXPECT_TRUE(f.set_pw_button_->isEnabled());
        // Different confirmation: a box, nothing sent.
        QTest::mouseClick(f.set_pw_button_, Qt::LeftButton);
        ASSERT_EQ(dialogs_->Messages().size(), 1u);
        EXPECT_EQ(dialogs_->Messages()[0].text,
                  LangReader::GetText("VQ4_SET_PW_WITH_SPW_DIALOG", "message_pw_not_the_same"));
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_Backspace);
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_1);
        QTest::mouseClick(f.set_pw_button_, Qt::LeftButton);
        Screenshot(f, "spw_set.png");
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    // After the mismatch box, the box that says the password is set.
    ASSERT_EQ(dialogs_->Messages().size(), 2u);
    EXPECT_EQ(dialogs_->Messages()[1].icon, SystemDialogs::Icon::Information);
    EXPECT_NE(dialogs_->Messages()[1].text.find(LangReader::GetText("AUTHORITY", "customer")),
              std::string::npos);
    std::vector<vq4emu::DiagScanner::Write> sets;
    for (const auto& w : scanner_->Writes())
        if (w.code == 106) sets.push_back(w);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(std::string(sets[0].payload.begin(), sets[0].payload.end()),
              spw + std::string("FRESH1\0\0", 8));

    // A failed read shows "Error" and the box.
    dialogs_->Clear();
    scanner_->SetNoAnswer(0x40, true);
    dgnTiming().readWaitMs = 300;
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        QTest::mouseClick(f.generate_spw_button_, Qt::LeftButton);
        EXPECT_EQ(f.get_spw_label_->text(), "Error");
        QTest::keyClick(f.generate_spw_button_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].text,
              LangReader::GetText("VQ4_SET_PW_WITH_SPW_DIALOG", "message_cannot_generate_spw"));
    scanner_->SetNoAnswer(0x40, false);
}

// Return in a field of the derivation or the setting runs the step of its page as the click
// would, once the step's button is on; before that it moves on and nothing happens.
TEST_F(PasswordEmulatorTest, ReturnInTheFieldsRunsTheStepOfThePage) {
    std::ofstream(media_ / "vq4su5.dat") << "K5-123\n";
    std::ofstream(media_ / "vq4spw.key") << std::string(64, '7') << "\n";
    std::string expected = "QX7 42AB";
    ASSERT_TRUE(TVQ4SetPWWithSPW::DeriveProvedCode(expected, *TVQ4SetPWWithSPW::ReadMakerKey()));

    ASSERT_EQ(athSetNewAuthorityLevel(5, "PROD55"), 1);
    std::string derived;
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        f.page_control_->setCurrentWidget(f.prove_spw_tab_);
        QTest::keyClicks(f.non_proved_edit_, "qx7 42a");
        QTest::keyClick(f.non_proved_edit_, Qt::Key_Return);
        EXPECT_TRUE(f.proved_label_->text().isEmpty());
        QTest::keyClicks(f.non_proved_edit_, "b");
        QTest::keyClick(f.non_proved_edit_, Qt::Key_Return);
        derived = f.proved_label_->text().toStdString();
        QTest::keyClick(f.non_proved_edit_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    EXPECT_EQ(derived, expected);

    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        f.page_control_->setCurrentWidget(f.set_new_pw_tab_);
        QTest::keyClicks(f.pspw_edit_, QString::fromStdString(expected));
        QTest::keyClicks(f.new_pw_edit_, "fresh1");
        QTest::keyClick(f.new_pw_edit_, Qt::Key_Return);
        QTest::keyClicks(f.confirm_pw_edit_, "FRESH1");
        ASSERT_TRUE(f.set_pw_button_->isEnabled());
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_Return);
        QTest::keyClick(f.confirm_pw_edit_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    ASSERT_TRUE(line_.Emulator().WaitIdle());
    size_t sets = 0;
    for (const auto& w : scanner_->Writes()) sets += w.code == 106 ? 1 : 0;
    EXPECT_EQ(sets, 1u) << "Return in the confirmation did not transfer the new password";
}

// The lost-password procedure against the scanner's own side: the scanner shows a code, the
// maker derives the super password from it on the prove tab, the operator sets a new password
// with it, and the scanner, checking with a derivation of its own, takes the new password into
// the level-3 slot and shows a new code. The new password then opens level 3; a wrong super
// password and a used one change nothing.
TEST_F(PasswordEmulatorTest, SuperPasswordProcedureEndsWithALoginWithTheNewPassword) {
    std::vector<uint8_t> key(vq4emu::DiagScanner::kMakerKeyBytes);
    std::string hex;
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(0x5A ^ (37 * i));
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", key[i]);
        hex += digits;
    }
    std::ofstream(media_ / "vq4su5.dat") << "K5-123\n";
    std::ofstream(media_ / "vq4spw.key") << hex << "\n";
    scanner_->SetMakerKey(key);
    dgnTiming().restartDropPolls = 5;  // this scanner does not restart after a write

    // The operator reads the scanner's code at level 2.
    ASSERT_EQ(athSetNewAuthorityLevel(2, "MAINT2"), 1);
    const auto readCode = [this](const std::string& picture) {
        std::string code;
        WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
            QTest::mouseClick(f.generate_spw_button_, Qt::LeftButton);
            code = f.get_spw_label_->text().toStdString();
            Screenshot(f, picture);
            QTest::keyClick(f.generate_spw_button_, Qt::Key_Escape);
        });
        EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
        return code;
    };
    const std::string code = readCode("spw_code_en.png");
    EXPECT_TRUE(dialogs_->Messages().empty());
    ASSERT_EQ(code.size(), 8u);
    EXPECT_EQ(code, scanner_->SuperPasswordCode());

    // The maker derives the super password from it.
    ASSERT_EQ(athSetNewAuthorityLevel(5, "PROD55"), 1);
    std::string spw;
    WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
        f.page_control_->setCurrentWidget(f.prove_spw_tab_);
        QTest::keyClicks(f.non_proved_edit_, QString::fromStdString(code));
        QTest::mouseClick(f.prove_button_, Qt::LeftButton);
        spw = f.proved_label_->text().toStdString();
        QTest::keyClick(f.non_proved_edit_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
    ASSERT_EQ(spw.size(), 8u);

    // The operator reads the code and sets a new password with a super password in one window,
    // as he would: the scanner decides. What the boxes said and what the code tab shows after.
    struct Outcome {
        std::vector<std::string> texts;
        std::string codeShown;
    };
    const auto setPassword = [this](const std::string& super, const std::string& fresh) {
        dialogs_->Clear();
        Outcome outcome;
        WhenShown<TVQ4SetPWWithSPW>([&](TVQ4SetPWWithSPW& f) {
            QTest::mouseClick(f.generate_spw_button_, Qt::LeftButton);
            EXPECT_EQ(f.get_spw_label_->text().size(), 8);
            f.page_control_->setCurrentWidget(f.set_new_pw_tab_);
            QTest::keyClicks(f.pspw_edit_, QString::fromStdString(super));
            QTest::keyClicks(f.new_pw_edit_, QString::fromStdString(fresh));
            QTest::keyClicks(f.confirm_pw_edit_, QString::fromStdString(fresh));
            QTest::mouseClick(f.set_pw_button_, Qt::LeftButton);
            outcome.codeShown = f.get_spw_label_->text().toStdString();
            QTest::keyClick(f.confirm_pw_edit_, Qt::Key_Escape);
        });
        EXPECT_EQ(callVq4SetPWWithSPWDialog(), 0);
        for (const auto& m : dialogs_->Messages()) outcome.texts.push_back(m.text);
        return outcome;
    };
    const auto text = [](const char* id) {
        return LangReader::GetText("VQ4_SET_PW_WITH_SPW_DIALOG", id);
    };
    // The text of a failed set stays; the reason stands beside it.
    const std::vector<std::string> refused = {text("message_set_new_pw") + "\n" +
                                              text("message_spw_refused")};
    const auto internalErrors = [] {
        ErrArrayRecord* array = nullptr;
        unsigned short count = 0;
        EXPECT_EQ(errReadErrorArray(&array, &count), 0);
        errDeleteErrorArray(&array, &count);
        return count;
    };
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    std::string wrong = spw;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    const fs::path log = MscLogDirectory::Path() / "exception.log";
    fs::remove(log);
    const unsigned short errorsBefore = internalErrors();
    const Outcome wrongOne = setPassword(wrong, "wrong1");
    EXPECT_EQ(wrongOne.texts, refused);
    if (!dialogs_->Messages().empty()) BoxPicture(dialogs_->Messages()[0], "spw_refused_en.png");
    EXPECT_EQ(wrongOne.codeShown, code) << "a refusal keeps the code";
    EXPECT_EQ(scanner_->SuperPasswordsRefused(), 1);
    // The refusal is logged as the scanner's refusal, not as a fault of the library, and
    // without a password.
    const std::string logged = ReadAll(log);
    const size_t reason = logged.find("the scanner refused the super password");
    ASSERT_NE(reason, std::string::npos) << logged;
    EXPECT_NE(logged.find("vclvq4setpwwithspw", reason), std::string::npos) << logged;
    EXPECT_EQ(logged.find("EX_"), std::string::npos) << logged;
    EXPECT_EQ(internalErrors(), errorsBefore);
    for (const std::string& secret : {spw, wrong, std::string("WRONG1")})
        EXPECT_EQ(logged.find(secret), std::string::npos);
    EXPECT_EQ(scanner_->SuperPasswordCode(), code) << "a refusal keeps the code";
    EXPECT_NE(athSetNewAuthorityLevel(3, "WRONG1"), 1);

    // Set: the box says so and for which level, and that the code is spent; the code tab no
    // longer shows it.
    const Outcome set = setPassword(spw, "fresh1");
    const std::string level = LangReader::GetText("AUTHORITY", "customer") + " (3)";
    EXPECT_EQ(set.texts,
              (std::vector<std::string>{mscSubstituteFirst(text("message_new_pw_set"), level) +
                                        "\n" + text("message_spw_code_spent")}));
    EXPECT_NE(set.texts.at(0).find(level), std::string::npos);
    if (!dialogs_->Messages().empty()) BoxPicture(dialogs_->Messages()[0], "spw_set_en.png");
    EXPECT_EQ(set.codeShown, "");
    EXPECT_EQ(scanner_->SuperPasswordsTaken(), 1);
    ASSERT_TRUE(line_.Emulator().WaitIdle());
    const std::string next = readCode("spw_next_code_en.png");
    EXPECT_EQ(next.size(), 8u);
    EXPECT_NE(next, code) << "a code serves once";

    // The new password opens level 3; the old one no longer does.
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    EXPECT_EQ(athSetNewAuthorityLevel(3, "FRESH1"), 1);
    EXPECT_EQ(athGetCurrentLevel(), 3);
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    EXPECT_NE(athSetNewAuthorityLevel(3, "CUST03"), 1);

    // The super password of the old code is spent.
    EXPECT_EQ(setPassword(spw, "again1").texts, refused);
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    EXPECT_EQ(athSetNewAuthorityLevel(3, "FRESH1"), 1);
    EXPECT_EQ(internalErrors(), errorsBefore);

    language_.reset();
    language_ = ScopedLanguage::Shipped("vq4language_german.cfg");
    EXPECT_EQ(readCode("spw_code_de.png"), scanner_->SuperPasswordCode());
    // In German: the refusal, and a password set with the super password of the new code.
    EXPECT_EQ(
        setPassword(spw, "again2").texts,
        std::vector<std::string>{text("message_set_new_pw") + "\n" + text("message_spw_refused")});
    if (!dialogs_->Messages().empty()) BoxPicture(dialogs_->Messages()[0], "spw_refused_de.png");
    std::string current = scanner_->SuperPasswordCode();
    ASSERT_TRUE(TVQ4SetPWWithSPW::DeriveProvedCode(current, *TVQ4SetPWWithSPW::ReadMakerKey()));
    EXPECT_EQ(setPassword(current, "fresh3").texts,
              std::vector<std::string>{mscSubstituteFirst(text("message_new_pw_set"), "Kunde (3)") +
                                       "\n" + text("message_spw_code_spent")});
    if (!dialogs_->Messages().empty()) BoxPicture(dialogs_->Messages()[0], "spw_set_de.png");
}
