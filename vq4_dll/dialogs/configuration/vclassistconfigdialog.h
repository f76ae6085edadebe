#pragma once

// The configuration assistant: a wizard of eighteen pages over the temporary data set of the
// configuration manager (application and restart, minimum violations, dust reduction, start
// and switch definitions, name, outputs, alarm, baud rate and the vehicle pages of
// application 13). The viewer builds it, shows it modally and reads GetResult; it can also
// open it on one page (OpenOnPage).
//
// Controls whose parameter the current authority level may not change are disabled and never
// stored. Edits are checked when they are left and again before anything is stored, so a
// store never meets a value it cannot write.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/vq_cfg_config_layout.h"
#include "dialogs/configuration/vclmotioncontrol.h"
#include "dialogs/system/vcldialogbase.h"
#include "foundation/ex_base.h"

class VqCfgConfigManager;
class VqCfgConfigViewer;
class QWidget;

class TAssistConfigDialog : public VclDialogBase {
    Q_OBJECT
  public:
    class EX_CannotCreateDialog : public EX_Base {
      public:
        EX_CannotCreateDialog();
    };

    // Kinds of checked edits: the value itself, or a time in ms kept as 40 ms steps.
    enum class EditKind { Text, Plain, Step40 };

    TAssistConfigDialog(QWidget* owner, VqCfgConfigManager* manager, VqCfgConfigViewer* viewer);
    ~TAssistConfigDialog() override;

    uint8_t GetResult() const { return result_; }
    uint16_t GetApplicationCode() const;
    uint16_t GetSwitchWord(int row) const;
    void InitPages();
    void OpenOnPage(unsigned tab);

    // --- loading and storing ---
    void LoadConfiguration();
    void ApplyApplicationPresets(uint16_t code, uint16_t restart, bool userChange);
    void UpdateOutputMotionControls(bool preset);
    void StoreConfiguration();
    void WriteSelectionValue(std::ostream& os, const std::string& shownText,
                             const VqCfgConfigLayout::Parameter* parameter) const;
    // Checks every modified edit as its exit would; false (after the edit's message, with the
    // focus on it) for the first one that holds no number or lies outside its bounds.
    bool ValidateEdits();

    // --- texts ---
    void SetAllTexts();
    void SetDefinitionTexts();
    void SetSpeedGridTexts();
    void SetStructureCaption(unsigned tab);
    void FitApplicationBox();
    static void showIntConvertError(QWidget* owner);
    static void showIntConvertValueError(QWidget* owner, const std::string& text);

    // --- start and switch definitions ---
    void ShowDefinitions();
    void ClearSpeedColumn(int column);

    // --- speed table ---
    int ReadSpeedTable(CMotionControl& motion, uint16_t& count);
    int ReadVehicleParameters(CMotionControl& motion);
    int CheckSpeedTable(const CMotionControl& motion, uint16_t count);
    int CompleteBrakeDistances(CMotionControl& motion, uint16_t count);
    int CalculatePsfDistances(CMotionControl& motion, uint16_t count);
    int CalculateOsfDistances(CMotionControl& motion, uint16_t count);
    int ShowDecelerations(const CMotionControl& motion, uint16_t count);
    uint16_t GetDustTolerance(uint16_t distance) const;
    bool speed_grid_KeyDown(int key, bool shift);  // true: the key is swallowed
    void speed_grid_KeyPress(QChar character);
    void speed_grid_Exit();
    void speed_grid_clear_button_Click();
    void speed_grid_calculate_button_Click();

    // --- automatic field couples of application 13 (a step of the store) ---
    void BuildAutomaticCouples();

    // --- handlers ---
    void FormActivate();
    bool FormClose();  // false: the close is refused
    void FormKeyPress(int key);
    void FormShow();
    void ok_button_Click();
    void cancel_button_Click();
    // The operator changed a value, a selection, a grid or the restart since the pages were
    // loaded; Cancel asks before it throws that away.
    bool HasChanges() const;
    // The change marks of every edit, selection and grid, and the restart chosen.
    std::vector<bool> ChangeState() const;
    void forward_button_Click();
    void backward_button_Click();
    bool PageControl_Changing();
    void EditExit(QLineEdit* edit);
    void ShowRangeMessage(QWidget* window, bool tooSmall, bool tooLarge, bool notExact,
                          QWidget* control);
    void ComboChange(QComboBox* box);
    void sk_application_Change();
    void nsk_output_motion_Change();
    void wa_radio_button_Click();
    void start_def_grid_Click();
    void switch_def_grid_Click();
    bool start_def_grid_KeyDown(int key);   // true: the key is swallowed
    bool switch_def_grid_KeyDown(int key);  // true: the key is swallowed
    void clear_button_start_def_Click();
    void clear_button_switch_def_Click();
    void winControl_KeyUp(QWidget* sender, int key);

