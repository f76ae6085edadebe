// The distance table through its exported functions: rows in and out, the two forms, the
// checks of a row and of the table with snapping to the raster, adding and deleting rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/system/vcltabledialog.h"
#include "dialogs_test_util.h"
#include "support/box_text.h"
#include "vq4/vcltable_itf.h"

using dialogs_test::TopLevels;

namespace {

// One call of the callback. accepted starts at -1, which is neither the 0 nor the 1 the tests
// compare with, and nullRows tells a null pointer from a list of no rows.
struct Delivery {
    int accepted = -1;
    std::vector<TableRowRecord> rows;
    bool nullRows = false;
};
std::vector<Delivery> g_deliveries;

// Copies the rows during the call, so the tests can look at them later without depending on how
// long the caller keeps its array.
void Record(int32_t accepted, const TableRowRecord* rows, uint32_t count) {
    Delivery d;
    d.accepted = accepted;
    d.nullRows = rows == nullptr;
    if (rows) d.rows.assign(rows, rows + count);
    g_deliveries.push_back(d);
}

// Counts calls of the second callback, which must stay at 0. It is never reset, so one stray call
// shows.
int g_otherCalls = 0;
void Other(int32_t, const TableRowRecord*, uint32_t) {
    ++g_otherCalls;
}

struct Shown {
    std::string text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Answers every message box of the table while it lives, with its only button.
class MessageAnswerer {
  public:
    // A message box runs its own event loop inside the call that opened it, so the test itself
    // cannot click. The timer still fires in that loop and presses the button every 2 ms while a
    // box is up.
    MessageAnswerer() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Null when no modal widget is active or when it is something other than a message
            // box; the next tick then looks again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            // Recorded before the click, because the click ends the box and hands control back to
            // the code that owns it.
            shown.push_back(
                {vq4test::BoxText(*box).toStdString(), box->icon(), box->standardButtons()});
            box->buttons().front()->click();
        });
        timer_.start();
    }
    std::vector<Shown> shown;

  private:
    // Declared after shown, so it is destroyed first and takes the connection with it: the lambda
    // cannot reach a vector that is gone.
    QTimer timer_;
};

// Takes the angle first, while the record starts with the radius: Row(45, 1200, 7) becomes {1200,
// 45, 7}.
TableRowRecord Row(double angle, uint16_t radius, uint8_t flag = 0) {
    return TableRowRecord{radius, angle, flag};
}

// Runs each test on a table with angles from 0 to 180 and a raster step of 0.5; the expected
// numbers below depend on these three values.
class TableDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_deliveries.clear();
        ASSERT_EQ(initTableDialogDLL(Record, 0.0, 180.0, 0.5), 0);
    }
    void TearDown() override { EXPECT_EQ(doneTableDialogDLL(), 0); }

    // Looks the window up anew each time and expects exactly one. With none, at(0) throws instead
    // of handing out a bad reference.
    TTableDialog& Form() {
        auto forms = TopLevels<TTableDialog>();
        EXPECT_EQ(forms.size(), 1u);
        return *forms.at(0);
    }
    // May be called again while the table is open or after it closed; the same window then takes
    // the new rows.
    void Show(const std::vector<TableRowRecord>& rows) {
        ASSERT_EQ(callTableDialog(rows.data(), uint32_t(rows.size())), 0);
        ASSERT_TRUE(Form().isVisible());
    }
    // The column comes first and rows count from 1, since row 0 stands for the headings.
    // GridRowCount includes that row as well, so one data row gives 2.
    QString Cell(int col, int row) { return Form().CellText(col, row); }
    // What the operator does: go to a cell, type into it.
    void Type(int col, int row, const QString& text) {
        // Clicking into the grid enters it first; a click on another cell then selects it.
        Form().distance_grid_Enter();
        // Qt wants the row first and counts from 0: Type(0, 2, ...) selects (1, 0) here, then
        // writes to column 0 of row 2.
        Form().distance_grid_->setCurrentCell(row - 1, col);
        Form().SetCellText(col, row, text);
    }
    void Ok() { QTest::mouseClick(Form().ok_button_, Qt::LeftButton); }
    std::vector<double> DeliveredAngles() {
        std::vector<double> a;
        for (const auto& r : g_deliveries.at(0).rows) a.push_back(double(r.angle));
        return a;
    }

    // As a member it is built before SetUp and outlives TearDown, so a box raised in either is
    // answered too.
    MessageAnswerer messages;
};

