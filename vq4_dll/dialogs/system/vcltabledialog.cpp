/*
 * Edits a table of distances by angle in a two-column grid, shown as angle and radius or as x and
 * y. The stored rows stay in polar form and fill the cells; typed text counts only once a table
 * check has read all cells back, snapped and compared the angles, sorted the rows and stored them.
 * Moves of the current cell and of the focus run that check, which may refuse the move. Grid rows
 * count from 1 here, with 0 for the header or for no row, while Qt's count from 0. Closing reports
 * the outcome through the callback.
 */
#include "dialogs/system/vcltabledialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_thread.h"

namespace {

const char* const kSection = "DISTANCE_TABLE_DIALOG";

// A cell that does not hold a number of the kind its column needs.
class CellFormatError : public std::runtime_error {
  public:
    CellFormatError() : std::runtime_error("cell is not a number") {}
};

// Whole numbers, blanks around them allowed.
bool toInteger(const QString& text, int32_t& value) {
    bool ok = false;
    // toInt also fails on "12.5", on an empty cell and on a number beyond int; value then keeps
    // what it had.
    const int v = text.trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

// Decimal numbers with a comma or a point, whatever the language or the machine writes.
bool toReal(const QString& text, double& value) {
    double v = 0.0;
    // Infinity and NaN are refused because the range tests and the sort in CheckTable need finite
    // angles.
    if (!mscReadDecimal(vclToCp1252(text), v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// The radius of the polar form: a negative one is no distance.
bool toRadius(const QString& text, uint16_t& radius) {
    int32_t v = 0;
    if (!toInteger(text, v) || v < 0) return false;
    // Too large a radius is cut to kMaxRadius, not refused. The comparison runs in 32 bits before
    // the narrowing, so a large number cannot wrap to a small one.
    radius = uint16_t(std::min<int32_t>(v, TTableDialog::kMaxRadius));
    return true;
}

// A control of the form with its name and place.
template <class W>
W* Place(W* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// The one lock of the window's callbacks, created at its first use.
MscLockable& CallbackLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("TableDialog");
    return lock;
}

}  // namespace

// Thrown in place of std::bad_alloc when the memory for a set of rows cannot be had.
TTableDialog::EX_ObjectNotCreated::EX_ObjectNotCreated()
    : EX_Base("TTableDialog::EX_ObjectNotCreated") {
    GetStream() << "Object not created.";
}

// The angles are in degrees. minAngle is also the origin of the raster: CheckTable moves typed
// angles to minAngle plus a whole number of angleSteps.
TTableDialog::TTableDialog(QWidget* owner, double minAngle, double maxAngle, double angleStep,
                           CloseCallback closeCallback)
    : VclDialogBase(owner, "src\\vcltabledialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      close_callback_(std::move(closeCallback)),
      min_angle_(minAngle),
      max_angle_(maxAngle),
      angle_step_(angleStep) {
    setObjectName("TableDialog");
    setFixedSize(501, 529);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(8, 8, 485, 513);

    distance_grid_ = new QTableWidget(0, 2, Panel1);
    distance_grid_->setObjectName("distance_grid_");
    distance_grid_->setGeometry(8, 8, 262, 449);
    distance_grid_->verticalHeader()->hide();
    distance_grid_->horizontalHeader()->setDefaultSectionSize(100);
    distance_grid_->horizontalHeader()->setStretchLastSection(true);
    distance_grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    distance_grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    distance_grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    distance_grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);

    radio_group_ = Place(new QGroupBox(Panel1), "radio_group_", {282, 8, 193, 84});
    radio_kart_ = Place(new QRadioButton(radio_group_), "radio_kart_", {12, 24, 170, 22});
    radio_polar_ = Place(new QRadioButton(radio_group_), "radio_polar_", {12, 52, 170, 22});
    radio_kart_->setChecked(true);
    add_distance_button_ =
        Place(new QPushButton(Panel1), "add_distance_button_", {282, 104, 193, 28});
    delete_distance_button_ =
        Place(new QPushButton(Panel1), "delete_distance_button_", {282, 140, 193, 28});
    ok_button_ = Place(new QPushButton(Panel1), "ok_button_", {8, 473, 109, 28});
    cancel_button_ = Place(new QPushButton(Panel1), "cancel_button_", {366, 473, 109, 28});

    setTabOrder(distance_grid_, add_distance_button_);
    setTabOrder(add_distance_button_, delete_distance_button_);
    setTabOrder(delete_distance_button_, ok_button_);
    setTabOrder(ok_button_, cancel_button_);
    setTabOrder(cancel_button_, radio_kart_);
    setTabOrder(radio_kart_, radio_polar_);

    setWindowTitle(vclLangHeadline(kSection));
    radio_group_->setTitle(vclLangText(kSection, "radio_group"));
    radio_kart_->setText(vclLangText(kSection, "radio_karth"));
    radio_polar_->setText(vclLangText(kSection, "radio_polar"));
    cancel_button_->setText(ButtonText("cancel"));
    ok_button_->setText(ButtonText("ok"));
    add_distance_button_->setText(ButtonText("add"));
    delete_distance_button_->setText(ButtonText("delete"));

    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
    connect(add_distance_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { add_distance_button_Click(); }); });
    connect(delete_distance_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { delete_distance_button_Click(); }); });
    // Both radio buttons emit toggled at a change, and only the one switched on may act. The
    // setChecked at the end of the constructor sets the headers and the first rows through this
    // connection, so it has to be made before.
    connect(radio_polar_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Handle([this] { radio_polar_Click(); });
    });
    connect(radio_kart_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Handle([this] { radio_kart_Click(); });
    });
    connect(distance_grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int previousRow, int previousColumn) {
                Handle([&] { onCurrentCellChanged(row, column, previousRow, previousColumn); });
            });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { Handle([&] { onFocusChanged(old, now); }); });

    // The polar form is the one the window starts with.
    radio_polar_->setChecked(true);
}

