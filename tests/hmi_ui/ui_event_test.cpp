// Callbacks and event codes: clicks, commits, value changes, keys, focus, close and size.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "support/wait.h"
#include "ui_test_support.h"

using namespace uitest;

namespace {

// Drives real widgets with simulated clicks, keys, focus and size changes and checks which events
// the panel layer passes to the installed callbacks. The fixture gives each test a fresh displayed
// panel whose events go to panelRec; tests add controls with recorders of their own, act on the Qt
// widget behind a control, then compare counts, order and data. A recorder's result is what its
// callback answers, so setting it decides whether an event travels on. Effects that arrive through
// the event loop, such as focus and resizing, are awaited before they are checked.
class EventTest : public UiTest {
  protected:
    // The arguments after the title are top, left, height and width. A failed assertion here keeps
    // the test body from running with a bad handle. The callback is installed before the panel is
    // shown, so events raised by showing it are recorded as well.
    void SetUp() override {
        panel = uiNewPanel(0, "events", 50, 50, 300, 400);
        ASSERT_GT(panel, 0);
        uiInstallPanelCallback(panel, Recorder::callback, &panelRec);
        uiDisplayPanel(panel);
    }
    // Valid handles are above 0; as a parent, 0 stands for no parent panel.
    int panel = 0;
    // The layer is given this object's address as callback data, so it must stay in place while
    // the callback is installed.
    Recorder panelRec;
};

TEST_F(EventTest, ButtonClickReportsClickPositionThenCommit) {
    Recorder rec;
    uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, 1, "Go", 40, 30, 80, 26);
    uiInstallCtrlCallback(panel, 1, Recorder::callback, &rec);
    QTest::mouseClick(uiGetCtrlWidget(panel, 1), Qt::LeftButton, {}, QPoint(5, 6));
    // Stops the test here if a call is missing, since the lines below index into the list.
    ASSERT_EQ(2u, rec.calls.size());
    EXPECT_EQ(UI_EVENT_LEFT_CLICK, rec.calls[0].event);
    EXPECT_EQ(panel, rec.calls[0].panel);
    EXPECT_EQ(1, rec.calls[0].control);
    // The control sits at top 40, left 30, and the click is at x 5, y 6 inside it: 30 + 5 = 35 and
    // 40 + 6 = 46. x comes first in the event, although top comes first in uiNewCtrl.
    EXPECT_EQ(35, rec.calls[0].data1);  // panel coordinates
    EXPECT_EQ(46, rec.calls[0].data2);
    EXPECT_EQ(UI_EVENT_COMMIT, rec.calls[1].event);

    QTest::mouseClick(uiGetCtrlWidget(panel, 1), Qt::RightButton);
    EXPECT_EQ(1, rec.count(UI_EVENT_RIGHT_CLICK));
    // Only the double-click code is counted, so other events raised by the same gesture do not
    // matter.
    QTest::mouseDClick(uiGetCtrlWidget(panel, 1), Qt::LeftButton);
    EXPECT_EQ(1, rec.count(UI_EVENT_LEFT_DOUBLE_CLICK));
}

TEST_F(EventTest, ANonZeroResultSwallowsTheClick) {
    Recorder rec;
    // Sets the answer per event before the recorder returns it: 1 for the left click, 0 for the
    // rest. A commit would still be recorded if it came, so a count of 0 shows that the click
    // alone was enough to stop it.
    rec.onCall = [&](const Call& c) { rec.result = c.event == UI_EVENT_LEFT_CLICK ? 1 : 0; };
    uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, 1, "Go", 40, 30, 80, 26);
    uiInstallCtrlCallback(panel, 1, Recorder::callback, &rec);
    QTest::mouseClick(uiGetCtrlWidget(panel, 1), Qt::LeftButton);
    EXPECT_EQ(1, rec.count(UI_EVENT_LEFT_CLICK));
    EXPECT_EQ(0, rec.count(UI_EVENT_COMMIT));
}

TEST_F(EventTest, ClicksOnTheBackgroundGoToThePanel) {
    // With id 0 the layer picks an id and returns it. The control is there only to reach the
    // canvas, which is its parent widget; the click at 200, 150 lies well outside its 10 by 10
    // area.
    const int ctrl = uiNewCtrl(panel, UI_CTRL_TEXT_MSG, 0, "x", 0, 0, 10, 10);
    QWidget* canvas = uiGetCtrlWidget(panel, ctrl)->parentWidget();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(200, 150));
    const Call* c = panelRec.last(UI_EVENT_LEFT_CLICK);
    ASSERT_NE(nullptr, c);
    // Control 0 marks an event of the panel itself, and the position arrives without any offset.
    EXPECT_EQ(0, c->control);
    EXPECT_EQ(200, c->data1);
    EXPECT_EQ(150, c->data2);
}

