#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "config/vq_cfg_config_layout.h"
#include "dialogs/configuration/vclvq4configrows.h"
#include "dialogs/system/vcldialogbase.h"
#include "dialogs/system/vclrestinghint.h"
#include "foundation/msc_single_instance.h"

class VqCfgConfigManager;
class VqCfgVq4ConfigManager;

// The parameters of one layout section as the scanner echoed them after a store, made
// readable (units, scaled values, selection, switching and date texts), followed by the
// switching definition of each field couple. The operator accepts or refuses what the scanner
// holds; the window changes nothing.
class TVQ4EchoDialog : public VclDialogBase {
    Q_OBJECT
  public:
    using Parameter = VqCfgConfigLayout::Parameter;

    // echoKind: the data set every value is read from (4: the scanner's echo); section: dotted
    // layout path of the structure to list. The list is built here; an exception while building
    // it leaves the constructor. The manager stays in use while the window exists.
    TVQ4EchoDialog(QWidget* owner, VqCfgVq4ConfigManager* manager, uint8_t echoKind,
                   const std::string& section);
    ~TVQ4EchoDialog() override;

    bool IsAccepted() const { return accepted_ != 0; }
    int32_t GetCouples() const { return couples_; }

    // The value column of a parameter: path name, value text, couple index of a switching
    // row, the parameter and the unit text.
    std::string FormatValue(const std::string& pathName, const std::string& value, int couple,
                            const Parameter& parameter, const std::string& unit) const;
    // What the switching word of couple k allows: start with it, and switch to which couples.
    std::string SwitchingText(const std::string& value, int couple) const;

    QFrame* parameter_panel_;
    QLabel* parameter_label_;
    QTreeWidget* parameter_list_;
    QPushButton* accept_button_;
    QPushButton* cancel_button_;
    QLabel* hint_text_;
    QTimer* hint_timer_;
    // What the pictures before the values and the bold rows mean.
    QLabel* legend_label_;

    void accept_button_Click();
    void cancel_button_Click();

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    void showEvent(QShowEvent* event) override;

  private:
    static constexpr int kMinimumWidth = 500;
    void FitWidth();
    void SetTexts();
    void FillList();
    VclVq4ConfigRows Rows() const;
    void AddParameterRow(const VclVq4ConfigRows& rows, const Parameter& parameter,
                         const std::string& suffix, int couple);

    VqCfgVq4ConfigManager* config_manager_;
    std::unique_ptr<MscSingleInstance<VqCfgConfigManager>::User> manager_use_;
    uint8_t echo_kind_;
    std::string section_;
    uint8_t accepted_ = 0;
    int32_t couples_ = 4;
    uint8_t dust_fts_available_ = 0;
    uint8_t dust_rod_available_ = 0;
};
