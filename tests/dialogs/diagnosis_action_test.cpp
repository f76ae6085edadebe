// The diagnosis actions window against the scanner emulator: the action list with the
// scanner's values, each action written and the scanner's record checked, refused and failed
// writes, the restart, and the window that cannot be closed while a worker runs.
#include <QTest>
#include <condition_variable>
#include <mutex>

#include "diagnosis/dgn_timing.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vcldiagnosisdialog.h"
#include "dialogs/diagnosis/vclvq4diagnosisactiondialog.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"
#include "vq4/athdllinterface.h"
#include "vq4/vcldiagnosis_itf.h"

using namespace diagtest;
using SystemDialogs::Answer;

namespace {

// Passed to SetNoAnswer in the failed-write test, so that the emulator leaves the window's write
// without a reply and the wait runs out.
constexpr uint8_t kWriteRequest = 0x42;

// Gives the text in the encoding the recorded boxes use, so it compares directly with their
// captions and texts. Wherever it meets Qt text, such as a row name or a label, it goes through
// vclFromCp1252 first.
std::string Lang(const char* section, const char* id) {
    return LangReader::GetText(section, id);
}

// The name must equal the first column exactly, in the language the window was opened with. The
// first match wins and no match gives nullptr. DoubleClick checks for that, so a result can be
// handed straight to it, while a test that dereferences the item itself needs its own ASSERT.
QTreeWidgetItem* Row(TVQ4DiagnosisActionDialog& d, const QString& name) {
    const auto found = d.action_view_->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Copies both columns in display order, converted to CP1252 so that they compare with plain
// literals and with ValueText. Being a copy, the result can be kept and compared with a later
// reading of the same window.
std::vector<std::pair<std::string, std::string>> Rows(TVQ4DiagnosisActionDialog& d) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < d.action_view_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = d.action_view_->topLevelItem(i);
        rows.emplace_back(vclToCp1252(item->text(0)), vclToCp1252(item->text(1)));
    }
    return rows;
}

// Takes the path a user takes, through real mouse events on the list. The ASSERT leaves only this
// helper, so after a null item the calling test carries on.
void DoubleClick(TVQ4DiagnosisActionDialog& d, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    // visualItemRect is relative to the viewport, so for a row scrolled out of sight the computed
    // point would lie outside it and the clicks would miss.
    d.action_view_->scrollToItem(item);
    const QPoint at = d.action_view_->visualItemRect(item).center();
    // A Qt item view accepts a double click only on the item that was pressed before, so a single
    // click on the same point comes first. The events go to the viewport because that is the
    // widget which receives the mouse in a scroll area.
    QTest::mouseClick(d.action_view_->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(d.action_view_->viewport(), Qt::LeftButton, {}, at);
}

// Holds every system-modal box (the worker's error boxes) until the test opens the gate, so
// that the window is seen while its worker still runs.
class GatedDialogs : public SystemDialogs::RecordingProvider {
  public:
    // Runs on the thread that shows the box. The request is recorded before the wait, so
    // Messages() already contains a box that is still being held.
    Answer ShowMessage(const SystemDialogs::MessageRequest& request) override {
        const Answer answer = RecordingProvider::ShowMessage(request);
        // A box that is not system-modal is answered at once. Holding one raised by the test's own
        // thread would block the very thread that has to call Open().
        if (request.modality != SystemDialogs::Modality::System) return answer;
        std::unique_lock<std::mutex> lock(mutex_);
        ++held_;
        // The predicate covers spurious wake-ups and a gate that was opened earlier. Since open_
        // never goes back to false, a box that comes after Open() passes without waiting.
        cv_.wait(lock, [this] { return open_; });
        return answer;
    }
    // A running total of the boxes that reached the gate. It does not go down when they are
    // released, so a value that stays at 1 proves that no second box came.
    int Held() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    // The flag changes under the mutex, so a thread that has just found the gate closed cannot
    // miss the notification. Calling it a second time changes nothing, which OpenAtEnd relies on.
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

  private:
    // Guards open_ and held_, which the worker and the test's thread both use. It is mutable so
    // that the const Held() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
    int held_ = 0;
};

// Gives the emulated scanner known values before the window is built. The tests expect exactly
// these in the rows, so a changed value here has to be changed in their expectations too.
class DiagnosisActionTest : public ScannerRigTest {
  protected:
    void SetUp() override {
        ScannerRigTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the lines below would go on to use a scanner_ that may not have been set up.
        if (HasFatalFailure()) return;
        // Without a restart of the emulated scanner the wait for the link to drop is only time.
        dgnTiming().restartDropPolls = 5;
        dgnTiming().standardConfigPauseMs = 0;
        // The scanner's item numbers are not the manager's value ids: the hour counter is item 6
        // here, but ValueText asks for it as value 7.
        scanner_->SetItemText(3, "SN-0001");
        scanner_->SetItemText(4, "first comment");
        scanner_->SetItem(6, {0x00, 0x00, 0x05, 0xA0});  // 1440 minutes
        // The row shows these four bytes as "[Type: 0A1B] [Version: C03]": the first two as hex
        // digits, the third as the character C, the last as two digits.
        scanner_->SetItem(30, {0x0A, 0x1B, 'C', 0x03});
        // Appears in the row as "7878 (DISABLED)". Its counterpart is 87 87, which the Yes answer
        // writes and which reads "8787 (ENABLED)".
        scanner_->SetItem(31, {0x78, 0x78});
        scanner_->SetItem(36, {0x00, 0x00, 0x00, 0x00});
    }

    // Waits until the worker has ended and the window is idle again, then until the emulator
    // has handled everything sent.
    void WaitIdle(TVQ4DiagnosisActionDialog& d) {
        // The order matters: while the worker runs it can still send, so the emulator's queue
        // means something only after the worker has ended. Checks that nothing was written depend
        // on the second wait as well, since a late request would otherwise be missed.
        ASSERT_TRUE(dialogs_test::WaitFor([&] { return !d.IsBusy(); }));
        ASSERT_TRUE(emu_->WaitIdle());
    }

    // A value as the diagnosis manager formats it (the hour counter's duration text).
    static std::string ValueText(uint16_t id) {
        // Reading through the manager keeps the expectation in step with its formatting and with
        // the current language, so the same helper serves the English and the German tests.
        auto user = MscSingleInstance<DgnManager>::GetUser();
        const auto bytes = user->ReadValue(id, 0);
        return std::string(bytes.begin(), bytes.end());
    }

    // Shown and active, so that the focus moves as it would for the user.
    static void Show(TVQ4DiagnosisActionDialog& d) {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, vq4test::kWaitMs));
    }
};

