// The front-window supervision calibration: the scanner's answer in the two grids, the
// calibration password below the maker's levels, and the refusals.
#include <QMouseEvent>
#include <QTest>

#include "authority/ath_interface.h"
#include "authority/ath_vq4_control.h"
#include "diagnosis/dgn_access_level.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "emulator/scanner_emulator.h"
#include "foundation/lang_reader.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"

using namespace diagtest;

namespace {

// QTableWidget::item returns null for a cell that never got an item, so the cells asked for here
// need one even while their text is empty.
QString Cell(QTableWidget* grid, int row, int column) {
    return grid->item(row, column)->text();
}

// The text comes from the language loaded at the moment of the call, so a check made with this
// holds in whichever language the test runs. It cannot tell whether the right language is loaded.
QString Lang(const char* id) {
    return QString::fromStdString(LangReader::GetText("WIN_SUPERVISION_DIALOG", id));
}

// Runs the window against the rig's emulated scanner, where a calibration shows up as one more
// entry in the scanner's list of writes.
class WindowSupervisionTest : public ScannerRigTest {
  protected:
    // Types the password, presses the calibration and returns the calibration writes seen.
    size_t Calibrate(TVQ4WindowSupervisionDialog& d, const QString& password) {
        // Input goes in as key and mouse events rather than by setText and a direct call, so a
        // disabled field or button ignores it as it would for an operator. The cases without a
        // configured password depend on that.
        d.password_edit_->setFocus();
        d.password_edit_->clear();
        QTest::keyClicks(d.password_edit_, password);
        // The list of writes grows over the whole test, so only the difference counts. It is read
        // again after the emulator is idle, so that a write still under way is not missed.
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
    // The check is set up before the window is opened, because the interface call below returns
    // only once the window is closed again, and the closing happens in here.
    WhenShown<TVQ4WindowSupervisionDialog>([&](TVQ4WindowSupervisionDialog& d) {
        EXPECT_TRUE(d.adjust_button_->isEnabled());
        EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_hint"));
        // Row 0 and column 0 hold headings, so readings start at cell (1, 1). The item with index
        // n stands in row n + 1: item 0 in row 1, item 5 in row 6.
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
            // 0x1111 is 4096 + 256 + 16 + 1 = 4369. Both of its bytes are equal, so this says
            // nothing about the byte order; the test with the 98 bytes does.
            for (int c = 1; c <= 6; ++c) EXPECT_EQ(Cell(d.value_grid_, r, c), "4369");
            EXPECT_EQ(Cell(d.ref_grid_, r, 1), "4369");
            EXPECT_EQ(Cell(d.ref_grid_, r, 2), "4369");
        }
        EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
        EXPECT_EQ(d.message_label_->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        EXPECT_TRUE(dialogs_->Messages().empty());
        Screenshot(d, "window_supervision_en.png");
        // Closes the window and so lets the interface call return.
        QTest::keyClick(&d, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_EQ(vqDgnWindowCheckAdjustment(), 0);
    // Without this flag the test would also pass if the window never appeared and none of the
    // checks above had run.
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
    // The last row guards against an empty input being taken as equal to a password that was never
    // set up.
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
        // Comes before the window is constructed, since the window has already settled what is
        // enabled when it is first looked at.
        WriteSecrets(c.configured);
        dialogs_->Clear();
        TVQ4WindowSupervisionDialog d(nullptr);
        d.show();
        // Without a calibration password on this PC nothing can be typed or started.
        ASSERT_EQ(d.adjust_button_->isEnabled(), c.configured);
        EXPECT_EQ(d.password_edit_->isEnabled(), c.configured);
        // In the cases without a configured password the click lands on a disabled button, so
        // there is neither a write nor an error box.
        EXPECT_EQ(Calibrate(d, c.typed), c.calibrates ? 1u : 0u);
        const auto messages = dialogs_->Messages();
        if (!c.configured) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(d.message_label_->text(), Lang("message_no_password"));
            EXPECT_TRUE(d.password_edit_->text().isEmpty());
            EXPECT_TRUE(Cell(d.value_grid_, 1, 1).isEmpty());
        } else if (c.calibrates) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
            // Used once: the password does not wait in the window for the next click.
            EXPECT_TRUE(d.password_edit_->text().isEmpty());
            EXPECT_TRUE(d.adjust_button_->isEnabled());
        } else {
            // A wrong and an empty password are refused alike: exactly one error box under the
            // window's own title, and nothing sent to the scanner.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, Lang("msg_invalid_password").toStdString());
            EXPECT_EQ(messages[0].caption, Lang("title").toStdString());
            EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);
            EXPECT_TRUE(d.password_edit_->text().isEmpty());
            // The message stays as the window opened.
            EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_hint"));
            EXPECT_TRUE(Cell(d.value_grid_, 1, 1).isEmpty());
        }
    }
}

// Until a calibration the grids are empty; the message says whether and how one can start.
TEST_F(WindowSupervisionTest, EmptyGridsSayWhyBeforeACalibration) {
    // Levels 1 and 2 lack the right, and a configured password does not help them. Level 3 depends
    // on the password being set up. Level 5 calibrates without one, so its field stays off even
    // where a password exists.
    struct Case {
        int level;
        bool configured;  // a calibration password is set up
        const char* message;
        bool enabled;
        bool password;  // the password field takes input
    } cases[] = {
        {1, true, "message_no_right", false, false},
        {2, true, "message_no_right", false, false},
        {3, false, "message_no_password", false, false},
        {3, true, "message_adjust_hint", true, true},
        {5, false, "message_adjust_hint", true, false},
        {5, true, "message_adjust_hint", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", password " << c.configured);
        WriteSecrets(c.configured);
        // Level 1 is entered with an empty password, and the call answers with the level reached.
        if (c.level == 1)
            ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
        else
            EnterLevel(c.level);
        TVQ4WindowSupervisionDialog d(nullptr);
        // Checked before show(), so the state has to be complete when the constructor returns.
        EXPECT_EQ(d.adjust_button_->isEnabled(), c.enabled);
        EXPECT_EQ(d.password_edit_->isEnabled(), c.password);
        EXPECT_EQ(d.message_label_->text().toStdString(), Lang(c.message).toStdString());
        // If a lookup handed back the id for a missing text, both sides of the comparison above
        // would be equal and it would pass. This line rules that out.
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
    // The window has to start out ready, or the zero writes below would prove nothing about the
    // level falling later.
    ASSERT_TRUE(d.adjust_button_->isEnabled());
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    // The password typed is the configured one, so only the fallen level can be the reason for the
    // refusal.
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
    // Each item takes 16 bytes, eight LEDs of two bytes with the low byte first. Item 1, LED 1 is
    // at 16 + 2 = 18, so its value is byte 18 plus 256 times byte 19. The shift binds tighter than
    // the bitwise or, so only the high byte is shifted.
    const auto value = [&answer](int item, int led) {
        return QString::number(answer[16 * item + 2 * led] | answer[16 * item + 2 * led + 1] << 8);
    };
    // LEDs 1 to 6 fill the value grid under their own number, while LEDs 0 and 7 go to columns 1
    // and 2 of the reference grid.
    for (int item = 0; item < 6; ++item) {
        for (int led = 1; led <= 6; ++led)
            EXPECT_EQ(Cell(d.value_grid_, item + 1, led), value(item, led)) << item << " " << led;
        EXPECT_EQ(Cell(d.ref_grid_, item + 1, 1), value(item, 0));
        EXPECT_EQ(Cell(d.ref_grid_, item + 1, 2), value(item, 7));
    }
    // Dark below bright on every path, and no two paths alike.
    EXPECT_EQ(Cell(d.value_grid_, 1, 1), "125");
    // The loop takes its expected values from the same source that feeds the emulator; these fixed
    // numbers also pin the readings themselves.
    EXPECT_EQ(Cell(d.value_grid_, 2, 1), "3397");
    EXPECT_NE(Cell(d.value_grid_, 2, 1), Cell(d.value_grid_, 2, 2));
    Screenshot(d, "window_supervision_demo_en.png");
}

// Replaces only the language the rig loads; the helpers and the emulated scanner stay the same.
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
        // The block destroys this window before the level changes, so the second window starts
        // afresh with the rights of level 5.
        TVQ4WindowSupervisionDialog d(nullptr);
        d.show();
        // German literals are used here because Lang() would agree with any language that happened
        // to be loaded. The 16 characters are the opening words up to and including the colon.
        EXPECT_EQ(d.message_label_->text().left(16).toStdString(), "Keine Messwerte:");
        Screenshot(d, "window_supervision_no_password_de.png");
    }
    scanner_->SetWindowCalibration(vq4emu::DemoScanner::WindowCalibration());
    EnterLevel(5);
    TVQ4WindowSupervisionDialog d(nullptr);
    d.show();
    // No calibration password is set up at this point, and level 5 still calibrates with an empty
    // field.
    EXPECT_EQ(Calibrate(d, ""), 1u);
    EXPECT_EQ(d.message_label_->text(), "Die Kalibrierung ist beendet.");
    EXPECT_EQ(Cell(d.value_grid_, 1, 1), "125");
    Screenshot(d, "window_supervision_demo_de.png");
}

