#pragma once

// The configuration viewer: owns the parameter tree dialog and the configuration assistant on
// one configuration manager for the length of one command of the operator program. It shows
// the form a mode asks for, hands the edited temporary data set to the actual one after ok,
// decides what a change request of the tree leads to (refusal, an assistant page or the tree's
// own change box), relays the tree's row requests, and prints the configuration report.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "config/vq_cfg_config_layout.h"
#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

class QPainter;
class QPrinter;
class TConfigDialog;
class TAssistConfigDialog;
class VqCfgConfigManager;

// Modes of the configuration dialogs; every other value shows the parameter tree.
enum ConfigDialogMode : int { ConfigModeTree = 0, ConfigModeAssistant = 1, ConfigModePrint = 5 };

class VqCfgConfigViewer : public MscBase {
  public:
    using Parameter = VqCfgConfigLayout::Parameter;
    using ParamCallback = void (*)(const Parameter* parameter);

    // Answers of a change request.
    static constexpr int kChangeOwnBox = 0;
    static constexpr int kChangedInAssistant = 2;

    // Prepares the temporary data set and creates both forms (on the GUI thread);
    // EX_CannotCreateViewer when a form cannot be created.
    VqCfgConfigViewer(VqCfgConfigManager* manager, ParamCallback changeCallback,
                      ParamCallback formatCallback, int mode);
    ~VqCfgConfigViewer() override;
    VqCfgConfigViewer(const VqCfgConfigViewer&) = delete;
    VqCfgConfigViewer& operator=(const VqCfgConfigViewer&) = delete;

    // The mode the viewer was created for; the assistant asks it.
    int GetMode() const { return mode_; }
    // Shows the form of the mode modally (or prints for mode 5); returns when it has closed.
    void Show(int mode);
    // A change request of the parameter tree for a changeable parameter.
    void ChangeParameter(const Parameter* parameter);
    // A row request of the parameter tree; answered through FormatParamReturn.
    void FormatParameter(const Parameter* parameter);

    virtual void ChangeParamReturn(int answer);
    virtual void FormatParamReturn(int answer, const std::string& text);

    // Lays the report text out on the printer, page by page; an exception aborts the job.
    void PrintReport(const std::string& report, QPrinter& printer);
    // The header box of a page with the logo centred in it (no logo when the file is missing).
    void PrintPageHeader(QPainter& painter, int left, int top, int right, int bottom);

    TConfigDialog* GetConfigDialog() const { return config_dialog_; }
    // The assistant's result byte (1 after ok); EX_NoAssistant in a build without it.
    int GetAssistResult() const;
    TAssistConfigDialog* GetAssistDialog() const { return assist_dialog_; }

    // The logo of the printed pages: "flogo.bmp" in the program's directory; tests point it
    // elsewhere.
    static std::function<std::filesystem::path()> logoFile;

    class EX_CannotCreateViewer : public EX_Base {
      public:
        EX_CannotCreateViewer();
    };
    // Mode 1 or an assistant-only parameter while this build has no assistant.
    class EX_NoAssistant : public EX_Base {
      public:
        EX_NoAssistant();
    };

  private:
    // Ok: the edited data go to the actual configuration as far as the level in force allows;
    // the operator learns which were not taken.
    void Accept();
    void RestoreApplication();
    // Shows the assistant on a page; true after ok.
    bool RunAssistant(int page);

    TConfigDialog* config_dialog_ = nullptr;
    TAssistConfigDialog* assist_dialog_ = nullptr;
    VqCfgConfigManager* manager_;
    ParamCallback change_callback_;
    ParamCallback format_callback_;
    int mode_;
};

// Language sections and text helpers both configuration forms use.
const std::string& configurationsDialogSection();
const std::string& buttonsSection();
void writeConfigurationsHeadline(std::ostream& os);
void writeLangText(const std::string& section, const std::string& id, std::ostream& os);
void writeLangDescription(const std::string& section, const std::string& id, std::ostream& os);
// The parameter as the operator finds it in the parameter tree: the labels from the top,
// separated by backslashes.
std::string parameterTreePath(const VqCfgConfigLayout::Parameter& parameter);
// Tells the operator which changed values ok did not take because the level in force no
// longer allows them to be changed; nothing when there are none.
void tellValuesNotTaken(const std::vector<std::string>& shownNames);
// Asks before Cancel or Escape throws away the changes of a configuration form; true when the
// operator agrees. No, the preselected answer, leaves the form open with its changes.
bool askDiscardChanges();
