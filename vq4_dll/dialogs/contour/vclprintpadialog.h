#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/system/vcldialogbase.h"

class QPainter;
class QPrinter;
class TVQ4Graph;
class VqCfgVq4ConfigManager;

// Preview of one protective field of the actual configuration on the graph control, with
// its reference-contour runs, and a one-page print of it with a header of device and field
// data. Field i is the contour "PA<i+1>" of the graph, run k of the shown field the
// polyline "RCS<k>".
class TPrintPADialog : public VclDialogBase {
    Q_OBJECT
  public:
    // Asks for the printer; false when the operator cancelled. Tests replace it.
    static std::function<bool(QPrinter&, QWidget* parent)> choosePrinter;

    TPrintPADialog(QWidget* owner, int32_t fieldIndex, VqCfgVq4ConfigManager* manager);
    ~TPrintPADialog() override;

    int32_t FieldCount() const { return field_count_; }
    int ShownField() const;
    static std::string FieldName(int field) { return "PA" + std::to_string(field + 1); }
    static std::string RunName(int run) { return "RCS" + std::to_string(run); }

    // Prints the page; on a failure the page is ended and "msg_error_print" shown.
    // True when the page went whole to the printer; a failure is told in a box.
    bool Print(QPrinter& printer);

    QToolBar* printpa_toolbar_;
    QComboBox* selected_pa_combobox_;
    QToolButton* zoom_out_toolbutton_;
    QToolButton* zoom_in_toolbutton_;
    QToolButton* zoom_all_toolbutton_;
    QToolButton* background_invers_button_;
    TVQ4Graph* vq4graph_;
    QPushButton* print_button_;
    QPushButton* cancel_button_;
    QFrame* fill_color_panel_;
    QLabel* fill_color_label_;
    QComboBox* fill_color_combobox_;
    QFrame* navigate_panel_;
    QPushButton* show_up_bitbtn_;
    QPushButton* show_down_bitbtn_;
    QPushButton* show_left_bitbtn_;
    QPushButton* show_right_bitbtn_;
    QPushButton* show_opt_bitbtn_;

    void FormShow();
    void selected_pa_combobox_Change();
    void fill_color_combobox_Change();
    void background_invers_button_Click();
    void print_button_Click();
    void cancel_button_Click();

  protected:
    // Escape closes the preview as Cancel does: nothing of it needs keeping.
    void EscapePressed() override { cancel_button_Click(); }
    void showEvent(QShowEvent* event) override;

  private:
    void LoadFields(int start);
    void ShowField(int field);
    void DrawReferenceRuns(int field);
    void PrintPage(QPainter& painter, const QImage& graph);
    std::string HeaderValue(const std::string& name);

    VqCfgVq4ConfigManager* manager_;
    int32_t field_count_ = 8;
};
