/*
 * Reads a level's stored password from the scanner, and sends a level together with its password
 * to the scanner. Reading goes through the registered diagnosis manager, while sending takes a
 * DgnLink of its own and works under the system lock. The two functions share no state; the
 * password string stays with the caller.
 */
#include "diagnosis/dgn_access_level.h"

#include <vector>

#include "authority/ath_secret.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_status.h"
#include "diagnosis/dgn_timing.h"
#include "foundation/msc_single_instance.h"
#include "foundation/vq4_message_ids.h"

namespace {
constexpr size_t kPasswordField = 8;
}  // namespace

bool readScannerLevelPassword(uint16_t level, std::string& password) {
    if (!dgnIsConnected()) return false;
    uint16_t element;
    if (level == 2)
        element = 1;
    else if (level == 3)
        element = 2;
    else
        return false;
    auto manager = MscSingleInstance<DgnManager>::GetUser();
    std::vector<uint8_t> bytes = manager->ReadValue(9, element);
    password.assign(bytes.begin(), bytes.end());
    AthSecret::Wipe(bytes);
    return true;
}

bool dgnSendAccessLevel(uint16_t level, const std::string& password) {
    auto link = DgnLink::Acquire();
    std::vector<uint8_t> extra(password.begin(), password.end());
    if (extra.size() > kPasswordField) extra.resize(kPasswordField);
    // The high byte goes first: level 3 becomes the bytes 0 and 3.
    const std::vector<uint8_t> data = {static_cast<uint8_t>(level >> 8),
                                       static_cast<uint8_t>(level & 0xFF)};
    // Held through the pause as well, so the next holder of the lock starts after it.
    link->LockSystem();
    try {
        PtkVQ4OutputMessage message(Vq4MessageId::kAccessLevel, data, extra, 1);
        AthSecret::Wipe(extra);
        if (link->SendMessage(message, 0) != 1) {
            link->UnlockSystem();
            return false;
        }
        dgnPause(dgnTiming().levelPauseMs);
    } catch (...) {
        AthSecret::Wipe(extra);
        link->UnlockSystem();
        throw;
    }
    link->UnlockSystem();
    return true;
}
