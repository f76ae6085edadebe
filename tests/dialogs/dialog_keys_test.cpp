// The keyboard in the windows the operator works in: each opens with the focus on its first
// field, Return takes the default button and Escape cancels or closes. The echo of safety
// data is answered by Return with its default, the refusal: accepting what the scanner holds
// stays a deliberate click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/configuration/vclvq4sfselectdialog.h"
#include "dialogs/contour/vclcutcontourdialog.h"
#include "dialogs/diagnosis/vclvq4statusinfodialog.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"
#include "support/wait.h"

namespace {

class DialogKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        provider_.emplace(boxes_);
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        cfgtest::Bytes image = cfgtest::PlausibleImage();
        manager_->Fill(0, image);
        manager_->Set(0).SetupEcho(false, image.data(), true, true);
    }
    void TearDown() override { provider_.reset(); }
    // Puts back the boxes of whoever ran before.
    std::optional<SystemDialogs::ScopedProvider> provider_;

    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    std::unique_ptr<cfgtest::TestManager> manager_;
};

struct Window {
    const char* name;
    std::function<std::unique_ptr<QDialog>(cfgtest::TestManager&)> make;
    const char* firstField;  // object name of the control that has the focus at the start
    int returnResult;        // QDialog result after Return
};

const uint8_t kCouples[4] = {1, 0, 0, 0};

const Window kWindows[] = {
    {"status information",
     [](cfgtest::TestManager&) {
         return std::make_unique<TVQ4StatusInfoDialog>(nullptr, VqStatusInfoList("sk-data"));
     },
     "close_button_", QDialog::Accepted},
    {"echo of the safety data",
     [](cfgtest::TestManager& m) {
         return std::make_unique<TVQ4EchoDialog>(nullptr, &m, VqCfgVq4ConfigManager::EchoDataId(),
                                                 "sk-data");
     },
     "parameter_list_", QDialog::Rejected},
    {"field selection",
     [](cfgtest::TestManager&) {
         return std::make_unique<TVq4SfSelectDialog>(nullptr, uint16_t{4}, kCouples);
     },
     "check_list_", QDialog::Accepted},
    {"cut dialog",
     [](cfgtest::TestManager&) { return std::make_unique<TCutContourDialog>(nullptr); },
     "front_check_", QDialog::Accepted},
};

TEST_F(DialogKeysTest, FirstFieldHasTheFocusReturnTakesTheDefaultEscapeCancels) {
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.name);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
            std::unique_ptr<QDialog> form = w.make(*manager_);
            form->setResult(-1);
            form->show();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), vq4test::kWaitMs));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "nothing has the focus";
            EXPECT_EQ(focus->objectName().toStdString(), w.firstField);
            QTest::keyClick(focus, key);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(form->result(), key == Qt::Key_Return ? w.returnResult : QDialog::Rejected);
            EXPECT_TRUE(boxes_->Messages().empty());
        }
    }
}

}  // namespace