TEST_F(DiagnosisActionTest,
       TheNineActionsAreListedWithTheScannersValuesAndTheButtonsFollowTheRights) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Calibrate the front window supervision", ""},
        {"Set the serial number", "SN-0001"},
        {"Set the production comment", "first comment"},
        {"Reset the operating hours counter", ValueText(7)},
        {"Set the standard configuration", ""},
        {"Set the device type", "[Type: 0A1B] [Version: C03]"},
        {"Set the automatic restart", "7878 (DISABLED)"},
        {"Set the additional features", "0x00000000"},
        // The scanner keeps no readable offset: the row says so instead of a failed read.
        {"Set the high-voltage table offset", "the scanner reports no value"},
    };
    // One comparison covers the number of rows, their order, their names and their values.
    EXPECT_EQ(Rows(d), expected);
    // The expected list takes this text from the same manager as the window does, so two empty
    // texts would match each other unnoticed without this check.
    EXPECT_FALSE(ValueText(7).empty()) << "the hour counter is shown";
    EXPECT_EQ(d.windowTitle(), vclLangText("VQ4_DIAGNOSIS_ACTION_DIALOG", "title"));
    EXPECT_TRUE(d.accept_button_->isEnabled());
    EXPECT_TRUE(d.reset_vq4_button_->isEnabled());
    EXPECT_TRUE(d.close_button_->isEnabled());
    EXPECT_FALSE(d.change_param_group_box_->isVisible());
    EXPECT_FALSE(d.progress_panel_->isVisible());
    EXPECT_TRUE(dialogs_->Messages().empty());
    Screenshot(d, "diagnosis_actions_en.png");

    // Below the maker's levels the window writes nothing, but may restart the scanner.
    d.close_button_->click();
    EnterLevel(3);
    // A second window is needed because the buttons take their state from the level in force when
    // the window opens.
    TVQ4DiagnosisActionDialog low(nullptr);
    Show(low);
    EXPECT_FALSE(low.accept_button_->isEnabled());
    EXPECT_TRUE(low.reset_vq4_button_->isEnabled());
    // One row of each kind is tried: this one would open the edit group, the hour counter below
    // would ask a question and start a worker.
    DoubleClick(low, Row(low, "Set the serial number"));
    EXPECT_FALSE(low.change_param_group_box_->isVisible());
    DoubleClick(low, Row(low, "Reset the operating hours counter"));
    EXPECT_TRUE(dialogs_->Messages().empty()) << "no question is asked";
    EXPECT_FALSE(low.IsBusy());
}