// Uses no fixture, because the first calls must run before any init. Call and close then answer
// -2, while done answers 0 even with nothing to end.
TEST(TableDialogFrameTest, CallsBeforeInitAnswerMinusTwoAndASecondInitKeepsTheFirst) {
    TableRowRecord r = Row(10, 100);
    EXPECT_EQ(callTableDialog(&r, 1), -2);
    EXPECT_EQ(closeTableDialog(), -2);
    EXPECT_EQ(doneTableDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TTableDialog>().empty());

    g_deliveries.clear();
    ASSERT_EQ(initTableDialogDLL(Record, 0, 180, 0.5), 0);
    // Answers 0 although it changes nothing. Its range from -90 would accept the -50 below, so the
    // refusal proves that the first range is still in force.
    ASSERT_EQ(initTableDialogDLL(Other, -90, 270, 0), 0);
    EXPECT_EQ(TopLevels<TTableDialog>().size(), 1u);
    EXPECT_FALSE(TopLevels<TTableDialog>().at(0)->isVisible()) << "created hidden";
    TableRowRecord rows[] = {Row(-50, 100), Row(10, 100)};
    ASSERT_EQ(callTableDialog(rows, 2), 0);
    MessageAnswerer messages;
    TopLevels<TTableDialog>().at(0)->SelectCell(1, 1);  // the operator enters the table
    QTest::mouseClick(TopLevels<TTableDialog>().at(0)->ok_button_, Qt::LeftButton);
    // The first range holds: -50 is refused, nothing is delivered, nothing reaches Other.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "msg_defined_angle_out_of_range");
    EXPECT_EQ(closeTableDialog(), 0);
    EXPECT_EQ(g_otherCalls, 0);
    // This single delivery comes from closeTableDialog, not from OK: a close without a confirmed
    // table reports 0 and a null pointer.
    ASSERT_EQ(g_deliveries.size(), 1u);
    EXPECT_EQ(g_deliveries[0].accepted, 0);
    EXPECT_TRUE(g_deliveries[0].nullRows);
    EXPECT_EQ(doneTableDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TTableDialog>().empty());
}

TEST_F(TableDialogTest, OpensInPolarFormWithTwoDecimalsAndNoRowsGiveOneEmptyRow) {
    Show({});
    EXPECT_TRUE(Form().radio_polar_->isChecked());
    EXPECT_EQ(Form().GridRowCount(), 2);
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(Form().distance_grid_->horizontalHeaderItem(0)->text(), "table_headline_angle_value");
    Ok();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "msg_too_few_distance_values");
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_TRUE(g_deliveries.empty());

    // The table is still open after the refusal; the new rows replace the empty one.
    Show({Row(45, 1200, 7), Row(90, 800)});
    EXPECT_EQ(Cell(0, 1), "45.00");
    EXPECT_EQ(Cell(1, 1), "1200");
    // Rows pass unchecked with their flag; a check rebuilds them with flag 0.
    EXPECT_EQ(closeTableDialog(), 0);
    EXPECT_EQ(g_deliveries.back().accepted, 0);
}

// The expected result of one typed angle. NAN equals nothing, itself included, so the loop has to
// ask with isnan.
struct SnapCase {
    const char* typed;
    double stored;  // NAN: out of range
};

TEST_F(TableDialogTest, AnglesSnapToTheRasterAndOutsideTheRangeAreRefused) {
    // With step 0.5, 10.2 is 20.4 steps and goes to 20, 10.3 is 20.6 and goes to 21, and the half
    // at 10.25 goes up. 10.004 is so near the raster that it stays as typed. Less than one step
    // outside the range is pulled to the limit, as -0.3 to 0 and 180.3 to 180; a full step outside
    // is refused.
    const SnapCase cases[] = {{"10.2", 10.0},     {"10.3", 10.5},   {"10.25", 10.5},
                              {"10.004", 10.004}, {"-0.3", 0.0},    {"-0.5", NAN},
                              {"-0.6", NAN},      {"180.3", 180.0}, {"180.5", NAN}};
    for (const SnapCase& c : cases) {
        g_deliveries.clear();
        messages.shown.clear();
        // The radius 1111 marks the edited row. Sorting can move it, as 180 goes behind 100, so
        // the stored angle is looked up by radius and not by position.
        Show({Row(50, 1111), Row(100, 1000)});
        Type(0, 1, c.typed);
        Ok();
        if (std::isnan(c.stored)) {
            ASSERT_EQ(messages.shown.size(), 1u) << c.typed;
            EXPECT_EQ(messages.shown[0].text, "msg_defined_angle_out_of_range") << c.typed;
            EXPECT_EQ(messages.shown[0].buttons, QMessageBox::Cancel) << c.typed;
            EXPECT_TRUE(g_deliveries.empty()) << c.typed;
            // A refused table stays open. The close adds a cancel delivery, which the clear at the
            // top of the loop removes before the next case.
            EXPECT_EQ(closeTableDialog(), 0);
            continue;
        }
        EXPECT_TRUE(messages.shown.empty()) << c.typed;
        ASSERT_EQ(g_deliveries.size(), 1u) << c.typed;
        EXPECT_EQ(g_deliveries[0].accepted, 1);
        double stored = NAN;
        for (const TableRowRecord r : g_deliveries[0].rows)
            if (r.radius == 1111) stored = r.angle;
        EXPECT_NEAR(stored, c.stored, 1e-9) << c.typed;
        EXPECT_EQ(uint8_t(g_deliveries[0].rows.at(0).flag), 0);
        EXPECT_FALSE(Form().isVisible());
    }
}

