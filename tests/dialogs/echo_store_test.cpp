// The echo window inside a real store: the store runs on a thread of its own against the scanner
// emulator, its confirmation opens the window on the GUI thread, and the operator's answer
// decides what the scanner keeps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <climits>
#include <thread>

#include "cfgmanager/cfg_link_rig.h"
#include "cfgmanager/cfg_test_util.h"
#include "config/vq_cfg_services.h"
#include "config/vq_cfg_unconfirmed_transfer.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/system/vclprogressdialog.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"
#include "vq4/vclvq4echo_itf.h"
#include "vq4/vqcfginterface.h"

using namespace cfgtest;
using dialogs_test::TopLevels;
using dialogs_test::WaitFor;

namespace {

// The operator program's confirmation: the safety data through the echo window, whose module
// is closed whatever the answer.
std::atomic<int> g_echoResult{INT_MIN};
void ConfirmByEcho(short* flags) {
    const int result =
        flags[0] == VqCfgConfigManager::kConfirmSafetyData ? initVQ4EchoDialogDLL(4, "sk-data") : 1;
    g_echoResult = result;
    vqCfgSetConfirmation(result > 0 ? 1 : 0);
    doneVQ4EchoDialogDLL();
}

class EchoStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_echoResult = INT_MIN;
        rig_ = std::make_unique<LinkRig>();
        ASSERT_EQ(rig_->Start(), "");
        rig_->Scanner().SetImage(PlausibleImage());
        ASSERT_EQ(initVqCfgManagerDLL(ShippedLayout().c_str(), &ConfirmByEcho, 3), 0);
        ASSERT_EQ(vqCfgLoad(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        rig_.reset();
    }

    // Stores on a thread of its own; answer() acts on the echo window from the GUI thread's
    // modal loop and returns the value text of the row it looked at.
    int Store(const std::function<void(TVQ4EchoDialog&)>& answer) {
        bool answered = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto forms = TopLevels<TVQ4EchoDialog>();
            if (answered || forms.size() != 1 || !forms[0]->isVisible()) return;
            answered = true;
            answer(*forms[0]);
            if (forms[0]->isVisible()) forms[0]->reject();
        });
        look.start(5);
        std::atomic<int> result{INT_MIN};
        std::thread storing([&] { result = vqCfgStore(); });
        EXPECT_TRUE(WaitFor([&] { return result != INT_MIN; }));
        storing.join();
        look.stop();
        EXPECT_TRUE(answered) << "the echo was not shown";
        return result;
    }

    static std::string Row(const TVQ4EchoDialog& f, const QString& label) {
        for (int i = 0; i < f.parameter_list_->topLevelItemCount(); ++i)
            if (f.parameter_list_->topLevelItem(i)->text(0) == label)
                return f.parameter_list_->topLevelItem(i)->text(1).toStdString();
        return "(no row)";
    }

    uint16_t ScannerWord(uint32_t address) { return GetWord(rig_->Scanner().Image(), address); }

    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    FastTiming timing_;
    World world_;
    std::unique_ptr<LinkRig> rig_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs_{dialogs_};
};

}  // namespace

TEST_F(EchoStoreTest, TheOperatorsAnswerToTheEchoDecidesWhatTheScannerKeeps) {
    ASSERT_EQ(ScannerWord(0x20A), 0);
    ASSERT_EQ(vqCfgSetParameter("sk-data.psf_min_violations", "5", 0), 1);
    std::string shown;
    // Refused: the scanner keeps what it had, and the store does not report success.
    EXPECT_NE(Store([&](TVQ4EchoDialog& f) {
                  shown = Row(f, "Response time of the protective field");
                  QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(g_echoResult, 0);
    EXPECT_EQ(shown, "5 x 40 ms (200 ms)");
    EXPECT_EQ(ScannerWord(0x20A), 0);
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);

    // Accepted: the scanner keeps the new value.
    EXPECT_EQ(Store([](TVQ4EchoDialog& f) { QTest::mouseClick(f.accept_button_, Qt::LeftButton); }),
              0);
    EXPECT_EQ(g_echoResult, 1);
    EXPECT_EQ(ScannerWord(0x20A), 5);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
    EXPECT_TRUE(TopLevels<TVQ4EchoDialog>().empty());
}

// A transfer broken off before the scanner settled it is told at the next read of the
// configuration. The read's progress window has closed when the box comes: it is not left
// behind the box at 100 % with its text hidden.
struct BrokenTransferCase {
    const char* name;
    bool echoStored;  // the scanner holds the echoed write
    const char* title;
};

void PrintTo(const BrokenTransferCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenTransferBoxTest : public EchoStoreTest,
                              public ::testing::WithParamInterface<BrokenTransferCase> {};

TEST_P(BrokenTransferBoxTest, TheBoxComesAfterTheReadsProgressWindowClosed) {
    const uint32_t port = VqCfgServices::GetLinePort();
    ASSERT_NE(port, 0u);
    VqCfgUnconfirmedTransfer::Begin(port);
    if (GetParam().echoStored) {
        const Bytes image = rig_->Scanner().Image();
        VqCfgUnconfirmedTransfer::NoteEcho(port, image.data(), image.size());
    }
    // The windows as the operator meets them: the real box, the progress window at once.
    SystemDialogs::ScopedProvider boxes{std::make_shared<VclSystemDialogs>()};
    VclProgressItf::openPauseMs = 0;
    struct PauseBack {
        ~PauseBack() { VclProgressItf::openPauseMs = 1000; }
    } pauseBack;

    bool progressSeen = false;
    QStringList titles;
    std::vector<int> progressBehindBox;  // progress windows on the screen with each box
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        int progress = 0;
        for (TProgressDialog* w : TopLevels<TProgressDialog>()) progress += w->isVisible() ? 1 : 0;
        progressSeen = progressSeen || progress > 0;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        titles << box->windowTitle();
        progressBehindBox.push_back(progress);
        box->accept();
    });
    look.start(5);
    std::atomic<int> result{INT_MIN};
    std::thread loading([&] { result = vqCfgLoad(); });
    EXPECT_TRUE(WaitFor([&] { return result != INT_MIN; }));
    loading.join();
    look.stop();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(progressSeen) << "the read showed no progress window";
    EXPECT_EQ(titles, QStringList{GetParam().title});
    EXPECT_EQ(progressBehindBox, std::vector<int>{0}) << "a progress window stayed behind the box";
    EXPECT_TRUE(TopLevels<TProgressDialog>().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BrokenTransferBoxTest,
    ::testing::Values(BrokenTransferCase{"NotStored", false, "Transfer not stored"},
                      BrokenTransferCase{"Stored", true, "Transfer stored"}),
    [](const ::testing::TestParamInfo<BrokenTransferCase>& info) { return info.param.name; });
