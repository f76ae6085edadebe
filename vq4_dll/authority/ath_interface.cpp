/*
 * Gives the rest of the library static access to rights, levels and the password. The helpers hold
 * a user handle on a registered single object while they work: action checks go through the
 * AthInterface and its action table, level and password calls go to the AthControl.
 * UpdateAccessLevel additionally needs that control to be an AthVQ4Control.
 */
#include "authority/ath_interface.h"

#include <stdexcept>

#include "authority/ath_control.h"
#include "authority/ath_secret.h"
#include "authority/ath_vq4_control.h"

AthInterface::AthInterface()
    : registration_(std::make_unique<MscSingleInstance<AthInterface>>(this)) {}

AthInterface::~AthInterface() {
    actions_.Clear();
}

void AthInterface::RegisterAction(const std::string& name, uint16_t minimumLevel) {
    actions_.RegisterAction(name, minimumLevel);
}

bool AthInterface::CheckAction(const std::string& name) const {
    return actions_.IsActionAllowed(name);
}

// For a registered name both single objects must exist: AthInterface for the table and, inside the
// lookup, AthControl for the level.
bool AthInterface::IsActionAllowed(const std::string& name) {
    auto user = MscSingleInstance<AthInterface>::GetUser();
    return user->CheckAction(name);
}

uint16_t AthInterface::GetCurrentLevel() {
    auto control = MscSingleInstance<AthControl>::GetUser();
    return control->GetCurrentLevel();
}

uint16_t AthInterface::GetNumberOfLevels() {
    auto control = MscSingleInstance<AthControl>::GetUser();
    return control->GetNumberOfLevels();
}

int AthInterface::SetNewAuthorityLevel(uint16_t level, const std::string& password, bool push) {
    auto control = MscSingleInstance<AthControl>::GetUser();
    return control->SetLevel(level, password, push);
}

std::string AthInterface::GetPassword() {
    auto control = MscSingleInstance<AthControl>::GetUser();
    return control->GetPassword();
}

std::vector<uint8_t> AthInterface::GetPasswordBytes() {
    // The copy is a named local so that it can be wiped once its bytes are taken over; the
    // returned vector is then the caller's to wipe.
    std::string password = GetPassword();
    std::vector<uint8_t> bytes(password.begin(), password.end());
    AthSecret::Wipe(password);
    return bytes;
}

void AthVQ4Interface::UpdateAccessLevel() {
    // vq4 is a raw pointer to the object behind this handle, so the handle has to stay alive until
    // the message is sent.
    auto base = MscSingleInstance<AthControl>::GetUser();
    // Gives null when a different kind of control is registered, which is reported as an error
    // instead of being skipped silently.
    auto* vq4 = dynamic_cast<AthVQ4Control*>(base.Get());
    if (!vq4) throw std::runtime_error("the authority control is no VQ4 authority control");
    MscSingleInstance<AthVQ4Control>::User control(vq4);
    control->SendCurrentAccessLevel();
}
