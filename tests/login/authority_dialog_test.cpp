// The login window driven with key and mouse events over the authority control without a
// scanner: the default passwords of the device info file and the maker's secrets decide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <fstream>

#include "authority/ath_interface.h"
#include "authority/ath_key_media.h"
#include "authority/ath_maker_secrets.h"
#include "authority/ath_secret.h"
#include "authority/ath_vq4_control.h"
#include "dialogs/authority/vclauthoritydialog.h"
#include "login_test_util.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"
#include "vq4/vclauthority_itf.h"

using namespace login_test;
namespace fs = std::filesystem;

namespace {

// SetUp calls this six times before a test, so the minimum cost keeps the whole fixture quick to
// set up.
std::string Hash(const std::string& secret) {
    return AthSecret::Hash(secret, AthSecret::Cost::Minimum);
}

// The levels of the list, by index: user, maintenance, customer, production, development.
enum Entry { kUser = 0, kMaintenance = 1, kCustomer = 2, kProduction = 3, kDevelopment = 4 };

// Chooses an entry of the level list with the keyboard, as the operator does.
void ChooseEntry(TAuthorityDialog& f, int entry) {
    // Home goes to index 0 first, so the number of Down presses equals the index whatever level
    // was preselected. For kCustomer (2) that is Home, then two Downs.
    f.authority_combo_->setFocus();
    QTest::keyClick(f.authority_combo_, Qt::Key_Home);
    // The window sees the entries in between as choices too: kDevelopment passes through 1, 2 and
    // 3 before it reaches 4.
    for (int i = 0; i < entry; ++i) QTest::keyClick(f.authority_combo_, Qt::Key_Down);
}

// SetUp makes an authority control with known passwords for the levels 2, 3, 5 and 6. The tests
// then open the real window through Login() and read the outcome from control_ and from the
// recorded message requests.
class AuthorityDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshDir("authority");
        media_ = FreshDir("medium");
        std::string info;
        // Six filler lines push the two password hashes to places 7 and 8 of the file. The cases
        // further down show that place 7 decides for the maintenance entry and place 8 for the
        // customer entry.
        for (int i = 1; i <= 6; ++i) info += "\"label\" 0 0 8 0 0 0\n";
        info += "\"" + Hash("MAINT1") + "\" 0 0 8 0 0 0\n";
        info += "\"" + Hash("CUST01") + "\" 0 0 8 0 0 0\n";
        WriteContainer(dir_ / "vq4info_test.dat", info);
        control_ =
            std::make_unique<AthVQ4Control>(nullptr, (dir_ / "vq4info_test.dat").string(), false);
        // Index and level number part here: the entry kProduction (3) leads to level 5, and level
        // 4 is not in the list. Both maker levels get a password hash and a key code hash, because
        // the password alone does not open them.
        AthMakerSecrets secrets;
        secrets.SetPasswordHash(5, Hash("PROD55"));
        secrets.SetPasswordHash(6, Hash("DEVEL6"));
        secrets.SetKeyCodeHash(5, Hash("K5-123"));
        secrets.SetKeyCodeHash(6, Hash("K6-456"));
        control_->SetMakerSecrets(secrets);
        // The search for key files is pointed at media_, so a medium plugged into the test machine
        // has no influence. The function reads media_ through this at the time of the search,
        // which ties it to the life of the fixture.
        AthKeyMedia::SetSearchRootsOverride([this] { return std::vector<fs::path>{media_}; });
    }
    void TearDown() override {
        // The function set in SetUp holds a pointer to this fixture, so it has to go before the
        // fixture does.
        AthKeyMedia::SetSearchRootsOverride(nullptr);
        EXPECT_TRUE(TopLevels<TAuthorityDialog>().empty());
    }

    // Opens the login through its exports, lets act() work on the shown window and returns
    // what init answered; the window is freed afterwards.
    int Login(const std::function<void(TAuthorityDialog&)>& act) {
        // The action is registered before init, because init returns after the window has been
        // closed. For the same reason act() has to close the window itself, or Login() would not
        // come back.
        WhenShown<TAuthorityDialog>(act);
        const int r = initAuthorityDialogDLL();
        // An init has gone before, so done must find the window and answer 0; a failure here shows
        // up in whichever test called Login().
        EXPECT_EQ(doneAuthorityDialogDLL(), 0);
        return r;
    }

    std::vector<SystemDialogs::MessageRequest> Messages() const { return dialogs_->Messages(); }

    // Held by pointer so that a test can drop this language and load another one in its place.
    std::unique_ptr<ScopedLanguage> language_ = ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    // Built from dialogs_, so it has to be declared after it. The message requests of the window
    // land in dialogs_, where Messages() reads them back.
    SystemDialogs::ScopedProvider provider_{dialogs_};
    StsVQ4Info status_;
    AthVQ4Interface interface_;
    fs::path dir_, media_;
    // Made in SetUp and not here, because the info file whose path it receives must be written
    // first. As the last member it is destroyed before the others.
    std::unique_ptr<AthVQ4Control> control_;
};

}  // namespace