// How a case reaches the scanner: typed into the edit and accepted, or answered in a question.
enum class Via { Edit, Question };

// One line of the table below. A Question case leaves typed empty, and payload is compared only if
// writeCode is not 0.
struct ActionCase {
    const char* row;
    Via via;
    const char* typed;  // Edit: the new value
    Answer answer;      // Question: the answer
    int writeCode;      // the diagnosis write the scanner sees (0: none)
    // Held as a std::string with an explicit length because payloads may contain zero bytes: 00 00
    // 04 00 taken from a plain C string would end before its first byte.
    std::string payload;
    // "*" means that the row must keep the text it had before the case.
    std::string shown;  // the row afterwards
};

// The cases run in table order on one window and one scanner, so later ones build on earlier ones.
// The refused "no type here" expects 0B2C and D04 because the case that wrote them came first, and
// the last automatic restart case sets back to 7878 what the one before it had enabled.
TEST_F(DiagnosisActionTest, EachActionReachesTheScannerAndTheRowShowsWhatTheScannerReadsBack) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    // The counter is set to zero just long enough for the manager to format that value, then
    // restored. The reset case thus starts from 1440 minutes and must end with the zero text.
    scanner_->SetItem(6, {0, 0, 0, 0});
    const std::string zeroHours = ValueText(7);
    scanner_->SetItem(6, {0x00, 0x00, 0x05, 0xA0});
    const std::string sn = "SN-4711";
    const std::string comment = "made by the test";
    // Texts are expected padded with blanks to the field's width: "SN-4711" has 7 characters and
    // gets 8 blanks to make 15, "made by the test" has 16 and gets 4 to make 20. In the device
    // type, D04 becomes the bytes 44 04, where 44 is the character D.
    const std::vector<ActionCase> cases = {
        {"Set the serial number", Via::Edit, "SN-4711", Answer::None, 102,
         sn + std::string(15 - sn.size(), ' '), sn + std::string(15 - sn.size(), ' ')},
        {"Set the production comment", Via::Edit, "made by the test", Answer::None, 103,
         comment + std::string(20 - comment.size(), ' '),
         comment + std::string(20 - comment.size(), ' ')},
        {"Set the device type", Via::Edit, "[Type:0B2C] [Version:D04]", Answer::None, 107,
         std::string("\x0b\x2c\x44\x04", 4), "[Type: 0B2C] [Version: D04]"},
        {"Set the additional features", Via::Edit, "0x00000400", Answer::None, 109,
         std::string("\x00\x00\x04\x00", 4), "0x00000400"},
        // The manager reads no value back: the row keeps its text and no error is shown.
        {"Set the high-voltage table offset", Via::Edit, "3", Answer::None, 110, "",
         "the scanner reports no value"},
        // A device type without its two marks is not sent; the row keeps the scanner's value.
        {"Set the device type", Via::Edit, "no type here", Answer::None, 0, "",
         "[Type: 0B2C] [Version: D04]"},
        {"Reset the operating hours counter", Via::Question, "", Answer::No, 0, "", "*"},
        {"Reset the operating hours counter", Via::Question, "", Answer::Yes, 104, "", zeroHours},
        {"Set the standard configuration", Via::Question, "", Answer::No, 0, "", ""},
        {"Set the automatic restart", Via::Question, "", Answer::Cancel, 0, "", "7878 (DISABLED)"},
        {"Set the automatic restart", Via::Question, "", Answer::Yes, 108,
         std::string("\x87\x87", 2), "8787 (ENABLED)"},
        {"Set the automatic restart", Via::Question, "", Answer::No, 108,
         std::string("\x78\x78", 2), "7878 (DISABLED)"},
    };
    for (const ActionCase& c : cases) {
        // Several cases share a row name, so the typed text and the answer are needed to tell them
        // apart in a failure message.
        SCOPED_TRACE(std::string(c.row) + " / " + c.typed + " / " +
                     std::to_string(static_cast<int>(c.answer)));
        // The item is read again after the worker has finished, so the window has to update its
        // rows in place. Rebuilding the list would leave this pointer dangling.
        QTreeWidgetItem* row = Row(d, c.row);
        ASSERT_NE(row, nullptr);
        const QString before = row->text(1);
        // The scanner's record grows over the whole test, so each case is judged by the difference
        // and not by the total.
        const size_t writes = scanner_->Writes().size();
        dialogs_->Clear();
        if (c.via == Via::Edit) {
            DoubleClick(d, row);
            ASSERT_TRUE(d.change_param_group_box_->isVisible());
            EXPECT_EQ(d.change_param_group_box_->title(), row->text(0));
            EXPECT_EQ(d.actual_edit_->text(), before);
            EXPECT_EQ(d.change_edit_->text(), before);
            EXPECT_TRUE(d.change_edit_->hasFocus());
            // The edit opens with the current value in it. Without the selection the typed text
            // would be added to that value instead of replacing it.
            d.change_edit_->selectAll();
            QTest::keyClicks(d.change_edit_, c.typed);
            // Enter only moves on to the button.
            QTest::keyClick(d.change_edit_, Qt::Key_Return);
            EXPECT_TRUE(d.accept_button_->hasFocus());
            // Enter can press a dialog's default button in Qt, so this makes sure that the write
            // has not started before the button is clicked.
            EXPECT_FALSE(d.IsBusy());
            QTest::mouseClick(d.accept_button_, Qt::LeftButton);
        } else {
            // The answer has to be waiting before the double click, because the question is asked
            // and answered while that call is still running.
            dialogs_->QueueAnswer(c.answer);
            DoubleClick(d, row);
        }
        WaitIdle(d);
        const auto all = scanner_->Writes();
        if (c.writeCode == 0) {
            EXPECT_EQ(all.size(), writes) << "nothing is written";
        } else {
            // Fatal on purpose: back() below needs an entry, and it must be the one this case has
            // added.
            ASSERT_EQ(all.size(), writes + 1);
            EXPECT_EQ(all.back().code, c.writeCode);
            EXPECT_EQ(all.back().element, 0);
            EXPECT_EQ(std::string(all.back().payload.begin(), all.back().payload.end()), c.payload);
        }
        EXPECT_EQ(vclToCp1252(row->text(1)),
                  std::string(c.shown) == "*" ? vclToCp1252(before) : c.shown);
        EXPECT_FALSE(d.change_param_group_box_->isVisible());
        EXPECT_FALSE(d.progress_panel_->isVisible());
        EXPECT_TRUE(d.close_button_->isEnabled());
        const auto boxes = dialogs_->Messages();
        // An edit case allows no box and a question case exactly its question, so the count alone
        // also catches an error box.
        const size_t questions = c.via == Via::Question ? 1u : 0u;
        ASSERT_EQ(boxes.size(), questions) << "no error box";
        if (questions) {
            EXPECT_EQ(boxes[0].icon, SystemDialogs::Icon::Question);
            // The question names its action in its title.
            EXPECT_EQ(boxes[0].caption, c.row);
        }
    }
    // The standard configuration goes through with Yes; its row keeps its empty value.
    dialogs_->Clear();
    dialogs_->QueueAnswer(Answer::Yes);
    // The scanner counts standard configurations separately from the diagnosis writes, which is
    // why this Yes case stands outside the table with its writeCode check.
    const int standardConfigs = scanner_->StandardConfigs();
    DoubleClick(d, Row(d, "Set the standard configuration"));
    WaitIdle(d);
    EXPECT_EQ(scanner_->StandardConfigs(), standardConfigs + 1);
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(vclToCp1252(Row(d, "Set the standard configuration")->text(1)), "");
}

