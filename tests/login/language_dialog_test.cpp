// The language choice driven with key and mouse events: the list of the language files, the
// number stored in the PC settings, the restart notice, the immediate reload and Qt's own
// translations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QTest>
#include <QToolTip>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dialogs/system/vcllanguagedialog.h"
#include "dialogs/system/vclqttranslation.h"
#include "foundation/pccfg_manager.h"
#include "login_test_util.h"
#include "platform/system_dialogs.h"
#include "vq4/vcllanguage_itf.h"

using namespace login_test;
namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The shipped files (English 1, German 2) and a second file of number 2 that comes later in
// the folder; the PC settings in a folder of this process.
class LanguageDialogTest : public testing::Test {
  protected:
    // Three files with two numbers are laid out: the last copy repeats number 2 under a name that
    // sorts behind the others. The list must show that number once.
    void SetUp() override {
        dir_ = FreshDir("languages");
        settings_ = SettingsDir();
        fs::copy_file(ShippedFile("vq4language_english.cfg"), dir_ / "vq4language_english.cfg");
        fs::copy_file(ShippedFile("vq4language_german.cfg"), dir_ / "vq4language_german.cfg");
        fs::copy_file(ShippedFile("vq4language_german.cfg"), dir_ / "vq4language_zgerman.cfg");
        manager_ = std::make_unique<PcCfgManager>("VQ4-configprogram",
                                                  ShippedFile("vq4_pccfglayout.cfg").string());
    }
    void TearDown() override {
        // Given up in the reverse order of making: the collector takes its stored language from
        // the settings, so the settings manager goes last.
        collector_.reset();
        manager_.reset();
        EXPECT_TRUE(TopLevels<TLanguageDialog>().empty());
    }

    // The collector selects the stored language (or the first) when it is made.
    void Collect(int storedLanguage) {
        // The number has to be stored before the collector is made, since it is read at that
        // moment. A negative value stores nothing, which leaves the settings without a language.
        if (storedLanguage >= 0) manager_->WriteRegistryInteger("Language", storedLanguage);
        collector_ = std::make_unique<LangFileCollector>(dir_.string(), "vq4language_*.cfg");
    }

    // init, call and done in a row, as the operator program does; act() works on the shown
    // window. Returns what call answered.
    int Choose(const std::function<void(TLanguageDialog&)>& act, short reload = 0) {
        // Unlike the login, init just builds the window here and returns; the call below shows it
        // and waits. That is why the action is registered between the two.
        EXPECT_EQ(initLanguageDialogDLL(reload), 0);
        WhenShown<TLanguageDialog>(act);
        // 1 means that OK stored a language, 0 that nothing was changed.
        const int r = callLanguageDialog();
        EXPECT_EQ(doneLanguageDialogDLL(), 0);
        return r;
    }

    // -1 stands for no stored language, as the language numbers in use start at 1.
    int StoredLanguage() { return manager_->ReadRegistryInteger("Language", -1); }
    std::string SettingsFile() { return ReadText(settings_ / "Tarvo" / "settings.reg"); }

    // Gives the texts of the windows. The list of languages and the selection come from collector_
    // and are independent of it.
    std::unique_ptr<ScopedLanguage> language_ = ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{dialogs_};
    fs::path dir_, settings_;
    std::unique_ptr<PcCfgManager> manager_;
    std::unique_ptr<LangFileCollector> collector_;
};

}  // namespace

TEST_F(LanguageDialogTest, FrameAnswersMinusTwoBeforeInitAndKeepsOneWindow) {
    EXPECT_EQ(callLanguageDialog(), -2);
    // Done without an init answers 0 here, while the login window answers -2 in the same position.
    EXPECT_EQ(doneLanguageDialogDLL(), 0);
    Collect(-1);
    ASSERT_EQ(initLanguageDialogDLL(0), 0);
    // A repeated init is accepted, even with another reload value, and keeps the existing window.
    // One done is then enough to free it.
    ASSERT_EQ(initLanguageDialogDLL(1), 0);
    EXPECT_EQ(TopLevels<TLanguageDialog>().size(), 1u);
    EXPECT_EQ(doneLanguageDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TLanguageDialog>().empty());
    EXPECT_EQ(callLanguageDialog(), -2);
}

