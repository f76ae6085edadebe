// The version dialog: its texts from the version info file and the language file, the frame
// of its exports, and the hidden credits and game behind a modifier click on the icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogs/game/vclfallingblocksdialog.h"
#include "dialogs/system/vclversiondialog.h"
#include "dialogs_test_util.h"
#include "foundation/msc_save_stream.h"
#include "vq4/vclversion_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WaitFor;
using dialogs_test::WhenIdle;
namespace fs = std::filesystem;

namespace {

constexpr int kDeadlineMs = 30000;
const Qt::KeyboardModifiers kAllThree = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

const char* VersionPanels() {
    return R"({ "BUTTONS" "Buttons"
    "ok" "OK" "" 0
}
{ "MAIN_PANEL" "VQ4 configuration program"
}
{ "VERSION_DIALOG" "About"
    "info_filename_" "version.dat" "" 0
    "cvi_label_" "Built with Qt" "" 0
    "dll_version_label_" "Library:" "" 0
    "dll_date_format_" "dd.MM.yyyy HH:mm" "" 0
}
)";
}

// Writes the data as a packed version info file into a fresh folder; returns the folder.
fs::path InfoFolder(const std::string& name, const std::string& data) {
    fs::path dir = dialogs_test::FreshDir(name + "-" + std::to_string(::getpid()));
    MscSaveOFStream out(dir / "version.dat", std::ios::binary, true);
    out << data;
    out.Close();
    return dir;
}

class VersionDialogTest : public ::testing::Test {
  protected:
    std::unique_ptr<TVersionDialog> Make(const std::string& data) {
        return std::make_unique<TVersionDialog>(nullptr, InfoFolder("version", data).string(),
                                                "DLL: Dec 14 2026 10:00:00", "");
    }
    dialogs_test::ScopedLanguage language_{VersionPanels()};
};

}  // namespace

TEST_F(VersionDialogTest, TextsComeFromTheInfoFileAndTheLanguageFile) {
    struct Case {
        const char* data;
        const char* version;
        const char* copyright;
    };
    const Case cases[] = {
        {R"("V 1.0")", "V 1.0", ""},
        // with two texts: the second and one blank, no line break
        {R"("V 1.0" "(c) Tarvo")", "V 1.0", "(c) Tarvo "},
        {"\"V 1.0\"\n\"(c) Tarvo\"\n\"All rights\"\n\"unused\"", "V 1.0", "(c) Tarvo \nAll rights"},
        // blanks and line breaks inside quotes stay; anything between texts is ignored
        {"stray\n \"V  2\nbeta\" x y\n\"a b\" q", "V  2\nbeta", "a b "},
        // a text that the end of the file cuts off is dropped
        {"\"V 3\" \"cut off", "V 3", ""},
        {"no quotes at all", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto dialog = Make(c.data);
        EXPECT_EQ(dialog->version_label_->text(), QString(c.version));
        EXPECT_EQ(dialog->copyright_label_->text(), QString(c.copyright));
        EXPECT_EQ(dialog->windowTitle(), "About");
        EXPECT_EQ(dialog->program_label_->text(), "VQ4 configuration program");
        EXPECT_EQ(dialog->dll_version_label_->text(), "Library: 14.12.2026 10:00");
        EXPECT_EQ(dialog->cvi_label_->text(), "Built with Qt");
        EXPECT_EQ(dialog->ok_button_->text(), "OK");
        EXPECT_TRUE(dialog->prg_title_label_->text().isEmpty());
    }
}

// The library's build date in the language's own date format under a word the operator knows;
// a build text that is not a date is shown as it is.
TEST_F(VersionDialogTest, TheLibraryShowsItsBuildDate) {
    const struct {
        const char* build;
        const char* shown;
    } cases[] = {
        {"DLL: Dec 14 2026 10:00:00", "Library: 14.12.2026 10:00"},
        {"DLL: Jan  5 2027 23:59:59", "Library: 05.01.2027 23:59"},
        {"DLL: Feb 30 2027 10:00:00", "DLL: Feb 30 2027 10:00:00"},
        {"custom build", "custom build"},
        {"", ""},
    };
    const fs::path dir = InfoFolder("version-date", R"("V 1")");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build);
        TVersionDialog dialog(nullptr, dir.string(), c.build, "");
        EXPECT_EQ(dialog.dll_version_label_->text(), QString(c.shown));
    }
}