// The angles are written as the language in use writes numbers, in German with the decimal
// comma, whatever the machine's own locale; a typed angle may carry a comma or a point.
TEST_F(TableDialogTest, AnglesFollowTheLanguagesSeparatorAndATypedOneMayCarryEither) {
    // Set after SetUp has created the window, so the separator must follow the language at the
    // time of showing. The variable keeps the language until the test ends.
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    Show({Row(45.5, 1200), Row(90, 800)});
    EXPECT_EQ(Cell(0, 1), "45,50");
    EXPECT_EQ(Cell(0, 2), "90,00");
    EXPECT_EQ(closeTableDialog(), 0);
    // The third entry has blanks on both sides, which must not count as a format error.
    for (const char* typed : {"10,5", "10.5", " 10,5 "}) {
        SCOPED_TRACE(typed);
        g_deliveries.clear();
        messages.shown.clear();
        Show({Row(50, 1111), Row(100, 1000)});
        Type(0, 1, typed);
        Ok();
        EXPECT_TRUE(messages.shown.empty());
        ASSERT_EQ(g_deliveries.size(), 1u);
        EXPECT_NEAR(double(g_deliveries[0].rows.at(0).angle), 10.5, 1e-9);
    }
}

TEST_F(TableDialogTest, AnglesWithinOneStepAreRefusedAtTheLaterRowAndRowsAreSorted) {
    Show({Row(30, 500), Row(100, 600)});
    // 10.4 is delivered as 10.5, a full step from 10.0, so both rows pass and are then sorted.
    Type(0, 1, "10.4");
    Type(0, 2, "10.0");
    Ok();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(DeliveredAngles(), (std::vector<double>{10.0, 10.5}));
    // The radius 600 was entered in the second row: sorting moves whole rows, not just the angles.
    EXPECT_EQ(uint16_t(g_deliveries[0].rows[0].radius), 600);

    g_deliveries.clear();
    Show({Row(30, 500), Row(100, 600)});
    Type(0, 1, "10.0");
    // The same two values in the other order: 10.4 lies only 0.4 from the 10.0 above it, less than
    // the step, and the row typed last is the one refused.
    Type(0, 2, "10.4");
    Ok();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "msg_defined_angle_twice");
    EXPECT_EQ(Form().CurrentRow(), 2);
    EXPECT_TRUE(g_deliveries.empty());
}

// A step of 0 turns off both the raster and the minimum distance. 10.3 would become 10.5 with the
// fixture's step; here it must come back exactly, hence the comparison without tolerance.
TEST(TableDialogNoStepTest, WithoutAStepNoAngleSnapsAndEqualAnglesPass) {
    g_deliveries.clear();
    ASSERT_EQ(initTableDialogDLL(Record, 0, 180, 0), 0);
    TableRowRecord rows[] = {Row(30, 500), Row(100, 600)};
    ASSERT_EQ(callTableDialog(rows, 2), 0);
    TTableDialog& f = *TopLevels<TTableDialog>().at(0);
    // setCurrentCell counts rows from 0 and SetCellText from 1, so both lines mean the first data
    // row.
    f.distance_grid_->setCurrentCell(0, 0);
    f.SetCellText(0, 1, "10.3");
    f.distance_grid_->setCurrentCell(1, 0);
    f.SetCellText(0, 2, "10.3");
    QTest::mouseClick(f.ok_button_, Qt::LeftButton);
    ASSERT_EQ(g_deliveries.size(), 1u);
    EXPECT_EQ(double(g_deliveries[0].rows.at(0).angle), 10.3);
    EXPECT_EQ(double(g_deliveries[0].rows.at(1).angle), 10.3);
    EXPECT_EQ(doneTableDialogDLL(), 0);
}

