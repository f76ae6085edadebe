// The start-up splash gives way to the main window: once the main window is shown no splash is
// left on the screen, also where no window manager hides it.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <filesystem>

#include "app/hmi_main.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

namespace {

bool isSplash(const QWidget* w) {
    return w->isWindow() && w->windowTitle() == "Startup";
}

// Notes every splash that is shown.
class SplashWatch : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && isSplash(static_cast<QWidget*>(o)))
            shown = true;
        return false;
    }
    bool shown = false;
};

bool splashOnScreen() {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (isSplash(w) && w->isVisible()) return true;
    return false;
}

TEST_F(HmiTest, TheSplashClosesWhenTheMainWindowIsShown) {
    ASSERT_TRUE(std::filesystem::exists(programDirectory() + "/vq4.bmp"));
    // A language chosen before: the splash is shown at the start.
    const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
    ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
    ASSERT_EQ(0, pcCfgWriteIntParameter("LANGUAGE", 1));
    donePcCfgManagerDLL();
    ASSERT_NE(nullptr, qApp);
    SplashWatch watch;
    qApp->installEventFilter(&watch);
    bool gone = false;
    // Once the main window is on the screen; no event need reach it (without a window manager
    // none may come). The splash ends at its own timer's next tick.
    const int rc = runProgram([&] { gone = waitFor([] { return !splashOnScreen(); }, 30000); });
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(watch.shown);
    EXPECT_TRUE(gone);
}

}  // namespace
