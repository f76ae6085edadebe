// The operator program never talks to the scanner on its GUI thread: start-up, sheet changes
// and the exit ask the library on the worker of the long call, so the windows keep painting
// while a scanner is slow to answer.

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/authority.h"
#include "app/load_toolbar.h"
#include "app/program_exit.h"
#include "hmi_test_support.h"

using namespace hmitest;

namespace {

class ScannerThreadTest : public HmiTest {
  protected:
    // Every library entry that exchanges frames with the scanner notes its calling thread.
    void SetUp() override {
        HmiTest::SetUp();
        ProgramLibrary& lib = hmiLibrary();
        lib.diagnosis.applicationTitle = [this](char* buffer, unsigned int length) {
            note("applicationTitle");
            std::snprintf(buffer, length, "%s", kTitle);
            return 0;
        };
        lib.diagnosis.setOutputParameter = [this](int, int, int) {
            return note("setOutputParameter"), 0;
        };
        lib.configuration.loadConfig = [this] { return note("loadConfig"), 0; };
        lib.dialogs.showStatusInfo = [this](unsigned short*, unsigned short*, int) {
            return note("showStatusInfo"), 0;
        };
        lib.diagnosis.compareVQID = [this] { return note("compareVQID"), 1; };
        lib.diagnosis.readSFDistances = [this](unsigned short*, unsigned short*) {
            return note("readSFDistances"), 0;
        };
        lib.diagnosis.refreshAdditionalFeature = [this] {
            return note("refreshAdditionalFeature"), 0;
        };
    }

    void note(const char* call) {
        const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
        if (gui) onGui_.push_back(call);
    }
    int count(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& c : calls_) n += c == call ? 1 : 0;
        return n;
    }

    static constexpr const char* kTitle = "VQ4-7 - hall 2";
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::string> onGui_;
};

}  // namespace

TEST_F(ScannerThreadTest, StartUpSheetChangeAndExitAskTheScannerOffTheGuiThread) {
    connected = 1;
    confirmAnswer = 1;
    std::string startTitle;
    const int rc = runProgram([&] {
        uiGetPanelAttribute(session().panelMain, UI_ATTR_TITLE, &startTitle);
        funcResetStartFlag();
        funcSetMenu(-1);
        enableTabPanel(-1);
        // Leaving the protected-area sheet ends the scanner's measurement output.
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleMeasure, 1);
        // So does ending the program from it.
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
        funcExitProgram();
    });
    EXPECT_EQ(0, rc);
    // The title of the start-up came from the scanner.
    EXPECT_EQ(kTitle, startTitle);
    EXPECT_GE(count("applicationTitle"), 1);
    EXPECT_EQ(2, count("setOutputParameter"));
    EXPECT_TRUE(onGui_.empty()) << "asked on the GUI thread: " << onGui_.front();
}
