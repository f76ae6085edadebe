/*
 * Decides whether a named action is permitted by comparing its registered minimum with the current
 * level. The level is fetched from the single AthControl at the time of the check and is not
 * stored here.
 */
#include "authority/ath_action_manager.h"

#include "authority/ath_control.h"

AthActionManager::~AthActionManager() {
    Clear();
}

void AthActionManager::RegisterAction(const std::string& name, uint16_t minimumLevel) {
    items_.push_back({name, minimumLevel});
}

bool AthActionManager::IsActionAllowed(const std::string& name) const {
    for (const auto& item : items_) {
        if (item.name != name) continue;
        auto control = MscSingleInstance<AthControl>::GetUser();
        return control->GetCurrentLevel() >= item.minimumLevel;
    }
    return false;
}

void AthActionManager::Clear() {
    items_.clear();
}