TEST_F(EventTest, StringEntryReportsEachChangeAndCommitsOnEnterOnce) {
    Recorder rec;
    uiNewCtrl(panel, UI_CTRL_STRING, 1, "name", 40, 30, 120, 22);
    uiInstallCtrlCallback(panel, 1, Recorder::callback, &rec);
    QWidget* edit = uiGetCtrlWidget(panel, 1);
    QTest::keyClicks(edit, "ab");
    // One change per typed letter, and no commit while the entry is still being edited.
    EXPECT_EQ(2, rec.count(UI_EVENT_VAL_CHANGED));
    EXPECT_EQ(0, rec.count(UI_EVENT_COMMIT));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(1, rec.count(UI_EVENT_COMMIT));
    // Nothing changed since: a second Enter commits nothing.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(1, rec.count(UI_EVENT_COMMIT));
    std::string text;
    uiGetCtrlVal(panel, 1, &text);
    EXPECT_EQ("ab", text);
}

TEST_F(EventTest, RingReportsTheOperatorsChoice) {
    Recorder rec;
    uiNewCtrl(panel, UI_CTRL_RING, 1, "", 40, 30, 120, 24);
    uiInsertListItem(panel, 1, UI_LIST_END, "PSF 1", 0);
    uiInsertListItem(panel, 1, UI_LIST_END, "OSF 1", 1);
    uiInstallCtrlCallback(panel, 1, Recorder::callback, &rec);
    auto* combo = static_cast<QComboBox*>(uiGetCtrlWidget(panel, 1));
    // Both steps belong to one choice, so together they must give a single commit and a single
    // value change.
    emit combo->activated(1);  // what the drop-down does when the operator picks an entry
    combo->setCurrentIndex(1);
    EXPECT_EQ(1, rec.count(UI_EVENT_COMMIT));
    EXPECT_EQ(1, rec.count(UI_EVENT_VAL_CHANGED));
    // Starts at a value no entry has, so a read that leaves it untouched fails the check.
    int value = -1;
    uiGetCtrlVal(panel, 1, &value);
    EXPECT_EQ(1, value);
}

TEST_F(EventTest, KeyCodesAreCharactersAsTypedOrKeyNames) {
    // Typed letters as characters (the text the keyboard produced).
    const int ctrl0 = uiNewCtrl(panel, UI_CTRL_TEXT_MSG, 0, "x", 0, 0, 10, 10);
    QWidget* canvas0 = uiGetCtrlWidget(panel, ctrl0)->parentWidget();
    QTest::keyClick(canvas0, 'Q', Qt::ShiftModifier);
    EXPECT_EQ('Q', panelRec.last(UI_EVENT_KEYPRESS)->data1);
    EXPECT_EQ(UI_KEY_MOD_SHIFT, panelRec.last(UI_EVENT_KEYPRESS)->data2);
    QTest::keyClick(canvas0, 'q');
    EXPECT_EQ('q', panelRec.last(UI_EVENT_KEYPRESS)->data1);
    // Without text the code comes from the key itself, in lower case: Qt::Key_Q gives 'q', not
    // 'Q'. The character alone would also match the key press before it; the modifier check tells
    // the two apart.
    QTest::keyClick(canvas0, Qt::Key_Q, Qt::ControlModifier);  // no printable text
    EXPECT_EQ('q', panelRec.last(UI_EVENT_KEYPRESS)->data1);
    EXPECT_EQ(UI_KEY_MOD_CTRL, panelRec.last(UI_EVENT_KEYPRESS)->data2);

    // Function keys have consecutive codes, so key Fn is UI_KEY_F1 + n - 1: F6 is UI_KEY_F1 + 5.
    // The modifier is reported apart from the key and does not change its code.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
        int modCode;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, UI_KEY_F1, 0},
        {Qt::Key_F6, Qt::NoModifier, UI_KEY_F1 + 5, 0},
        {Qt::Key_F7, Qt::ControlModifier, UI_KEY_F1 + 6, UI_KEY_MOD_CTRL},
        {Qt::Key_Escape, Qt::NoModifier, UI_KEY_ESC, 0},
        {Qt::Key_Return, Qt::NoModifier, UI_KEY_ENTER, 0},
        {Qt::Key_Left, Qt::AltModifier, UI_KEY_LEFT, UI_KEY_MOD_ALT},
    };
    QWidget* canvas = canvas0;
    for (const auto& c : cases) {
        // Clearing first means last() can only find the key of this round, and a key that raises
        // no event shows up as null.
        panelRec.calls.clear();
        QTest::keyClick(canvas, c.key, c.mods);
        const Call* k = panelRec.last(UI_EVENT_KEYPRESS);
        ASSERT_NE(nullptr, k) << c.key;
        EXPECT_EQ(c.code, k->data1) << c.key;
        EXPECT_EQ(c.modCode, k->data2) << c.key;
    }
    // A modifier alone is no key press of its own.
    panelRec.calls.clear();
    QTest::keyClick(canvas, Qt::Key_Shift);
    EXPECT_EQ(0, panelRec.count(UI_EVENT_KEYPRESS));
}

