// The teach-in parameters: entry checks and limits of the four edits, the PC settings that
// remember the last confirmed values, the right that enables OK, and the exported functions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "cfgmanager/cfg_test_util.h"
#include "contour_test_util.h"
#include "dialogs/contour/vclvq4teachindialog.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"
#include "foundation/pccfg_manager.h"
#include "platform/registry.h"
#include "platform/system_dialogs.h"
#include "vq4/vclvq4teachin_itf.h"

using contour_test::Type;
using dialogs_test::TopLevels;

namespace {

const char* const kNotValid = "The value is not valid.";
const char* const kOutOfBounds = "The value lies outside the allowed range.";
const char* const kSegment = "The start angle must be smaller than the stop angle.";

class TeachInTest : public ::testing::Test, public contour_test::RecordedTexts {
  protected:
    void SetUp() override {
        auto dir = dialogs_test::FreshDir("teach-in");
        auto layout = dir / "vq4_pccfglayout.cfg";
        {
            MscSaveOFStream out(layout, std::ios::binary | std::ios::trunc, true);
            const std::string data =
                "2 \"TEACH_NUMBER_SCANS\" 1\n2 \"TEACH_OFFSET\" 10\n"
                "2 \"TEACH_START_ANGLE\" 0\n2 \"TEACH_STOP_ANGLE\" 18000\n";
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
            out.Close();
        }
        // A key of this test process alone, fresh for each test.
        const std::string key =
            "VQ4-teachin-test-" + std::to_string(QCoreApplication::applicationPid());
        settings_ = std::make_unique<PcCfgManager>(key, layout.string());
        RegistryStore::CurrentUser().DeleteKey(settings_->GetKeyPath());
        settings_.reset();
        settings_ = std::make_unique<PcCfgManager>(key, layout.string());
    }

    int32_t Setting(const char* name) const {
        auto* p = static_cast<PcCfgContainer::IntegerParameter*>(settings_->GetParameter(name));
        return p->GetValue();
    }

    std::unique_ptr<TVq4TeachInDialog> Open(double minAngle, double maxAngle) {
        auto form = std::make_unique<TVq4TeachInDialog>(nullptr, minAngle, maxAngle);
        form->ok_button_->setEnabled(true);  // the right is looked at by its own test
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), vq4test::kWaitMs));
        return form;
    }

    cfgtest::World world_{3};
    std::unique_ptr<PcCfgManager> settings_;
};

}  // namespace