TEST_F(LanguageDialogTest, ListsOneEntryPerNumberAndPreselectsTheStoredLanguage) {
    struct Case {
        int stored;
        const char* preselected;
    };
    // No file has number 7, so the first language, English, has to be preselected for it.
    for (const Case& c : {Case{2, "Deutsch"}, Case{1, "English"}, Case{7, "English"}}) {
        SCOPED_TRACE(c.stored);
        Collect(c.stored);
        QStringList entries;
        QString current, caption, group, ok, cancel;
        EXPECT_EQ(Choose([&](TLanguageDialog& f) {
                      for (int i = 0; i < f.language_combo_->count(); ++i)
                          entries << f.language_combo_->itemText(i);
                      current = f.language_combo_->currentText();
                      caption = f.windowTitle();
                      group = f.language_group_->title();
                      ok = f.ok_button_->text();
                      cancel = f.cancel_button_->text();
                      if (c.stored == 2) Screenshot(f, "language_english.png");
                      QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
                  }),
                  0);
        // Three files, two entries: the second file with number 2 adds none.
        EXPECT_EQ(entries, QStringList({"English", "Deutsch"}));
        EXPECT_EQ(current, c.preselected);
        EXPECT_EQ(caption, "Language");
        EXPECT_EQ(group, "Language of the program");
        EXPECT_EQ(ok, "OK");
        EXPECT_EQ(cancel, "Cancel");
        // Collect() would otherwise build the next collector before the old one is destroyed.
        collector_.reset();
    }
}

TEST_F(LanguageDialogTest, OkStoresTheChoiceAndTellsThatItTakesEffectAfterARestart) {
    Collect(1);
    // Unchanged selection: still stored, still a change with its notice.
    EXPECT_EQ(Choose([](TLanguageDialog& f) { QTest::mouseClick(f.ok_button_, Qt::LeftButton); }),
              1);
    EXPECT_EQ(StoredLanguage(), 1);
    auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Language");
    EXPECT_EQ(messages[0].text, "The new language takes effect when the program is started again.");
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Information);

    // Another language, chosen and confirmed with the keyboard.
    dialogs_->Clear();
    bool hiddenBeforeNotice = false;
    EXPECT_EQ(Choose([&](TLanguageDialog& f) {
                  f.language_combo_->setFocus();
                  // One step down from English, number 1, lands on Deutsch, number 2.
                  QTest::keyClick(f.language_combo_, Qt::Key_Down);
                  // Return in the list acts as OK, and the window is already hidden when the key
                  // has been handled.
                  QTest::keyClick(f.language_combo_, Qt::Key_Return);
                  hiddenBeforeNotice = !f.isVisible();
              }),
              1);
    EXPECT_TRUE(hiddenBeforeNotice);
    EXPECT_EQ(StoredLanguage(), 2);
    EXPECT_EQ(collector_->GetSelectedLanguage(), 2);
    // Looks into the file itself, so a value held just in memory would not pass. The name is
    // written in capitals there although it is set as Language, and the number 2 appears as eight
    // hex digits.
    EXPECT_NE(SettingsFile().find("\"LANGUAGE\"=dword:00000002"), std::string::npos);
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    // The operator program's use: the texts stay in the old language until the next start.
    EXPECT_EQ(LangReader::GetHeadline("LANGUAGE_DIALOG"), "Language");
}

TEST_F(LanguageDialogTest, CancelEscapeAndTheCloseBoxLeaveTheSettingsAlone) {
    Collect(1);
    // Two of the ways move the selection to the second language before they give up, so a choice
    // stored too early would show as 2.
    const std::function<void(TLanguageDialog&)> ways[] = {
        [](TLanguageDialog& f) {
            QTest::keyClick(f.language_combo_, Qt::Key_Down);
            QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        },
        [](TLanguageDialog& f) {
            f.language_combo_->setFocus();
            QTest::keyClick(f.language_combo_, Qt::Key_Down);
            QTest::keyClick(f.language_combo_, Qt::Key_Escape);
        },
        [](TLanguageDialog& f) { QTest::keyClick(f.ok_button_, Qt::Key_Escape); },
        [](TLanguageDialog& f) { f.close(); },
    };
    for (const auto& way : ways) {
        // The answer of an earlier OK does not carry over into a cancelled call.
        ASSERT_EQ(initLanguageDialogDLL(0), 0);
        WhenShown<TLanguageDialog>(
            [](TLanguageDialog& f) { QTest::mouseClick(f.ok_button_, Qt::LeftButton); });
        EXPECT_EQ(callLanguageDialog(), 1);
        // Removes the notice of the OK, so the check below sees just what the cancelled call adds.
        dialogs_->Clear();
        // Taken after the OK, because that call is allowed to write; from here on the file must
        // stay the same byte for byte.
        const std::string afterOk = SettingsFile();
        WhenShown<TLanguageDialog>(way);
        EXPECT_EQ(callLanguageDialog(), 0);
        EXPECT_EQ(doneLanguageDialogDLL(), 0);
        EXPECT_TRUE(dialogs_->Messages().empty());
        EXPECT_EQ(SettingsFile(), afterOk);
        EXPECT_EQ(StoredLanguage(), 1);
    }
}

