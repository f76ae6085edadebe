#pragma once

// The windows and neighbours that the status and diagnosis interfaces use without linking
// them: the dialog layer and the configuration module register themselves here. Without a
// registration the function concerned does without (see each entry).

#include <memory>
#include <string>

class DgnVQ4ErrorList;

namespace DgnWindowHooks {

// The status-info dialog: reads what it lists while it is created, then is shown modally.
class StatusInfoDialog {
  public:
    virtual ~StatusInfoDialog() = default;
    // withButtons: normal window with the print and save buttons; else stays on top without.
    virtual void ShowModal(bool withButtons) = 0;
};
// Creates the dialog for the configuration section ("sk-data"); may throw, and answers null when
// its read failed and said so (no window to show). Without a factory stsShowStatusInfoDialog
// reads the scanner's values and shows nothing.
using StatusInfoDialogFactory = std::unique_ptr<StatusInfoDialog> (*)(const std::string& section);
void SetStatusInfoDialogFactory(StatusInfoDialogFactory factory);
StatusInfoDialogFactory GetStatusInfoDialogFactory();

// Shows the front-window supervision dialog modally: 0, or negative when it could not be
// created. Without it vqDgnWindowCheckAdjustment answers -4.
using WindowSupervisionDialogFn = int (*)();
void SetWindowSupervisionDialog(WindowSupervisionDialogFn fn);
WindowSupervisionDialogFn GetWindowSupervisionDialog();

// The scanner's error list that the diagnosis interface holds while it is initialised (null
// otherwise); the error list window works on it.
void SetErrorList(DgnVQ4ErrorList* list);
DgnVQ4ErrorList* GetErrorList();

// True while the configuration module's teach-in runs (its vqCfgTeachInRunning). Without it
// stsGetOperationMode never reports the teach-in.
using TeachInRunningFn = int (*)();
void SetTeachInRunning(TeachInRunningFn fn);
bool IsTeachInRunning();

}  // namespace DgnWindowHooks
