// The start-up splash: the records of the device info file, the window they make, and the
// start-up sequence that shows it on the GUI thread and never hangs on a broken file.
#include <gtest/gtest.h>

#include <QPalette>
#include <QPointer>
#include <QTest>
#include <fstream>
#include <sstream>

#include "dialogs/system/startup_dialog.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/pccfg_manager.h"
#include "foundation/startup.h"
#include "login_test_util.h"

using namespace login_test;
namespace fs = std::filesystem;

namespace {

// Parses from memory, so the format cases need neither a file nor a container.
std::vector<InfoItem> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadInfoItems(in);
}

fs::path Picture() {
    return Startup::ProgramDirectory() / "vq4.bmp";
}

// Null when no splash is visible; one that exists but is hidden does not count.
TStartupDialog* ShownSplash() {
    for (TStartupDialog* d : TopLevels<TStartupDialog>())
        if (d->isVisible()) return d;
    return nullptr;
}

}  // namespace

TEST(InfoFileTest, RecordsFollowTheFormat) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> texts;  // of the records read, in order
    };
    // In the raw strings \n is a backslash and a letter, as in a real file, and the reader has to
    // turn it into one line feed. A backslash right before the closing quote does not escape it. A
    // broken record also costs the good ones behind it: "b" fails at the x, so "c" is not read
    // although it is well formed.
    const Case cases[] = {
        {"two records", "\"a\" 1 2 3 0 FF 1\n\"b\" 4 5 6 1 ff00 0\n", {"a", "b"}},
        {"line feed and tab", R"("one\ntwo\tthree" 0 0 8 0 0 1)", {"one\ntwo\tthree"}},
        {"backslash at the end", R"("path\" 0 0 8 0 0 1)", {"path\\"}},
        {"other escapes stay", R"("a\xb\\c" 0 0 8 0 0 1)", {"a\\xb\\\\c"}},
        {"text between records", "junk \"a\" 1 1 1 0 0 1 more junk\n\"b\" 2 2 2 0 0 1", {"a", "b"}},
        {"a broken record ends the reading",
         "\"a\" 1 1 1 0 0 1\n\"b\" 2 x 2 0 0 1\n\"c\" 3 3 3 0 0 1",
         {"a"}},
        {"a flag other than 0 or 1", "\"a\" 1 1 1 2 0 1\n", {}},
        {"the last record cut short", "\"a\" 1 1 1 0 0 1\n\"b\" 2 2", {"a"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (const InfoItem& item : Read(c.text)) texts.push_back(item.text);
        EXPECT_EQ(texts, c.texts);
    }
    // The fields in file order: text, left, top, font size, bold, colour in hex without a prefix,
    // show. Left may be negative.
    const auto items = Read("\"x\" -5 17 12 1 FF0000 0\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].left, -5);
    EXPECT_EQ(items[0].top, 17);
    EXPECT_EQ(items[0].fontSize, 12);
    EXPECT_EQ(items[0].bold, 1);
    EXPECT_EQ(items[0].colour, 0xFF0000u);
    EXPECT_EQ(items[0].show, 0);
}

TEST(StartupDialogTest, LabelsOfTheShownRecordsInTheirColoursOverThePicture) {
    const fs::path dir = FreshDir("splash");
    // Four records but three labels: "data only" has 0 as its last field, so it is kept as a
    // record and gets no label. The lowest byte of the colour is red: FF gives (255, 0, 0), FF00
    // green and FF0000 blue.
    WriteContainer(dir / "info.dat",
                   "\"red\" 10 20 12 1 FF 1\n"
                   "\"green\" 10 50 9 0 FF00 1\n"
                   "\"data only\" 0 0 8 0 0 0\n"
                   "\"blue\\nline\" 10 80 9 0 FF0000 1\n");
    TStartupDialog splash(nullptr, (dir / "info.dat").string(), Picture().string());
    EXPECT_EQ(splash.windowTitle(), "Startup");
    EXPECT_EQ(splash.size(), QSize(544, 358));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(splash.image_->pixmap().isNull());
    EXPECT_EQ(splash.GetRecords().size(), 4u);
    const auto& labels = splash.GetLabels();
    // Has to stop the test on a wrong count, since the loop below indexes expected by the number
    // of labels.
    ASSERT_EQ(labels.size(), 3u);
    struct Expected {
        QString text;
        QPoint at;
        QColor colour;
        bool bold;
        int points;
    };
    const Expected expected[] = {{"red", {10, 20}, QColor(255, 0, 0), true, 12},
                                 {"green", {10, 50}, QColor(0, 255, 0), false, 9},
                                 {"blue\nline", {10, 80}, QColor(0, 0, 255), false, 9}};
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->text(), expected[i].text);
        EXPECT_EQ(labels[i]->pos(), expected[i].at);
        EXPECT_EQ(labels[i]->palette().color(QPalette::WindowText), expected[i].colour);
        EXPECT_EQ(labels[i]->font().bold(), expected[i].bold);
        EXPECT_EQ(labels[i]->font().pointSize(), expected[i].points);
    }
    // Both labels use 9 points and no bold, so the extra height can only come from the line break.
    EXPECT_EQ(labels[2]->height() > labels[1]->height(), true);  // two lines
}

