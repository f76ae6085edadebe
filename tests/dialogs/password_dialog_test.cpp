// The password change window on its own: the key filter of its masked edits, the chained
// enabling, the boxes of a short or repeated-wrong password, and the module's refusal without
// a scanner. The transfer to the scanner is tested against the emulator.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <fstream>

#include "authority/ath_key_media.h"
#include "cfgmanager/cfg_test_util.h"
#include "dialogs/authority/vclpassworddialog.h"
#include "dialogs/authority/vclvq4setpwwithspw.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"
#include "vq4/vclpassword_itf.h"

namespace {

// Types the characters one by one as key events carrying their text (QTest::keyClicks knows
// only ASCII).
void Type(QWidget* edit, const QString& text) {
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class PasswordDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world_.authority.RegisterAction("CHANGE_PASSWORD", 3);
        form_ = std::make_unique<TPasswordDialog>(nullptr, QStringList{"Maintenance", "Customer"},
                                                  6, 8);
        form_->show();
        ASSERT_TRUE(dialogs_test::WaitFor([&] { return form_->isVisible(); }));
    }

    std::vector<SystemDialogs::MessageRequest> Boxes() const { return dialogs_->Messages(); }

    cfgtest::World world_{3};
    dialogs_test::ScopedLanguage language_{
        "{ \"PASSWORD_DIALOG\" \"Change password\"\n"
        "  \"msg_password_to_small\" \"too short\" \"\" 0\n"
        "  \"msg_not_same_password\" \"not the same\" \"\" 0\n"
        "  \"msg_no_right_password\" \"no longer allowed\" \"\" 0\n}\n"};
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{dialogs_};
    std::unique_ptr<TPasswordDialog> form_;
};

}  // namespace

TEST_F(PasswordDialogTest, KeyFilterTakesDigitsCapitalsAndBlanksUpToEightCharacters) {
    struct Case {
        const char* typed;
        const char* held;
    };
    const Case cases[] = {
        {"abc123", "ABC123"},        // lower case becomes capitals
        {"AB-C_1.2", "ABC12"},       // anything else is dropped
        {"a b c", "A B C"},          // blanks are kept
        {"\xc3\xa4\xc3\xb6x", "X"},  // letters outside A to Z are dropped, even as capitals
        {"123456789", "12345678"},   // a ninth character is dropped
    };
    for (QLineEdit* edit : {form_->new_password_edit_, form_->repeat_password_edit_}) {
        form_->repeat_password_edit_->setEnabled(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            edit->setText(QString());
            edit->setFocus();
            Type(edit, QString::fromUtf8(c.typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.held));
        }
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), QString("1234567"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
}

TEST_F(PasswordDialogTest, RepeatEditOpensOnlyWithTheMinimumLengthAndOkNeedsTheRight) {
    world_.control.SetCurrentLevel(2);
    QLineEdit* edit = form_->new_password_edit_;
    EXPECT_FALSE(form_->repeat_password_edit_->isEnabled());
    EXPECT_FALSE(form_->ok_button_->isEnabled());
    QTest::keyClicks(edit, "ABCDE");
    EXPECT_FALSE(form_->repeat_password_edit_->isEnabled());
    EXPECT_FALSE(form_->repeat_password_label_->isEnabled());
    QTest::keyClick(edit, Qt::Key_F);
    EXPECT_TRUE(form_->repeat_password_edit_->isEnabled());
    EXPECT_TRUE(form_->repeat_password_label_->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(form_->repeat_password_edit_->isEnabled());
    QTest::keyClick(edit, Qt::Key_F);
    // Enter moves on to the repeat edit.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form_->focusWidget() == form_->repeat_password_edit_);
    QTest::keyClicks(form_->repeat_password_edit_, "ABCDEF");
    // Below level 3 the right "CHANGE_PASSWORD" is refused.
    EXPECT_FALSE(form_->ok_button_->isEnabled());
    QTest::keyClick(form_->repeat_password_edit_, Qt::Key_Return);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PasswordDialogTest, ConfirmationRefusesShortOrDifferentPasswordsAndEmptiesBothEdits) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        const char* box;  // text of the box, or none when the window closes
        SystemDialogs::Icon icon;
    };
    const Case cases[] = {
        {"five characters", "ABCDE", "ABCDE", "too short", SystemDialogs::Icon::Warning},
        {"different", "ABCDEF", "ABCDEG", "not the same", SystemDialogs::Icon::Error},
        {"equal", "AB CD 12", "AB CD 12", nullptr, SystemDialogs::Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_->Clear();
        form_->show();
        form_->new_password_edit_->setText(c.first);
        form_->repeat_password_edit_->setText(c.second);
        form_->ok_button_Click();
        std::string first, second;
        if (c.box) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, c.box);
            EXPECT_EQ(Boxes()[0].icon, c.icon);
            EXPECT_TRUE(form_->isVisible());
            EXPECT_FALSE(form_->IsAccepted());
            EXPECT_EQ(form_->GetPasswords(first, second), 0);
        } else {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_FALSE(form_->isVisible());
            EXPECT_TRUE(form_->IsAccepted());
            EXPECT_EQ(form_->GetPasswords(first, second), 1);
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
            form_->WipePasswords();
            form_->GetPasswords(first, second);
            EXPECT_NE(first, c.first);
        }
        if (c.box) {
            EXPECT_TRUE(form_->new_password_edit_->text().isEmpty());
            EXPECT_TRUE(form_->repeat_password_edit_->text().isEmpty());
            EXPECT_TRUE(form_->focusWidget() == form_->new_password_edit_);
        }
    }
}

