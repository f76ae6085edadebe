#pragma once

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "dialogs/system/vcldialogbase.h"
#include "foundation/ex_base.h"

// One point of the distance table: radius in mm at an angle in degrees, and a flag byte.
struct TableRow {
    uint16_t radius = 0;
    double angle = 0.0;
    uint8_t flag = 0;
};

// The distance table: one row per point of a contour, shown in polar form (angle, radius)
// or cartesian form (x, y). Rows are checked as the operator leaves them (number format,
// angle range with snapping to the raster, no two angles within one step) and kept sorted
// by angle; the close callback receives them when the window closes. Grid rows are counted
// as the operator sees them: row 0 is the header, data rows start at 1.
class TTableDialog : public VclDialogBase {
    Q_OBJECT
  public:
    using CloseCallback =
        std::function<void(uint8_t accepted, const TableRow* rows, uint32_t count)>;

    class EX_ObjectNotCreated : public EX_Base {
      public:
        EX_ObjectNotCreated();
    };

    static constexpr uint16_t kMaxRadius = 65000;

    TTableDialog(QWidget* owner, double minAngle, double maxAngle, double angleStep,
                 CloseCallback closeCallback);
    ~TTableDialog() override;

    void SetDistances(const TableRow* rows, uint32_t count);
    uint8_t IsAccepted() const { return accepted_; }
    const std::vector<TableRow>& Rows() const { return rows_; }
    bool IsPolar() const { return polar_ != 0; }
    // Closes the window as the close box does; the callback runs also when it is hidden.
    void Close();

    static void PolarToCartesian(const TableRow& row, int32_t& x, int32_t& y, uint8_t& flag);
    static void CartesianToPolar(int32_t x, int32_t y, TableRow& row);

    QFrame* Panel1;
    QTableWidget* distance_grid_;
    QGroupBox* radio_group_;
    QRadioButton* radio_kart_;
    QRadioButton* radio_polar_;
    QPushButton* add_distance_button_;
    QPushButton* delete_distance_button_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void FormActivate();
    void FormClose();
    void cancel_button_Click();
    void ok_button_Click();
    void add_distance_button_Click();
    void delete_distance_button_Click();
    void distance_grid_Enter();
    void distance_grid_Exit();
    bool distance_grid_SelectCell(int column, int row);
    void radio_polar_Click();
    void radio_kart_Click();

    void FillGrid();
    bool CheckAndRemember(int column, int row);
    bool CheckEditedCell(int column, int row);
    bool CheckTable();

    // Grid access in the operator's row numbering.
    int GridRowCount() const { return distance_grid_->rowCount() + 1; }
    int CurrentRow() const;
    QString CellText(int column, int row) const;
    void SetCellText(int column, int row, const QString& text);
    void SelectCell(int column, int row);  // as the operator would: through the checks

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetHeaders();
    void SetGridRows(int gridRows);
    void SelectQuietly(int column, int row);
    void Message(QMessageBox::Icon icon, QMessageBox::StandardButton button, const char* id);
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool InGrid(QWidget* w) const;

    CloseCallback close_callback_;
    uint8_t accepted_ = 0;
    QString saved_cell_text_;
    int32_t edit_row_ = 0;
    int32_t edit_col_ = 0;
    std::vector<TableRow> rows_;
    double min_angle_;
    double max_angle_;
    double angle_step_;
    uint8_t suppress_cell_check_ = 0;
    uint8_t polar_ = 1;
};