TEST(StartupDialogTest, HideKeyHidesAndTheCloseFlagClosesAtTheNextTick) {
    const fs::path dir = FreshDir("splash");
    WriteContainer(dir / "info.dat", "\"text\" 10 20 12 1 FFFFFF 1\n");
    // Made with new because WA_DeleteOnClose deletes it on closing; the QPointer then turns null,
    // which is how the test sees a real close and not just a hidden window.
    QPointer<TStartupDialog> splash =
        new TStartupDialog(nullptr, (dir / "info.dat").string(), Picture().string());
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    ASSERT_TRUE(WaitFor([&] { return splash->isVisible(); }));
    QTest::keyClick(splash, Qt::Key_Return,
                    Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_FALSE(splash->isVisible());
    // Hiding must leave the timer running, or the close flag set next would never be noticed.
    EXPECT_TRUE(splash->close_timer_->isActive());
    splash->SetCloseFlag();
    EXPECT_TRUE(WaitFor([&] { return splash.isNull(); }));
}

TEST(StartupDialogTest, BrokenFilesFailTheWindow) {
    const fs::path dir = FreshDir("splash");
    WriteContainer(dir / "info.dat", "\"text\" 10 20 12 1 FFFFFF 1\n");
    std::ofstream(dir / "broken.bmp") << "BM no picture";
    std::ofstream(dir / "plain.dat") << "\"not a container\" 0 0 8 0 0 1\n";
    // Each call breaks one file and leaves the other good, so the throw belongs to that file. The
    // record in plain.dat is well formed; what it lacks is the container around it.
    EXPECT_ANY_THROW(
        TStartupDialog(nullptr, (dir / "info.dat").string(), (dir / "broken.bmp").string()));
    EXPECT_ANY_THROW(TStartupDialog(nullptr, (dir / "plain.dat").string(), Picture().string()));
}

// The start-up thread never waits for the GUI thread: a splash that cannot be built releases
// the start signal all the same, and the start-up goes on without it.
TEST(StartupThreadTest, ABrokenSplashNeverHoldsUpTheStart) {
    const fs::path dir = FreshDir("splash");
    WriteContainer(dir / "info.dat", "\"text\" 10 20 12 1 FFFFFF 1\n");
    std::ofstream(dir / "broken.bmp") << "BM no picture";
    std::ofstream(dir / "plain.dat") << "plain text";
    // Picture first, then info file, as StartupThread takes them; TStartupDialog takes them the
    // other way round. The rounds break the picture, the info file, and both.
    const std::pair<fs::path, fs::path> broken[] = {{dir / "broken.bmp", dir / "info.dat"},
                                                    {Picture(), dir / "plain.dat"},
                                                    {dir / "missing.bmp", dir / "missing.dat"}};
    for (const auto& [picture, info] : broken) {
        SCOPED_TRACE(picture.string() + " " + info.string());
        StartupThread thread(picture.string(), info.string());
        thread.Start();
        // This is the GUI thread and it serves no events here, so a wait that relied on its event
        // loop would hang the test.
        thread.WaitForSplash();
        EXPECT_FALSE(thread.HasSplash());
        thread.RequestClose();
        thread.Stop();
    }
    // Serves what the rounds may have queued for the GUI thread, so that a splash arriving late
    // would be found by the check below.
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownSplash(), nullptr);
}

// The whole sequence: the language of the PC settings picks the device info file, the
// splash comes up on the GUI thread while this thread goes on, and closes on request.
TEST(StartupThreadTest, TheSequenceShowsTheSplashOfTheLanguageAndClosesIt) {
    const fs::path config = FreshDir("config");
    // Called for its effect on the environment, before the manager below first touches the
    // settings.
    SettingsDir();
    for (const char* name : {"vq4_pccfglayout.cfg", "vq4language_german.cfg", "vq4info_german.dat"})
        fs::copy_file(ShippedFile(name), config / name);
    {
        // The block ends the manager before Init runs, so the language has to reach Init through
        // the stored settings. Both use the same program name and layout file for that.
        PcCfgManager manager("VQ4-test-splash", (config / "vq4_pccfglayout.cfg").string());
        ASSERT_TRUE(manager.SetIntegerParameter("LANGUAGE", 2));
    }
    Startup::Init("VQ4-test-splash", "vq4_pccfglayout.cfg", config.string(), "LANGUAGE");
    ASSERT_TRUE(Startup::IsSplashRunning());
    // Init returns without waiting for the window, so the events that bring it up are served here.
    ASSERT_TRUE(WaitFor([] { return ShownSplash() != nullptr; }));
    TStartupDialog* splash = ShownSplash();
    EXPECT_EQ(splash->thread(), QCoreApplication::instance()->thread());
    QStringList texts;
    for (QLabel* label : splash->GetLabels()) texts << label->text();
    // value(0) gives an empty string for an empty list, so a splash without labels fails the check
    // instead of crashing.
    EXPECT_EQ(texts.value(0), "VQ4-Konfigurationsprogramm");
    EXPECT_EQ(texts.size(), 5);
    Screenshot(*splash, "splash_german.png");
    Startup::Done();
    EXPECT_FALSE(Startup::IsSplashRunning());
    // Looks for any splash, hidden ones included, so hiding the window would not be enough to
    // pass. The splash pointer must not be used after Done.
    EXPECT_TRUE(WaitFor([] { return TopLevels<TStartupDialog>().empty(); }));
}