// One edit at a time on otherwise valid values: the warning, what the edit shows afterwards
// and whether OK confirmed.
TEST_F(TeachInTest, EntryChecksAndLimits) {
    struct Case {
        QLineEdit* TVq4TeachInDialog::*edit;
        const char* typed;
        const char* message;  // nullptr: confirmed
        const char* shownAfter;
    };
    const Case cases[] = {
        {&TVq4TeachInDialog::number_scans_edit_, "", kNotValid, "1"},
        {&TVq4TeachInDialog::number_scans_edit_, "x", kNotValid, "1"},
        {&TVq4TeachInDialog::number_scans_edit_, "0", kOutOfBounds, "1"},
        {&TVq4TeachInDialog::number_scans_edit_, "99", nullptr, "99"},
        {&TVq4TeachInDialog::number_scans_edit_, "123", nullptr, "12"},  // two characters
        {&TVq4TeachInDialog::offset_edit_, "0", kOutOfBounds, "10"},
        {&TVq4TeachInDialog::offset_edit_, "1000", nullptr, "100"},  // three characters
        {&TVq4TeachInDialog::offset_edit_, "999", nullptr, "999"},
        {&TVq4TeachInDialog::start_angle_edit_, "-0.01", kOutOfBounds, "0"},
        {&TVq4TeachInDialog::start_angle_edit_, "0", nullptr, "0"},
        {&TVq4TeachInDialog::start_angle_edit_, "abc", kNotValid, "0"},
        {&TVq4TeachInDialog::stop_angle_edit_, "180", nullptr, "180"},
        {&TVq4TeachInDialog::stop_angle_edit_, "180.01", kOutOfBounds, "180"},
        {&TVq4TeachInDialog::stop_angle_edit_, "0", kSegment, "0"},
        {&TVq4TeachInDialog::start_angle_edit_, "180", kSegment, "180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_->Clear();
        auto form = Open(0.0, 180.0);
        QLineEdit* edit = (*form).*c.edit;
        Type(edit, c.typed);
        QTest::mouseClick(form->ok_button_, Qt::LeftButton);
        uint16_t scans = 0, offset = 0;
        double start = -1, stop = -1;
        const uint8_t confirmed = form->GetResult(scans, offset, start, stop);
        EXPECT_EQ(confirmed, c.message ? 0 : 1);
        EXPECT_EQ(form->isVisible(), c.message != nullptr);
        EXPECT_EQ(edit->text().toStdString(), c.shownAfter);
        if (c.message) {
            EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
            const QLineEdit* focus = c.message == kSegment ? form->stop_angle_edit_ : edit;
            EXPECT_EQ(QApplication::focusWidget(), focus);
        } else {
            EXPECT_TRUE(Texts().empty());
        }
    }
}

TEST_F(TeachInTest, ConfirmedValuesAreOfferedAgainWithinTheNextRange) {
    {
        auto form = Open(-5.0, 185.0);
        Type(form->number_scans_edit_, "7");
        Type(form->offset_edit_, "250");
        Type(form->start_angle_edit_, "-4.5");
        Type(form->stop_angle_edit_, "100.29");  // 100.29 * 100 lies just below 10029
        QTest::mouseClick(form->ok_button_, Qt::LeftButton);
        ASSERT_FALSE(form->isVisible());
    }
    EXPECT_EQ(Setting("TEACH_NUMBER_SCANS"), 7);
    EXPECT_EQ(Setting("TEACH_OFFSET"), 250);
    EXPECT_EQ(Setting("TEACH_START_ANGLE"), -450);
    EXPECT_EQ(Setting("TEACH_STOP_ANGLE"), static_cast<int32_t>(100.29 * 100.0))
        << "truncated, not rounded";
    // The next field begins at 0 degrees: the stored start angle does not suit it.
    auto form = Open(0.0, 180.0);
    EXPECT_EQ(form->number_scans_edit_->text(), "7");
    EXPECT_EQ(form->offset_edit_->text(), "250");
    EXPECT_EQ(form->start_angle_edit_->text(), "0");
    EXPECT_EQ(form->stop_angle_edit_->text(),
              QString::number(Setting("TEACH_STOP_ANGLE") * 0.01, 'g', 15));
}

TEST_F(TeachInTest, EnterMovesOnAndEscapeCancels) {
    auto form = Open(0.0, 180.0);
    form->number_scans_edit_->setFocus();
    QLineEdit* walk[] = {form->offset_edit_, form->start_angle_edit_, form->stop_angle_edit_};
    for (QLineEdit* next : walk) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    EXPECT_TRUE(form->isVisible()) << "Enter never presses OK";
    QTest::keyClick(form->stop_angle_edit_, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// Without the right to teach in, OK is dimmed; the outputs still carry the shown values.
TEST_F(TeachInTest, ExportsWithoutTheRight) {
    world_.control.SetCurrentLevel(2);
    bool okEnabled = true;
    QTimer::singleShot(0, [&] {
        auto forms = TopLevels<TVq4TeachInDialog>();
        if (forms.size() != 1) {
            ADD_FAILURE() << "the window is not shown";
            return;
        }
        okEnabled = forms.front()->ok_button_->isEnabled();
        QTest::mouseClick(forms.front()->cancel_button_, Qt::LeftButton);
    });
    uint16_t scans = 0, offset = 0;
    double start = 0, stop = 0;
    EXPECT_EQ(initVq4TeachInDialogDLL(10.0, 170.0, &scans, &offset, &start, &stop), 0);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(start, 10.0);
    EXPECT_EQ(stop, 170.0);
    // A second request before the done shows nothing and leaves the outputs.
    scans = 42;
    EXPECT_EQ(initVq4TeachInDialogDLL(10.0, 170.0, &scans, &offset, &start, &stop), 0);
    EXPECT_EQ(scans, 42);
    EXPECT_EQ(doneVq4TeachInDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TVq4TeachInDialog>().empty());
    EXPECT_EQ(doneVq4TeachInDialogDLL(), 0);
}

// The level falls while the window is open (another scanner on the line sets it back): OK takes
// nothing, keeps the remembered values and says why.
TEST_F(TeachInTest, OkAfterTheLevelFellTakesNothing) {
    auto form = Open(0.0, 180.0);
    ASSERT_TRUE(form->ok_button_->isEnabled());
    Type(form->number_scans_edit_, "7");
    Type(form->offset_edit_, "250");
    world_.control.SetCurrentLevel(2);
    QTest::mouseClick(form->ok_button_, Qt::LeftButton);
    uint16_t scans = 0, offset = 0;
    double start = 0, stop = 0;
    EXPECT_EQ(form->GetResult(scans, offset, start, stop), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Setting("TEACH_NUMBER_SCANS"), 1);
    EXPECT_EQ(Setting("TEACH_OFFSET"), 10);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           LangReader::GetText("VQ4_TEACH_IN_DIALOG", "msg_no_right_teach_in")});
}

// Pictures for a look by eye, into the folder VQ4_SCREENSHOT_DIR names (not a test: suites named
// ...Pictures are left out of the test run).
class TeachInPictures : public TeachInTest {};

TEST_F(TeachInPictures, TheDialog) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    auto form = Open(-5.04, 185.04);
    QApplication::processEvents();
    form->grab().save(QString::fromLocal8Bit(dir) + "/teach_in_dialog.png");
}

// The refusal after the level fell, with the real message box, in both languages.
TEST_F(TeachInPictures, TheRefusalAfterTheLevelFell) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const QString out = QString::fromLocal8Bit(dir);
    SystemDialogs::ScopedProvider real{std::make_shared<VclSystemDialogs>()};
    for (const char* lang : {"english", "german"}) {
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        const auto watch =
            dialogs_test::GrabMessageBoxes(out + "/teach_in_refused_box_" + lang + ".png");
        world_.control.SetCurrentLevel(3);
        auto form = Open(0.0, 180.0);
        world_.control.SetCurrentLevel(2);
        QTest::mouseClick(form->ok_button_, Qt::LeftButton);
    }
}
