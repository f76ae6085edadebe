// Loading, storing and the compatibility checks of the configuration manager.
#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "cfgmanager/vq_cfg_manager_services.h"
#include "contour/con_vq4_areas.h"
#include "foundation/lang_reader.h"

using VqCfgManagerServices::TellStatus;

namespace {

// Passed to IsApplicationAvailable in place of an application number: check 3 uses it to ask
// whether reference contours are available.
constexpr uint16_t kReferenceContourFeature = 0xEEEE;
constexpr uint16_t kAllFields = 14;
constexpr uint16_t kCouples = 7;
constexpr uint16_t kLargestSwitchDefinitionOf8Fields = 255;

}  // namespace

// --- compatibility checks -------------------------------------------------------------------

void VqCfgConfigManager::CheckVersion(uint8_t dataId) {
    uint16_t version = 0;
    // An unreadable version counts as 0, the lowest number, so a set that does not tell its
    // version is not refused for it. A missing set still throws, from SetForReading.
    if (!ReadWord("sk-data.version", dataId, version)) version = 0;
    if (SetForReading(dataId).GetReservedWord1() < version) throw EX_IncompatibleVersion();
}

// Finds the member of "sk-data.application" whose count equals the number and returns its text in
// the current language. The result only words an exception, so a failed lookup is swallowed and
// the plain number is returned instead: 7 without a text gives "7".
std::string VqCfgConfigManager::ApplicationName(uint16_t application) const {
    std::string name;
    try {
        if (const Parameter* p = layout_.FindParameter("sk-data.application")) {
            for (const Parameter* item : p->GetMembers()) {
                if (item->GetCount() == application) {
                    name = LangReader::GetText("CONFIGURATION", item->GetFullName());
                    break;
                }
            }
        }
    } catch (...) {
        name.clear();
    }
    return name.empty() ? std::to_string(application) : name;
}

