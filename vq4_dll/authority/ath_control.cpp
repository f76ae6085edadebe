/*
 * Holds the state that a derived authority control works on: the level, the level table and the
 * password. Construction registers the object as the single AthControl, through which GetLevelList
 * finds it. The password is guarded by a mutex and wiped before it is replaced or destroyed. The
 * level is a separate atomic, so level and password do not change in one step.
 */
#include "authority/ath_control.h"

#include "authority/ath_secret.h"
#include "foundation/ex_base.h"
#include "foundation/lang_reader.h"

namespace {
constexpr const char* kLocation = "src\\athcontrol";
}

std::string AthControl::LevelItem::GetDisplayName() const {
    std::string text = LangReader::GetText("AUTHORITY", name_);
    const std::string description = LangReader::GetDescription("AUTHORITY", name_);
    if (!description.empty()) text += " [" + description + "]";
    return text;
}

// The table starts with numberOfLevels blank entries, each with level 0 and no name; a derived
// class can fill them through Levels().
AthControl::AthControl(uint16_t numberOfLevels)
    : registration_(std::make_unique<MscSingleInstance<AthControl>>(this)),
      levels_(numberOfLevels),
      numberOfLevels_(numberOfLevels) {}

AthControl::~AthControl() {
    std::lock_guard<std::mutex> lock(passwordMutex_);
    AthSecret::Wipe(password_);
}

std::string AthControl::GetPassword() const {
    std::lock_guard<std::mutex> lock(passwordMutex_);
    return password_;
}

void AthControl::SetPassword(const std::string& password) {
    std::lock_guard<std::mutex> lock(passwordMutex_);
    // Wiped first, because plain assignment could leave the old characters behind in released or
    // unused memory.
    AthSecret::Wipe(password_);
    password_ = password;
}

std::vector<AthControl::LevelItem> AthControl::GetLevelList() {
    auto user = MscSingleInstance<AthControl>::GetUser();
    return user->GetLevels();
}

// The base class has no rules for entering a level. A derived control has to override this and
// CheckKeyFile, otherwise a call ends in the exception.
int AthControl::SetLevel(uint16_t, const std::string&, bool) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

bool AthControl::CheckKeyFile(uint16_t) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}
