#include "diagnosis/dgn_scanner_limits.h"

#include <string>

#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_status.h"
#include "foundation/misc_info_file.h"

namespace {

constexpr uint16_t kMinSFDistanceValue = 25;
constexpr uint16_t kMaxPSFDistanceValue = 26;

uint16_t ReadDistance(DgnManager& manager, uint16_t id) {
    const DgnManager::Bytes bytes = manager.ReadValue(id, 0);
    const long value = mscReadLeadingNumber(std::string(bytes.begin(), bytes.end()));
    return static_cast<uint16_t>(value > 0 ? value : 0);
}

}  // namespace

DgnScannerLimits dgnReadScannerLimits() {
    // The connection is taken before the read: should the line drop meanwhile, the limits stay
    // outdated and are read again.
    uint64_t connection = 0;
    {
        DgnStatusUser status;
        connection = status->GetConnection();
    }
    DgnScannerLimits limits;
    {
        auto manager = MscSingleInstance<DgnManager>::GetUser();
        limits.minSFDistance = ReadDistance(*manager.Get(), kMinSFDistanceValue);
        limits.maxPSFDistance = ReadDistance(*manager.Get(), kMaxPSFDistanceValue);
    }
    DgnStatusUser status;
    status->SetScannerSFDistances(limits.minSFDistance, limits.maxPSFDistance, connection);
    return limits;
}

void dgnRenewScannerLimits() {
    // Without a status model the checks use their own defaults.
    if (!MscSingleInstance<StsInfoBase>::Exists()) return;
    bool outdated = false;
    {
        DgnStatusUser status;
        outdated = status->AreScannerLimitsOutdated();
    }
    if (outdated) dgnReadScannerLimits();
}