// Nothing to choose: OK stores nothing, so it reports no change and shows no notice.
TEST_F(LanguageDialogTest, WithoutLanguageFilesOkIsNoChange) {
    // Collect() is not called, so there is no collector to fill the list. The start value -1 tells
    // an empty list from an action that did not run.
    int entries = -1;
    EXPECT_EQ(Choose([&](TLanguageDialog& f) {
                  entries = f.language_combo_->count();
                  QTest::mouseClick(f.ok_button_, Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(entries, 0);
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(LanguageDialogTest, ReloadChangesTheTextsAtOnce) {
    Collect(1);
    // The last argument, 1, asks for the reload; the other tests pass 0 and keep the old texts
    // until the next start.
    EXPECT_EQ(Choose(
                  [](TLanguageDialog& f) {
                      QTest::keyClick(f.language_combo_, Qt::Key_Down);
                      QTest::mouseClick(f.ok_button_, Qt::LeftButton);
                  },
                  1),
              1);
    EXPECT_EQ(LangReader::GetHeadline("LANGUAGE_DIALOG"), "Sprache");
    // Qt's own windows follow.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    // Applying the English file takes Qt's texts back, which also leaves them in English for the
    // tests that follow.
    VclQtTranslation::Apply(ShippedFile("vq4language_english.cfg").string());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST_F(LanguageDialogTest, GermanTexts) {
    // Reset first, so the English texts are gone before the German ones are loaded.
    language_.reset();
    language_ = ScopedLanguage::Shipped("vq4language_german.cfg");
    // Loading the German texts does not choose a list entry, so number 2 is stored as well.
    Collect(2);
    QString caption, group, cancel, tip;
    EXPECT_EQ(Choose([&](TLanguageDialog& f) {
                  caption = f.windowTitle();
                  group = f.language_group_->title();
                  cancel = f.cancel_button_->text();
                  // The tip shown when the mouse rests on the list of languages.
                  QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4),
                                  f.language_combo_->mapToGlobal(QPoint(4, 4)));
                  // The event is handled before sendEvent returns, so the tip is there to be read
                  // on the next line.
                  QApplication::sendEvent(f.language_combo_, &rest);
                  tip = QToolTip::text();
                  Screenshot(f, "language_german.png");
                  // The selection is unchanged, yet OK still counts as a change and brings the
                  // notice.
                  QTest::mouseClick(f.ok_button_, Qt::LeftButton);
              }),
              1);
    EXPECT_EQ(caption, "Sprache");
    EXPECT_EQ(group, "Sprache des Programms");
    EXPECT_EQ(tip, "Die Sprache, in der das Programm seine Texte zeigt");
    EXPECT_EQ(cancel, "Abbrechen");
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The umlaut is one byte, E4, as in the message of the login. The literal has to be split,
    // because the c that follows is a hex digit and would extend the escape.
    EXPECT_EQ(messages[0].text,
              "Die neue Sprache gilt nach dem n\xE4"
              "chsten Start des Programms.");
}

// Qt's translations follow the locale of the selected language file.
TEST_F(LanguageDialogTest, SystemWindowsFollowTheSelectedLanguage) {
    EXPECT_EQ(setSystemWindowsLanguageDLL(), -2);  // no language module
    Collect(2);
    EXPECT_EQ(VclQtTranslation::LocaleOfLanguageFile(collector_->GetSelectedFileName()), "de_DE");
    // The same call that answered -2 above now works, because Collect() has made the collector
    // whose selected file it uses.
    EXPECT_EQ(setSystemWindowsLanguageDLL(), 0);
    // Qt's translations are compared as UTF-8, so the umlaut takes two bytes here. The split keeps
    // the f out of the escape.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"),
              "&\xC3\x96"
              "ffnen");
    // Dates and numbers of Qt's own windows follow too.
    EXPECT_EQ(QLocale().monthName(3).toStdString(), "M\xC3\xA4rz");
    EXPECT_EQ(QLocale().decimalPoint().toStdString(), ",");
    // Selecting alone is not what is tested: the call on the next line has to carry the new
    // selection over to Qt's texts and locale.
    collector_->SelectLanguage(1);
    EXPECT_EQ(setSystemWindowsLanguageDLL(), 0);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Open");
    EXPECT_EQ(QLocale().monthName(3).toStdString(), "March");
}