// The questions before the two actions that cannot be undone name the action as its row does
// (not the progress text shown while it runs), say what Yes does and what is lost with it (the
// hours counted so far, the scanner's configuration); No is preselected and answers nothing.
struct OneWayQuestion {
    // Only a pointer: the German test passes c_str() of local strings, which have to live until
    // the check has returned.
    const char* row;       // the row's display name, in the window's language
    std::string title;     // the question's title
    std::vector<std::string> says;  // parts of the question, in this order
};

// Works on an open, idle window and only for rows that ask a Yes/No question. It queues No for
// each one, so nothing starts, and it can be used with either language. It checks only the window
// itself; whether the scanner received something is left to the caller.
void ExpectOneWayQuestions(TVQ4DiagnosisActionDialog& d, SystemDialogs::RecordingProvider& boxes,
                           const std::vector<OneWayQuestion>& questions) {
    for (const OneWayQuestion& q : questions) {
        SCOPED_TRACE(q.row);
        boxes.Clear();
        boxes.QueueAnswer(Answer::No);
        DoubleClick(d, Row(d, vclFromCp1252(q.row)));
        const auto asked = boxes.Messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, q.title);
        EXPECT_EQ(asked[0].buttons, SystemDialogs::Buttons::YesNo);
        EXPECT_EQ(asked[0].icon, SystemDialogs::Icon::Question);
        EXPECT_EQ(SystemDialogs::DefaultAnswer(asked[0]), Answer::No);
        // Each part is searched from the end of the one before, which enforces the order. If the
        // first part, 44 characters long, is found at 0, the second is searched from 44. A missing
        // part leaves the position alone, so the parts after it are still checked.
        size_t at = 0;
        for (const std::string& part : q.says) {
            const size_t found = asked[0].text.find(part, at);
            EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not in:\n" << asked[0].text;
            if (found != std::string::npos) at = found + part.size();
        }
        // The language's own quotes, never straight ones.
        EXPECT_EQ(asked[0].text.find('"'), std::string::npos) << asked[0].text;
        EXPECT_FALSE(d.IsBusy()) << "No starts nothing";
    }
}

