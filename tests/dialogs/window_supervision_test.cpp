// The front-window supervision calibration: the scanner's answer in the two grids, the
// calibration password below the maker's levels, and the refusals.
#include <QTest>

#include "authority/ath_interface.h"
#include "authority/ath_vq4_control.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "emulator/scanner_emulator.h"
#include "foundation/lang_reader.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"

using namespace diagtest;

namespace {

QString Cell(QTableWidget* grid, int row, int column) {
    return grid->item(row, column)->text();
}

QString Lang(const char* id) {
    return QString::fromStdString(LangReader::GetText("WIN_SUPERVISION_DIALOG", id));
}

class WindowSupervisionTest : public ScannerRigTest {
  protected:
    // Types the password, presses the calibration and returns the calibration writes seen.
    size_t Calibrate(TVQ4WindowSupervisionDialog& d, const QString& password) {
        d.password_edit_->setFocus();
        d.password_edit_->clear();
        QTest::keyClicks(d.password_edit_, password);
        const size_t before = scanner_->Writes().size();
        QTest::mouseClick(d.adjust_button_, Qt::LeftButton);
        EXPECT_TRUE(emu_->WaitIdle());
        return scanner_->Writes().size() - before;
    }
};

TEST_F(WindowSupervisionTest,
       TheDiagnosisInterfaceOpensTheWindowAndTheMakerCalibratesWithoutPassword) {
    EnterLevel(5);
    bool checked = false;
    WhenShown<TVQ4WindowSupervisionDialog>([&](TVQ4WindowSupervisionDialog& d) {
        EXPECT_TRUE(d.adjust_button_->isEnabled());
        EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_hint"));
        EXPECT_EQ(Cell(d.value_grid_, 0, 1), "LED 1");
        EXPECT_EQ(Cell(d.ref_grid_, 0, 2), "LED 7");
        EXPECT_EQ(Cell(d.value_grid_, 1, 0), Lang("value_item_0"));
        EXPECT_EQ(Cell(d.ref_grid_, 6, 0), Lang("ref_item_5"));
        EXPECT_EQ(Calibrate(d, ""), 1u);
        const auto writes = scanner_->Writes();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().code, 101);
        // The emulator answers every value with 0x1111.
        for (int r = 1; r <= 6; ++r) {
            for (int c = 1; c <= 6; ++c) EXPECT_EQ(Cell(d.value_grid_, r, c), "4369");
            EXPECT_EQ(Cell(d.ref_grid_, r, 1), "4369");
            EXPECT_EQ(Cell(d.ref_grid_, r, 2), "4369");
        }
        EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
        EXPECT_EQ(d.message_label_->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        EXPECT_TRUE(dialogs_->Messages().empty());
        Screenshot(d, "window_supervision_en.png");
        QTest::keyClick(&d, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_EQ(vqDgnWindowCheckAdjustment(), 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(dialogs_test::TopLevels<TVQ4WindowSupervisionDialog>().empty());
}

TEST_F(WindowSupervisionTest, BelowTheMakerLevelsOnlyTheConfiguredPasswordStartsTheCalibration) {
    EnterLevel(3);
    struct Case {
        const char* name;
        bool configured;
        const char* typed;
        bool calibrates;
    };
    const Case cases[] = {
        {"right password", true, "CAL123", true},
        {"right password typed in lower case", true, "cal123", true},
        {"wrong password", true, "CAL124", false},
        {"empty password", true, "", false},
        {"no password configured", false, "CAL123", false},
        {"no password configured, empty typed", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSecrets(c.configured);
        dialogs_->Clear();
        TVQ4WindowSupervisionDialog d(nullptr);
        d.show();
        ASSERT_TRUE(d.adjust_button_->isEnabled());
        EXPECT_EQ(Calibrate(d, c.typed), c.calibrates ? 1u : 0u);
        const auto messages = dialogs_->Messages();
        if (c.calibrates) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
            // A password that passed stays in the edit.
            EXPECT_EQ(d.password_edit_->text(), c.typed);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, Lang("msg_invalid_password").toStdString());
            EXPECT_EQ(messages[0].caption, Lang("title").toStdString());
            EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);
            EXPECT_TRUE(d.password_edit_->text().isEmpty());
            // The message stays as the window opened.
            EXPECT_EQ(d.message_label_->text(),
                      Lang(c.configured ? "message_adjust_hint" : "message_no_password"));
            EXPECT_TRUE(Cell(d.value_grid_, 1, 1).isEmpty());
        }
    }
}

// Until a calibration the grids are empty; the message says whether and how one can start.
TEST_F(WindowSupervisionTest, EmptyGridsSayWhyBeforeACalibration) {
    struct Case {
        int level;
        bool configured;  // a calibration password is set up
        const char* message;
        bool enabled;
    } cases[] = {
        {1, true, "message_no_right", false},    {2, true, "message_no_right", false},
        {3, false, "message_no_password", true}, {3, true, "message_adjust_hint", true},
        {5, false, "message_adjust_hint", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", password " << c.configured);
        WriteSecrets(c.configured);
        if (c.level == 1)
            ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
        else
            EnterLevel(c.level);
        TVQ4WindowSupervisionDialog d(nullptr);
        EXPECT_EQ(d.adjust_button_->isEnabled(), c.enabled);
        EXPECT_EQ(d.message_label_->text().toStdString(), Lang(c.message).toStdString());
        EXPECT_NE(Lang(c.message).toStdString(), c.message) << "the text is in the language file";
        EXPECT_TRUE(Cell(d.value_grid_, 1, 1).isEmpty());
        d.show();
        Screenshot(d, std::string("window_supervision_") + c.message + "_" +
                          std::to_string(c.level) + "_en.png");
    }
}

// The right is asked again at the click: a level that fell while the window was open
// calibrates nothing.
TEST_F(WindowSupervisionTest, ALevelThatFellWhileTheWindowWasOpenCalibratesNothing) {
    EnterLevel(3);
    TVQ4WindowSupervisionDialog d(nullptr);
    d.show();
    ASSERT_TRUE(d.adjust_button_->isEnabled());
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    EXPECT_EQ(Calibrate(d, QString::fromStdString(kCalibration)), 0u);
    EXPECT_EQ(d.message_label_->text().toStdString(), Lang("message_no_right").toStdString());
    EXPECT_EQ(d.message_label_->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(d.adjust_button_->isEnabled());
    EXPECT_TRUE(Cell(d.value_grid_, 1, 1).isEmpty());
}

// The demo scanner's readings, each light path its own, in the cells of their item and path.
TEST_F(WindowSupervisionTest, TheDemoScannersReadingsFillEveryCell) {
    scanner_->SetWindowCalibration(vq4emu::DemoScanner::WindowCalibration());
    EnterLevel(3);
    TVQ4WindowSupervisionDialog d(nullptr);
    d.show();
    EXPECT_EQ(Calibrate(d, QString::fromStdString(kCalibration)), 1u);
    EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
    const auto answer = vq4emu::DemoScanner::WindowCalibration();
    const auto value = [&answer](int item, int led) {
        return QString::number(answer[16 * item + 2 * led] | answer[16 * item + 2 * led + 1] << 8);
    };
    for (int item = 0; item < 6; ++item) {
        for (int led = 1; led <= 6; ++led)
            EXPECT_EQ(Cell(d.value_grid_, item + 1, led), value(item, led)) << item << " " << led;
        EXPECT_EQ(Cell(d.ref_grid_, item + 1, 1), value(item, 0));
        EXPECT_EQ(Cell(d.ref_grid_, item + 1, 2), value(item, 7));
    }
    // Dark below bright on every path, and no two paths alike.
    EXPECT_EQ(Cell(d.value_grid_, 1, 1), "125");
    EXPECT_EQ(Cell(d.value_grid_, 2, 1), "3397");
    EXPECT_NE(Cell(d.value_grid_, 2, 1), Cell(d.value_grid_, 2, 2));
    Screenshot(d, "window_supervision_demo_en.png");
}

class WindowSupervisionGermanTest : public WindowSupervisionTest {
  protected:
    std::unique_ptr<dialogs_test::ScopedLanguage> Language() override {
        return dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    }
};

TEST_F(WindowSupervisionGermanTest, TheReasonAndTheReadingsInGerman) {
    WriteSecrets(false);
    EnterLevel(3);
    {
        TVQ4WindowSupervisionDialog d(nullptr);
        d.show();
        EXPECT_EQ(d.message_label_->text().left(16).toStdString(), "Keine Messwerte:");
        Screenshot(d, "window_supervision_no_password_de.png");
    }
    scanner_->SetWindowCalibration(vq4emu::DemoScanner::WindowCalibration());
    EnterLevel(5);
    TVQ4WindowSupervisionDialog d(nullptr);
    d.show();
    EXPECT_EQ(Calibrate(d, ""), 1u);
    EXPECT_EQ(d.message_label_->text(), "Die Kalibrierung ist beendet.");
    EXPECT_EQ(Cell(d.value_grid_, 1, 1), "125");
    Screenshot(d, "window_supervision_demo_de.png");
}

TEST_F(WindowSupervisionTest, WithoutTheRightTheCalibrationCannotBeStarted) {
    ASSERT_LT(athGetCurrentLevel(), 3);
    TVQ4WindowSupervisionDialog d(nullptr);
    EXPECT_FALSE(d.adjust_button_->isEnabled());
    EXPECT_EQ(d.password_edit_->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.password_edit_->maxLength(), 25);
}

// The answer's layout, and answers of a wrong size, on a manager of the test's own.
TEST(WindowSupervisionAnswerTest, TheNinetyEightBytesFillTheGridsAndOtherSizesFail) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    static const std::filesystem::path secrets =
        dialogs_test::FreshDir("secrets") / "vq4authority.cfg";
    WriteContainer(secrets, "window-calibration-password \"" + TestHash(kCalibration) + "\"\n");
    const auto previous = TVQ4WindowSupervisionDialog::secretsPath;
    TVQ4WindowSupervisionDialog::secretsPath = [] { return secrets.string(); };
    FakeDgnManager manager({});
    // The right to calibrate at the level the authority starts with.
    AthVQ4Control control(nullptr, "", false);
    AthVQ4Interface rights;
    rights.RegisterAction("INIT_WINDOW_MONITORING", 0);
    // Byte k holds k, except the first value 0x1234.
    const auto answer = [](size_t size) {
        DgnManager::Bytes bytes(size);
        for (size_t k = 0; k < size; ++k) bytes[k] = uint8_t(k);
        bytes[0] = 0x34;
        bytes[1] = 0x12;
        return bytes;
    };
    for (size_t size : {size_t(98), size_t(97), size_t(99)}) {
        SCOPED_TRACE(size);
        manager.writes[5] = {answer(size), false};
        TVQ4WindowSupervisionDialog d(nullptr);
        d.password_edit_->setText(QString::fromStdString(kCalibration));
        d.adjust_button_Click();
        if (size == 98) {
            EXPECT_EQ(Cell(d.ref_grid_, 1, 1), "4660");                           // item 0, LED 0
            EXPECT_EQ(Cell(d.value_grid_, 1, 1), QString::number(2 | 3 << 8));    // item 0, LED 1
            EXPECT_EQ(Cell(d.value_grid_, 3, 6), QString::number(44 | 45 << 8));  // item 2, LED 6
            EXPECT_EQ(Cell(d.ref_grid_, 6, 2), QString::number(94 | 95 << 8));    // item 5, LED 7
            EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
        } else {
            EXPECT_TRUE(Cell(d.ref_grid_, 1, 1).isEmpty());
            EXPECT_TRUE(Cell(d.value_grid_, 6, 6).isEmpty());
            EXPECT_EQ(d.message_label_->text(), Lang("message_error"));
            EXPECT_EQ(d.message_label_->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        }
    }
    // A failed scanner exchange leaves the cells of an earlier calibration.
    manager.writes[5] = {answer(98), false};
    TVQ4WindowSupervisionDialog d(nullptr);
    d.password_edit_->setText(QString::fromStdString(kCalibration));
    d.adjust_button_Click();
    manager.writes[5] = {{}, true};
    d.adjust_button_Click();
    EXPECT_EQ(Cell(d.ref_grid_, 1, 1), "4660");
    EXPECT_EQ(d.message_label_->text(), Lang("message_error"));
    TVQ4WindowSupervisionDialog::secretsPath = previous;
}

}  // namespace
