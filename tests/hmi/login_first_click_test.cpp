// Right after the log-in the program reads the scanner's status and asks whether to start the
// assistant. The operator who clicks a tab meanwhile finds that page shown after the question;
// the click is not lost.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/authority.h"
#include "app/hmi_panel_util.h"
#include "transfer_emulator_fixture.h"

using namespace hmitest;

namespace {

// Acts on each library window once, as it comes up, from the window's own modal loop.
class WindowScript {
  public:
    explicit WindowScript(std::map<std::string, std::function<void(QWidget&)>> acts)
        : acts_(std::move(acts)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(5);
    }
    std::vector<std::string> shown;  // object names, in order

  private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const std::string name = w->objectName().toStdString();
            if (!w->isVisible() || done_.count(w) || !acts_.count(name)) continue;
            done_.emplace(w, w);
            shown.push_back(name);
            QTimer::singleShot(0, w, [this, w, name] { acts_.at(name)(*w); });
        }
        for (auto it = done_.begin(); it != done_.end();)
            it = it->second && it->second->isVisible() ? std::next(it) : done_.erase(it);
    }
    std::map<std::string, std::function<void(QWidget&)>> acts_;
    // A window closed and deleted since the last look is forgotten, never touched.
    std::map<QWidget*, QPointer<QWidget>> done_;
    QTimer timer_;
};

QTabBar* mainTabBar() {
    return uiGetPanelWidget(session().panelMain)->findChild<QTabBar*>();
}

TEST_F(TransferEmulatorTest, ATabClickedWhileTheStatusIsReadAfterTheLoginIsShownAfterTheQuestion) {
    // The real login, status reading and assistant question of the library.
    ProgramLibrary& lib = hmiLibrary();
    lib.dialogs.showStatusInfo = stsShowStatusInfoDialog;
    lib.dialogs.initAuthorityDialog = [] { return initAuthorityDialogDLL(); };
    lib.dialogs.doneAuthorityDialog = [] { return doneAuthorityDialogDLL(); };
    lib.authority.checkAction = [](const char* action) { return athCheckAction(action); };
    lib.authority.currentLevel = [] { return athGetCurrentLevel(); };

    int clickedAt = -1;       // the long call's depth when the operator clicked
    int pageAtQuestion = -1;  // the page shown while the question was asked
    WindowScript script({
        {"AuthorityDialog",
         [&](QWidget& login) {
             auto* combo = login.findChild<QComboBox*>("authority_combo_");
             combo->setCurrentIndex(combo->findData(2));  // the customer's level
             emit combo->activated(combo->currentIndex());
             QTest::keyClicks(login.findChild<QLineEdit*>("password_edit_"),
                              vq4emu::DemoScanner::kLevel3Password);
             QTest::mouseClick(login.findChild<QPushButton*>("ok_button_"), Qt::LeftButton);
             // At once the configuration tab, while the program reads the scanner's status.
             QTimer::singleShot(0, [&] {
                 clickedAt = uiGetLongCallDepth();
                 QTest::mouseClick(mainTabBar(), Qt::LeftButton, {},
                                   mainTabBar()->tabRect(1).center());
             });
         }},
        {"VQStatusInfoDialog", [](QWidget& info) { QTest::keyClick(&info, Qt::Key_Escape); }},
        {"OkCancelDialog",
         [&](QWidget& question) {
             pageAtQuestion = hmiActiveTabPage();
             QTest::mouseClick(question.findChild<QPushButton*>("cancel_button_"), Qt::LeftButton);
         }},
    });
    int pageAfter = -1;
    int measure = 0;
    int configuration = 0;
    hmiHooks().mainPanelShown = [&] {
        measure = session().handleMeasure;
        configuration = session().handleConfig;
        // The log-in and the status reading alone take about 33 s on the paced line (40 ms after
        // each byte sent, eleven reads): the usual deadline would end the program in the middle
        // of the reading whenever the wait looks between two of its steps.
        EXPECT_TRUE(waitFor(
            [&] {
                return script.shown.size() == 3 && QApplication::activeModalWidget() == nullptr &&
                       uiGetLongCallDepth() == 0 && hmiActiveTabPage() == session().handleConfig;
            },
            4 * vq4test::kWaitMs));
        pageAfter = hmiActiveTabPage();
        uiPostToGui([] { uiQuitUserInterface(0); });
    };
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));
    EXPECT_EQ((Strings{"AuthorityDialog", "VQStatusInfoDialog", "OkCancelDialog"}), script.shown);
    EXPECT_EQ(1, clickedAt) << "the click came while the status was read";
    EXPECT_EQ(measure, pageAtQuestion);
    EXPECT_EQ(configuration, pageAfter);
}

}  // namespace