// The checks run in a fixed order and the first one that fails throws, so the later ones are not
// reached. A load runs checks 1 to 5, a store 2 to 6. Nothing is copied between data sets here,
// which lets callers run it before they commit to anything.
void VqCfgConfigManager::RunChecks(uint8_t dataId, CheckFor purpose) {
    const uint16_t fields = VqCfgManagerServices::NumberOfProtectedFields();

    // Every PSF of the tested set is read once, in turn, with the distance limit of person
    // areas switched off so that a contour beyond the limit is seen as it is (the limit changes
    // no reference-contour mark); the checks below decide on what each read gave. An exception
    // ends the reading silently, and the checks decide on what was read so far.
    struct PSFSummary {
        uint16_t field;
        bool withRefcont;
        double maxRadius;
    };
    std::vector<PSFSummary> psfs;
    bool psfsComplete = false;
    auto readPSFs = [&] {
        bool check = true;
        TellStatus([&](StsVQ4Info& s) {
            check = s.IsMaxDistanceCheck();
            s.SetMaxDistanceCheck(false);
        });
        try {
            ConVQ4ConfigArea area(1);
            // The step of 2 visits the first field of each couple: 8 fields give 0, 2, 4 and 6,
            // and 14 fields give 0 to 12. A field whose contour cannot be got adds no entry and so
            // has no say in checks 3, 5 and 6.
            for (uint16_t i = 0; i < fields && i < kAllFields; i += 2) {
                if (GetContour(i, area, dataId))
                    psfs.push_back({i, area.CountRefcontDistances() != 0, area.GetMaxRadius()});
            }
            psfsComplete = true;
        } catch (...) {
            psfsComplete = false;
        }
        // Reached after an exception too, because the catch above swallows it; otherwise the
        // distance check would stay switched off for the rest of the program.
        TellStatus([&](StsVQ4Info& s) { s.SetMaxDistanceCheck(check); });
    };
    auto available = [](int code) {
        bool answer = true;
        TellStatus([&](StsVQ4Info& s) { answer = s.IsApplicationAvailable(code); });
        return answer;
    };

    if (purpose == CheckFor::Load) CheckVersion(dataId);

    // 2: application
    uint16_t application = 0;
    const bool applicationRead = ReadWord("sk-data.application", dataId, application);
    // An application that cannot be read is refused in the same way as one the scanner does not
    // offer.
    if (!applicationRead || !available(application))
        throw EX_IncompatibleApplication(ApplicationName(application));

    readPSFs();

    // 3: reference contour
    {
        const auto withRefcont = std::find_if(psfs.begin(), psfs.end(),
                                              [](const PSFSummary& f) { return f.withRefcont; });
        // Decided only on a complete reading, unlike checks 5 and 6, which also use a partial one.
        // The exception carries the first field found with a reference contour.
        if (psfsComplete && withRefcont != psfs.end() && !available(kReferenceContourFeature))
            throw EX_IncompatibleRefcont(withRefcont->field);
    }

    // 4: number of fields
    if (fields != kAllFields) {
        // Runs over all seven couples of the data set, not just those the scanner has, since the
        // set may come from a scanner with more fields. A couple whose name cannot be formed or
        // whose value cannot be read is skipped. A switch definition of 255 passes, 256 is
        // refused.
        for (uint16_t k = 0; k < kCouples; ++k) {
            uint16_t switchDefinition = 0;
            std::string name;
            try {
                name = FormatSFName(static_cast<uint16_t>(2 * k), true) + ".switch_definition";
            } catch (...) {
                continue;
            }
            if (ReadWord(name, dataId, switchDefinition) &&
                switchDefinition > kLargestSwitchDefinitionOf8Fields)
                throw EX_IncompatibleAreaNumber();
        }
    }

    // 5: field distance
    {
        // The limits are renewed first so that the comparison below uses those of the scanner
        // connected now.
        VqCfgManagerServices::RenewScannerLimits();
        uint16_t limit = 4000;
        TellStatus([&](StsVQ4Info& s) {
            limit =
                purpose == CheckFor::Load ? s.GetMaxPSFDistance() : s.GetEffectiveMaxPSFDistance();
            s.SetMaxDistanceCheck(true);
        });
        double largest = 0.0;
        for (const PSFSummary& f : psfs) largest = std::max(largest, f.maxRadius);
        // One unit of tolerance is granted: with a limit of 4000 a radius of 4001.0 passes and
        // 4001.5 is refused. Without any PSF read, largest stays 0 and the check passes.
        if (limit + 1.0 < largest) throw EX_IncompatiblePSFDistance();
    }

    // 6: reference contour required by the application
    if (purpose == CheckFor::Store) {
        uint16_t app = 0;
        if (!ReadWord("sk-data.application", dataId, app)) app = 0;
        bool needsRefcont = false;
        TellStatus([&](StsVQ4Info& s) { needsRefcont = s.IsApplicationWithRefcont(app); });
        if (needsRefcont) {
            // One PSF without a reference contour is enough to refuse the store. An empty list
            // passes.
            const bool without = std::any_of(psfs.begin(), psfs.end(),
                                             [](const PSFSummary& f) { return !f.withRefcont; });
            if (without) throw EX_IncompatibleNoRefcont();
        }
    }
}

// --- to and from the scanner ----------------------------------------------------------------

void VqCfgConfigManager::RunConfirmationExchange(bool wholeImage, uint16_t fieldCount,
                                                 bool& stored) {
    // Without a hook nobody can answer, so the state is set to pending and ConfirmTransfer alone
    // decides the result.
    if (!confirmHook_) {
        confirmationState_ = kPending;
        stored = ConfirmTransfer();
        return;
    }
    {
        MscLockGuard guard(GetLock());
        confirmFlags_[0] = kConfirmSafetyData;
        confirmHook_(this, confirmFlags_);
        // The second call is made only for a whole image whose safety data were confirmed in the
        // first. It flags the fields one by one, overwriting the 99 in entry 0: with 8 fields,
        // entries 0 to 7 are 1.
        if (wholeImage && confirmationState_ == kConfirmed) {
            for (uint16_t i = 0; i < fieldCount && i < kConfirmFlagCount; ++i) confirmFlags_[i] = 1;
            confirmHook_(this, confirmFlags_);
        }
        std::fill(std::begin(confirmFlags_), std::end(confirmFlags_), int16_t{0});
        confirmFlags_[0] = kConfirmSafetyData;
    }
    // The hook's answer must still be in confirmationState_ while this runs, so the state goes
    // back to pending only afterwards. The lock is already released here.
    stored = ConfirmTransfer();
    confirmationState_ = kPending;
}

