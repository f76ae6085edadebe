// The changed protective fields through their exported functions: the information list, the
// check list of the fields changed against the scanner with the array it fills, and the hint
// with a field's stored name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclvq4changedsfdialog.h"
#include "dialogs_test_util.h"
#include "vq4/vclvq4changedsf_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

using Bytes = std::vector<unsigned char>;
using Act = std::function<void(TVQ4ChangedSfDialog&)>;

// Runs answer() on the window once the call has shown it.
void WhenShown(const Act& answer) {
    // The exported call blocks until its window closes, so the answer is queued beforehand. It is
    // captured by value because it runs after this function has returned.
    WhenIdle([answer] {
        auto forms = TopLevels<TVQ4ChangedSfDialog>();
        if (forms.size() != 1 || !forms[0]->isVisible()) {
            // Without the window there is nothing to answer, so the test only records the failure
            // here.
            ADD_FAILURE() << "the window is not shown";
            return;
        }
        answer(*forms[0]);
        // A failed assertion inside answer() must not leave the window open.
        if (forms[0]->isVisible()) forms[0]->reject();
    });
}

// Runs the check list once and returns its result: 1 after a transfer, 0 after cancel, Escape or
// the close box. The answer must be queued before the call, which does not return while the window
// is open.
int CheckList(Bytes& fields, const Act& answer) {
    WhenShown(answer);
    // The function takes the address of the array pointer but fills the caller's buffer in place,
    // so the results are read from fields afterwards.
    unsigned char* array = fields.data();
    return callVQ4CheckedChangedSfDialogDLL(&array, static_cast<int>(fields.size()));
}

std::vector<std::pair<std::string, bool>> Items(const TVQ4ChangedSfDialog& f) {
    std::vector<std::pair<std::string, bool>> items;
    for (int i = 0; i < f.check_list_->count(); ++i)
        items.emplace_back(f.check_list_->item(i)->text().toStdString(),
                           f.check_list_->item(i)->checkState() == Qt::Checked);
    return items;
}

// Uses the Space key on the current row, as the operator would, so the window's own reaction to a
// changed tick is tested as well.
void Toggle(TVQ4ChangedSfDialog& f, int row) {
    f.check_list_->setCurrentRow(row);
    QTest::keyClick(f.check_list_, Qt::Key_Space);
}

// A disabled button ignores the click. The window would then stay open until WhenShown rejects it,
// and the call would return 0 instead of 1.
void Transfer(TVQ4ChangedSfDialog& f) {
    QTest::mouseClick(f.transfer_button_, Qt::LeftButton);
}

class ChangedSfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manager has to exist before the init call, which otherwise answers -3, as
        // ChangedSfFrameTest checks.
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        manager_->Fill(0, cfgtest::PlausibleImage());
        ASSERT_EQ(initVQ4ChangedSfDialogDLL(), 0);
    }
    void TearDown() override { EXPECT_EQ(doneVQ4ChangedSfDialogDLL(), 0); }

    // The change marks sit on the field's outline parameter, looked up by its full name. The
    // result is dereferenced at once, so the field number must exist in the layout.
    const VqCfgConfigLayout::Parameter& Outline(uint16_t field) {
        return *manager_->GetLayout().FindParameter(manager_->CalcSFName(field, true) + ".outline");
    }
    void ChangeVsDevice(uint16_t field) { Outline(field).SetChangedVsDeviceAndFile(); }
    // Sets both marks and then takes back the one against the scanner, which leaves a field that
    // differs only from the file.
    void ChangeVsFileOnly(uint16_t field) {
        Outline(field).SetChangedVsDeviceAndFile();
        Outline(field).ClearChangedVsDevice();
    }

    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    cfgtest::World world_;
    std::unique_ptr<cfgtest::TestManager> manager_;
};

}  // namespace