struct CartesianCase {
    const char* x;
    const char* y;
    uint16_t radius;
    double angle;  // NAN: out of range
};

TEST_F(TableDialogTest, CartesianEntriesBecomePolarRowsAndShowAgainAsTyped) {
    // The form uses x = -r cos(angle) and y = r sin(angle). For 1000 and 1000 the radius 1414.2 is
    // rounded up to 1415 at 135 degrees. 70000 is held at 65000, and a negative y on the axis
    // points below the range.
    const CartesianCase cases[] = {
        {"1000", "1000", 1415, 135.0}, {"70000", "0", 65000, 180.0}, {"0", "-1000", 0, NAN}};
    for (const CartesianCase& c : cases) {
        g_deliveries.clear();
        messages.shown.clear();
        Show({Row(20, 1000), Row(100, 1000)});
        QTest::mouseClick(Form().radio_kart_, Qt::LeftButton);
        ASSERT_TRUE(Form().radio_kart_->isChecked());
        EXPECT_EQ(Form().distance_grid_->horizontalHeaderItem(1)->text(), "table_headline_y_value");
        // Row 2 holds 100 degrees and radius 1000: x is 173.6 and is shown cut off as 173.
        EXPECT_EQ(Cell(0, 2), QString::number(int(std::trunc(-1000 * std::cos(100 * M_PI / 180)))));
        Type(0, 1, c.x);
        Type(1, 1, c.y);
        Form().distance_grid_->setCurrentCell(1, 0);  // leave the row: the table is checked
        if (std::isnan(c.angle)) {
            ASSERT_EQ(messages.shown.size(), 1u) << c.x;
            EXPECT_EQ(messages.shown[0].text, "msg_defined_angle_out_of_range");
            EXPECT_EQ(closeTableDialog(), 0);
            QTest::mouseClick(Form().radio_polar_, Qt::LeftButton);
            continue;
        }
        EXPECT_TRUE(messages.shown.empty()) << c.x;
        if (c.radius == 1415) {
            // From the rounded radius, 1415 at 135 degrees gives 1000.56 for x and y; cutting off
            // the decimals brings back the typed 1000.
            EXPECT_EQ(Cell(0, 2), "1000");  // sorted: 100 degrees comes first
            EXPECT_EQ(Cell(1, 2), "1000");
        }
        Ok();
        ASSERT_EQ(g_deliveries.size(), 1u) << c.x;
        // The edited row is last in both accepted cases, since 135 and 180 lie above the other
        // row's 100 degrees.
        const TableRowRecord last = g_deliveries[0].rows.back();
        EXPECT_EQ(uint16_t(last.radius), c.radius) << c.x;
        EXPECT_NEAR(double(last.angle), c.angle, 1e-9) << c.x;
        // The window is kept between cases, so the choice of form is put back for the next one.
        QTest::mouseClick(Form().radio_polar_, Qt::LeftButton);
    }
}

TEST_F(TableDialogTest, FormatErrorsRestoreTheCellWithOkOnLeavingTheRowAndCancelWithinIt) {
    Show({Row(20, 1000), Row(100, 1000)});
    Form().distance_grid_->setCurrentCell(0, 1);
    Form().SetCellText(1, 1, "abc");
    // The refusal undoes the move as well as the text: the current row must still be 1 afterwards.
    Form().distance_grid_->setCurrentCell(1, 1);  // another row
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "msg_wrong_format");
    EXPECT_EQ(messages.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages.shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(Cell(1, 1), "1000");
    EXPECT_EQ(Form().CurrentRow(), 1);

    // Needs no new selection, because the refused move left the current cell where it was.
    Form().SetCellText(1, 1, "x1");
    Form().distance_grid_->setCurrentCell(0, 0);  // the other column of the same row
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].buttons, QMessageBox::Cancel);
    EXPECT_EQ(Cell(1, 1), "1000");
    EXPECT_EQ(Form().distance_grid_->currentColumn(), 1);

    // A negative radius is no number of the polar form; one above the limit is held at it.
    Form().SetCellText(1, 1, "-5");
    Form().distance_grid_->setCurrentCell(1, 1);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text, "msg_wrong_format");
    // 70000 would not even fit the 16-bit radius; it is brought down to 65000 without a message,
    // unlike the negative value.
    Form().SetCellText(1, 1, "70000");
    Ok();
    ASSERT_EQ(g_deliveries.size(), 1u);
    EXPECT_EQ(uint16_t(g_deliveries[0].rows.at(0).radius), 65000);
}