TEST_F(WindowSupervisionTest, WithoutTheRightTheCalibrationCannotBeStarted) {
    // No level is entered here: the test relies on the rig starting below level 3 and stops if
    // that changes.
    ASSERT_LT(athGetCurrentLevel(), 3);
    TVQ4WindowSupervisionDialog d(nullptr);
    EXPECT_FALSE(d.adjust_button_->isEnabled());
    EXPECT_EQ(d.password_edit_->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.password_edit_->maxLength(), 25);
}

// The window on a diagnosis manager of the test's own, with a calibration password set up and
// the right to calibrate at the level the authority starts with.
class WindowSupervisionAnswerTest : public testing::Test {
  protected:
    void SetUp() override {
        // The file holds a hash of the password, while the tests type the plain text.
        WriteContainer(Secrets(),
                       "window-calibration-password \"" + TestHash(kCalibration) + "\"\n");
        // The path function is a static member shared by every window in the process, so TearDown
        // has to put the old one back or later tests would read this fixture's file.
        previous_ = TVQ4WindowSupervisionDialog::secretsPath;
        TVQ4WindowSupervisionDialog::secretsPath = [] { return Secrets().string(); };
        rights_.RegisterAction("INIT_WINDOW_MONITORING", 0);
    }
    void TearDown() override { TVQ4WindowSupervisionDialog::secretsPath = previous_; }
    static const std::filesystem::path& Secrets() {
        // Being static, the directory is made once, on first use, and the file written in SetUp is
        // the same one the window reads.
        static const std::filesystem::path path =
            dialogs_test::FreshDir("secrets") / "vq4authority.cfg";
        return path;
    }
    // Byte k holds k, except the first value 0x1234.
    static DgnManager::Bytes Answer(size_t size) {
        // The size must be at least 2, as the first two bytes are overwritten. They hold 0x34 and
        // 0x12, low byte first, which gives 0x1234 = 4660; read the other way round they would
        // give 13330.
        DgnManager::Bytes bytes(size);
        for (size_t k = 0; k < size; ++k) bytes[k] = uint8_t(k);
        bytes[0] = 0x34;
        bytes[1] = 0x12;
        return bytes;
    }