// Uses no fixture, so no manager exists. Init then gives -3 and leaves no window, the calls
// without a window give -2, and done succeeds although there is nothing to remove.
TEST(ChangedSfFrameTest, NeedsAConfigurationManager) {
    EXPECT_EQ(initVQ4ChangedSfDialogDLL(), -3);
    EXPECT_EQ(callVQ4ChangedSfDialogDLL(), -2);
    unsigned char buffer[14] = {};
    unsigned char* array = buffer;
    EXPECT_EQ(callVQ4CheckedChangedSfDialogDLL(&array, 14), -2);
    EXPECT_EQ(doneVQ4ChangedSfDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TVQ4ChangedSfDialog>().empty());
}

TEST_F(ChangedSfTest, CheckListOffersTheFieldsChangedAgainstTheScannerAllTicked) {
    ChangeVsDevice(0);
    ChangeVsDevice(3);
    ChangeVsDevice(13);
    ChangeVsFileOnly(5);  // not changed against the scanner: nothing to transfer
    // Filled with 7 so that an entry the call leaves untouched shows up; the call has to write 0
    // for fields not chosen as well.
    Bytes fields(14, 7);
    const int result = CheckList(fields, [](TVQ4ChangedSfDialog& f) {
        EXPECT_EQ(f.windowTitle(), "Transfer protective fields");
        // Even field numbers are protective fields and odd ones warning fields, numbered by couple
        // from 1: field 13 is 13 / 2 + 1 = 7, the warning field of couple 7.
        EXPECT_EQ(Items(f), (std::vector<std::pair<std::string, bool>>{{"Protective field 1", true},
                                                                       {"Warning field 2", true},
                                                                       {"Warning field 7", true}}));
        EXPECT_TRUE(f.check_list_->isEnabled());
        EXPECT_TRUE(f.transfer_button_->isEnabled());
        EXPECT_EQ(f.focusWidget(), f.transfer_button_);
        EXPECT_TRUE(f.ok_button_->isHidden());
        // Row 1 is field 3, as rows count only the offered fields. Unticking it leaves 0 and 13
        // for the array.
        Toggle(f, 1);
        Transfer(f);
    });
    EXPECT_EQ(result, 1);
    Bytes expected(14, 0);
    expected[0] = expected[13] = 1;
    EXPECT_EQ(fields, expected);
}

TEST_F(ChangedSfTest, TransferNeedsATickedField) {
    ChangeVsDevice(2);
    ChangeVsDevice(4);
    Bytes fields(14, 0);
    EXPECT_EQ(CheckList(fields,
                        [](TVQ4ChangedSfDialog& f) {
                            Toggle(f, 0);
                            EXPECT_TRUE(f.transfer_button_->isEnabled());
                            // Row 0 (field 2) is already unticked, so this removes the last tick
                            // and must disable the button; ticking the row again enables it, and
                            // field 4 alone is transferred.
                            Toggle(f, 1);
                            EXPECT_FALSE(f.transfer_button_->isEnabled());
                            Toggle(f, 1);
                            EXPECT_TRUE(f.transfer_button_->isEnabled());
                            Transfer(f);
                        }),
              1);
    Bytes expected(14, 0);
    expected[4] = 1;
    EXPECT_EQ(fields, expected);
}

TEST_F(ChangedSfTest, NothingChangedGivesAnEmptyListAndCancel) {
    Bytes fields(14, 9);
    EXPECT_EQ(CheckList(fields,
                        [](TVQ4ChangedSfDialog& f) {
                            EXPECT_EQ(f.check_list_->count(), 0);
                            EXPECT_FALSE(f.transfer_button_->isEnabled());
                            EXPECT_EQ(f.focusWidget(), f.cancel_button_);
                            QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
                        }),
              0);
    // The array is cleared even though the operator cancelled: the 9s do not survive.
    EXPECT_EQ(fields, Bytes(14, 0));
}