// A key passes three stations: the control's callback, the panel's callback, then the widget,
// which enters the text. A non-zero answer at either callback ends the journey, so the text stays
// "Q" after the first key.
TEST_F(EventTest, KeysGoToTheControlThenToItsPanelUnlessSwallowed) {
    Recorder rec;
    uiNewCtrl(panel, UI_CTRL_STRING, 1, "", 40, 30, 120, 22);
    uiInstallCtrlCallback(panel, 1, Recorder::callback, &rec);
    QWidget* edit = uiGetCtrlWidget(panel, 1);
    QTest::keyClick(edit, 'Q');
    ASSERT_EQ(1, rec.count(UI_EVENT_KEYPRESS));
    EXPECT_EQ('Q', rec.last(UI_EVENT_KEYPRESS)->data1);
    EXPECT_EQ(1, panelRec.count(UI_EVENT_KEYPRESS));
    EXPECT_EQ("Q", static_cast<QLineEdit*>(edit)->text().toStdString());

    rec.result = 1;  // the control keeps the key: neither panel nor widget see it
    QTest::keyClick(edit, 'U');
    EXPECT_EQ(1, panelRec.count(UI_EVENT_KEYPRESS));
    EXPECT_EQ("Q", static_cast<QLineEdit*>(edit)->text().toStdString());

    // The control has to let keys through again, or the panel would not be asked. The panel's
    // count goes from 1 to 2 because 'U' never reached it and 'I' does.
    rec.result = 0;
    panelRec.result = 1;  // the panel keeps it: the widget does not get it
    QTest::keyClick(edit, 'I');
    EXPECT_EQ(2, panelRec.count(UI_EVENT_KEYPRESS));
    EXPECT_EQ("Q", static_cast<QLineEdit*>(edit)->text().toStdString());
}

TEST_F(EventTest, TheCloseBoxAsksThePanelAndClosesNothing) {
    QWidget* window = uiGetPanelWidget(panel);
    // QWidget::close returns false when the close event is refused. The panel's callback is told,
    // and hiding or discarding the panel is left to it.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(1, panelRec.count(UI_EVENT_CLOSE));
    EXPECT_TRUE(window->isVisible());

    // Escape on a child panel does not close it either.
    const int child = uiNewPanel(panel, "child", 10, 10, 100, 100);
    Recorder childRec;
    uiInstallPanelCallback(child, Recorder::callback, &childRec);
    uiDisplayPanel(child);
    QTest::keyClick(uiGetPanelWidget(child), Qt::Key_Escape);
    EXPECT_TRUE(uiGetPanelWidget(child)->isVisible());
    // The key still arrives as an ordinary key press of the child, so its callback can choose to
    // act on it.
    EXPECT_EQ(UI_KEY_ESC, childRec.last(UI_EVENT_KEYPRESS)->data1);
    uiGetPanelWidget(child)->close();
    EXPECT_EQ(1, childRec.count(UI_EVENT_CLOSE));
    EXPECT_EQ(0, panelRec.count(UI_EVENT_KEYPRESS));  // a child window is no tab page
}

TEST_F(EventTest, ResizeByTheOperatorReportsThePanelSize) {
    QWidget* window = uiGetPanelWidget(panel);
    // Our own size changes are no event.
    uiSetPanelSize(panel, 320, 420);
    EXPECT_EQ(0, panelRec.count(UI_EVENT_PANEL_SIZE));
    // From height 320 and width 420 this gives 340 and 450. The event carries the width first,
    // while uiSetPanelSize takes the height first.
    window->resize(window->width() + 30, window->height() + 20);
    ASSERT_TRUE(waitFor([&] { return panelRec.count(UI_EVENT_PANEL_SIZE) > 0; }));
    const Call* c = panelRec.last(UI_EVENT_PANEL_SIZE);
    EXPECT_EQ(450, c->data1);
    EXPECT_EQ(340, c->data2);
    // The panel callback may enforce a minimum size from inside the event.
    panelRec.onCall = [&](const Call& call) {
        if (call.event == UI_EVENT_PANEL_SIZE && call.data1 < 400)
            uiSetPanelAttribute(panel, UI_ATTR_WIDTH, 400);
    };
    // A width of 300 is below the limit, so the callback sets 400 while the event is being
    // handled. That change is the layer's own and raises no further event, which keeps the
    // callback from calling itself and the total at 2: one for each resize of the window.
    window->resize(300, window->height());
    int w = 0;
    EXPECT_TRUE(waitFor([&] {
        uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &w);
        return w == 400;
    }));
    EXPECT_EQ(2, panelRec.count(UI_EVENT_PANEL_SIZE));
}