TEST_F(TableDialogTest, AddInsertsBelowTheCurrentRowAndTheLastRowCannotBeDeleted) {
    Show({Row(20, 100), Row(40, 200), Row(60, 300)});
    // Row index 2 is the third data row, so the new empty row becomes row 4 and the count with the
    // headings rises from 4 to 5.
    Form().distance_grid_->setCurrentCell(2, 0);
    QTest::mouseClick(Form().add_distance_button_, Qt::LeftButton);
    EXPECT_EQ(Form().GridRowCount(), 5);
    EXPECT_EQ(Form().CurrentRow(), 4);
    EXPECT_EQ(Cell(0, 4), "");
    EXPECT_EQ(Cell(0, 3), "60.00");
    // Adding made the empty row current, so this removes that one and leaves the three original
    // rows.
    QTest::mouseClick(Form().delete_distance_button_, Qt::LeftButton);
    EXPECT_EQ(Form().GridRowCount(), 4);
    EXPECT_EQ(Form().Rows().size(), 3u);

    Show({Row(20, 100)});
    // With a single row left the button does nothing and shows no message.
    QTest::mouseClick(Form().delete_distance_button_, Qt::LeftButton);
    EXPECT_EQ(Form().GridRowCount(), 2);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TableDialogTest, CloseAfterOkRepeatsTheCallbackAndEscapeClosesAsCancel) {
    Show({Row(20, 100), Row(40, 200)});
    Ok();
    ASSERT_EQ(g_deliveries.size(), 1u);
    // OK has already hidden the table and delivered its rows. The close answers 1 and sends the
    // same rows once more.
    EXPECT_EQ(closeTableDialog(), 1);
    ASSERT_EQ(g_deliveries.size(), 2u);
    EXPECT_EQ(g_deliveries[1].accepted, 1);
    ASSERT_EQ(g_deliveries[1].rows.size(), 2u);
    EXPECT_EQ(uint16_t(g_deliveries[1].rows[1].radius), 200);

    // Showing the table again drops the earlier confirmation; otherwise the Escape below would
    // report 1.
    Show({Row(20, 100), Row(40, 200)});
    // The key goes to the grid, which has to let it through to the window. The delivery follows
    // without a call of closeTableDialog.
    QTest::keyClick(Form().distance_grid_, Qt::Key_Escape);
    EXPECT_FALSE(Form().isVisible());
    ASSERT_EQ(g_deliveries.size(), 3u);
    EXPECT_EQ(g_deliveries[2].accepted, 0);
    EXPECT_TRUE(g_deliveries[2].nullRows);
}

}  // namespace

// A picture of the table for a look by eye, into the folder VQ4_SCREENSHOT_DIR names (not a test:
// suites named ...Pictures are left out of the test run).
TEST(TableDialogPictures, PolarAndCartesianForms) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    // Skips before the init, so no window is left behind.
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    ASSERT_EQ(initTableDialogDLL(Record, -5.04, 185.04, 0.36), 0);
    std::vector<TableRowRecord> rows;
    // The rows are 6.12 degrees apart, 17 steps of 0.36, so each lies on the raster. The last is
    // at 172.44, inside the range.
    for (int i = 0; i < 30; ++i) rows.push_back(Row(-5.04 + i * 6.12, uint16_t(1500 + 40 * i)));
    ASSERT_EQ(callTableDialog(rows.data(), uint32_t(rows.size())), 0);
    TTableDialog& f = *TopLevels<TTableDialog>().at(0);
    QApplication::processEvents();  // layout done before the picture
    f.grab().save(QString::fromLocal8Bit(dir) + "/distance_table_polar.png");
    QTest::mouseClick(f.radio_kart_, Qt::LeftButton);
    QApplication::processEvents();  // layout done before the picture
    f.grab().save(QString::fromLocal8Bit(dir) + "/distance_table_cartesian.png");
    EXPECT_EQ(doneTableDialogDLL(), 0);
}