// The shipped texts in both languages: the build date and the rights line.
TEST(VersionShippedTextsTest, DateAndRightsFollowTheLanguage) {
    const char* binary = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(binary, nullptr);
    const struct {
        const char* file;
        const char* library;
        const char* rights;
    } cases[] = {
        {"vq4language_english.cfg", "Library: 14/12/2026 10:00", "All rights reserved."},
        {"vq4language_german.cfg", "Bibliothek: 14.12.2026 10:00", "Alle Rechte vorbehalten."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto language = dialogs_test::ScopedLanguage::Shipped(c.file);
        TVersionDialog dialog(nullptr, binary, "DLL: Dec 14 2026 10:00:00", "");
        EXPECT_EQ(dialog.dll_version_label_->text(), QString(c.library));
        EXPECT_TRUE(dialog.copyright_label_->text().endsWith("\n" + QString::fromUtf8(c.rights)))
            << dialog.copyright_label_->text().toStdString();
        EXPECT_FALSE(dialog.version_label_->text().isEmpty());
        // The program's name breaks between its words only: each word fits the heading's line.
        dialog.show();
        QApplication::processEvents();
        const QFontMetrics metrics(dialog.program_label_->font());
        for (const QString& word : dialog.program_label_->text().split(' ', Qt::SkipEmptyParts))
            EXPECT_LE(metrics.horizontalAdvance(word),
                      dialog.program_label_->contentsRect().width())
                << word.toStdString();
    }
}

TEST_F(VersionDialogTest, AMissingOrDamagedInfoFileStopsTheDialog) {
    fs::path empty = dialogs_test::FreshDir("version-missing-" + std::to_string(::getpid()));
    EXPECT_THROW(TVersionDialog(nullptr, empty.string(), "", ""), std::runtime_error);
    {
        std::ofstream plain(empty / "version.dat");
        plain << "\"V 1.0\"";
    }
    EXPECT_THROW(TVersionDialog(nullptr, empty.string(), "", ""), std::runtime_error);
    // Through the exports: -1, nothing shown, the module stays uninitialised.
    EXPECT_EQ(initVersionDialogDLL(empty.string().c_str()), -1);
    EXPECT_EQ(callVersionDialog(), -2);
    EXPECT_TRUE(TopLevels<TVersionDialog>().empty());
}

TEST_F(VersionDialogTest, ExportsFollowTheDialogFrame) {
    EXPECT_EQ(callVersionDialog(), -2);
    EXPECT_EQ(doneVersionDialogDLL(), 0);
    EXPECT_EQ(initVersionDialogDLL(nullptr), -2);
    const std::string dir = InfoFolder("version-frame", R"("V 9")").string();
    ASSERT_EQ(initVersionDialogDLL(dir.c_str()), 0);
    auto* first = TopLevels<TVersionDialog>().at(0);
    EXPECT_EQ(initVersionDialogDLL(dir.c_str()), 0);
    ASSERT_EQ(TopLevels<TVersionDialog>().size(), 1u);
    EXPECT_EQ(TopLevels<TVersionDialog>().front(), first);
    // The library's build date is shown.
    EXPECT_TRUE(first->dll_version_label_->text().startsWith("Library: "))
        << first->dll_version_label_->text().toStdString();

    // OK closes; Escape closes also while the credits show.
    WhenIdle([first] { QTest::mouseClick(first->ok_button_, Qt::LeftButton); });
    EXPECT_EQ(callVersionDialog(), 0);
    WhenIdle([first] {
        QTest::mouseClick(first->aplication_icon_image_, Qt::LeftButton, kAllThree);
        first->activateWindow();
        QTest::keyClick(first->ok_button_, Qt::Key_Escape);
    });
    EXPECT_EQ(callVersionDialog(), 0);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(first->prg_panel_->isVisibleTo(first));

    EXPECT_EQ(doneVersionDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TVersionDialog>().empty());
    EXPECT_TRUE(TopLevels<TVclFallingBlocksDialog>().empty());
    EXPECT_EQ(doneVersionDialogDLL(), 0);
}

TEST_F(VersionDialogTest, OnlyALeftClickWithShiftAltAndCtrlOpensTheCreditsAndTheGame) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        bool opens;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, false},
        {Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, false},
        {Qt::LeftButton, Qt::NoModifier, false},
        {Qt::RightButton, kAllThree, false},
        {Qt::LeftButton, kAllThree, true},
        {Qt::LeftButton, kAllThree | Qt::MetaModifier, true},
    };
    for (const Case& c : cases) {
        auto dialog = Make(R"("V 1.0")");
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kDeadlineMs));
        QTest::mouseClick(dialog->aplication_icon_image_, c.button, c.keys);
        EXPECT_EQ(dialog->prg_panel_->isVisible(), c.opens);
        EXPECT_EQ(dialog->main_panel_->isVisible(), !c.opens);
        EXPECT_EQ(dialog->programers_timer_->isActive(), c.opens);
        EXPECT_EQ(dialog->CurrentGame() != nullptr, c.opens);
        if (c.opens) {
            EXPECT_TRUE(dialog->CurrentGame()->isVisible());
        }
    }
    EXPECT_TRUE(TopLevels<TVclFallingBlocksDialog>().empty());
}