    // State for the tests and the viewer.
    int CurrentTab() const { return PageControl_->currentIndex() + 1; }
    uint16_t DefinitionRow(int i) const { return definition_rows_.at(static_cast<size_t>(i)); }
    int FieldPairs() const { return field_pairs_; }
    bool IsClosing() const { return closing_; }
    int BeepCount() const { return beeps_; }

    // --- the frame ---
    QPushButton* backward_button_ = nullptr;
    QPushButton* forward_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QFrame* edit_panel_ = nullptr;
    QTabWidget* PageControl_ = nullptr;
    QLabel* structure_panel_ = nullptr;
    std::array<QWidget*, 18> tabs_{};

    // --- page controls ---
    QComboBox* sk_application_ = nullptr;
    QLineEdit* sk_app_resolution_ = nullptr;
    QComboBox* sk_app_resolution_mem_ = nullptr;
    QComboBox* sk_starting_type_ = nullptr;
    QGroupBox* wa_group_ = nullptr;
    QRadioButton* wa_manu_ = nullptr;
    QRadioButton* wa_auto_ = nullptr;
    QLineEdit* sk_psf_wa_time_ = nullptr;
    QLabel* sk_application_advice_ = nullptr;
    QLineEdit* sk_psf_min_violations_ = nullptr;
    QLineEdit* sk_osf_min_violations_ = nullptr;
    QLabel* sk_min_violations_hint_label_ = nullptr;
    QComboBox* sk_dust_enable_ = nullptr;
    QTableWidget* start_def_grid_ = nullptr;
    QLabel* start_allowed_label_ = nullptr;
    QLabel* start_def_label_ = nullptr;
    QPushButton* clear_button_start_def_ = nullptr;
    QTableWidget* switch_def_grid_ = nullptr;
    QLabel* switch_def_label_ = nullptr;
    QLabel* x_label_ = nullptr;
    QLabel* y_label_ = nullptr;
    std::array<QLabel*, 7> switch_allowed_fp_labels_{};
    QPushButton* clear_button_switch_def_ = nullptr;
    QLabel* switch_allowed_to_fp8_label_ = nullptr;
    QLineEdit* nsk_name_ = nullptr;
    QLineEdit* nsk_description_ = nullptr;
    QLineEdit* nsk_output_start_ = nullptr;
    QLineEdit* nsk_output_stop_ = nullptr;
    QLineEdit* nsk_output_resolution_ = nullptr;
    QComboBox* nsk_alarm_signaling_ = nullptr;
    QComboBox* nsk_baudrate_ = nullptr;
    QLineEdit* sk_fts_response_time_ = nullptr;
    QLineEdit* sk_osf_lead_time_ = nullptr;
    QLineEdit* sk_fts_brakewear_add_ = nullptr;
    QLineEdit* sk_fts_brakedist_add_ = nullptr;
    QLabel* sk_zsm_hint_label_ = nullptr;
    QLineEdit* sk_ftsgeo_left_ = nullptr;
    QLineEdit* sk_ftsgeo_right_ = nullptr;
    QLineEdit* sk_ftsgeo_addition_ = nullptr;
    QComboBox* sk_ftsgeo_instpos_ = nullptr;
    QTableWidget* speed_grid_ = nullptr;
    QLabel* speed_grid_text_ = nullptr;
    QLabel* speed_grid_hint_ = nullptr;
    QPushButton* speed_grid_clear_button_ = nullptr;
    QPushButton* speed_grid_calculate_button_ = nullptr;
    QComboBox* sk_sf7_stop_monitoring_ = nullptr;
    QComboBox* sk_sf8_creeping_drive_ = nullptr;
    QComboBox* nsk_output_motion_ = nullptr;
    QLineEdit* nsk_output_motion_2_ = nullptr;
    QLineEdit* nsk_output_motion_3_ = nullptr;
    QComboBox* sk_dust_vq4_fts_speed_ = nullptr;
    QComboBox* sk_dust_rod_object_size_ = nullptr;
    QLineEdit* sk_dust_rod_object_speed_ = nullptr;

  protected:
    void EscapePressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    // One edit bound to its parameter.
    struct EditBinding {
        QLineEdit* edit;
        const char* parameter;
        EditKind kind;
    };
    // One combo box bound to its selection parameter and its changed flag.
    struct ComboBinding {
        QComboBox* box;
        const char* parameter;
        bool* changed;
    };