// Writes the ranges and returns whether the scanner has taken them. wholeImage and left are
// references rather than results because StoreToDevice needs them for its clean-up when this
// throws.
bool VqCfgConfigManager::WriteRanges(const RangeList& ranges, bool& wholeImage, bool& left) {
    const uint16_t fields = VqCfgManagerServices::NumberOfProtectedFields();
    wholeImage = IsWholeImageRange(ranges);
    bool stored = false;
    if (wholeImage || NeedsConfirmation(ranges)) {
        const bool echo =
            wholeImage ? actual_->WriteAllToDevice()
                       : actual_->WriteToDevice(ranges.front().first, ranges.front().last, true);
        if (echo)
            RunConfirmationExchange(wholeImage, fields, stored);
        else
            stored = true;
        if (stored) CopySet(storeTemporary_, actual_);
    } else {
        // The unconfirmed ranges are sent from storeTemporary_, which receives just the changed
        // addresses from the actual set, so it must exist before anything is written.
        if (!storeTemporary_) throw VqCfgConfigData::EX_NoDataCreated();
        for (size_t i = 0; i < ranges.size(); ++i) {
            const AdressRange& r = ranges[i];
            // The pause comes before the first range too: three ranges take at least 3 seconds
            // with the default of 1000 ms.
            MscThread::Sleep(GetTiming().rangePauseMs);
            // Both ends belong to the range: first 10 and last 12 copy the addresses 10, 11 and
            // 12.
            for (uint32_t a = r.first; a <= r.last; ++a) {
                VqCfgConfigData::Iterator from(actual_.get());
                VqCfgConfigData::Iterator to(storeTemporary_.get());
                to.Write(a, from.Read(a));
            }
            const bool echo =
                storeTemporary_->WriteToDevice(r.first, r.last, i + 1 == ranges.size());
            if (echo) {
                // Only ranges of the safety data come back for confirmation; an echo of
                // anything else is refused, from the set that received it.
                RefuseTransferOf(*storeTemporary_);
                // Set before the call, so that StoreToDevice does not leave configuration mode a
                // second time even if this call throws.
                left = true;
                LeaveConfigMode(false, false);
                throw EX_ErrorWhileStoring("Config-data should be confirmed.");
            }
        }
        stored = true;
    }
    if (stored) {
        TellStatus([](StsVQ4Info& s) {
            s.ResetConfigChanged();
            s.ResetSFAreasChanged();
            s.SetConfigSourceDevice();
        });
        fromFile_ = 0;
        notInDevice_ = 0;
    }
    return stored;
}

void VqCfgConfigManager::RefuseTransferOf(VqCfgConfigData&) {
    confirmationState_ = kPending;
    ConfirmTransfer();
}

// Returns false both when nothing has changed and when the transfer was not confirmed; other
// failures throw. The checks stand before everything else, so an incompatible set is refused
// before configuration mode is entered.
bool VqCfgConfigManager::StoreToDevice(bool modeSwitch) {
    RunChecks(kActualId, CheckFor::Store);

    // Out of sync, for example after a load from a file, the change marks do not tell how the set
    // differs from the scanner, so every parameter is marked before the ranges are determined.
    if (inSync_ == 0) ForEachParameter([](const Parameter& p) { p.SetChangedVsDeviceAndFile(); });

    RangeList ranges;
    try {
        ranges = GetChangedRanges();
        if (ranges.empty()) return false;
        if (modeSwitch) EnterConfigMode();
    } catch (const EX_Base&) {
        throw;
    } catch (...) {
        // Foreign exceptions are turned into EX_ErrorWhileStoring, while those derived from
        // EX_Base keep their type and details.
        throw EX_ErrorWhileStoring("Non-EX_Base-error occured");
    }

    bool wholeImage = false;
    bool stored = false;
    // A range written without confirmation that brings an echo has left configuration mode
    // already; its own failure must not try again.
    bool left = false;
    auto leaveAfterFailure = [&] {
        if (!modeSwitch || left) return;
        try {
            LeaveConfigMode(wholeImage, false);
        } catch (...) {
            // the failure of the write is the one to report
        }
    };
    try {
        stored = WriteRanges(ranges, wholeImage, left);
    } catch (const EX_Base&) {
        leaveAfterFailure();
        throw;
    } catch (...) {
        leaveAfterFailure();
        throw EX_ErrorWhileStoring("Non-EX_Base-error occured");
    }

    // Makes the stored set the new old set and clears the marks against the scanner. It is shared
    // by the normal end and by a failure while leaving configuration mode.
    auto bookStored = [&] {
        CopySet(old_, actual_);
        inSync_ = 1;
        ResetChangedVsDevice();
        notInDevice_ = 0;
    };
    if (modeSwitch) {
        try {
            LeaveConfigMode(wholeImage, stored);
        } catch (...) {
            // The scanner holds the data even when the wait or the reload afterwards failed.
            if (stored) bookStored();
            // The caller gets the exception although the data are stored and booked, so an
            // exception from here does not mean that the scanner kept its former configuration.
            throw;
        }
    }
    if (stored) bookStored();
    return stored;
}