TEST_F(VersionDialogTest, CreditsCycleThroughTwelveEntriesAndEachClickOpensAFurtherGame) {
    auto dialog = Make(R"("V 1.0")");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kDeadlineMs));
    QTest::mouseClick(dialog->aplication_icon_image_, Qt::LeftButton, kAllThree);
    // Entry 1 at once, the next every two seconds.
    EXPECT_EQ(dialog->prg_thema_label_->text(), "VQ4 Projektleiter");
    EXPECT_FALSE(dialog->prg_title_label_->text().isEmpty());
    EXPECT_EQ(dialog->programers_timer_->interval(), 2000);
    const QString first = dialog->prg_title_label_->text();
    dialog->programers_timer_->stop();  // the steps are driven here
    QStringList people{first};
    for (int i = 2; i <= 12; ++i) {
        dialog->programers_timer_Timer();
        people << dialog->prg_title_label_->text();
    }
    EXPECT_EQ(dialog->prg_thema_label_->text(), "VQ4 Produktmanagement");
    EXPECT_EQ(people.size(), 12);
    EXPECT_EQ(people.removeDuplicates(), 0);
    for (const QString& person : people) EXPECT_TRUE(person.contains(" (")) << person.toStdString();
    dialog->programers_timer_Timer();
    EXPECT_EQ(dialog->prg_title_label_->text(), first);

    // A further click shows the next entry and opens another game; the first stays open.
    TVclFallingBlocksDialog* game1 = dialog->CurrentGame();
    QTest::mouseClick(dialog->aplication_icon_image_, Qt::LeftButton, kAllThree);
    EXPECT_EQ(dialog->prg_thema_label_->text(), "VQ4 Softwareentwicklung");
    TVclFallingBlocksDialog* game2 = dialog->CurrentGame();
    ASSERT_NE(game2, game1);
    EXPECT_EQ(TopLevels<TVclFallingBlocksDialog>().size(), 2u);
    // Both games run side by side, each on its own field.
    for (auto* g : {game1, game2}) {
        g->update_timer_->stop();
        g->SeedRandom(7);
        g->update_timer_Timer();
    }
    game2->area_grid_KeyDown(Qt::Key_Right);
    EXPECT_EQ(game1->GetManager().GetPosition().GetX(), 0);
    EXPECT_EQ(game2->GetManager().GetPosition().GetX(), 1);
    EXPECT_EQ(game1->area_grid_->CellColor(0, 0),
              game1->ColorOf(game1->GetManager().CellAt(0, 0).color));
    EXPECT_EQ(game2->area_grid_->CellColor(0, 0),
              game2->ColorOf(game2->GetManager().CellAt(0, 0).color));
    // The dialog takes both games with it.
    dialog.reset();
    EXPECT_TRUE(TopLevels<TVclFallingBlocksDialog>().empty());
}

// Pictures of the dialog, its credits and the game, into the folder VQ4_SCREENSHOT_DIR names (not
// a test: suites named ...Pictures are left out of the test run).
TEST(VersionPictures, VersionDialogCreditsAndGame) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const char* binary = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(binary, nullptr);
    for (const char* lang : {"english", "german"}) {
        auto language =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        TVersionDialog dialog(nullptr, binary, "DLL: Dec 14 2026 10:00:00", "");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kDeadlineMs));
        QApplication::processEvents();  // layout done before the picture
        dialog.grab().save(QString("%1/version_%2.png").arg(dir, lang));
        QTest::mouseClick(dialog.aplication_icon_image_, Qt::LeftButton, kAllThree);
        dialog.programers_timer_->stop();
        QApplication::processEvents();  // layout done before the picture
        if (std::string(lang) == "english")
            dialog.grab().save(QString("%1/version_credits.png").arg(dir));
        TVclFallingBlocksDialog* game = dialog.CurrentGame();
        game->update_timer_->stop();
        game->SeedRandom(3);
        for (int i = 0; i < 120; ++i) {
            game->update_timer_Timer();
            if (i % 9 == 0) game->area_grid_KeyDown(i % 2 ? Qt::Key_Right : Qt::Key_Left);
            if (i % 13 == 0) game->area_grid_KeyDown(Qt::Key_Up);
        }
        QApplication::processEvents();  // layout done before the picture
        game->grab().save(QString("%1/game_%2.png").arg(dir, lang));
    }
}
