#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/vq_cfg_config_layout.h"
#include "dialogs/system/vcldialogbase.h"
#include "dialogs/system/vclrestinghint.h"
#include "foundation/ex_base.h"

class QPrinter;
class VqCfgConfigManager;
class VqCfgConfigViewer;

// The parameter tree: the groups of the configuration layout on the left, the parameters of
// the selected group with their values and change marks on the right, and a change box for one
// parameter at a time. Works on the manager's temporary data set; its owner decides after the
// dialog whether the changes stay. Also saves and prints the configuration report.
class TConfigDialog : public VclDialogBase {
    Q_OBJECT
  public:
    using Parameter = VqCfgConfigLayout::Parameter;

    // Tree images and the data role of items.
    enum TreeImage { kImageSelectedGroup = 0, kImageGroup = 1, kImageRoot = 2 };
    static constexpr int kParameterRole = Qt::UserRole + 1;

    // Throws EX_CannotCreateDialog when the set-up fails.
    TConfigDialog(QWidget* owner, VqCfgConfigManager* manager, VqCfgConfigViewer* viewer);
    ~TConfigDialog() override;

    uint8_t GetResult() const { return result_; }
    void ChangeParamReturn(int answer);
    void FormatParamReturn(int answer, const std::string& text);

    // The printer choice before printing; tests answer it with a PDF file.
    static std::function<bool(QPrinter&, QWidget* parent)> choosePrinter;

    // Controls.
    QFrame* panel_1_;
    QFrame* tree_panel_;
    QTreeWidget* tree_view_;
    QSplitter* splitter_;
    QFrame* list_panel_;
    QTreeWidget* list_view_;
    QGroupBox* group_change_param_;
    QLabel* param_name_label_;  // the parameter's name in full, wrapped over lines
    QLabel* label_edit_actual_;
    QLineEdit* edit_actual_;
    QLabel* actual_meaning_label_;  // what the current number means ("= 80 ms")
    QLabel* label_edit_change_;
    QLineEdit* edit_change_;
    QComboBox* box_change_;
    QLabel* change_meaning_label_;  // what the number typed means, as it is typed
    QLabel* range_label_;           // the allowed values of a number
    QLabel* unit_label_;            // what one step is worth, and a value of its own meaning
    QPushButton* set_param_button_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;
    QPushButton* print_button_;
    QPushButton* save_button_;
    QStatusBar* status_bar_;
    QLabel* hint_text_;
    QTimer* hint_timer_;
    QTreeWidgetItem* root_node_ = nullptr;

    // Handlers.
    void ok_button_Click();
    void cancel_button_Click();
    void tree_view_DblClick();
    void list_view_DblClick();
    void set_param_button_Click();
    void save_button_Click();
    // The print command; the viewer calls it directly in print-only mode.
    void print_button_Click();
    void hint_timer_Timer();

    void ShowParameterList(QTreeWidgetItem* node);
    void HideChangeBox();

    // The parameter of a list row or tree node (null for none).
    static const Parameter* ParameterOf(const QTreeWidgetItem* item);

    class EX_CannotCreateDialog : public EX_Base {
      public:
        EX_CannotCreateDialog();
    };
    class EX_CannotCreateObject : public EX_Base {
      public:
        EX_CannotCreateObject();
    };

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void Arrange();
    // Places the controls of the change box below the parameter's name, as high as it needs.
    void LayoutChangeBox();
    int ChangeBoxWidth() const;
    void FitTree();
    static void WithTips(QTreeWidgetItem* item);
    void SizeColumns();
    void FillTree();
    void AddGroupNode(QTreeWidgetItem* parent, const Parameter* parameter);
    void RequestParameterRow(QTreeWidgetItem* node, const Parameter* parameter);
    void SetTexts();
    void OpenChangeBox();
    // The value text of a parameter in the temporary data set (selections as their item's
    // label); false when it cannot be read.
    bool ReadValueText(const Parameter* parameter, std::string& text);
    std::string StatusMarks(const Parameter* parameter) const;
    // What the marks of the status column say, one line per mark; empty without a mark.
    QString StatusMeaning(const Parameter* parameter) const;
    std::string WriteSelectionLabel(const Parameter* parameter, const std::string& value) const;
    static std::string WriteSelectionItemLabel(const Parameter* item);
    std::string WriteSelectionValue(const Parameter* parameter, const std::string& label) const;
    // The new value text of the change box after the range checks; false: change nothing.
    bool NewValueText(const Parameter* parameter, std::string& text);
    void FocusSelectedRow();
    void Warn(const char* id);
    // A value of the temporary data set was set in this window (or by the assistant it opened).
    bool HasChanges() const;
    // "Allowed: 1 to 16" for a number, empty for other types.
    QString RangeText(const Parameter* parameter) const;
    // For a number that stands for a time or an angle: "= 10160 ms" for the value, empty when
    // it means nothing (another parameter, no number, outside the allowed values).
    QString MeaningText(const Parameter* parameter, const QString& value) const;
    // One step in its unit and a value with a meaning of its own, a line each.
    QString UnitText(const Parameter* parameter) const;
    // Shows a line of the change box, or takes it away when empty.
    static void ShowLine(QLabel* label, const QString& text);
    void ReportFailure();
    // Runs fn with the dialog lock held (recursive: the viewer may open the assistant, which
    // asks again on the same thread).
    template <class F>
    void WithLock(F&& fn);

    // The column of the buttons and the change box at its narrowest.
    static constexpr int kColumnWidth = 177;

    uint8_t result_ = 0;
    int change_box_width_ = kColumnWidth - 18;
    VqCfgConfigViewer* viewer_;
    VqCfgConfigManager* manager_;
    std::vector<const Parameter*> top_parameters_;
    int selected_index_ = 0;
    const Parameter* pending_parameter_ = nullptr;
    bool refresh_list_ = false;
    int couple_count_ = 4;
    bool dust_rod_object_available_ = false;
    int mouse_x_ = 0;
    int mouse_y_ = 0;
    bool mouse_over_list_ = false;
    bool closing_ = false;
    VclRestingHint* hint_ = nullptr;
};