// The level falls while the window is open (another scanner on the line sets it back): OK keeps
// no password, closes as cancelled and says why.
TEST_F(PasswordDialogTest, OkAfterTheLevelFellKeepsNoPassword) {
    form_->new_password_edit_->setText("AB CD 12");
    form_->repeat_password_edit_->setText("AB CD 12");
    ASSERT_TRUE(form_->ok_button_->isEnabled());
    world_.control.SetCurrentLevel(2);
    form_->ok_button_Click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->IsAccepted());
    std::string first = "x", second = "x";
    EXPECT_EQ(form_->GetPasswords(first, second), 0);
    EXPECT_NE(first, "AB CD 12");
    EXPECT_TRUE(form_->new_password_edit_->text().isEmpty());
    EXPECT_TRUE(form_->repeat_password_edit_->text().isEmpty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "no longer allowed");
}

TEST_F(PasswordDialogTest, LevelChoiceEscapeAndRenewedShowing) {
    EXPECT_TRUE(form_->pw_selection_box_->isVisible());
    EXPECT_EQ(form_->GetSelectedLevelName(), "Maintenance");
    form_->pw_selection_box_->setCurrentIndex(1);
    EXPECT_EQ(form_->GetSelectedLevelName(), "Customer");
    QTest::keyClicks(form_->new_password_edit_, "SECRET");
    QTest::keyClick(form_->new_password_edit_, Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->IsAccepted());
    // Shown again, the window holds nothing of what was typed before.
    form_->show();
    EXPECT_TRUE(form_->new_password_edit_->text().isEmpty());
    EXPECT_FALSE(form_->repeat_password_edit_->isEnabled());

    TPasswordDialog bare(nullptr, {}, 6, 8);
    bare.show();
    EXPECT_FALSE(bare.pw_selection_box_->isVisible());
    EXPECT_FALSE(bare.pw_selection_label_->isVisible());
    EXPECT_EQ(bare.GetSelectedLevelName(), QString());
}

TEST(PasswordModuleTest, WithoutAScannerTheBoxIsShownAndNoWindowIsBuilt) {
    dialogs_test::ScopedLanguage language{
        "{ \"MESSAGE_MAINPANEL\" \"Messages\"\n"
        "  \"MSG_WNG_VQ_NOT_CONNECT\" \"no scanner\" \"\" 0\n}\n"};
    auto dialogs = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider{dialogs};
    // Neither status nor configuration module runs: the missing connection is told first.
    EXPECT_EQ(initPasswordDialogDLL(), -7);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, "no scanner");
    EXPECT_EQ(dialogs->Messages()[0].caption, "");
    EXPECT_EQ(dialogs->Messages()[0].modality, SystemDialogs::Modality::System);
    EXPECT_TRUE(dialogs_test::TopLevels<TPasswordDialog>().empty());
    EXPECT_EQ(donePasswordDialogDLL(), -2);
}

