#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/system/vcldialogbase.h"
#include "dialogs/system/vclrestinghint.h"
#include "foundation/msc_single_instance.h"

class VqCfgConfigManager;
class VqCfgVq4ConfigManager;

// The protective fields that were changed: for information (every field, the changed ones
// ticked, read-only) or as a check list of the fields changed against the scanner, from which
// the operator unticks those that must not be transferred.
class TVQ4ChangedSfDialog : public VclDialogBase {
    Q_OBJECT
  public:
    static constexpr int kMaxFields = 14;
    enum Mode : uint8_t { InformationMode = 0, CheckListMode = 1 };

    // The manager stays in use (it cannot be released) while the window exists.
    TVQ4ChangedSfDialog(QWidget* owner, VqCfgVq4ConfigManager* manager);
    ~TVQ4ChangedSfDialog() override;

    void SetMode(uint8_t mode);
    uint8_t GetMode() const { return mode_; }
    // Builds and ticks the list from the current configuration and clears the answer: once
    // per showing, so that the operator's unticking survives the window losing and regaining
    // the focus.
    void Prepare();
    // Entry i of buffer = tick of field i for i below count (0 beyond the scanner's fields);
    // true when the operator confirmed.
    bool GetResult(uint8_t* buffer, uint16_t count) const;
    int32_t GetNumberOfFields() const { return number_of_fields_; }
    std::string GetFieldName(int field) const;

    QListWidget* check_list_;
    QPushButton* ok_button_;
    QPushButton* transfer_button_;
    QPushButton* cancel_button_;
    QLabel* hint_text_;
    QTimer* hint_timer_;

    void ok_button_Click();
    void transfer_button_Click();
    void cancel_button_Click();
    void check_list_ClickCheck();
    void hint_timer_Timer();

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillList();
    bool CollectChecks();

    VqCfgVq4ConfigManager* config_manager_;
    std::unique_ptr<MscSingleInstance<VqCfgConfigManager>::User> manager_use_;
    uint8_t field_ticks_[kMaxFields] = {};
    uint8_t mode_ = InformationMode;
    uint8_t confirmed_ = 0;
    int32_t mouse_x_ = 0;
    int32_t mouse_y_ = 0;
    uint8_t mouse_over_list_ = 0;
    int32_t number_of_fields_ = 8;
    VclRestingHint* hint_;
};