TEST_F(EventTest, FocusMovesBetweenControlsWithGotAndLostFocus) {
    Recorder a;
    Recorder b;
    uiNewCtrl(panel, UI_CTRL_STRING, 1, "", 40, 30, 120, 22);
    uiNewCtrl(panel, UI_CTRL_TEXT_BOX, 2, "", 80, 30, 120, 60);
    uiInstallCtrlCallback(panel, 1, Recorder::callback, &a);
    uiInstallCtrlCallback(panel, 2, Recorder::callback, &b);
    QWidget* window = uiGetPanelWidget(panel);
    // Qt gives a widget the keyboard focus only while its window is active, so the focus changes
    // below have to wait for activation.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, vq4test::kWaitMs));
    uiGetCtrlWidget(panel, 2)->setFocus();
    ASSERT_TRUE(waitFor([&] { return b.count(UI_EVENT_GOT_FOCUS) == 1; }));
    EXPECT_EQ(panel, uiGetActivePanel());
    QTest::keyClicks(uiGetCtrlWidget(panel, 2), "x");
    // Moving the focus away ends the edit begun with "x", so control 2 is expected to report both
    // the loss and a commit.
    uiGetCtrlWidget(panel, 1)->setFocus();
    ASSERT_TRUE(waitFor([&] { return a.count(UI_EVENT_GOT_FOCUS) == 1; }));
    EXPECT_EQ(1, b.count(UI_EVENT_LOST_FOCUS));
    // The text box commits what was typed when it loses the focus.
    EXPECT_EQ(1, b.count(UI_EVENT_COMMIT));
}

// A global, because the callback is a plain function installed without callback data.
int g_throwCount = 0;
// Counts before it throws, so the number shows that the callback ran although it does not return
// normally.
int throwingCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) {
        ++g_throwCount;
        throw std::runtime_error("broken command");
    }
    return 0;
}

// The second click shows that the layer still delivers events after the first exception. If one
// escaped, it would unwind through Qt's event handling, which does not support that.
TEST_F(EventTest, AnExceptionInACallbackStaysInsideTheLayer) {
    g_throwCount = 0;
    uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, 1, "Go", 40, 30, 80, 26);
    uiInstallCtrlCallback(panel, 1, throwingCallback, nullptr);
    QTest::mouseClick(uiGetCtrlWidget(panel, 1), Qt::LeftButton);
    QTest::mouseClick(uiGetCtrlWidget(panel, 1), Qt::LeftButton);
    EXPECT_EQ(2, g_throwCount);
}

// Holds the result code of the discard call, not a panel handle.
int g_discardPanel = 0;
// Discards the panel while the commit of its own button is still being delivered, so the layer has
// to finish that event without the panel.
int discardOwnPanel(int panel, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) g_discardPanel = uiDiscardPanel(panel);
    return 0;
}