TEST_F(DiagnosisActionTest, TheQuestionsOfTheOneWayActionsSayWhatYesDoesAndWhatIsLost) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    const size_t writes = scanner_->Writes().size();
    const int standardConfigs = scanner_->StandardConfigs();
    // The bytes 93 and 94 are the curly quotes of CP1252. A hex escape takes in every hex digit
    // that follows it, so it may stand directly before the R or S of these names, but a name
    // beginning with A to F would need a split literal.
    ExpectOneWayQuestions(
        d, *dialogs_,
        {{"Reset the operating hours counter",
          "Reset the operating hours counter",
          {"Do you really want to carry out this action?",
           "\x93Reset the operating hours counter\x94",
           "sets the operating hours counter of the scanner to zero",
           "The hours counted so far are lost", "Operating hours: " + ValueText(7)}},
         {"Set the standard configuration",
          "Set the standard configuration",
          {"Do you really want to carry out this action?", "\x93Set the standard configuration\x94",
           "replaces all settings and protective fields in the scanner",
           "The configuration the scanner holds now is lost"}}});
    // Lets the emulator finish whatever it was sent, so that a write started in spite of No would
    // show up in the counts.
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Writes().size(), writes);
    EXPECT_EQ(scanner_->StandardConfigs(), standardConfigs);
}

