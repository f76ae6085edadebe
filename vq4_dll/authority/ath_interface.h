#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authority/ath_action_manager.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"

// The authority interface: the action table and the static helpers through which the rest of
// the library asks for rights, the current level and the password bytes of protected scanner
// commands. One exists while the authority module is initialised (registered as the single
// AthInterface). The static helpers take user handles for the time of the call and pass
// EX_InstanceNotExists on when the authority objects do not exist.
class AthInterface : public MscBase {
  public:
    AthInterface();
    ~AthInterface() override;
    AthInterface(const AthInterface&) = delete;
    AthInterface& operator=(const AthInterface&) = delete;

    void RegisterAction(const std::string& name, uint16_t minimumLevel);
    bool CheckAction(const std::string& name) const;
    const AthActionManager& GetActionManager() const { return actions_; }

    static bool IsActionAllowed(const std::string& name);
    static uint16_t GetCurrentLevel();
    static uint16_t GetNumberOfLevels();
    // 1 accepted, 0 refused; exceptions of the control (a failed level message) pass on.
    static int SetNewAuthorityLevel(uint16_t level, const std::string& password, bool push);
    // A copy of the current password; callers wipe it when done.
    static std::string GetPassword();
    // The current password as bytes, one per character, no terminator; empty for none.
    static std::vector<uint8_t> GetPasswordBytes();

  private:
    std::unique_ptr<MscSingleInstance<AthInterface>> registration_;
    AthActionManager actions_;
};

class AthVQ4Interface : public AthInterface {
  public:
    // Sends the current level and password to the scanner (message 0x15), so that it checks
    // the protected exchange that follows against them.
    static void UpdateAccessLevel();
};
