// Windows of the library open inside the screen: a geometry stored on a larger screen, or a
// first placement that leaves the frame out of the count, is fitted to the available area.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "dialogs/system/vclmessagedialog.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs_test_util.h"
#include "foundation/msc_save_stream.h"
#include "foundation/pccfg_manager.h"
#include "windowfit/window_fit.h"

using dialogs_test::WaitFor;

namespace {

// Checks the fitting at two levels. The parameterised cases feed plain rectangles to
// vq4fit::fitRect against a fixed area, so they do not depend on the real display. The last test
// stores an oversized geometry through PcCfgManager, opens the message window through
// VclMessageViewer and polls until its frame lies within the primary screen.
struct FitCase {
    QRect frame;
    QRect expected;
};

class FitRectTest : public ::testing::TestWithParam<FitCase> {};

const QRect kScreen(0, 0, 1280, 994);  // a 1280x1024 screen with a 30-pixel task bar

}  // namespace

TEST_P(FitRectTest, MovesAndShrinksIntoTheAvailableArea) {
    EXPECT_EQ(GetParam().expected, vq4fit::fitRect(GetParam().frame, kScreen));
}

// A frame that fits keeps its size and only moves: in the second case 1000 + 400 passes 1280, so
// left becomes 1280 - 400 = 880, and top becomes 994 - 300 = 694. A side longer than the area is
// cut to it and starts at 0, each axis on its own: the last case keeps width 300 while its height
// drops from 2000 to 994.
INSTANTIATE_TEST_SUITE_P(
    Geometries, FitRectTest,
    ::testing::Values(FitCase{QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},  // inside
                      FitCase{QRect(1000, 900, 400, 300), QRect(880, 694, 400, 300)},
                      FitCase{QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
                      FitCase{QRect(200, 100, 2000, 1500), QRect(0, 0, 1280, 994)},
                      FitCase{QRect(-3000, 5000, 300, 2000), QRect(0, 0, 300, 994)}));

TEST(WindowFitTest, MessageLogStoredOnALargerScreenOpensInsideThisOne) {
    // Declared first and so destroyed last, after the viewer and the settings.
    dialogs_test::ScopedLanguage language{dialogs_test::StandardPanels()};
    auto dir = dialogs_test::FreshDir("fit-settings");
    auto layout = dir / "vq4_pccfglayout.cfg";
    {
        MscSaveOFStream out(layout, std::ios::binary | std::ios::trunc, true);
        std::string data = "2 \"Language\" 0\n";
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.Close();
    }
    PcCfgManager settings("VQ4-fit-test", layout.string());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    settings.WriteRegistryInteger(TMessageDialog::kFirst, 0);
    // Left and width force both a move and a shrink; the height of 300 starts 50 pixels above the
    // bottom edge, so the window must also move up.
    settings.WriteRegistryInteger(TMessageDialog::kLeft, available.right() - 100);
    settings.WriteRegistryInteger(TMessageDialog::kTop, available.bottom() - 50);
    settings.WriteRegistryInteger(TMessageDialog::kWidth, available.width() + 600);
    settings.WriteRegistryInteger(TMessageDialog::kHeight, 300);

    VclMessageViewer viewer;
    viewer.OpenWindow();
    ASSERT_TRUE(WaitFor([&] { return viewer.IsWindowOpen(); }, 30000));
    TMessageDialog* w = viewer.GetWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->isVisible(); }, 30000));
    // Fitted once the show is through.
    EXPECT_TRUE(WaitFor([&] { return available.contains(w->frameGeometry()); }, 30000))
        << "frame " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    // Polled, since the window may outlast the call.
    viewer.CloseWindow();
    EXPECT_TRUE(WaitFor([&] { return !viewer.IsWindowOpen(); }, 30000));
}