TEST_F(DiagnosisActionTest, AFailedWriteShowsOneErrorKeepsTheRowAndTheWindowStaysOpenMeanwhile) {
    EnterLevel(5);
    // The test keeps its own reference beside the provider's, to open the gate and to read the
    // boxes. While this provider is installed the boxes are recorded here and not in dialogs_.
    auto gate = std::make_shared<GatedDialogs>();
    SystemDialogs::ScopedProvider provider(gate);
    TVQ4DiagnosisActionDialog d(nullptr);
    // Opened before the window goes, whatever the test's outcome: the worker waits on it.
    struct OpenAtEnd {
        GatedDialogs& gate;
        // Locals are destroyed in reverse order, so this runs before the window's destructor, also
        // when an ASSERT leaves the test early.
        ~OpenAtEnd() { gate.Open(); }
    } openAtEnd{*gate};
    Show(d);
    scanner_->SetNoAnswer(kWriteRequest, true);
    // The unanswered write ends only when this wait has passed, so a short one keeps the test
    // quick.
    dgnTiming().writeWaitMs = 200;

    QTreeWidgetItem* row = Row(d, "Set the serial number");
    DoubleClick(d, row);
    d.change_edit_->selectAll();
    QTest::keyClicks(d.change_edit_, "SN-9999");
    QTest::mouseClick(d.accept_button_, Qt::LeftButton);
    ASSERT_TRUE(d.IsBusy());
    EXPECT_TRUE(d.progress_panel_->isVisible());
    EXPECT_FALSE(d.close_button_->isEnabled());
    // From here on the worker stands still inside ShowMessage, so the window stays busy for as
    // long as the checks below need.
    ASSERT_TRUE(vq4test::WaitUntil([&] { return gate->Held() == 1; }));

    // The worker now waits in its error box: nothing closes the window, nothing else starts.
    MscProgress::Start(2);
    // Position 1 of the 2 steps started above is what the bar must show as 50.
    MscProgress::SetPosition(1);
    MscProgress::SetAction("WAIT_FOR_CONNECTION");
    // The window takes over the reported progress with a delay, so the bar and the label are
    // waited for and not read at once.
    ASSERT_TRUE(dialogs_test::WaitFor([&] {
        return d.action_progress_bar_->value() == 50 &&
               d.action_label_->text() ==
                   vclFromCp1252(Lang("ACTION_STATUS", "WAIT_FOR_CONNECTION"));
    }));
    Screenshot(d, "diagnosis_actions_busy_en.png");
    const int restarts = scanner_->Restarts();
    // Whether this click was ignored can be judged only after the worker has ended; the restart
    // count is compared then.
    QTest::mouseClick(d.reset_vq4_button_, Qt::LeftButton);
    QTest::keyClick(&d, Qt::Key_Escape);
    // Covers the ways to end a dialog one by one: close() sends a close event, while reject() and
    // accept() finish it directly. The Escape key above is another route to reject().
    d.close();
    d.reject();
    d.accept();
    // Runs the events still queued, so that a postponed close would take effect before the window
    // is checked.
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.IsBusy());
    EXPECT_EQ(gate->Held(), 1);

    gate->Open();
    WaitIdle(d);
    EXPECT_EQ(scanner_->Restarts(), restarts) << "the restart was ignored while busy";
    EXPECT_EQ(row->text(1), "SN-0001") << "the row keeps the scanner's value";
    EXPECT_FALSE(d.progress_panel_->isVisible());
    EXPECT_TRUE(d.close_button_->isEnabled());
    const auto boxes = gate->Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Lang("VQ4_DIAGNOSIS_ACTION_DIALOG", "message_error"));
    EXPECT_EQ(boxes[0].caption, Lang("MESSAGE_MAINPANEL", "ERROR-TITLE"));
    EXPECT_EQ(boxes[0].icon, SystemDialogs::Icon::Error);
    // Idle again: Escape closes.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

// The right to write is checked twice: by the button when the window opens, and by the worker just
// before it writes. Dropping from level 5 to 3 in between leaves only the second check to stop
// this write.
TEST_F(DiagnosisActionTest, TheWorkerRefusesAWriteWhenTheLevelWasLeftMeanwhile) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    QTreeWidgetItem* row = Row(d, "Set the production comment");
    DoubleClick(d, row);
    d.change_edit_->selectAll();
    QTest::keyClicks(d.change_edit_, "not allowed");
    EnterLevel(3);
    // Traffic caused by the change of level must be through before the writes are counted.
    ASSERT_TRUE(emu_->WaitIdle());
    const size_t writes = scanner_->Writes().size();
    dialogs_->Clear();
    // The button was enabled when the window opened; the worker asks again.
    ASSERT_TRUE(d.accept_button_->isEnabled());
    QTest::mouseClick(d.accept_button_, Qt::LeftButton);
    WaitIdle(d);
    EXPECT_EQ(scanner_->Writes().size(), writes);
    EXPECT_EQ(row->text(1), "first comment");
    const auto boxes = dialogs_->Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Lang("VQ4_DIAGNOSIS_ACTION_DIALOG", "message_not_allowed"));
    EXPECT_EQ(boxes[0].modality, SystemDialogs::Modality::System);
}

