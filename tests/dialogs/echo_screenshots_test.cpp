// Pictures of the transfer questions, the echo and the field dialogs in both languages, for a
// look by eye, into the folder VQ4_SCREENSHOT_DIR names, for example under xvfb-run with
// QT_QPA_PLATFORM=xcb. Not a test: suites named ...Pictures are left out of the test run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclvq4changedsfdialog.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/configuration/vclvq4sfselectdialog.h"
#include "dialogs/system/vclnotidenticdialog.h"
#include "dialogs/system/vclnotsaveddialog.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"
#include "support/wait.h"
#include "vq4/mscinterface.h"

namespace {

// Saves one window as name.png in the screenshot folder and hides it again. A failed wait returns
// from this function only; the test goes on to the next picture. The caller must have checked that
// VQ4_SCREENSHOT_DIR is set, since its value is used here unchecked.
void Picture(QWidget& window, const std::string& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, vq4test::kWaitMs));
    // Serves the events still pending after the window is exposed, so that they are handled before
    // the grab.
    QApplication::processEvents();
    window.grab().save(QString::fromLocal8Bit(std::getenv("VQ4_SCREENSHOT_DIR")) + "/" +
                       QString::fromStdString(name) + ".png");
    window.hide();
}

// The library's yes/no question as the program asks it, grabbed while it waits for its answer.
void QuestionPicture(const char* id, const std::string& name) {
    // Queued before the question is asked, because mscConfirmDialog returns only once it is
    // answered. The timer then fires inside the box's modal loop, where the box is the active
    // modal widget.
    QTimer::singleShot(0, [name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->grab().save(QString::fromLocal8Bit(std::getenv("VQ4_SCREENSHOT_DIR")) + "/" +
                         QString::fromStdString(name) + ".png");
        // Answers the question with its escape button; without a click the call below would keep
        // waiting.
        box->escapeButton()->click();
    });
    // The entry's description becomes the title of the box and its text the question.
    mscConfirmDialog(LangReader::GetDescription("MESSAGE_MAINPANEL", id).c_str(),
                     LangReader::GetText("MESSAGE_MAINPANEL", id).c_str());
}

}  // namespace

// Prepares one set of configuration data and then pictures the windows once per language. Each
// round writes seven files whose names end in the language, such as not_saved_english.png and
// not_saved_german.png, so the two rounds do not overwrite each other.
TEST(EchoPictures, QuestionsEchoAndFieldDialogs) {
    if (!std::getenv("VQ4_SCREENSHOT_DIR")) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    // The library's questions must open as real message boxes here, since QuestionPicture looks
    // for a QMessageBox to grab.
    SystemDialogs::ScopedProvider boxes{std::make_shared<VclSystemDialogs>()};
    cfgtest::World world;
    cfgtest::TestManager manager(cfgtest::ShippedLayout(), nullptr, 3);
    cfgtest::Bytes image = cfgtest::PlausibleImage();
    // Values that give the echo readable rows: 0x0005 makes couple 1 the start field with a switch
    // to couple 2, 3 stands for 3 x 40 ms = 120 ms, and 514 is the stop angle, 514 x 0.36 - 5.04 =
    // 180 degrees.
    cfgtest::PutWord(image, cfgtest::kFieldStart + 0x426, 0x0005);
    cfgtest::PutWord(image, 0x20A, 3);
    cfgtest::PutWord(image, 0x212, 514);
    manager.Fill(0, image);
    // Comes after the words above are in place, so the echo holds the same values as the data
    // filled into the set.
    manager.Set(0).SetupEcho(false, image.data(), true, true);
    // Marks the outlines of three fields as changed, to give the dialog of changed fields
    // something to list.
    for (uint16_t field : {0, 3, 6})
        manager.GetLayout()
            .FindParameter(manager.CalcSFName(field, true) + ".outline")
            ->SetChangedVsDeviceAndFile();
    // A parameter this transfer changes: its row stands out in the echo.
    manager.SetParameter("sk-data.psf_min_violations", "3", VqCfgConfigManager::ActualDataId());

    for (const char* lang : {"english", "german"}) {
        // Declared before the dialogs of this round, so it is destroyed after them and their texts
        // come from this language. It ends with the round, before the next language is loaded.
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

        QuestionPicture("MSG_QUESTION_LOAD_CFG", "question_load_cfg" + suffix);

        TVQ4EchoDialog echo(nullptr, &manager, 4, "sk-data");
        Picture(echo, "echo" + suffix);

        TVQ4ChangedSfDialog changed(nullptr, &manager);
        // One dialog serves both pictures. Prepare runs again after each SetMode, so the content
        // is built for the mode just chosen.
        changed.SetMode(TVQ4ChangedSfDialog::CheckListMode);
        changed.Prepare();
        Picture(changed, "changed_sf_transfer" + suffix);
        changed.SetMode(TVQ4ChangedSfDialog::InformationMode);
        changed.Prepare();
        Picture(changed, "changed_sf_info" + suffix);

        // One entry per couple, with the first, third and seventh set. The count passed with the
        // array must match its length, here 7.
        const uint8_t couples[7] = {1, 0, 1, 0, 0, 0, 1};
        TVq4SfSelectDialog select(nullptr, 7, couples);
        Picture(select, "sf_select" + suffix);
    }
}
