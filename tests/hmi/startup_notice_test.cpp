// What the start-up has to tell the operator reaches them: a message shown while the splash is up
// comes in front of it, and a setting the library cannot read back starts the program on that
// setting's default with a word on which file, which setting and why, instead of ending it.

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/hmi_main.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "support/box_text.h"

using namespace hmitest;
namespace fs = std::filesystem;

namespace {

bool isSplash(const QWidget* w) {
    return w->isWindow() && w->windowTitle() == "Startup";
}

bool splashOnScreen() {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (isSplash(w) && w->isVisible()) return true;
    return false;
}

// Every message box of the library while the program starts: its caption and text and whether
// the splash was still on the screen with it; each is closed once read. The timer runs inside
// the box's own loop. With VQ4_SCREENSHOT_DIR set and a picture name given, the first box is
// saved there.
class StartupBoxes : public QObject {
  public:
    struct Box {
        std::string caption;
        std::string text;
        bool underSplash;
    };
    explicit StartupBoxes(std::string picture = "") {
        qApp->installEventFilter(this);
        QObject::connect(&poll_, &QTimer::timeout, [this, picture] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible()) continue;
                boxes.push_back({box->windowTitle().toStdString(),
                                 vq4test::BoxText(*box).toStdString(), splashOnScreen()});
                if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
                    dir != nullptr && !picture.empty() && boxes.size() == 1)
                    box->grab().save(QString::fromStdString(std::string(dir) + "/" + picture));
                box->buttons().value(0)->click();
            }
        });
        poll_.start(10);
    }
    ~StartupBoxes() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && isSplash(static_cast<QWidget*>(o)))
            splashShown = true;
        return false;
    }
    std::vector<Box> boxes;
    bool splashShown = false;

  private:
    QTimer poll_;
};

fs::path settingsFile() {
    return fs::path(settingsHome()) / "Tarvo" / "settings.reg";
}

void writeSettings(const std::string& values) {
    fs::create_directories(settingsFile().parent_path());
    std::ofstream(settingsFile()) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-"
                                     "configprogram]\n"
                                  << values;
}

}  // namespace

// A settings file too large to read is set aside and said so in a box while the splash is up
// (the English splash of the default language): the box is not hidden under it.
TEST_F(HmiTest, AMessageAtStartUpComesInFrontOfTheSplash) {
    fs::create_directories(settingsFile().parent_path());
    {
        std::ofstream big(settingsFile());
        big << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvo\\Big]\n\"big\"=\""
            << std::string(17u * 1024u * 1024u, 'b') << "\"\n";
    }
    StartupBoxes watch;
    bool started = false;
    EXPECT_EQ(0, runProgram([&] { started = true; }));
    EXPECT_TRUE(started);
    EXPECT_TRUE(watch.splashShown);
    ASSERT_EQ(watch.boxes.size(), 1u);
    EXPECT_NE(watch.boxes[0].text.find("larger than 16 MB"), std::string::npos)
        << watch.boxes[0].text;
    EXPECT_FALSE(watch.boxes[0].underSplash);
}

// A remembered folder too long for the settings reader (written by hand, or by an older version
// that wrote what it could not read back), in either language. Each language has a folder of its
// own: the library tells of a value once per process, and both run in one when the program's
// tests run whole.
class UnreadableSettingTest : public HmiTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnreadableSettingTest, StartsTheProgramOnTheSettingsDefaultAndSaysSo) {
    const int language = GetParam();
    const std::string folder = language == 2 ? "LAST_SERVICE_PATH" : "LAST_AREA_PATH";
    writeSettings("\"LANGUAGE\"=dword:0000000" + std::to_string(language) + "\n\"" + folder +
                  "\"=\"" + std::string(20000, 'x') + "\"\n");
    std::string reason;
    std::string caption;
    {
        StartupBoxes watch("setting_unreadable_" + std::to_string(language) + ".png");
        bool started = false;
        EXPECT_EQ(0, runProgram([&] {
                      started = true;
                      // As the box shows them: the language file's umlauts are the same in Latin-1.
                      reason = QString::fromLatin1(langGetTextFromID("MESSAGE_MAINPANEL",
                                                                     "msg-reason-setting-too-long"))
                                   .toStdString();
                      caption =
                          QString::fromLatin1(langGetDescriptionFromID("MESSAGE_MAINPANEL",
                                                                       "MSG_SETTING_UNREADABLE"))
                              .toStdString();
                  }));
        EXPECT_TRUE(started);
        for (const Shown& s : shown) ADD_FAILURE() << s.title << ": " << s.text;
        ASSERT_EQ(watch.boxes.size(), 1u);
        const std::string& text = watch.boxes[0].text;
        EXPECT_EQ(watch.boxes[0].caption, caption);
        EXPECT_NE(text.find(folder), std::string::npos) << text;
        EXPECT_NE(text.find(settingsFile().string()), std::string::npos) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        EXPECT_FALSE(watch.boxes[0].underSplash);
    }
    EXPECT_NE(reason, "msg-reason-setting-too-long");
    EXPECT_EQ(caption, language == 2 ? "PC-Einstellungen" : "PC settings");

    // The next start reads the settings the first one stored: nothing more to say.
    StartupBoxes again;
    EXPECT_EQ(0, runProgram());
    EXPECT_TRUE(again.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, UnreadableSettingTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "German" : "English");
                         });