    // Members are built from top to bottom and destroyed in reverse, so the language and the
    // manager exist for as long as control_ and rights_ do.
    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    FakeDgnManager manager{std::vector<std::pair<std::string, uint16_t>>{}};
    AthVQ4Control control_{nullptr, "", false, "", &dgnSendAccessLevel};
    AthVQ4Interface rights_;
    std::string (*previous_)() = nullptr;
};

// The answer's layout, and answers of a wrong size.
TEST_F(WindowSupervisionAnswerTest, TheNinetyEightBytesFillTheGridsAndOtherSizesFail) {
    const auto answer = [](size_t size) { return Answer(size); };
    for (size_t size : {size_t(98), size_t(97), size_t(99)}) {
        SCOPED_TRACE(size);
        // The scripted reply: the bytes of the answer, and whether the exchange fails.
        manager.writes[5] = {answer(size), false};
        TVQ4WindowSupervisionDialog d(nullptr);
        d.password_edit_->setText(QString::fromStdString(kCalibration));
        // The handler is called directly, so neither a shown window nor the state of the button
        // plays a part.
        d.adjust_button_Click();
        if (size == 98) {
            EXPECT_EQ(Cell(d.ref_grid_, 1, 1), "4660");                           // item 0, LED 0
            // Item i, LED n starts at byte 16 * i + 2 * n. LED 1 of item 0 is bytes 2 and 3, so 2
            // + 3 * 256 = 770; LED 6 of item 2 is at 32 + 12 = 44; LED 7 of item 5 is at 80 + 14 =
            // 94.
            EXPECT_EQ(Cell(d.value_grid_, 1, 1), QString::number(2 | 3 << 8));    // item 0, LED 1
            EXPECT_EQ(Cell(d.value_grid_, 3, 6), QString::number(44 | 45 << 8));  // item 2, LED 6
            EXPECT_EQ(Cell(d.ref_grid_, 6, 2), QString::number(94 | 95 << 8));    // item 5, LED 7
            EXPECT_EQ(d.message_label_->text(), Lang("message_adjust_end"));
        } else {
            // The grids show only the first 96 bytes, so even 97 would be enough to fill them. The
            // size has to be exact all the same, and a wrong one leaves every checked cell empty.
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
    // Typed again because the window clears the field after each calibration.
    d.password_edit_->setText(QString::fromStdString(kCalibration));
    d.adjust_button_Click();
    EXPECT_EQ(Cell(d.ref_grid_, 1, 1), "4660");
    EXPECT_EQ(d.message_label_->text(), Lang("message_error"));
}

// While a calibration runs its button is off: a click that comes meanwhile, directly or waiting
// in the queue until the calibration ends, starts no second one. After it, failed or not, the
// password is gone and the button is on again.
TEST_F(WindowSupervisionAnswerTest, TheButtonIsOffWhileACalibrationRunsAndThePasswordGoesAfterUse) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "calibrated");
        manager.writes[5] = {Answer(98), fails};
        TVQ4WindowSupervisionDialog d(nullptr);
        d.show();
        d.password_edit_->setText(QString::fromStdString(kCalibration));
        int writes = 0;
        bool offWhileRunning = false;
        // Runs inside the write, so while the handler of the first click is still at work.
        manager.whileWriting = [&] {
            // A second calibration would come through here again; it is counted but clicks no
            // further, so a failure ends in a wrong count and not in endless nesting.
            if (++writes > 1) return;
            offWhileRunning = !d.adjust_button_->isEnabled();
            QTest::mouseClick(d.adjust_button_, Qt::LeftButton);
            // Posted events wait until the event loop next runs. Were the button back on before
            // they are delivered, they would make a full click and a second write. The queue takes
            // ownership of the events.
            const QPointF at(5, 5);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    d.adjust_button_,
                    new QMouseEvent(type, at, d.adjust_button_->mapToGlobal(at), Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier));
        };
        QTest::mouseClick(d.adjust_button_, Qt::LeftButton);
        // Delivers whatever is still queued before the writes are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(writes, 1);
        EXPECT_TRUE(offWhileRunning);
        EXPECT_EQ(d.message_label_->text(), Lang(fails ? "message_error" : "message_adjust_end"));
        EXPECT_TRUE(d.adjust_button_->isEnabled());
        EXPECT_TRUE(d.password_edit_->isEnabled());
        EXPECT_TRUE(d.password_edit_->text().isEmpty());
        // The callback refers to locals of this pass, so it must not outlive them in the manager.
        manager.whileWriting = nullptr;
    }
}

}  // namespace
