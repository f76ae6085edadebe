#pragma once

// What the configuration managers need of their neighbours (status model, the scanner's limits,
// authority, progress reporter, message boxes), in one place. Each helper keeps the neighbour's
// failure rule that the managers rely on, so the manager code reads like the operations it
// performs.

#include <cstdint>
#include <string>

#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"

namespace VqCfgManagerServices {

// Counted handles on the registered status model; EX_InstanceNotExists without one.
class Status {
  public:
    Status();
    StsVQ4Info* operator->() const { return vq4_.Get(); }
    StsVQ4Info& Get() const { return *vq4_.Get(); }

  private:
    static StsVQ4Info* Cast(StsInfoBase* base);
    MscSingleInstance<StsInfoBase>::User base_;
    MscSingleInstance<StsVQ4Info>::User vq4_;
};

// Runs fn on the status model; a missing model or any failure is swallowed. The model only
// mirrors what the manager did, so telling it must never undo an operation.
template <class Fn>
void TellStatus(Fn&& fn) {
    try {
        Status status;
        fn(status.Get());
    } catch (...) {
    }
}

// Before a field is checked against the scanner's limits: reads them again when the line came
// back since the scanner reported them. Throws when the scanner does not tell them, so that no
// field is checked against the limits of the connection before.
void RenewScannerLimits();

// Number of protective fields of the connected scanner; 8 when the status model cannot tell.
uint16_t NumberOfProtectedFields();

// The authority level in force; false (level untouched) without authority module.
bool GetCurrentLevel(uint16_t& level);

// Whether the level in force reaches the named action's minimum level. An action is refused
// when the authority module is missing: rights are never granted by default.
bool IsActionAllowed(const std::string& action);

// A system-modal message box of the language panel "MESSAGE_MAINPANEL": caption = the item's
// description, text = the item's text.
enum class BoxIcon { Information, Error };
void ShowMessageBox(BoxIcon icon, const std::string& captionId, const std::string& text);

}  // namespace VqCfgManagerServices