TEST_F(ChangedSfTest, ArrayBeyondTheScannersFieldsAndRefusedAnswers) {
    ChangeVsDevice(1);
    ChangeVsDevice(9);
    // Fields 1 and 9 are changed in every row. With 20 entries those beyond field 13 become 0;
    // with four couples field 9 does not exist and is not offered; with a single entry neither
    // field fits, yet the transfer still returns 1 and the array holds 0.
    struct Case {
        const char* what;
        uint32_t feature;  // bit 3 set: four couples, eight fields
        size_t count;
        Act act;
        int result;
        std::vector<size_t> ticked;
    } cases[] = {
        {"count 20", 0, 20, Transfer, 1, {1, 9}},
        {"four couples", 1u << 3, 14, Transfer, 1, {1}},
        // Refused: the array still carries the ticks.
        {"close box", 0, 14, [](TVQ4ChangedSfDialog& f) { f.close(); }, 0, {1, 9}},
        {"escape",
         0,
         14,
         [](TVQ4ChangedSfDialog& f) { QTest::keyClick(f.check_list_, Qt::Key_Escape); },
         0,
         {1, 9}},
        {"count 1", 0, 1, Transfer, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_.status.SetAdditionalFeature(c.feature);
        // The window asks the status model when it is created.
        ASSERT_EQ(doneVQ4ChangedSfDialogDLL(), 0);
        // Created anew for each row, after the feature bits are set, since a window left from the
        // row before would keep that row's number of fields.
        ASSERT_EQ(initVQ4ChangedSfDialogDLL(), 0);
        Bytes fields(c.count, 5);
        EXPECT_EQ(CheckList(fields, c.act), c.result);
        Bytes expected(c.count, 0);
        for (size_t i : c.ticked) expected[i] = 1;
        EXPECT_EQ(fields, expected);
    }
}

// The list is built once per call: the operator's unticking survives the window losing and
// regaining the focus.
TEST_F(ChangedSfTest, ActivationKeepsTheOperatorsTicks) {
    ChangeVsDevice(0);
    ChangeVsDevice(2);
    Bytes fields(14, 0);
    EXPECT_EQ(CheckList(fields,
                        [](TVQ4ChangedSfDialog& f) {
                            Toggle(f, 0);
                            // Sent directly to the window, so the test does not depend on the
                            // desktop really moving the focus.
                            QEvent deactivate(QEvent::WindowDeactivate);
                            QApplication::sendEvent(&f, &deactivate);
                            QEvent activate(QEvent::WindowActivate);
                            QApplication::sendEvent(&f, &activate);
                            f.activateWindow();
                            QApplication::processEvents();
                            EXPECT_EQ(f.check_list_->item(0)->checkState(), Qt::Unchecked);
                            Transfer(f);
                        }),
              1);
    Bytes expected(14, 0);
    expected[2] = 1;
    EXPECT_EQ(fields, expected);
    // The next call starts afresh.
    EXPECT_EQ(CheckList(fields, Transfer), 1);
    // Field 0 was unticked in the first call but is ticked again here, so the operator's choice
    // does not carry over into the next call.
    expected[0] = 1;
    EXPECT_EQ(fields, expected);
}

TEST_F(ChangedSfTest, InformationListsEveryFieldTheChangedOnesTicked) {
    ChangeVsDevice(0);
    ChangeVsFileOnly(5);
    // The information list fills no array, so the answer is queued directly instead of through
    // CheckList.
    WhenShown([](TVQ4ChangedSfDialog& f) {
        EXPECT_EQ(f.windowTitle(), "Changed protective fields");
        ASSERT_EQ(f.check_list_->count(), 14);
        EXPECT_FALSE(f.check_list_->isEnabled());
        EXPECT_FALSE(f.ok_button_->isHidden());
        EXPECT_TRUE(f.transfer_button_->isHidden());
        EXPECT_TRUE(f.cancel_button_->isHidden());
        const auto items = Items(f);
        // Field 5 is ticked here although it differs only from the file: this list counts either
        // kind of change, while the check list further down offers field 0 alone.
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].second, i == 0 || i == 5) << i;
        EXPECT_EQ(items[5].first, "Warning field 3");
        QTest::mouseClick(f.ok_button_, Qt::LeftButton);
    });
    EXPECT_EQ(callVQ4ChangedSfDialogDLL(), 0);
    // The same window then serves the check list.
    Bytes fields(14, 0);
    EXPECT_EQ(CheckList(fields,
                        [](TVQ4ChangedSfDialog& f) {
                            EXPECT_EQ(f.check_list_->count(), 1);
                            Transfer(f);
                        }),
              1);
    EXPECT_EQ(fields[0], 1);
}