TEST_F(DiagnosisActionTest, TheRestartTakesTheScannerThroughConfigurationModeAndReportsItsSteps) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    // The progress of the library lands in the window while it is open.
    MscProgress::Start(2);
    MscProgress::SetAction("RESET_VAQUOLEX");
    // Position 0 of 2 reads as 0 percent, and the action's id arrives as its text in the current
    // language. Position 2 of 2 below gives 100.
    EXPECT_EQ(d.GetProgress(),
              std::make_pair(uint16_t(0), Lang("ACTION_STATUS", "RESET_VAQUOLEX")));
    MscProgress::SetPosition(2);
    EXPECT_EQ(d.GetProgress().first, 100);

    const int restarts = scanner_->Restarts();
    const auto rowsBefore = Rows(d);
    QTest::mouseClick(d.reset_vq4_button_, Qt::LeftButton);
    EXPECT_TRUE(d.IsBusy());
    WaitIdle(d);
    EXPECT_EQ(scanner_->Restarts(), restarts + 1);
    // The restart passes through configuration mode, so the scanner must have left it again by the
    // time the window is idle.
    EXPECT_FALSE(scanner_->InConfigMode());
    EXPECT_TRUE(dialogs_->Messages().empty());
    EXPECT_EQ(Rows(d), rowsBefore) << "the list is not read again";
    // The finished worker clears the progress: neither the 100 nor the text reported above may
    // remain.
    EXPECT_EQ(d.GetProgress(), std::make_pair(uint16_t(0), std::string()));
    d.close_button_->click();
    EXPECT_FALSE(d.isVisible());
}

// Each window is modal and blocks the call that opens it, so its handler is registered before that
// call and closes the window from inside. The calls then unwind from the innermost window to the
// outermost.
TEST_F(DiagnosisActionTest, TheDiagnosisValuesOpenTheWindowWhichOpensTheWindowSupervision) {
    EnterLevel(5);
    ASSERT_EQ(initDiagnosisDialogDLL(), 0);
    // The flags prove that the handlers ran. Without them the test would pass even if a window had
    // not appeared.
    bool supervised = false;
    bool actions = false;
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& values) {
        WhenShown<TVQ4DiagnosisActionDialog>([&](TVQ4DiagnosisActionDialog& d) {
            WhenShown<TVQ4WindowSupervisionDialog>([&](TVQ4WindowSupervisionDialog& w) {
                supervised = true;
                w.close_button_->click();
            });
            DoubleClick(d, Row(d, "Calibrate the front window supervision"));
            // The double click returns only after the supervision window has closed, so the flag
            // must already be set here.
            EXPECT_TRUE(supervised);
            actions = true;
            d.close_button_->click();
        });
        ASSERT_TRUE(values.action_button_->isVisible());
        values.action_button_->click();
        values.ok_button_->click();
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    EXPECT_TRUE(actions);
    EXPECT_EQ(doneDiagnosisDialogDLL(), 0);
    // Closed and freed: later progress reports reach no window.
    MscProgress::SetAction("RESET_VAQUOLEX");
    MscProgress::Start(1);
    EXPECT_TRUE(dialogs_test::TopLevels<TVQ4DiagnosisActionDialog>().empty());
}

// Runs on the same scanner values as the English tests, but with the shipped German language file
// in place of the test's own texts.
class DiagnosisActionGermanTest : public DiagnosisActionTest {
  protected:
    std::unique_ptr<dialogs_test::ScopedLanguage> Language() override {
        return dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    }
};

TEST_F(DiagnosisActionGermanTest, TheWindowSpeaksGerman) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    EXPECT_EQ(d.windowTitle(), "Serviceaktionen des Scanners");
    EXPECT_EQ(d.reset_vq4_button_->text(), "Scanner neu starten");
    EXPECT_EQ(d.close_button_->text(), "Schließen");
    EXPECT_EQ(d.action_view_->headerItem()->text(1), "Aktueller Wert");
    // The row is looked up by its language key, so a reworded German name does not break the test.
    DoubleClick(d, Row(d, vclFromCp1252(Lang("DIAGNOSIS", "setProductionComment"))));
    EXPECT_TRUE(d.change_param_group_box_->isVisible());
    EXPECT_EQ(d.change_label_->text(), "Neuer Wert");
    Screenshot(d, "diagnosis_actions_de.png");
    // Cancel ends the question without a write, which leaves the window idle for the last check.
    dialogs_->QueueAnswer(Answer::Cancel);
    DoubleClick(d, Row(d, vclFromCp1252(Lang("DIAGNOSIS", "setAutoRebootType"))));
    const auto boxes = dialogs_->Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(vclFromCp1252(boxes[0].text),
              "Soll der Scanner nach einem Scannerfehler automatisch neu starten?");
    EXPECT_EQ(boxes[0].buttons, SystemDialogs::Buttons::YesNoCancel);
    EXPECT_EQ(SystemDialogs::DefaultAnswer(boxes[0]), Answer::Cancel);
    EXPECT_FALSE(d.IsBusy());
}