TEST(SuperPasswordCodeTest, DerivationIsKeyedAndTheKeyComesOnlyFromTheServiceMedium) {
    const std::vector<uint8_t> key(32, 0x5a);
    std::vector<uint8_t> other = key;
    other[31] ^= 1;
    auto derive = [](std::string code, const std::vector<uint8_t>& k) {
        return TVQ4SetPWWithSPW::DeriveProvedCode(code, k) ? code : std::string("refused");
    };
    const std::string first = derive("AB12 C34", key);
    ASSERT_EQ(first.size(), 8u);
    for (char c : first) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << first;
    EXPECT_EQ(derive("AB12 C34", key), first);  // the same code always gives the same result
    EXPECT_NE(derive("AB12 C35", key), first);
    EXPECT_NE(derive("AB12 C34", other), first);
    EXPECT_EQ(derive("AB12C34", key), "refused");
    EXPECT_EQ(derive("AB12 C34", {}), "refused");

    const std::filesystem::path medium = dialogs_test::FreshDir("medium");
    AthKeyMedia::SetSearchRootsOverride([medium] { return std::vector{medium}; });
    const std::string hex(64, 'a');
    struct Case {
        const char* name;
        bool levelFile;
        std::string keyText;
        bool found;
    };
    const Case cases[] = {
        {"no medium files", false, "", false},
        {"key without the level-5 file", false, hex, false},
        {"key beside the level-5 file", true, "\n  " + hex + "\n", true},
        {"short key", true, hex.substr(2), false},
        {"not hexadecimal", true, std::string(63, 'a') + "g", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(medium / "vq4su5.dat");
        std::filesystem::remove(medium / "vq4spw.key");
        if (c.levelFile) std::ofstream(medium / "vq4su5.dat") << "K5\n";
        if (!c.keyText.empty()) std::ofstream(medium / "vq4spw.key") << c.keyText;
        const auto found = TVQ4SetPWWithSPW::ReadMakerKey();
        EXPECT_EQ(found.has_value(), c.found);
        if (found) { EXPECT_EQ(*found, std::vector<uint8_t>(32, 0xaa)); }
    }
    AthKeyMedia::SetSearchRootsOverride(nullptr);
}

namespace {

// True when the text holds nothing but zero characters: a string that shares its characters
// with an edit shows whether the edit's own buffer was overwritten.
bool Overwritten(const QString& held) {
    for (QChar c : held)
        if (c != QChar(u'\0')) return false;
    return true;
}

}  // namespace

// After use the edits are empty and the characters they held are overwritten where they lay,
// not in a copy.
TEST_F(PasswordDialogTest, AnAcceptedPasswordLeavesNoCharacterInTheEdits) {
    Type(form_->new_password_edit_, "ABC123");
    Type(form_->repeat_password_edit_, "ABC123");
    const QString heldNew = form_->new_password_edit_->text();
    const QString heldRepeat = form_->repeat_password_edit_->text();
    ASSERT_EQ(heldNew, "ABC123");
    form_->ok_button_Click();
    ASSERT_TRUE(form_->IsAccepted());
    EXPECT_TRUE(form_->new_password_edit_->text().isEmpty());
    EXPECT_TRUE(form_->repeat_password_edit_->text().isEmpty());
    EXPECT_TRUE(Overwritten(heldNew)) << heldNew.toStdString();
    EXPECT_TRUE(Overwritten(heldRepeat)) << heldRepeat.toStdString();
    // The confirmed password is still handed over.
    std::string fresh, repeated;
    EXPECT_EQ(form_->GetPasswords(fresh, repeated), 1);
    EXPECT_EQ(fresh, "ABC123");
}

TEST(SuperPasswordEditsTest, ATransferLeavesNoCharacterInTheEdits) {
    dialogs_test::ScopedLanguage language{dialogs_test::StandardPanels()};
    auto dialogs = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider{dialogs};
    TVQ4SetPWWithSPW form(nullptr);
    form.show();
    ASSERT_TRUE(dialogs_test::WaitFor([&] { return form.isVisible(); }));
    Type(form.pspw_edit_, "AB12CD34");
    Type(form.new_pw_edit_, "NEW123");
    Type(form.confirm_pw_edit_, "NEW123");
    std::vector<QString> held;
    for (QLineEdit* edit : {form.pspw_edit_, form.new_pw_edit_, form.confirm_pw_edit_})
        held.push_back(edit->text());
    ASSERT_EQ(held[0], "AB12CD34");
    // Without a scanner the transfer fails; the typed passwords are gone all the same.
    form.set_pw_button_Click();
    EXPECT_FALSE(dialogs->Messages().empty());
    for (QLineEdit* edit : {form.pspw_edit_, form.new_pw_edit_, form.confirm_pw_edit_})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    for (const QString& text : held) EXPECT_TRUE(Overwritten(text)) << text.toStdString();
}

// The change window names the rule of a password as the super-password window does, in both
// languages, inside the window and clear of its controls.
TEST(PasswordChangeHintTest, TheWindowNamesTheRuleOfAPassword) {
    const struct {
        const char* file;
        const char* hint;
    } cases[] = {
        {"vq4language_english.cfg",
         "A password has 6 to 8 characters: digits, capital letters and blanks."},
        {"vq4language_german.cfg",
         "Ein Passwort hat 6 bis 8 Zeichen: Ziffern, Gro\u00dfbuchstaben und Leerzeichen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto language = dialogs_test::ScopedLanguage::Shipped(c.file);
        TPasswordDialog form(nullptr, QStringList{"Maintenance"}, 6, 8);
        form.show();
        ASSERT_TRUE(dialogs_test::WaitFor([&] { return form.isVisible(); }));
        auto* hint = form.findChild<QLabel*>("length_label_");
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QString::fromUtf8(c.hint));
        const QRect place = hint->geometry();
        EXPECT_TRUE(form.rect().contains(place)) << place.y() << " " << form.height();
        for (QWidget* other : std::initializer_list<QWidget*>{form.repeat_password_edit_,
                                                              form.repeat_password_label_,
                                                              form.ok_button_, form.cancel_button_})
            EXPECT_FALSE(place.intersects(other->geometry())) << other->objectName().toStdString();
        // The text fits the label's lines.
        const QRect needed =
            hint->fontMetrics().boundingRect(place, Qt::TextWordWrap, hint->text());
        EXPECT_LE(needed.height(), place.height());
        if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"))
            form.grab().save(QString("%1/password_change_%2.png")
                                 .arg(QString::fromLocal8Bit(dir), QString::fromUtf8(c.file)));
        form.close();
    }
}

// Pictures of the refusal after the level fell, with the real message box, in both languages,
// into the folder VQ4_SCREENSHOT_DIR names (not a test: suites named ...Pictures are left out of
// the test run).
TEST(PasswordChangeHintPictures, TheRefusalAfterTheLevelFell) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const QString out = QString::fromLocal8Bit(dir);
    cfgtest::World world{3};
    world.authority.RegisterAction("CHANGE_PASSWORD", 3);
    SystemDialogs::ScopedProvider real{std::make_shared<VclSystemDialogs>()};
    for (const char* lang : {"english", "german"}) {
        auto language =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        const auto watch =
            dialogs_test::GrabMessageBoxes(out + "/password_refused_box_" + lang + ".png");
        world.control.SetCurrentLevel(3);
        TPasswordDialog form(nullptr, QStringList{"Maintenance"}, 6, 8);
        form.show();
        form.new_password_edit_->setText("AB CD 12");
        form.repeat_password_edit_->setText("AB CD 12");
        world.control.SetCurrentLevel(2);
        form.ok_button_Click();
    }
}