    void BuildFrame();
    void BuildPages();
    void BuildBindings();
    void SetUpSpeedGrid();
    bool SpeedGridEvent(QEvent* event);
    QString SpeedCell(int column, int row) const;
    void SetSpeedCell(int column, int row, const QString& text);
    void ShowMotionIssue(const MotionIssue& issue);
    uint16_t PsfLimit() const;
    int CalculateFields(CMotionControl& motion, uint16_t& count);
    void WriteRectangle(uint16_t field, const FieldGeometry& size, uint16_t rearDepth);
    void WriteStopMonitoringField();
    QWidget* Page(int tab) const { return tabs_.at(static_cast<size_t>(tab - 1)); }
    void SetPage(int tab);
    int NextTab(int current, bool forward, uint16_t code) const;
    int DustPage(uint16_t code) const;
    void Navigate(bool forward);

    const EditBinding* FindEdit(const QLineEdit* edit) const;
    const ComboBinding* FindCombo(const QComboBox* box) const;
    const VqCfgConfigLayout::Parameter* LayoutParameter(const std::string& name) const;
    bool ReadParameter(const std::string& name, std::string& out) const;
    void WriteParameter(const std::string& name, const std::string& value);
    bool IsReadOnly(const std::string& name) const;
    // Whether the level in force lets a changed value be stored; a value its control offered
    // for editing but that level no longer allows is noted for the operator.
    bool MayStore(const std::string& name, const QWidget* control);
    bool IsLocked(const QWidget* control) const;
    void ApplyRights();
    void SetEnabled(QWidget* control, bool on);
    void SetEditText(QLineEdit* edit, const QString& text, bool modified);
    void SetEditText(QLineEdit* edit, const QString& text);
    void SelectItem(QComboBox* box, int index, bool* changed);

    void LoadEdit(const EditBinding& binding);
    void LoadCombo(const ComboBinding& binding);
    void LoadApplication(uint16_t restart);
    void LoadMinViolations(QLineEdit* edit, const char* parameter);
    void LoadDefinitions();
    void LoadSpeedGrid();
    void StoreEdit(QLineEdit* edit);
    void StoreCombo(QComboBox* box);
    void StoreApplication();
    void AdjustFields(uint16_t code, const std::string& value);
    void StoreRestart();
    void StoreMinViolations(QLineEdit* edit, const char* parameter);
    void StoreDefinitions();
    void StoreSpeedGrid();
    std::string SFName(int field) const;

    // Exit check of one edit; false when its text is no number. With report false nothing is
    // shown (the check before storing reports itself).
    struct CheckOutcome {
        bool number = true;
        bool tooSmall = false;
        bool tooLarge = false;
        bool notExact = false;
    };
    CheckOutcome CheckEdit(QLineEdit* edit, EditKind kind, const char* parameter);
    void ToggleStart(int column);
    void ToggleSwitch(int column, int row);
    void FocusNext(QWidget* from, bool tabStopOnly);
    QString ZoneText() const;
    void Beep();
    bool IsEditOrCombo(QObject* object) const;

    uint8_t result_ = 0;
    std::vector<bool> loaded_state_;  // ChangeState() once the pages were loaded
    VqCfgConfigViewer* viewer_;
    VqCfgConfigManager* manager_;
    bool baudrate_changed_ = false;
    bool alarm_signaling_changed_ = false;
    bool application_changed_ = false;
    bool starting_type_changed_ = false;
    bool dust_enable_changed_ = false;
    bool switch_def_changed_ = false;
    bool start_def_changed_ = false;
    bool ftsgeo_instpos_changed_ = false;
    bool speed_grid_changed_ = false;
    bool sf7_stop_monitoring_changed_ = false;
    bool sf8_creeping_drive_changed_ = false;
    bool output_motion_changed_ = false;
    bool dust_vq4_fts_speed_changed_ = false;
    bool dust_rod_object_size_changed_ = false;
    bool connected_ = false;
    bool application13_available_ = false;
    bool dust_fts_speed_available_ = false;
    bool dust_rod_object_available_ = false;
    bool updating_ = true;
    std::array<uint16_t, 7> definition_rows_{};
    bool key_navigation_ = false;
    bool loading_ = false;
    int32_t field_pairs_ = 4;
    int32_t switch_rows_ = 4;
    int32_t switch_columns_ = 4;
    bool closing_ = false;

    std::vector<EditBinding> edits_;
    std::vector<ComboBinding> combos_;
    std::vector<QWidget*> read_only_;     // controls the current level may not change
    std::vector<std::string> not_taken_;  // changed values the last ok could not store
    bool in_exit_check_ = false;
    bool exit_reported_ = false;  // the last exit check showed a message
    int beeps_ = 0;
};