void VqCfgConfigManager::LoadFromDevice() {
    if (!temporary_) throw VqCfgConfigData::EX_NoDataCreated();
    // The read goes into the temporary set, so a failed read or version check leaves the actual
    // set as it was. Of the compatibility checks only the version applies, as the data come from
    // the connected scanner itself.
    temporary_->ReadAllFromDevice();
    if (!temporary_->IsValid()) throw EX_ErrorWhileLoading("cannot load from connected VQ");
    CheckVersion(kTemporaryId);
    BookLoadedSet(LoadedFrom::Device);
}

void VqCfgConfigManager::BookLoadedSet(LoadedFrom source) {
    const bool device = source == LoadedFrom::Device;
    // The order matters: the old set is copied from the actual one, which must already hold the
    // loaded data.
    CopySet(actual_, temporary_);
    CopySet(old_, actual_);
    inSync_ = device ? 1 : 0;
    if (device) {
        // Skipped for a file, so that storeTemporary_ keeps standing for what the scanner holds
        // and not for data it has yet to receive.
        CopySet(storeTemporary_, actual_);
        ResetChangedVsDevice();
    } else {
        ResetChangedVsFile();
    }

    TellStatus([device](StsVQ4Info& s) {
        s.ResetConfigChanged();
        s.ResetSFAreasChanged();
        if (device)
            s.SetConfigSourceDevice();
        else
            s.SetConfigSourceFile();
    });
    // After a load from a file, fromFile_ and notInDevice_ are 1 and notInFile_ is 0; after a load
    // from the scanner it is the reverse.
    fromFile_ = device ? 0 : 1;
    notInDevice_ = device ? 0 : 1;
    notInFile_ = device ? 1 : 0;
    questionSuppressed_ = 0;
    TellApplication();
}

// --- files ----------------------------------------------------------------------------------

void VqCfgConfigManager::StoreToStream(std::ostream& os) {
    if (!actual_) return;
    actual_->StoreToStream(os);
    // A stream that failed while writing leaves the flags and change marks alone, so the
    // configuration still counts as unsaved.
    if (os.good()) BookSavedToFile();
}

void VqCfgConfigManager::BookSavedToFile() {
    if (!actual_) return;
    CopySet(old_, actual_);
    ResetChangedVsFile();
    TellStatus([](StsVQ4Info& s) {
        s.ResetConfigChanged();
        s.ResetSFAreasChanged();
    });
    notInFile_ = 0;
}

void VqCfgConfigManager::WriteToStream(std::ostream& os) {
    if (actual_) actual_->StoreToStream(os);
}

void VqCfgConfigManager::LoadFromStream(std::istream& is) {
    // Returns without an error when a set is missing, whereas LoadFromDevice throws for a missing
    // temporary set.
    if (!actual_ || !temporary_ || !old_) return;
    temporary_->LoadFromStream(is);
    // Checked while still in the temporary set: a refused file throws here and the actual and old
    // sets stay unchanged.
    RunChecks(kTemporaryId, CheckFor::Load);
    BookLoadedSet(LoadedFrom::File);
}
