// Pictures of the transfer questions, the echo and the field dialogs in both languages, for a
// look by eye. Runs only when VQ4_SCREENSHOT_DIR names a folder, for example under xvfb-run with
// QT_QPA_PLATFORM=xcb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclvq4changedsfdialog.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/configuration/vclvq4sfselectdialog.h"
#include "dialogs/system/vclnotidenticdialog.h"
#include "dialogs/system/vclnotsaveddialog.h"
#include "dialogs_test_util.h"
#include "support/wait.h"

namespace {

void Picture(QWidget& window, const std::string& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, vq4test::kWaitMs));
    QApplication::processEvents();
    window.grab().save(QString::fromLocal8Bit(std::getenv("VQ4_SCREENSHOT_DIR")) + "/" +
                       QString::fromStdString(name) + ".png");
    window.hide();
}

}  // namespace

TEST(EchoScreenshotTest, QuestionsEchoAndFieldDialogs) {
    if (!std::getenv("VQ4_SCREENSHOT_DIR")) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    cfgtest::World world;
    cfgtest::TestManager manager(cfgtest::ShippedLayout(), nullptr, 3);
    cfgtest::Bytes image = cfgtest::PlausibleImage();
    cfgtest::PutWord(image, cfgtest::kFieldStart + 0x426, 0x0005);
    cfgtest::PutWord(image, 0x20A, 3);
    cfgtest::PutWord(image, 0x212, 514);
    manager.Fill(0, image);
    manager.Set(0).SetupEcho(false, image.data(), true, true);
    for (uint16_t field : {0, 3, 6})
        manager.GetLayout()
            .FindParameter(manager.CalcSFName(field, true) + ".outline")
            ->SetChangedVsDeviceAndFile();
    // A parameter this transfer changes: its row stands out in the echo.
    manager.SetParameter("sk-data.psf_min_violations", "3", VqCfgConfigManager::ActualDataId());

    for (const char* lang : {"english", "german"}) {
        auto language =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        const std::string suffix = std::string("_") + lang;

        TNotSavedDialog notSaved(nullptr);
        notSaved.SetMessage("message_config");
        notSaved.SetTransferChecked(true);
        notSaved.SetSaveChecked(false);
        notSaved.SetSaveEnabled(true);
        notSaved.SetVoteOutVisible(true);
        Picture(notSaved, "not_saved" + suffix);

        TNotIdenticDialog notIdentic(nullptr);
        Picture(notIdentic, "not_identic" + suffix);

        TVQ4EchoDialog echo(nullptr, &manager, 4, "sk-data");
        Picture(echo, "echo" + suffix);

        TVQ4ChangedSfDialog changed(nullptr, &manager);
        changed.SetMode(TVQ4ChangedSfDialog::CheckListMode);
        changed.Prepare();
        Picture(changed, "changed_sf_transfer" + suffix);
        changed.SetMode(TVQ4ChangedSfDialog::InformationMode);
        changed.Prepare();
        Picture(changed, "changed_sf_info" + suffix);

        const uint8_t couples[7] = {1, 0, 1, 0, 0, 0, 1};
        TVq4SfSelectDialog select(nullptr, 7, couples);
        Picture(select, "sf_select" + suffix);
    }
}