TEST_F(EventTest, APanelMayDiscardItselfFromItsOwnButton) {
    const int popup = uiNewPanel(panel, "popup", 10, 10, 100, 100);
    uiNewCtrl(popup, UI_CTRL_COMMAND_BUTTON, 2, "Cancel", 10, 10, 80, 26);
    uiRegisterCallback("discardOwnPanel", discardOwnPanel);
    ASSERT_EQ(UI_OK, uiInstallCtrlCallbackByName(popup, 2, "discardOwnPanel", nullptr));
    // An unknown name is refused and leaves the earlier callback installed, which the click below
    // relies on.
    EXPECT_EQ(UI_ERR_CALLBACK, uiInstallCtrlCallbackByName(popup, 2, "NoSuchCallback", nullptr));
    uiDisplayPanel(popup);
    QTest::mouseClick(uiGetCtrlWidget(popup, 2), Qt::LeftButton);
    EXPECT_EQ(UI_OK, g_discardPanel);
    // The handle stops leading to a widget at once, even if the Qt objects are freed later.
    EXPECT_EQ(nullptr, uiGetPanelWidget(popup));
    // Carries out pending deferred deletions now, so trouble in freeing the widgets appears in
    // this test and not in a later one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EventTest, CustomControlsReportTheirOwnEventsThroughTheirCallback) {
    Recorder rec;
    auto* graph = new QWidget;
    // Puts a widget made by the caller under the given id 12; from here on it is addressed like
    // other controls.
    const int id = uiRegisterCtrl(panel, 12, graph, 10, 10, 200, 150);
    ASSERT_EQ(12, id);
    uiInstallCtrlCallback(panel, id, Recorder::callback, &rec);
    // The adapter switches the generic click events off and reports graph coordinates itself.
    uiSetCtrlAttribute(panel, id, UI_ATTR_REPORT_MOUSE, 0);
    QTest::mouseClick(graph, Qt::LeftButton);
    EXPECT_TRUE(rec.calls.empty());
    rec.result = 7;
    // Calls the control's callback directly and hands back its answer, here 7, along with the
    // event's data. With mouse reports off this is the only call recorded. Id 13 was not
    // registered, so that call gives an error code instead.
    EXPECT_EQ(7, uiCallCtrlCallback(panel, id, UI_EVENT_VAL_CHANGED, 3, 4));
    ASSERT_EQ(1u, rec.calls.size());
    EXPECT_EQ(UI_EVENT_VAL_CHANGED, rec.calls[0].event);
    EXPECT_EQ(3, rec.calls[0].data1);
    EXPECT_EQ(UI_ERR_CTRL, uiCallCtrlCallback(panel, 13, UI_EVENT_COMMIT, 0, 0));
}

TEST_F(EventTest, TheMainCallbackAnswersTheEndOfTheSession) {
    // With no main callback installed the answer is 0; with one, its result is passed on
    // unchanged.
    EXPECT_EQ(0, uiDeliverEndTask());
    Recorder rec;
    rec.result = -1;  // refuse
    uiInstallMainCallback(Recorder::callback, &rec);
    EXPECT_EQ(-1, uiDeliverEndTask());
    ASSERT_EQ(1u, rec.calls.size());
    EXPECT_EQ(UI_EVENT_END_TASK, rec.calls[0].event);
    // The main callback does not belong to the panel, so it has to be removed before rec goes out
    // of scope.
    uiInstallMainCallback(nullptr, nullptr);
}

TEST_F(EventTest, RunLoopsNestAndQuitTheInnermost) {
    int innerCode = 0;
    // The outer loop runs this first. It arms a second timer and starts an inner loop, which that
    // timer ends with 5; only then does the quit with 9 reach the outer loop. Each loop returns
    // the code of the quit call that ended it.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { uiQuitUserInterface(5); });
        innerCode = uiRunUserInterface();
        uiQuitUserInterface(9);
    });
    EXPECT_EQ(9, uiRunUserInterface());
    EXPECT_EQ(5, innerCode);
    EXPECT_EQ(UI_ERR_ARGUMENT, uiQuitUserInterface(1));  // no loop runs
}

TEST_F(EventTest, BeepsAndCursorsAreKept) {
    // The count keeps running across calls, so the check compares it with the value from before.
    const int before = uiGetBeepCount();
    uiBeep();
    EXPECT_EQ(before + 1, uiGetBeepCount());

    uiSetPanelAttribute(panel, UI_ATTR_MOUSE_CURSOR, UI_CURSOR_CROSS);
    int cursor = 0;
    uiGetPanelAttribute(panel, UI_ATTR_MOUSE_CURSOR, &cursor);
    EXPECT_EQ(UI_CURSOR_CROSS, cursor);
    EXPECT_EQ(Qt::CrossCursor, uiGetPanelWidget(panel)->cursor().shape());
    uiSetPanelAttribute(panel, UI_ATTR_MOUSE_CURSOR, UI_CURSOR_DEFAULT);
    EXPECT_EQ(Qt::ArrowCursor, uiGetPanelWidget(panel)->cursor().shape());

    // This cursor applies to the whole application through Qt's override cursor, unlike the panel
    // attribute above.
    uiSetMouseCursor(UI_CURSOR_BUSY);
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    uiSetMouseCursor(UI_CURSOR_CROSS);  // replaces, does not stack
    EXPECT_EQ(Qt::CrossCursor, QGuiApplication::overrideCursor()->shape());
    // Qt keeps override cursors on a stack. One reset must leave none, which holds only if the
    // cross took the place of the busy cursor.
    uiSetMouseCursor(UI_CURSOR_DEFAULT);
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(UI_CURSOR_DEFAULT, uiGetMouseCursor());
}

}  // namespace