TEST_F(ChangedSfTest, HintShowsTheStoredNameOfTheFieldUnderTheRestingMouse) {
    ChangeVsDevice(2);
    ChangeVsDevice(3);
    Bytes fields(14, 0);
    CheckList(fields, [](TVQ4ChangedSfDialog& f) {
        // Delivers a mouse move straight to the widget, with matching local and global positions,
        // and leaves the real pointer where it is.
        const auto move = [](QWidget* w, QPoint p) {
            QMouseEvent event(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(w, &event);
        };
        QWidget* list = f.check_list_->viewport();
        const QPoint onSecond = f.check_list_->visualItemRect(f.check_list_->item(1)).center();
        move(list, onSecond);
        // The ticks are called by hand, so the test need not wait for the timer: the first notes
        // the position and the second, with the mouse still there, shows the hint.
        f.hint_timer_Timer();  // arms at the position
        EXPECT_TRUE(f.hint_text_->isHidden());
        f.hint_timer_Timer();  // the mouse rested one tick
        EXPECT_FALSE(f.hint_text_->isHidden());
        // The second row is field 3; the hint gives the name stored in the configuration, not the
        // row's text "Warning field 2".
        EXPECT_EQ(f.hint_text_->text(), "FIELD 3");
        // Resting below the last item: no hint.
        move(list, QPoint(10, list->height() - 5));
        f.hint_timer_Timer();
        EXPECT_TRUE(f.hint_text_->isHidden());
        f.hint_timer_Timer();
        EXPECT_TRUE(f.hint_text_->isHidden());
        // Away from the list the hint goes at the next tick.
        move(list, onSecond);
        f.hint_timer_Timer();
        f.hint_timer_Timer();
        ASSERT_FALSE(f.hint_text_->isHidden());
        move(f.cancel_button_, QPoint(5, 5));
        f.hint_timer_Timer();
        EXPECT_TRUE(f.hint_text_->isHidden());
        QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
    });
}

// Pictures of the hint over the check list in both languages, for a look by eye, into the folder
// VQ4_SCREENSHOT_DIR names (not a test: suites named ...Pictures are left out of the test run).
class ChangedSfPictures : public ChangedSfTest {};

TEST_F(ChangedSfPictures, TheHintOverTheList) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    ChangeVsDevice(2);
    ChangeVsDevice(3);
    for (const char* lang : {"english", "german"}) {
        // Released before the next language is loaded. A plain assignment would build the new
        // object while the old one is still in force and destroy the old one last.
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        Bytes fields(14, 0);
        CheckList(fields, [&](TVQ4ChangedSfDialog& f) {
            QWidget* list = f.check_list_->viewport();
            const QPoint on = f.check_list_->visualItemRect(f.check_list_->item(1)).center();
            QMouseEvent event(QEvent::MouseMove, on, list->mapToGlobal(on), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list, &event);
            f.hint_timer_Timer();
            // The second tick at the same position brings up the hint; the events are then
            // processed so that it is painted before the picture is taken.
            f.hint_timer_Timer();
            QApplication::processEvents();
            f.grab().save(QString::fromLocal8Bit(dir) + "/changedsf_hint_" + lang + ".png");
            QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        });
    }
}