// The widgets die after this part of the window: the focus moving among them then must not
// reach a window already half gone.
TTableDialog::~TTableDialog() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// ---- grid access ---------------------------------------------------------------------------

int TTableDialog::CurrentRow() const {
    // Qt gives -1 when no cell is current; that becomes 0, which the handlers test for.
    return distance_grid_->currentRow() + 1;
}

// The column comes first, the reverse of Qt's item(). A cell that never got an item reads as empty
// text, which fails the number checks like a blank one.
QString TTableDialog::CellText(int column, int row) const {
    if (row == 0) {
        const QTableWidgetItem* h = distance_grid_->horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* item = distance_grid_->item(row - 1, column);
    return item ? item->text() : QString();
}

// Rows made by setRowCount or insertRow have no items yet, so the first write creates one, which
// the grid then owns. The header row is left to SetHeaders.
void TTableDialog::SetCellText(int column, int row, const QString& text) {
    if (row < 1) return;
    if (QTableWidgetItem* item = distance_grid_->item(row - 1, column))
        item->setText(text);
    else
        distance_grid_->setItem(row - 1, column, new QTableWidgetItem(text));
}

// Unlike SelectQuietly, this lets currentCellChanged run the cell check.
void TTableDialog::SelectCell(int column, int row) {
    distance_grid_->setCurrentCell(row - 1, column);
}

void TTableDialog::SelectQuietly(int column, int row) {
    // A plain flag, not a counter: SelectQuietly and SetGridRows both end by clearing it, so
    // calling them inside another suppressed stretch would switch the checks on again too early.
    suppress_cell_check_ = 1;
    distance_grid_->setCurrentCell(row - 1, column);
    suppress_cell_check_ = 0;
}

// gridRows includes the header, so 2 means one data row. Removing rows can move the current cell,
// which must not start a check while the grid is being rebuilt.
void TTableDialog::SetGridRows(int gridRows) {
    suppress_cell_check_ = 1;
    distance_grid_->setRowCount(std::max(gridRows - 1, 0));
    suppress_cell_check_ = 0;
}

void TTableDialog::SetHeaders() {
    const char* c0 = polar_ ? "table_headline_angle_value" : "table_headline_x_value";
    const char* c1 = polar_ ? "table_headline_radius_value" : "table_headline_y_value";
    distance_grid_->setHorizontalHeaderLabels(
        {vclLangText(kSection, c0), vclLangText(kSection, c1)});
}

void TTableDialog::Message(QMessageBox::Icon icon, QMessageBox::StandardButton button,
                           const char* id) {
    QMessageBox box(icon, windowTitle(), vclLangText(kSection, id), button, this);
    box.setObjectName("table_message");
    vclFitCaption(box);
    box.exec();
}

// ---- rows ---------------------------------------------------------------------------------

void TTableDialog::PolarToCartesian(const TableRow& row, int32_t& x, int32_t& y, uint8_t& flag) {
    // Angle 0 points along negative x and 90 along positive y: radius 100 at 0 degrees gives
    // (-100, 0), at 90 degrees (0, 100). Fractions are cut towards zero.
    const double b = M_PI - row.angle * M_PI / 180.0;
    x = int32_t(std::trunc(row.radius * std::cos(b)));
    y = int32_t(std::trunc(row.radius * std::sin(b)));
    flag = row.flag;
}

void TTableDialog::CartesianToPolar(int32_t x, int32_t y, TableRow& row) {
    const double r = std::sqrt(double(x) * x + double(y) * y);
    // Rounded up, so (1, 1) with a length of 1.41 gets radius 2, and limited to what the row may
    // hold.
    row.radius = r > kMaxRadius ? kMaxRadius : uint16_t(std::ceil(r));
    double a = 0.0;
    // The inverse of the mirrored angle above, split by the sign of x because atan covers only
    // half a turn: (100, 0) gives 180 degrees, (-100, 0) gives 0. Results lie between -90 and 270
    // degrees; x of 0 is handled apart to avoid the division.
    if (x > 0)
        a = M_PI - std::atan(double(y) / x);
    else if (x < 0)
        a = -std::atan(double(y) / x);
    else
        a = y > 0 ? M_PI / 2 : (y < 0 ? -M_PI / 2 : 0.0);
    row.angle = a * 180.0 / M_PI;
    row.flag = 0;
}

// The rows are copied before rows_ is touched, so a failed allocation leaves the old table whole,
// and the caller keeps its own array.
void TTableDialog::SetDistances(const TableRow* rows, uint32_t count) {
    std::vector<TableRow> copy;
    try {
        copy.assign(rows, rows + count);
    } catch (const std::bad_alloc&) {
        throw EX_ObjectNotCreated();
    }
    rows_ = std::move(copy);
    FillGrid();
}

void TTableDialog::FillGrid() {
    try {
        if (rows_.empty()) {
            // An empty table still shows one blank row, so that there is a cell to type into.
            SetGridRows(2);
            SetCellText(0, 1, QString());
            SetCellText(1, 1, QString());
            return;
        }
        SetGridRows(int(rows_.size()) + 1);
        for (size_t i = 0; i < rows_.size(); ++i) {
            const int row = int(i) + 1;
            if (polar_) {
                // Only two decimals reach the cell, and CheckTable reads the cell, not rows_: an
                // angle of 10.126 becomes 10.13 with the next check that passes.
                SetCellText(0, row,
                            QString::fromStdString(mscShownNumber(
                                QString::number(rows_[i].angle, 'f', 2).toStdString())));
                SetCellText(1, row, QString::number(rows_[i].radius));
            } else {
                int32_t x = 0, y = 0;
                uint8_t flag = 0;
                PolarToCartesian(rows_[i], x, y, flag);
                SetCellText(0, row, QString::number(x));
                SetCellText(1, row, QString::number(y));
            }
        }
    } catch (...) {
        Message(QMessageBox::Critical, QMessageBox::Ok, "msg_error_write_distance_values");
        // Close runs the callback, so the refusal has to be set first.
        accepted_ = 0;
        Close();
    }
}

// ---- checks -------------------------------------------------------------------------------

bool TTableDialog::CheckAndRemember(int column, int row) {
    try {
        // On a refusal the remembered cell stays as it was, so the next move checks the same cell
        // again. Row 0 as the target means leaving the grid and ends the editing.
        if (!CheckEditedCell(column, row)) return false;
        edit_row_ = row;
        edit_col_ = column;
        // Read only after the check, which may have sorted and refilled the grid, so this is the
        // text now standing in the target cell.
        saved_cell_text_ = row == 0 ? QString() : CellText(column, row);
        return true;
    } catch (...) {
        // A CellFormatError for some other row of the table ends here too, and closes the window
        // as not accepted.
        Message(QMessageBox::Critical, QMessageBox::Ok, "msg_error_check_distance_values");
        accepted_ = 0;
        Close();
        return false;
    }
}

bool TTableDialog::CheckEditedCell(int column, int row) {
    // No cell is being edited, so there is nothing to check and the table is not read again.
    if (edit_row_ == 0) return true;
    const auto converts = [this](int col) {
        const QString text = CellText(col, edit_row_);
        double real = 0;
        int32_t whole = 0;
        uint16_t radius = 0;
        if (!polar_) return toInteger(text, whole);
        return col == 0 ? toReal(text, real) : toRadius(text, radius);
    };
    // The edited cell gets its text back and the operator is put into the failing cell.
    const auto refuse = [this](QMessageBox::StandardButton button, int failedColumn) {
        Message(QMessageBox::Warning, button, "msg_wrong_format");
        suppress_cell_check_ = 1;
        SetCellText(edit_col_, edit_row_, saved_cell_text_);
        suppress_cell_check_ = 0;
        SelectQuietly(failedColumn, edit_row_);
        return false;
    };
    // Leaving the row asks for both of its cells and then the whole table. Within the row only the
    // cell being left must convert, so a new row can be filled one cell after the other.
    if (row != edit_row_) {
        if (!converts(0)) return refuse(QMessageBox::Ok, 0);
        if (!converts(1)) return refuse(QMessageBox::Ok, 1);
        return CheckTable();
    }
    if (column == edit_col_) return true;
    if (!converts(edit_col_)) return refuse(QMessageBox::Cancel, edit_col_);
    return true;
}

// Reads the whole grid into a fresh set of rows and stores it only if every row passes. Returns
// false after telling the operator about an angle; throws CellFormatError when a cell holds no
// fitting number.
bool TTableDialog::CheckTable() {
    const int n = GridRowCount() - 1;
    std::vector<TableRow> rows;
    try {
        rows.resize(size_t(std::max(n, 0)));
    } catch (const std::bad_alloc&) {
        throw EX_ObjectNotCreated();
    }
    for (int r = 1; r <= n; ++r) {
        TableRow& row = rows[size_t(r) - 1];
        if (!polar_) {
            int32_t x = 0, y = 0;
            if (!toInteger(CellText(0, r), x) || !toInteger(CellText(1, r), y))
                throw CellFormatError();
            // rows_ is polar whichever form is shown, so x and y are converted before the angle
            // checks below.
            CartesianToPolar(x, y, row);
        } else {
            if (!toReal(CellText(0, r), row.angle) || !toRadius(CellText(1, r), row.radius))
                throw CellFormatError();
            row.flag = 0;
        }
    }
    for (int j = 0; j < n; ++j) {
        double a = rows[size_t(j)].angle;
        // Just outside the range by less than a step counts as its end.
        if (a < min_angle_ && a > min_angle_ - angle_step_) a = min_angle_;
        if (a > max_angle_ && a < max_angle_ + angle_step_) a = max_angle_;
        // A step of zero has no raster, and fmod by zero would give NaN.
        if (angle_step_ > 0) {
            // Hundredths of a degree past the raster point below; less than one stays.
            const double d = a - min_angle_;
            const int m = int(std::floor(std::fmod(d, angle_step_) * 100.0));
            if (m != 0) {
                // Half a step, in hundredths, decides the direction. With a minimum of 0 and a
                // step of 1, 10.25 gives m = 25, below 50, and goes to 10; 10.75 gives 75 and goes
                // to 11.
                const double k = m < angle_step_ * 50.0 ? std::floor(d / angle_step_)
                                                        : std::ceil(d / angle_step_);
                a = min_angle_ + k * angle_step_;
            }
        }
        rows[size_t(j)].angle = a;
        // Tested after the snapping, so the value judged is the one that would be stored. The rows
        // are still in grid order here, which makes j + 1 the row to select.
        if (a < min_angle_ || a > max_angle_) {
            Message(QMessageBox::Warning, QMessageBox::Cancel, "msg_defined_angle_out_of_range");
            SelectQuietly(0, j + 1);
            return false;
        }
        for (int k = 0; k < n; ++k) {
            if (k == j) continue;
            const double other = rows[size_t(k)].angle;
            // The window is half open: with a step of 1 and a at 10, another row at 10 or 10.5 is
            // refused and one at 11 is not. Rows above j are already snapped, those below still
            // hold their typed angle.
            if (a <= other && other < a + angle_step_) {
                Message(QMessageBox::Warning, QMessageBox::Cancel, "msg_defined_angle_twice");
                SelectQuietly(0, k + 1);
                return false;
            }
        }
    }
    // Sorting has to wait until here, since the messages above find the grid row from the index.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TableRow& a, const TableRow& b) { return a.angle < b.angle; });
    SetDistances(rows.data(), uint32_t(rows.size()));
    return true;
}

// ---- handlers -----------------------------------------------------------------------------

void TTableDialog::showEvent(QShowEvent* event) {
    VclDialogBase::showEvent(event);
    Handle([this] { FormActivate(); });
}

void TTableDialog::closeEvent(QCloseEvent* event) {
    // accepted_ is normally still 0 from FormActivate, so the close box counts as a cancel.
    Handle([this] { FormClose(); });
    event->accept();
}

void TTableDialog::Close() {
    // hide() sends no close event, so closeEvent does not run the callback a second time.
    FormClose();
    hide();
}

// Each showing starts from rows_ again: the outcome is reset and cell text left over from before
// is overwritten.
void TTableDialog::FormActivate() {
    accepted_ = 0;
    saved_cell_text_.clear();
    edit_row_ = edit_col_ = 0;
    FillGrid();
    // Only the column moves: no cell is being edited until the operator enters the grid.
    SelectQuietly(0, std::max(CurrentRow(), 1));
}

void TTableDialog::FormClose() {
    if (!close_callback_) return;
    // The lock is shared by all windows of this class, so their callbacks run one at a time. It is
    // released before an exception goes on, or the next close would wait for it.
    MscLockable& lock = CallbackLock();
    lock.Lock(0);
    try {
        // The callback gets a pointer into rows_ itself, good only until the table next changes;
        // without acceptance it gets null and 0.
        if (accepted_)
            close_callback_(accepted_, rows_.empty() ? nullptr : rows_.data(),
                            uint32_t(rows_.size()));
        else
            close_callback_(accepted_, nullptr, 0);
    } catch (...) {
        lock.Unlock();
        throw;
    }
    lock.Unlock();
}

void TTableDialog::cancel_button_Click() {
    accepted_ = 0;
    Close();
}

void TTableDialog::ok_button_Click() {
    // Counts as leaving the grid, so a row still being edited is checked and stored before rows_
    // is counted.
    if (!CheckAndRemember(0, 0)) return;
    if (rows_.size() >= 2) {
        accepted_ = 1;
        Close();
        return;
    }
    Message(QMessageBox::Critical, QMessageBox::Ok, "msg_too_few_distance_values");
}

void TTableDialog::add_distance_button_Click() {
    if (!CheckAndRemember(0, 0)) return;
    edit_row_ = edit_col_ = 0;
    saved_cell_text_.clear();
    if (CurrentRow() < 1) SelectCell(0, 1);
    // The new row goes right below the current one: from row 3, p is 4 and Qt's index is 3.
    const int p = CurrentRow() + 1;
    suppress_cell_check_ = 1;
    distance_grid_->insertRow(p - 1);
    suppress_cell_check_ = 0;
    // Selected quietly with no cell remembered, so the blank row is not checked before the
    // operator enters the grid.
    SelectQuietly(0, p);
    SetCellText(0, p, QString());
    SetCellText(1, p, QString());
}

void TTableDialog::delete_distance_button_Click() {
    // The row being edited may go without a check.
    if (CurrentRow() != edit_row_ && !CheckAndRemember(0, 0)) return;
    // Forgotten before the removal, because the remembered number would afterwards point at
    // another row.
    edit_row_ = edit_col_ = 0;
    saved_cell_text_.clear();
    const int r = CurrentRow();
    // The count includes the header, so the last data row cannot be deleted.
    if (r < 1 || GridRowCount() <= 2) return;
    suppress_cell_check_ = 1;
    distance_grid_->removeRow(r - 1);
    suppress_cell_check_ = 0;
    // The row that moved up takes the selection. Deleting row 3 of 3 leaves a count of 3 with the
    // header, so row 2 is chosen.
    SelectCell(0, r < GridRowCount() ? r : GridRowCount() - 1);
    try {
        // The remaining rows are checked and stored at once. A cell among them that is not a
        // number yet raises no message and does not undo the deletion.
        CheckTable();
    } catch (const CellFormatError&) {
    }
}

void TTableDialog::distance_grid_Enter() {
    if (CurrentRow() == 0) return;
    // Entering only remembers the cell and its text, which is what a later refusal puts back.
    edit_row_ = CurrentRow();
    edit_col_ = std::max(distance_grid_->currentColumn(), 0);
    saved_cell_text_ = CellText(edit_col_, edit_row_);
}

void TTableDialog::distance_grid_Exit() {
    CheckAndRemember(0, 0);
}

bool TTableDialog::distance_grid_SelectCell(int column, int row) {
    if (suppress_cell_check_) return true;
    const bool checked = CheckAndRemember(column, row);
    // Row 0 is refused as a target even when the check passed.
    return row != 0 && checked;
}

void TTableDialog::radio_polar_Click() {
    if (!radio_polar_->isChecked()) return;
    polar_ = 1;
    SetHeaders();
    // Refills from rows_, not from the cells, so text that has not passed CheckTable is lost at a
    // change of form.
    FillGrid();
}

void TTableDialog::radio_kart_Click() {
    if (!radio_kart_->isChecked()) return;
    polar_ = 0;
    SetHeaders();
    FillGrid();
}

void TTableDialog::onCurrentCellChanged(int row, int column, int previousRow, int previousColumn) {
    // A negative row means that no cell is current any more, so there is no target to check.
    if (suppress_cell_check_ || row < 0) return;
    if (distance_grid_SelectCell(column, row + 1)) return;
    // Refused: back to where the operator was, unless the check has put him elsewhere.
    if (distance_grid_->currentRow() == row && distance_grid_->currentColumn() == column &&
        previousRow >= 0)
        SelectQuietly(previousColumn, previousRow + 1);
}

bool TTableDialog::InGrid(QWidget* w) const {
    // A cell's open editor is a child of the grid, so moving between it and the grid is no
    // leaving.
    return w && (w == distance_grid_ || distance_grid_->isAncestorOf(w));
}

// Only moves of the focus inside the window count: a message box or another window taking
// the focus neither enters nor leaves the grid.
void TTableDialog::onFocusChanged(QWidget* old, QWidget* now) {
    if (!isVisible() || !old || !now || !isAncestorOf(old) || !isAncestorOf(now)) return;
    if (InGrid(now) && !InGrid(old)) distance_grid_Enter();
    if (InGrid(old) && !InGrid(now)) distance_grid_Exit();
    // Checks and stores the cells while polar_ still tells how to read them, before the button
    // changes the form.
    if (now == radio_kart_ || now == radio_polar_) CheckAndRemember(0, 0);
}