TEST_F(DiagnosisActionGermanTest, TheQuestionsOfTheOneWayActionsSayInGermanWhatIsLost) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    // The recorded boxes hold CP1252 text, so German literals with umlauts are converted before
    // the comparison. Parts without umlauts are the same bytes in both encodings and stay as they
    // are.
    const std::string reset = vclToCp1252("Betriebsstundenzähler zurücksetzen");
    const std::string standard = Lang("DIAGNOSIS", "setStandardConfig");
    // German quotes open with byte 84 and close with byte 93, the byte that opens them in English.
    ExpectOneWayQuestions(
        d, *dialogs_,
        {{reset.c_str(),
          reset,
          {vclToCp1252("Soll diese Aktion wirklich ausgeführt werden?"), "\x84" + reset + "\x93",
           vclToCp1252("setzt den Betriebsstundenzähler des Scanners auf null"),
           vclToCp1252("Die bisher gezählten Stunden gehen verloren"),
           "Betriebsstunden: " + ValueText(7)}},
         {standard.c_str(),
          standard,
          {"\x84" + standard + "\x93",
           "ersetzt alle Einstellungen und Schutzfelder im Scanner durch die Standardkonfiguration",
           "Die Konfiguration, die der Scanner jetzt hat, geht verloren"}}});
    Screenshot(d, "diagnosis_actions_rows_de.png");
}

// In German an unread action value says so in German and the device type carries German labels;
// the shown device type, or one typed with the scanner's labels, goes back to the scanner.
TEST_F(DiagnosisActionGermanTest, UnreadValuesAndTheDeviceTypeReadGermanAndAreWrittenBack) {
    EnterLevel(5);
    TVQ4DiagnosisActionDialog d(nullptr);
    Show(d);
    QTreeWidgetItem* offset = Row(d, vclFromCp1252(Lang("DIAGNOSIS", "setHvTableOffset")));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->text(1), "vom Scanner nicht gemeldet");
    QTreeWidgetItem* type = Row(d, vclFromCp1252(Lang("DIAGNOSIS", "setDeviceType")));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(vclToCp1252(type->text(1)), "[Typ: 0A1B] [Version: C03]");
    Screenshot(d, "diagnosis_actions_unread_de.png");
    // The cases mix German and scanner labels, with and without a blank after the colon. Whatever
    // form is typed, the row must come back with German labels and a blank: "[Type:0C3D]
    // [Version:E05]" sends 0C 3D 45 05 and is shown as "[Typ: 0C3D] [Version: E05]".
    struct Case {
        const char* typed;
        std::string payload;
        const char* shown;
    } cases[] = {
        {"[Typ: 0B2C] [Version: D04]", std::string("\x0b\x2c\x44\x04", 4),
         "[Typ: 0B2C] [Version: D04]"},
        {"[Typ:0A1B] [Version:C03]", std::string("\x0a\x1b\x43\x03", 4),
         "[Typ: 0A1B] [Version: C03]"},
        {"[Type:0C3D] [Version:E05]", std::string("\x0c\x3d\x45\x05", 4),
         "[Typ: 0C3D] [Version: E05]"},
    };
    // Each case writes a type different from the one the row holds at that point (0A1B, 0B2C,
    // 0A1B, 0C3D in turn), so a row that was not updated cannot pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t writes = scanner_->Writes().size();
        DoubleClick(d, type);
        ASSERT_TRUE(d.change_param_group_box_->isVisible());
        EXPECT_EQ(d.change_edit_->text(), type->text(1));
        d.change_edit_->selectAll();
        QTest::keyClicks(d.change_edit_, c.typed);
        QTest::mouseClick(d.accept_button_, Qt::LeftButton);
        WaitIdle(d);
        const auto all = scanner_->Writes();
        ASSERT_EQ(all.size(), writes + 1);
        // The same write code as for the device type in the English table: the language changes
        // the labels, not the request.
        EXPECT_EQ(all.back().code, 107);
        EXPECT_EQ(std::string(all.back().payload.begin(), all.back().payload.end()), c.payload);
        EXPECT_EQ(vclToCp1252(type->text(1)), c.shown);
    }
    EXPECT_TRUE(dialogs_->Messages().empty());
}

}  // namespace
