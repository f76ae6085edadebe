#pragma once

#include <QFrame>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/system/vcldialogbase.h"

class VqDgnDiagnosisViewer;

// The diagnosis values of the scanner as a two-column list (name, value), with reload, save,
// print and, for the maker's levels, the diagnosis actions.
class TDiagnosisDialog : public VclDialogBase {
    Q_OBJECT
  public:
    using Row = std::pair<std::string, std::string>;  // name, value (code page 1252)

    TDiagnosisDialog(QWidget* owner, VqDgnDiagnosisViewer* viewer);
    ~TDiagnosisDialog() override;

    // The list's rows; replaced as a whole.
    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& GetRows() const { return rows_; }

    QFrame* list_panel_;
    QTreeWidget* list_view_;
    QPushButton* ok_button_;
    QPushButton* action_button_;
    QPushButton* reload_button_;
    QPushButton* save_button_;
    QPushButton* print_button_;

    void ok_button_Click();
    void reload_button_Click();
    void save_button_Click();
    void print_button_Click();
    void action_button_Click();

    VqDgnDiagnosisViewer* viewer_;

  public slots:
    // Closing empties the list.
    void done(int result) override;

  protected:
    void EscapePressed() override { ok_button_Click(); }

  private:
    std::vector<Row> rows_;
};