TEST_F(AuthorityDialogTest, FrameRefusesASecondInitAndADoneWithoutInit) {
    EXPECT_EQ(doneAuthorityDialogDLL(), -2);
    int second = 0;
    size_t windows = 0;
    EXPECT_EQ(Login([&](TAuthorityDialog& f) {
                  // The first init is still running at this point, as its window is open. The
                  // second must be refused without making another window, hence the count taken
                  // here and not after Login().
                  second = initAuthorityDialogDLL();
                  windows = TopLevels<TAuthorityDialog>().size();
                  QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(second, -2);
    EXPECT_EQ(windows, 1u);
    // Login() has already called done once, so there is nothing left for this call to free.
    EXPECT_EQ(doneAuthorityDialogDLL(), -2);
}

TEST_F(AuthorityDialogTest, TextsLevelsAndThePreselectedCurrentLevel) {
    // Set before the window opens, because the preselection is made from the current level: level
    // 3 has to show as index 2.
    control_->SetCurrentLevel(3);
    QStringList entries;
    QString caption, authorityLabel, passwordLabel, ok, cancel;
    int current = -1;
    int32_t selected = -1;
    // The start values are the opposite of what is expected, so the checks fail if the action did
    // not run. The results are copied out because the window no longer exists when Login()
    // returns.
    bool passwordOpen = true, labelOpen = true, onTop = false;
    Login([&](TAuthorityDialog& f) {
        for (int i = 0; i < f.authority_combo_->count(); ++i)
            entries << f.authority_combo_->itemText(i);
        caption = f.windowTitle();
        authorityLabel = f.authority_label_->text();
        passwordLabel = f.password_label_->text();
        ok = f.ok_button_->text();
        cancel = f.cancel_button_->text();
        current = f.authority_combo_->currentIndex();
        selected = f.GetSelectedEntry();
        passwordOpen = f.password_edit_->isEnabled();
        labelOpen = f.password_label_->isEnabled();
        onTop = f.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        Screenshot(f, "authority_english.png");
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(entries, QStringList({"User", "Maintenance", "Customer", "Production [maker only]",
                                    "Development [maker only]"}));
    EXPECT_EQ(caption, "Authority level");
    EXPECT_EQ(authorityLabel, "Authority level:");
    EXPECT_EQ(passwordLabel, "Password:");
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(cancel, "Cancel");
    // Level 3 is preselected; its password field still waits for the operator's own choice.
    EXPECT_EQ(current, kCustomer);
    EXPECT_EQ(selected, kCustomer);
    EXPECT_FALSE(passwordOpen);
    EXPECT_FALSE(labelOpen);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(control_->GetCurrentLevel(), 3);  // Escape changed nothing
}

TEST_F(AuthorityDialogTest, ChoosingALevelOpensAndEmptiesThePasswordField) {
    bool openForMaintenance = false, openForUser = true;
    QString afterChange = "x", masked, kept;
    Login([&](TAuthorityDialog& f) {
        ChooseEntry(f, kMaintenance);
        openForMaintenance = f.password_edit_->isEnabled() && f.password_label_->isEnabled();
        // At most eight characters, shown masked.
        QTest::keyClicks(f.password_edit_, "ABCDEFGHIJ");
        // A QString shares its characters with its source until one of the two changes them.
        // Without the detach below, kept would show the wiped field and not ABCDEFGH.
        kept = f.password_edit_->text();
        kept.detach();  // the field's own characters are wiped when it is emptied
        masked = f.password_edit_->displayText();
        ChooseEntry(f, kCustomer);
        afterChange = f.password_edit_->text();
        ChooseEntry(f, kUser);
        openForUser = f.password_edit_->isEnabled();
        // A click on a window that had already closed would have no meaning, so the state is asked
        // first.
        if (f.isVisible()) QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
    });
    EXPECT_TRUE(openForMaintenance);
    EXPECT_EQ(kept, "ABCDEFGH");
    EXPECT_EQ(masked, "********");
    EXPECT_EQ(afterChange, "");
    EXPECT_FALSE(openForUser);
    // Typing and choosing alone do not touch the level; no OK was given.
    EXPECT_EQ(control_->GetCurrentLevel(), 0);
}

// Every way through OK: the level afterwards, whether the window closed, and the message.
TEST_F(AuthorityDialogTest, OkEntersTheLevelOrKeepsTheWindowOpenWithTheMessage) {
    struct Case {
        int entry;
        const char* password;
        // Puts the key file for level 5 on the medium before the window opens.
        bool keyFile5;
        // Each case starts at level 0, so a 0 here means that the refusal left the level as it
        // was.
        uint16_t levelAfter;
        bool closed;
    };
    const Case cases[] = {
        {kUser, "", false, 1, true},  // the first level needs no password
        {kMaintenance, "MAINT1", false, 2, true},
        {kMaintenance, "WRONG1", false, 0, false},
        {kCustomer, "cust01", false, 3, true},     // compared in capitals
        {kCustomer, "MAINT1", false, 0, false},    // the other level's password
        {kProduction, "PROD55", true, 5, true},    // password and key file
        {kProduction, "PROD55", false, 0, false},  // no key file on a medium
        {kDevelopment, "DEVEL6", true, 0, false},  // the key file of level 5 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("entry ") + std::to_string(c.entry) + " " + c.password);
        control_->SetCurrentLevel(0);
        // The production case with the key file comes just before the one without it. A file left
        // over would let the second one reach level 5 as well.
        fs::remove(media_ / "vq4su5.dat");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the window looks for it. The hash was made of K5-123 without a line end, so the line end
        // in the file must not count as part of the code.
        if (c.keyFile5) std::ofstream(media_ / "vq4su5.dat") << "K5-123\n";
        dialogs_->Clear();
        bool closed = false;
        QString fieldAfter = "x";
        Login([&](TAuthorityDialog& f) {
            ChooseEntry(f, c.entry);
            // The password field is closed for the user entry, so that case uses the OK button;
            // the others confirm with Return in the field. Both ways to OK are covered like this.
            if (c.entry != kUser) {
                QTest::keyClicks(f.password_edit_, c.password);
                QTest::keyClick(f.password_edit_, Qt::Key_Return);
            } else {
                QTest::mouseClick(f.ok_button_, Qt::LeftButton);
            }
            closed = !f.isVisible();
            fieldAfter = f.password_edit_->text();
            // After a refusal the window is still open and init would go on waiting.
            if (!closed) QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        });
        EXPECT_EQ(control_->GetCurrentLevel(), c.levelAfter);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(fieldAfter, "");  // wiped after every use
        const auto messages = Messages();
        if (c.closed) {
            EXPECT_TRUE(messages.empty());
        } else {
            // Ends the test before messages[0] is read from an empty list.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, "Error");
            EXPECT_EQ(messages[0].text, "The password is not valid for this authority level.");
            EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);
            EXPECT_EQ(messages[0].modality, SystemDialogs::Modality::System);
        }
    }
}

TEST_F(AuthorityDialogTest, EnterInTheListMovesToThePasswordOrActsAsOk) {
    QString focusAfterEnter;
    bool closedByEnter = false;
    Login([&](TAuthorityDialog& f) {
        ChooseEntry(f, kMaintenance);
        QTest::keyClick(f.authority_combo_, Qt::Key_Return);
        // With no focus widget the name stays empty and the check below fails, without a null
        // pointer being used.
        if (QWidget* focus = f.focusWidget()) focusAfterEnter = focus->objectName();
        // The Enter that confirms a message box comes up in the field without having gone
        // down there: it must not act as OK again.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        // keyClick would send a press as well, so the release is sent by itself. If it acted as
        // OK, the empty password would be refused and the recorded message would break the last
        // check of this test.
        QApplication::sendEvent(f.password_edit_, &release);
        ChooseEntry(f, kUser);
        // The user entry needs no password, so here Return enters level 1 and closes the window.
        QTest::keyClick(f.authority_combo_, Qt::Key_Return);
        closedByEnter = !f.isVisible();
    });
    EXPECT_EQ(focusAfterEnter, "password_edit_");
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(control_->GetCurrentLevel(), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AuthorityDialogTest, GermanTexts) {
    // Dropped first on purpose: a plain assignment would build the German texts before the English
    // object is destroyed.
    language_.reset();
    language_ = ScopedLanguage::Shipped("vq4language_german.cfg");
    QString caption, label, ok, tip;
    dialogs_->Clear();
    Login([&](TAuthorityDialog& f) {
        caption = f.windowTitle();
        label = f.password_label_->text();
        ok = f.ok_button_->text();
        // The tip shown when the mouse rests on the level list.
        QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4),
                        f.authority_combo_->mapToGlobal(QPoint(4, 4)));
        // sendEvent delivers at once, so the tip can be read on the next line without waiting for
        // the mouse to rest.
        QApplication::sendEvent(f.authority_combo_, &rest);
        tip = QToolTip::text();
        ChooseEntry(f, kMaintenance);
        QTest::keyClicks(f.password_edit_, "FALSCH");
        Screenshot(f, "authority_german.png");
        QTest::mouseClick(f.ok_button_, Qt::LeftButton);
        // The wrong password left the window open, so it still has to be cancelled.
        QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
    });
    EXPECT_EQ(caption, "Berechtigungsstufe");
    EXPECT_EQ(label, "Passwort:");
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(tip, "Die Berechtigungsstufe, mit der Sie arbeiten wollen");
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Fehler");
    // The umlaut is expected as the single byte FC, not as the two bytes of UTF-8.
    EXPECT_EQ(messages[0].text,
              "Das Passwort gilt nicht f\xFC"
              "r diese Berechtigungsstufe.");
}

// Without authority objects the bare numbers stand in, and OK ends in the failure message.
TEST(AuthorityDialogWithoutControlTest, ListsZeroToThreeAndOkFails) {
    auto language = ScopedLanguage::Shipped("vq4language_english.cfg");
    auto dialogs = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider(dialogs);
    QStringList entries;
    bool stillOpen = false;
    // No control exists in this test, so the list falls back to four numbers and the action needs
    // no password to reach the failure.
    WhenShown<TAuthorityDialog>([&](TAuthorityDialog& f) {
        for (int i = 0; i < f.authority_combo_->count(); ++i)
            entries << f.authority_combo_->itemText(i);
        QTest::mouseClick(f.ok_button_, Qt::LeftButton);
        stillOpen = f.isVisible();
        QTest::keyClick(f.ok_button_, Qt::Key_Escape);
    });
    // Init reports how the window ran, not whether a level was entered, so it answers 0 even after
    // the failed OK.
    EXPECT_EQ(initAuthorityDialogDLL(), 0);
    EXPECT_EQ(doneAuthorityDialogDLL(), 0);
    EXPECT_EQ(entries, QStringList({"0", "1", "2", "3"}));
    EXPECT_TRUE(stillOpen);
    const auto messages = dialogs->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].text, "The authority level cannot be set.");
}

// A refused password and a change of level empty the field, and the characters it held are
// overwritten where the field kept them, not in a copy.
TEST_F(AuthorityDialogTest, ThePasswordFieldIsOverwrittenWhereverItIsEmptied) {
    // True when the string has characters and all of them are zero. An empty string counts as not
    // overwritten, since it would say nothing about the old characters.
    const auto overwritten = [](const QString& held) {
        for (QChar c : held)
            if (c != QChar(u'\0')) return false;
        return !held.isEmpty();
    };
    QString afterRefusal = "x", afterChange = "x", heldRefused, heldChanged;
    Login([&](TAuthorityDialog& f) {
        ChooseEntry(f, kMaintenance);
        QTest::keyClicks(f.password_edit_, "WRONG1");
        // No detach here, unlike in the test of the eight characters: the copy must go on sharing
        // the field's buffer. WRONG1 then turns into six zero characters if the field wipes in
        // place, and stays readable if the field wipes a copy.
        heldRefused = f.password_edit_->text();
        QTest::mouseClick(f.ok_button_, Qt::LeftButton);
        afterRefusal = f.password_edit_->text();
        // The field stays usable after the refusal. This second text is not confirmed; the change
        // of level empties it.
        QTest::keyClicks(f.password_edit_, "OTHER2");
        heldChanged = f.password_edit_->text();
        ChooseEntry(f, kCustomer);
        afterChange = f.password_edit_->text();
        QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
    });
    // The one message belongs to the refused password; changing the level adds none.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(afterRefusal, "");
    EXPECT_EQ(afterChange, "");
    EXPECT_TRUE(overwritten(heldRefused)) << heldRefused.toStdString();
    EXPECT_TRUE(overwritten(heldChanged)) << heldChanged.toStdString();
    EXPECT_EQ(control_->GetCurrentLevel(), 0);
}
