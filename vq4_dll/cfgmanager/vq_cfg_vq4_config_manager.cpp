/*
 * Keeps the configuration images and moves field outlines between them and the scanner. A store
 * enters configuration mode, writes the changed fields, lets the confirm hook judge the echo,
 * passes the answer on and leaves configuration mode, which restarts the scanner. Change marks on
 * the layout's parameters decide what is written. A store of selected fields builds them in the
 * temporary set and swaps it with the actual one for the write. The last part turns raw words into
 * texts, with factors and units taken from the language texts.
 */
#include "cfgmanager/vq_cfg_vq4_config_manager.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <sstream>
#include <stdexcept>

#include "cfgmanager/vq_cfg_manager_services.h"
#include "config/vq_cfg_unconfirmed_transfer.h"
#include "contour/con_vq4_areas.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_progress.h"
#include "platform/vclwindowhooks.h"

using VqCfgManagerServices::TellStatus;
using Layout = VqCfgVQ4ConfigData::MemoryLayout;

namespace {

constexpr uint16_t kMaxFieldNumber = 13;
// Two fields for each of seven couples, numbered 0 to 13; the even one of a pair is the PSF.
constexpr uint16_t kFieldSlots = 14;
constexpr uint16_t kReconnectSteps = 40;
constexpr uint16_t kReferenceContourFeature = 0xEEEE;
constexpr uint16_t kCouplesWithPSF = 7;
// Bits 0 to 7, which belong to the couples 1 to 4. Couple 5 has bit 8, so a word that names it is
// at least 256.
constexpr uint16_t kLargestSwitchDefinitionOf8Fields = 255;
constexpr uint16_t kManualRestartTime = 255;
constexpr double kScanStartOffset = 5.04;

// A word shown from its value text; a text that holds no number reads as 0.
uint32_t NumberOf(const std::string& text) {
    std::istringstream in(text);
    unsigned long value = 0;
    if (!(in >> value)) return 0;
    return static_cast<uint32_t>(value);
}

uint16_t WordOf(const std::string& text) {
    // Only the low 16 bits count: "65537" gives 1.
    return static_cast<uint16_t>(NumberOf(text) & 0xFFFF);
}

std::string TwoDigits(unsigned value) {
    std::ostringstream os;
    os << std::setfill('0') << std::setw(2) << value;
    return os.str();
}

// Numbers of the couples k (0..7) whose bit 2k is set, except the couple skip, as "1, 3".
std::string CoupleList(uint16_t word, int skipBit) {
    // The word 0x0011 has the bits 0 and 4 set and gives "1, 3"; with skipBit 0 it gives "3".
    // skipBit is a bit number, not a couple number, and -1 skips nothing.
    std::string list;
    for (int k = 0; k < 8; ++k) {
        if (((word >> (2 * k)) & 1u) == 0 || 2 * k == skipBit) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(k + 1);
    }
    return list;
}

// Factor and unit from a description "<sign> <factor> <unit>"; 0 and empty when absent.
void ScaleOf(const std::string& pathName, double& factor, std::string& unit,
             std::string& description) {
    description = LangReader::GetDescription("CONFIGURATION", pathName);
    // The description equal to the path is taken as no entry at all, so factor and unit stay
    // empty.
    if (description == pathName) description.clear();
    std::istringstream in(description);
    char sign = 0;
    factor = 0.0;
    unit.clear();
    if (!(in >> sign)) return;
    // The factor as the language writes it ("0.36", "0,36").
    std::string number;
    // Remembers where the second word begins. If that word is no number, the stream goes back and
    // the word is read as the unit: "* ms" gives factor 0 and unit "ms".
    const std::streampos before = in.tellg();
    if (!(in >> number) || !mscReadDecimal(number, factor)) {
        factor = 0.0;
        // A failed read leaves the stream in an error state, in which seekg would do nothing.
        in.clear();
        in.seekg(before);
    }
    in >> unit;
}

constexpr const char* kRestartTime = "SK-DATA.PSF_WA_TIME";

// Counted in steps of a time or of the angle raster.
bool IsScaledPath(const std::string& path) {
    return path == kRestartTime || path == "SK-DATA.PSF_MIN_VIOLATIONS" ||
           path == "SK-DATA.OSF_MIN_VIOLATIONS" || path == "NSK-DATA.OUTPUT_RESOLUTION";
}

// Angles counted in raster steps from the scan's start.
bool IsOffsetPath(const std::string& path) {
    return path == "SK-DATA.MEASURE_START" || path == "SK-DATA.MEASURE_STOP" ||
           path == "NSK-DATA.OUTPUT_START" || path == "NSK-DATA.OUTPUT_STOP" ||
           path == "NSK-DATA.OUTPUT_MOTION_2" || path == "NSK-DATA.OUTPUT_MOTION_3";
}

// The value times the factor of its description, with the description's unit ("10160 ms").
std::string ScaledText(const std::string& pathName, const std::string& value) {
    double factor = 0.0;
    std::string unit;
    std::string description;
    ScaleOf(pathName, factor, unit, description);
    return mscShownNumber(NumberOf(value) * factor) + " " + unit;
}

// An angle counted from the scan's start; a rounding rest shows as 0.
std::string OffsetText(const std::string& pathName, const std::string& value) {
    double factor = 0.0;
    std::string unit;
    std::string description;
    ScaleOf(pathName, factor, unit, description);
    // With a factor of 0.36, 24 steps give 8.64 - 5.04 = 3.6. 14 steps should give exactly 0, but
    // floating point may leave a tiny rest of either sign.
    double x = NumberOf(value) * factor - kScanStartOffset;
    if (std::fabs(x) < 0.00001) x = 0.0;
    return mscShownNumber(x) + " " + unit;
}

// Turns lack of memory into null, so that CreateDataSets can name the set that failed; other
// exceptions pass through.
std::unique_ptr<VqCfgConfigData> NewImage() {
    try {
        return std::make_unique<VqCfgVQ4ConfigData>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// --- life -----------------------------------------------------------------------------------

VqCfgVq4ConfigManager::VqCfgVq4ConfigManager(const std::string& layoutPath, ConfirmHook hook,
                                             uint32_t rangeLimit)
    : VqCfgConfigManager(layoutPath, hook, rangeLimit) {
    CreateDataSets();
}

VqCfgVq4ConfigManager::~VqCfgVq4ConfigManager() {
    ReleaseDataSets();
}

void VqCfgVq4ConfigManager::CreateDataSets() {
    // Holds the addresses of the members, so the loop fills the members themselves and has the
    // matching message at hand. standard_ is not created here.
    const struct {
        std::unique_ptr<VqCfgConfigData>* set;
        const char* text;
    } sets[] = {
        {&actual_, "actual config-data cannot be created."},
        {&temporary_, "temporary config-data cannot be created."},
        {&storeTemporary_, "store-temporary config-data cannot be created."},
        {&old_, "old config-data cannot be created."},
    };
    for (const auto& s : sets) {
        *s.set = NewImage();
        if (!*s.set) throw EX_ConfigManagerNotCreated(s.text);
    }
    std::fill(std::begin(fieldConfirm_), std::end(fieldConfirm_), int16_t{0});
}

void VqCfgVq4ConfigManager::ReleaseDataSets() {
    actual_.reset();
    temporary_.reset();
    standard_.reset();
    old_.reset();
    storeTemporary_.reset();
}

VqCfgVQ4ConfigData& VqCfgVq4ConfigManager::Image(
    const std::unique_ptr<VqCfgConfigData>& set) const {
    // An empty set and an image of another type both give null here, so callers need no test of
    // their own before using the reference.
    auto* image = dynamic_cast<VqCfgVQ4ConfigData*>(set.get());
    if (!image) throw VqCfgConfigData::EX_NoDataCreated();
    return *image;
}

// --- configuration mode ---------------------------------------------------------------------

void VqCfgVq4ConfigManager::EnterConfigMode() {
    // StoreChangedSFs and SetStandardConfiguration pair this with LeaveConfigMode, on their
    // failure paths too.
    Image(actual_).EnterConfigMode();
}

bool VqCfgVq4ConfigManager::ConfirmTransfer() {
    // Only an explicit yes counts; a state still pending is passed on as a refusal. The state is
    // not reset here, WriteSF does that afterwards.
    const bool confirmed = confirmationState_ == kConfirmed;
    Image(actual_).ConfirmEcho(confirmed);
    // The operator's no is no fault: logged as a refusal, the error handler hears nothing.
    if (!confirmed)
        reportRefusal("the operator did not confirm the scanner's echo", "transfer",
                      "cfgmanager/vq_cfg_vq4_config_manager.cpp");
    return confirmed;
}

void VqCfgVq4ConfigManager::RefuseTransferOf(VqCfgConfigData& written) {
    // Reset before the cast, so that an earlier yes is gone even when the image turns out to be of
    // the wrong type.
    confirmationState_ = kPending;
    auto* image = dynamic_cast<VqCfgVQ4ConfigData*>(&written);
    if (!image) throw VqCfgConfigData::EX_NoDataCreated();
    image->ConfirmEcho(false);
}

// Ends configuration mode first and then decides how to go on: a stored change of the baud rate
// ends with a message, otherwise it waits for the scanner and reloads after a stored partial
// write. stored tells whether the scanner took the new data.
void VqCfgVq4ConfigManager::LeaveConfigMode(bool wholeImage, bool stored) {
    Image(actual_).LeaveConfigMode();
    std::string before;
    std::string now;
    bool bothRead = false;
    try {
        // The old set holds the rate before the store, the actual set the one after it. If either
        // cannot be read, the rate counts as unchanged and the normal wait follows.
        bothRead = GetParameter("NSK-DATA.BAUDRATE", before, kOldId) &&
                   GetParameter("NSK-DATA.BAUDRATE", now, kActualId);
    } catch (...) {
        bothRead = false;
    }
    if (bothRead && stored && before != now) {
        // The scanner now talks at another rate: waiting for it on this one is pointless.
        VqCfgManagerServices::ShowMessageBox(
            VqCfgManagerServices::BoxIcon::Information, "msg-cfg-baudrate-changed-transfer",
            LangReader::GetText("MESSAGE_MAINPANEL", "msg-cfg-baudrate-changed-transfer"));
        return;
    }
    // Leaving configuration mode restarts the scanner, with the new data or, refused or
    // failed, with the configuration it had.
    WaitForReconnect(kReconnectSteps, stored ? "SCANNER_RESTARTS" : "SCANNER_KEEPS_CONFIG");
    // Callers that pass wholeImage as true, such as the field stores, get no reload here.
    if (stored && !wholeImage) {
        MscProgress::SetAction("RELOAD_CONFIG_FROM_VQ");
        LoadFromDevice();
    }
}

void VqCfgVq4ConfigManager::LoadFromDevice() {
    // Told also when the read succeeded but the loaded data are refused afterwards: the scanner
    // has settled the write either way.
    struct TellOutcome {
        ~TellOutcome() {
            using VqCfgUnconfirmedTransfer::Outcome;
            using VqCfgManagerServices::BoxIcon;
            using VqCfgManagerServices::ShowMessageBox;
            // An exception that left this destructor would end the program, so a failing message
            // box is swallowed.
            try {
                const Outcome outcome = VqCfgUnconfirmedTransfer::TakeOutcome();
                // The box is the read's last word: the progress window goes first, so that it
                // is not left behind the box at 100 % with its text hidden.
                if (outcome != Outcome::None) VclWindows::DoneProgressDialog();
                switch (outcome) {
                    case Outcome::NotStored:
                        ShowMessageBox(BoxIcon::Error, "msg-cfg-transfer-broken-not-stored",
                                       LangReader::GetText("MESSAGE_MAINPANEL",
                                                           "msg-cfg-transfer-broken-not-stored"));
                        break;
                    case Outcome::Stored:
                        ShowMessageBox(BoxIcon::Information, "msg-cfg-transfer-broken-stored",
                                       LangReader::GetText("MESSAGE_MAINPANEL",
                                                           "msg-cfg-transfer-broken-stored"));
                        break;
                    case Outcome::None:
                        break;
                }
            } catch (...) {
            }
        }
    } tell;
    // tell is declared before this call, so its destructor runs once the read is over, whether it
    // returned or threw.
    VqCfgConfigManager::LoadFromDevice();
}

// --- parameters and contours ----------------------------------------------------------------

bool VqCfgVq4ConfigManager::GetParameter(const std::string& name, std::string& out,
                                         uint8_t dataId) {
    // Only the echo is handled here; the other data sets take the base class's way.
    if (dataId != kEchoId) return VqCfgConfigManager::GetParameter(name, out, dataId);
    const Parameter* p = layout_.FindParameter(name);
    if (!p) throw EX_InvalidParameterGetting("unknown parameter " + name);
    if (!actual_) throw EX_InvalidParameterGetting("actual config-data not given.");
    // The echo has no data set of its own: it is read through the actual image, with the
    // parameter's usual address, type and mask.
    VqCfgVQ4ConfigData::EchoIterator reader(&Image(actual_));
    return ValueToText(reader, p->GetType(), p->GetAddress(), p->GetCount(), out, p->GetMask(),
                       p->IsSigned());
}

bool VqCfgVq4ConfigManager::SetContour(const std::string& fieldName, uint16_t field,
                                       ConArea& contour, uint8_t dataId) {
    // Only the actual and the temporary set can be written; any other id is refused before
    // anything changes.
    VqCfgConfigData* set = nullptr;
    if (dataId == kActualId) {
        if (!actual_) throw EX_InvalidParameterSetting("actual config-data not given.");
        set = actual_.get();
    } else if (dataId == kTemporaryId) {
        if (!temporary_) throw VqCfgConfigData::EX_NoDataCreated();
        set = temporary_.get();
    } else {
        throw EX_InvalidParameterSetting("Wrong config-data-id.");
    }
    auto* image = dynamic_cast<VqCfgVQ4ConfigData*>(set);
    if (!image) throw VqCfgConfigData::EX_NoDataCreated();
    // Written before marks and flags are touched, so a failing write leaves them as they were.
    VqCfgVQ4ConfigData::SFIterator(image).WriteField(field, contour);

    const Parameter* outline = layout_.FindParameter(fieldName + ".outline");
    if (!outline) throw VqCfgConfigData::EX_NoDataCreated();
    if (dataId == kActualId)
        outline->SetChangedVsDeviceAndFile();
    else
        outline->SetChangedInTemporary();
    // Set for the temporary set as well. StoreCheckedSFs therefore takes the edit state before it
    // copies contours there and puts it back later.
    notInDevice_ = 1;
    notInFile_ = 1;
    questionSuppressed_ = 0;
    return true;
}

bool VqCfgVq4ConfigManager::GetContour(uint16_t field, ConArea& contour, uint8_t dataId) {
    // Like GetParameter, the echo comes from the actual image; the other ids are resolved by
    // SetForReading.
    if (dataId == kEchoId) {
        if (!actual_) throw EX_InvalidParameterGetting("actual config-data not given.");
        VqCfgVQ4ConfigData::EchoSFIterator(&Image(actual_)).ReadField(field, contour);
        return true;
    }
    VqCfgConfigData& set = SetForReading(dataId);
    auto* image = dynamic_cast<VqCfgVQ4ConfigData*>(&set);
    if (!image) throw VqCfgConfigData::EX_NoDataCreated();
    VqCfgVQ4ConfigData::SFIterator(image).ReadField(field, contour);
    return true;
}

void VqCfgVq4ConfigManager::WriteFieldName(uint16_t field, std::ostream& os, uint8_t dataId) {
    // An invalid number writes a visible placeholder, whereas a field without a name parameter, or
    // with an unreadable one, writes nothing.
    if (field > kMaxFieldNumber) {
        os << "<unknown sf given>";
        return;
    }
    const std::string name = CalcSFName(field, true) + ".NAME";
    if (!layout_.FindParameter(name)) return;
    std::string text;
    if (!GetParameter(name, text, dataId)) return;
    // Drops the filling behind the name's end.
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    os << text;
}

// --- changed ranges -------------------------------------------------------------------------

VqCfgVq4ConfigManager::ChangedParts VqCfgVq4ConfigManager::FindChangedParts() const {
    // Sorts each parameter marked as changed against the device into one of three parts by its
    // address range. The loop ends early once all three are found, since more parameters cannot
    // change the result.
    ChangedParts parts;
    VqCfgConfigLayout::SerialIterator it(layout_);
    while (it.HasMore() && !(parts.nonSafety && parts.safety && parts.field)) {
        const Parameter* p = it.Next();
        if (!p || p->GetType() == VqCfgConfigLayout::NO_TYPE ||
            p->GetType() == VqCfgConfigLayout::STRUCTURE || !p->IsChangedVsDevice())
            continue;
        uint32_t size = Parameter::GetElementSize(p->GetType());
        // For a string the count is its length, so all its elements belong to the range. With
        // element size 1, count 16 and address 100 it covers 100 to 115.
        if (p->GetType() == VqCfgConfigLayout::STRING) size *= p->GetCount();
        // With size 0, first + size - 1 would lie before the start, and at address 0 it would wrap
        // round to the largest number.
        if (size == 0) continue;
        const uint32_t first = p->GetAddress();
        const uint32_t last = first + size - 1;
        auto overlaps = [&](uint32_t from, uint32_t to) { return first <= to && last >= from; };
        // Tested first because the range of the next test reaches to the end of the field area
        // too; in the other order a changed outline would count as safety data.
        if (overlaps(Layout::kFieldAreaStart, Layout::kFieldAreaEnd - 1))
            parts.field = true;
        else if (overlaps(Layout::kProtectedStart, Layout::kFieldAreaEnd - 1))
            parts.safety = true;
        else
            parts.nonSafety = true;
    }
    return parts;
}

// Picks one range that covers all changes. Data from a file or a changed field need the whole
// image; otherwise the range ends before the field area. When nothing is marked the result is not
// empty but the part before kProtectedStart. An empty list comes only without an actual set.
VqCfgConfigManager::RangeList VqCfgVq4ConfigManager::GetChangedRanges() {
    if (!actual_) return {};
    const AdressRange whole{actual_->GetFirstAddress(), actual_->GetLastAddress(), 0};
    if (fromFile_) return {whole};
    const ChangedParts parts = FindChangedParts();
    if (parts.field) return {whole};
    if (parts.safety && parts.nonSafety) return {AdressRange{0, Layout::kFieldAreaStart - 1, 1}};
    if (parts.safety) return {AdressRange{Layout::kProtectedStart, Layout::kFieldAreaStart - 1, 1}};
    return {AdressRange{0, Layout::kProtectedStart - 1, 0}};
}

bool VqCfgVq4ConfigManager::IsSKDataNotStored() {
    if (!actual_) return false;
    // Data from a file count as not stored as a whole, whatever the single marks say.
    if (fromFile_) return true;
    // A changed outline alone does not count here, because FindChangedParts books it under field.
    return FindChangedParts().safety;
}

bool VqCfgVq4ConfigManager::IsNSKDataNotStored() {
    if (!actual_) return false;
    if (fromFile_) return true;
    return FindChangedParts().nonSafety;
}

// --- field stores ---------------------------------------------------------------------------

bool VqCfgVq4ConfigManager::WriteSF(uint16_t field, bool last) {
    // Notes the field for the confirm hook. The marks gather over several calls until an echo is
    // to be confirmed; the test keeps the index inside the array.
    if (field < kFieldSlots) fieldConfirm_[field] = 1;
    uint16_t first = 0;
    uint16_t lastAddress = 0;
    Image(actual_).GetMemoryLayout().GetFieldBounds(field, first, lastAddress);
    const bool echo = Image(actual_).WriteToDevice(first, lastAddress, last);
    // Without an echo there is nothing to confirm yet: the write counts as done and the marks stay
    // for the call that brings the echo.
    if (!echo) return true;

    auto clearFlags = [this] {
        std::fill(std::begin(fieldConfirm_), std::end(fieldConfirm_), int16_t{0});
    };
    if (!confirmHook_) {
        // With nobody to ask, the pending state makes ConfirmTransfer send a refusal, so the
        // scanner gets its answer before the exception is thrown.
        confirmationState_ = kPending;
        clearFlags();
        ConfirmTransfer();
        throw EX_ErrorWhileStoring("Callback-function not set.");
    }
    {
        // The lock is held only while the hook runs and is released before the answer goes to the
        // scanner.
        MscLockGuard guard(GetLock());
        confirmHook_(this, fieldConfirm_);
    }
    const bool result = ConfirmTransfer();
    // Back to pending, so that this yes cannot confirm the next transfer.
    confirmationState_ = kPending;
    clearFlags();
    return result;
}

// Bookkeeping after the scanner has taken the fields. A failed copy into storeTemporary_ is
// swallowed, because the store itself has already succeeded.
void VqCfgVq4ConfigManager::BookFieldsStored() {
    try {
        CopySet(storeTemporary_, actual_);
    } catch (...) {
    }
    TellStatus([](StsVQ4Info& s) { s.SetConfigSourceDevice(); });
    fromFile_ = 0;
    notInDevice_ = 0;
}

bool VqCfgVq4ConfigManager::StoreSF(uint16_t field, bool last) {
    // Data from a file differ from the scanner as a whole, so a single field is not enough and
    // everything is stored.
    if (fromFile_) return StoreToDevice(true);
    if (!WriteSF(field, last)) return false;
    BookFieldsStored();
    return true;
}

bool VqCfgVq4ConfigManager::StoreChangedSFs() {
    if (fromFile_) return StoreToDevice(true);

    // The number is kept with its outline, since the write needs the one and the later clearing of
    // the mark the other.
    std::vector<std::pair<uint16_t, const Parameter*>> changed;
    for (uint16_t n = 0; n < kFieldSlots; ++n) {
        const Parameter* outline = layout_.FindParameter(CalcSFName(n, true) + ".outline");
        if (outline && outline->IsChangedVsDevice()) changed.emplace_back(n, outline);
    }
    // Returns before configuration mode is entered, so the scanner is not restarted for nothing.
    if (changed.empty()) return true;

    EnterConfigMode();
    bool result = true;
    try {
        for (size_t i = 0; i < changed.size() && result; ++i)
            result = WriteSF(changed[i].first, i + 1 == changed.size());
    } catch (...) {
        // Otherwise marks of the broken store would reach the hook at the next one.
        std::fill(std::begin(fieldConfirm_), std::end(fieldConfirm_), int16_t{0});
        try {
            LeaveConfigMode(true, false);
        } catch (...) {
            // the failure of the write is the one to report
        }
        throw;
    }
    // Only the final confirmation stores the fields; before it every one stays marked.
    if (result) {
        for (const auto& [n, outline] : changed) outline->ClearChangedVsDevice();
        BookFieldsStored();
    }
    // Also called after a refusal, because configuration mode must end either way; result then
    // tells LeaveConfigMode that the scanner keeps its old configuration.
    LeaveConfigMode(true, result);
    return result;
}

bool VqCfgVq4ConfigManager::StoreCheckedSFs(const std::vector<bool>& selection) {
    // The temporary set starts from the old data, so that in the end it differs from them only by
    // the selected outlines. The edit state is taken after this and before SelectFields, which
    // changes marks and flags.
    TemporaryFromOld();
    const EditState before = TakeEditState();
    std::vector<uint16_t> selected;
    try {
        selected = SelectFields(selection);
    } catch (...) {
        RestoreEditState(before);
        throw;
    }
    // With no field selected SelectFields has set no mark, so there is nothing to put back.
    if (selected.empty()) return true;
    return StoreSelectedFields(selected, before);
}

// Copies the chosen contours from the actual into the temporary set and then checks them against
// what the scanner can do. All checks come before the first write to the scanner; a failed one
// throws, and StoreCheckedSFs restores the edit state.
std::vector<uint16_t> VqCfgVq4ConfigManager::SelectFields(const std::vector<bool>& selection) {
    const uint16_t fields = VqCfgManagerServices::NumberOfProtectedFields();
    // The smallest of the three bounds holds: with 8 fields on the scanner and 14 entries in the
    // selection, only the fields 0 to 7 are looked at.
    const size_t considered = std::min<size_t>({fields, selection.size(), kFieldSlots});

    std::vector<uint16_t> selected;
    int psfWithRefcont = -1;  // the first selected PSF holding a reference contour
    bool psfWithoutRefcont = false;
    double largest = 0.0;
    for (size_t n = 0; n < considered; ++n) {
        if (!selection[n]) continue;
        const uint16_t field = static_cast<uint16_t>(n);
        const std::string name = CalcSFName(field, true);
        // The status model's distance check is off while a contour is copied and is switched on
        // again on both ways out. The distance is checked once at the end, against the largest
        // radius of all selected PSFs.
        TellStatus([](StsVQ4Info& s) { s.SetMaxDistanceCheck(false); });
        try {
            ConVQ4ConfigArea area(field % 2 == 0 ? 1 : 0);
            if (GetContour(field, area, kActualId)) {
                SetContour(name, field, area, kTemporaryId);
                if (field % 2 == 0) {
                    if (area.CountRefcontDistances() == 0)
                        psfWithoutRefcont = true;
                    else if (psfWithRefcont < 0)
                        psfWithRefcont = field;
                    largest = std::max(largest, area.GetMaxRadius());
                }
            }
        } catch (...) {
            TellStatus([](StsVQ4Info& s) { s.SetMaxDistanceCheck(true); });
            throw;
        }
        TellStatus([](StsVQ4Info& s) { s.SetMaxDistanceCheck(true); });
        selected.push_back(field);
    }

    // Stays true without a status model, so a reference contour is then not refused.
    bool refcontAvailable = true;
    TellStatus([&](StsVQ4Info& s) {
        refcontAvailable = s.IsApplicationAvailable(kReferenceContourFeature);
    });
    if (!refcontAvailable && psfWithRefcont >= 0)
        throw EX_IncompatibleRefcont(static_cast<uint16_t>(psfWithRefcont));

    uint16_t application = 0;
    if (!ReadWord("sk-data.application", kActualId, application)) application = 0;
    bool needsRefcont = false;
    TellStatus([&](StsVQ4Info& s) { needsRefcont = s.IsApplicationWithRefcont(application); });
    // The opposite case: the application demands a reference contour and at least one selected PSF
    // has none.
    if (needsRefcont && psfWithoutRefcont) throw EX_IncompatibleNoRefcont();

    // A switch definition above 255 names couple 5 or a higher one and is accepted only when the
    // scanner has all 14 fields. Example: 0x0100 is bit 8, couple 5, and is refused with 8 fields.
    for (uint16_t k = 0; k < kCouplesWithPSF; ++k) {
        const size_t psf = 2u * k;
        if (psf >= selection.size() || !selection[psf]) continue;
        uint16_t word = 0;
        if (ReadWord(CalcSFName(static_cast<uint16_t>(psf), true) + ".switch_definition", kActualId,
                     word) &&
            word > kLargestSwitchDefinitionOf8Fields && fields != kFieldSlots)
            throw EX_IncompatibleAreaNumber();
    }

    // Must come before the limit is read, otherwise the radius could be compared with the limit of
    // an earlier connection.
    VqCfgManagerServices::RenewScannerLimits();
    uint16_t limit = 4000;
    TellStatus([&](StsVQ4Info& s) { limit = s.GetEffectiveMaxPSFDistance(); });
    // Leaves one unit of tolerance: with the limit 4000 a radius of 4001 passes and 4001.5 is
    // refused.
    if (largest > limit + 1.0) throw EX_IncompatiblePSFDistance();
    return selected;
}

VqCfgVq4ConfigManager::EditState VqCfgVq4ConfigManager::TakeEditState() const {
    EditState state;
    // The marks are stored without names, by position alone; RestoreEditState relies on
    // ForEachParameter visiting the parameters in the same order.
    ForEachParameter([&](const Parameter& p) { state.marks.push_back(p.GetChangeMarks()); });
    state.inSync = inSync_;
    state.fromFile = fromFile_;
    state.notInDevice = notInDevice_;
    state.notInFile = notInFile_;
    state.questionSuppressed = questionSuppressed_;
    return state;
}

void VqCfgVq4ConfigManager::RestoreEditState(const EditState& state) {
    size_t i = 0;
    ForEachParameter([&](const Parameter& p) {
        // The test keeps the index inside the list if the state holds fewer marks than there are
        // parameters.
        if (i < state.marks.size()) p.SetChangeMarks(state.marks[i++]);
    });
    inSync_ = state.inSync;
    fromFile_ = state.fromFile;
    notInDevice_ = state.notInDevice;
    notInFile_ = state.notInFile;
    questionSuppressed_ = state.questionSuppressed;
}

bool VqCfgVq4ConfigManager::StoreSelectedFields(const std::vector<uint16_t>& fields,
                                                const EditState& before) {
    // Exactly the selected outlines are to be written: they carry the in-temporary mark.
    ForEachParameter([](const Parameter& p) {
        const uint8_t marks = p.GetChangeMarks();
        // The in-temporary mark 0x04 becomes 0x01, the mark StoreChangedSFs looks for, and all
        // others go. So 0x05 becomes 0x01, while an operator's edit with 0x01 alone becomes 0x00
        // and is not sent.
        p.SetChangeMarks(marks & 0x04 ? 0x01 : 0x00);
    });
    // The store writes from the actual set: the selection takes its place meanwhile.
    std::swap(actual_, temporary_);
    bool stored = false;
    try {
        stored = StoreChangedSFs();
    } catch (...) {
        // Both sets and marks must be back in place before the exception leaves, or the operator's
        // edits would be left in the temporary set.
        std::swap(actual_, temporary_);
        RestoreEditState(before);
        throw;
    }
    // From here actual_ is the operator's set again and temporary_ the one that was sent; the
    // copies below depend on that. A refusal gets the same restoration.
    std::swap(actual_, temporary_);
    RestoreEditState(before);
    if (!stored) return false;

    // The scanner holds the old data plus the selected fields, as the temporary set does now
    // (the scanner's echo included). The operator's set takes over the stored outlines and
    // their stamps; everything else in it stays an edit against the scanner.
    CopySet(old_, temporary_);
    // Null when a set or its buffer is missing; the copy is then left out, while marks and flags
    // are still brought up to date.
    const uint8_t* from = temporary_ && temporary_->HasBuffer() ? temporary_->GetBuffer() : nullptr;
    uint8_t* to = actual_ && actual_->HasBuffer() ? actual_->GetBuffer() : nullptr;
    for (uint16_t n : fields) {
        if (from && to) {
            uint16_t first = 0;
            uint16_t last = 0;
            Image(actual_).GetMemoryLayout().GetFieldBounds(n, first, last);
            // The bounds are device addresses while the buffer begins at the image's first
            // address: with first 0x500 and an image from 0x100 the offset is 0x400.
            const uint32_t begin = first - actual_->GetFirstAddress();
            // Copies from the field's start up to and including the two bytes of its time word,
            // not the field's whole address range.
            std::copy(from + begin, from + begin + Layout::kFieldTimeOffset + 2, to + begin);
        }
        // RestoreEditState has just brought back the operator's marks, so those of the stored
        // outlines are cleared only now.
        if (const Parameter* outline = layout_.FindParameter(CalcSFName(n, true) + ".outline"))
            outline->ClearChangedVsDevice();
    }
    ForEachParameter([](const Parameter& p) { p.ClearChangedInTemporary(); });
    inSync_ = 1;
    fromFile_ = 0;
    // Stays 1 as long as any other edit is still marked against the scanner.
    notInDevice_ = HasChangedVsDevice() ? 1 : 0;
    return true;
}

// Lets the scanner load its standard configuration, leaves configuration mode and reads the result
// back into the PC. False means only that there is no actual set; failures are thrown.
bool VqCfgVq4ConfigManager::SetStandardConfiguration() {
    if (!actual_) return false;
    EnterConfigMode();
    // Tells the handler below whether configuration mode still has to be ended.
    bool left = false;
    try {
        Image(actual_).SetStandardConfig();
        // From here the scanner holds its standard configuration, not the PC's data; until the
        // reload has brought it over, nothing may count as equal to the scanner.
        inSync_ = 0;
        notInDevice_ = 1;
        // Set before the call, so that a failure inside LeaveConfigMode does not make the handler
        // call it a second time.
        left = true;
        // stored is false because no PC data were written. LeaveConfigMode therefore skips the
        // reload, and it is done here explicitly.
        LeaveConfigMode(true, false);
        MscProgress::SetAction("RELOAD_CONFIG_FROM_VQ");
        LoadFromDevice();
    } catch (...) {
        if (!left) {
            try {
                LeaveConfigMode(true, false);
            } catch (...) {
                // the first failure is the one to report
            }
        }
        throw;
    }
    return true;
}

// --- field texts ----------------------------------------------------------------------------

uint16_t VqCfgVq4ConfigManager::CalcSFNumber(uint16_t field) const {
    if (field > kMaxFieldNumber) throw std::runtime_error("invalid sf number given");
    const Parameter* outline = FindOutline();
    if (!outline) return 0;
    // Climbs from the outline to the nearest enclosing array element, whose array decides how
    // fields are grouped.
    const Parameter* element = outline->GetParent();
    while (element && !element->IsArrayElement()) element = element->GetParent();
    if (!element) return 0;
    const uint16_t count = layout_.CountElements(element);
    // An empty array or one with more than 14 elements would make the division below divide by
    // zero.
    if (count == 0 || kFieldSlots / count == 0) return 0;
    // With 7 elements each holds two fields, so field 5 gives 5 / 2 = 2; with 14 elements field 5
    // stays 5.
    return static_cast<uint16_t>(field / (kFieldSlots / count));
}

std::string VqCfgVq4ConfigManager::CreateDateString(const std::string& dateWord,
                                                    const std::string& timeWord) {
    // Date first, as every other date of the program and its printouts.
    return CreateDayString(dateWord) + " " + CreateTimeString(timeWord);
}

std::string VqCfgVq4ConfigManager::CreateDayString(const std::string& dateWord) {
    static constexpr unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The upper seven bits are the years since 1900, the lower nine the day of the year counted
    // from 0. Example: 53307 is 104 * 512 + 59, thus the year 2004 and day 59. January takes off
    // 31, and the remaining 28 lies within the 29 days of February, which gives "29.02.2004".
    const uint16_t d = WordOf(dateWord);
    const unsigned year = (d >> 9) + 1900u;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int remainder = d & 0x1FF;
    std::string dayAndMonth = "--.--";  // a day beyond the year's end has no date
    for (unsigned m = 0; m < 12; ++m) {
        const int length = static_cast<int>(kMonthDays[m] + ((m == 1 && leap) ? 1 : 0));
        // The remainder counts from 0, so the day lies in this month while it is smaller than the
        // month's length; the 1 is added only for display.
        if (remainder - length < 0) {
            dayAndMonth = TwoDigits(static_cast<unsigned>(remainder + 1)) + "." + TwoDigits(m + 1);
            break;
        }
        remainder -= length;
    }
    return dayAndMonth + "." + std::to_string(year);
}

std::string VqCfgVq4ConfigManager::CreateTimeString(const std::string& timeWord) {
    // Hours are in the high byte and minutes in the low one: 3589 is 14 * 256 + 5 and gives
    // "14:05". Values beyond a clock's range are shown as they are.
    const uint16_t t = WordOf(timeWord);
    return TwoDigits(t >> 8u) + ":" + TwoDigits(t & 0xFFu);
}

std::string VqCfgVq4ConfigManager::CreateSwitchDefString(const std::string& switchWord) {
    // No bit is skipped, so the field's own couple is listed as well.
    return CoupleList(WordOf(switchWord), -1);
}

std::string VqCfgVq4ConfigManager::CreateSwitchStartString(const std::string& switchWord,
                                                           uint16_t bit) {
    const uint16_t w = WordOf(switchWord);
    // The modulo keeps the shift below the width of 32 bits, beyond which it would be undefined.
    // Bits 16 to 31 are 0 in the widened word and give an empty text.
    if (((static_cast<uint32_t>(w) >> (bit % 32)) & 1u) == 0) return {};
    return LangReader::GetText("vqstatusinfodialog", "start_label");
}

std::string VqCfgVq4ConfigManager::CreateSwitchToString(const std::string& switchWord,
                                                        uint16_t bit) {
    // Leaves out the couple of the given bit, which CreateSwitchStartString reports; no other
    // couple means an empty text.
    const std::string list = CoupleList(WordOf(switchWord), bit);
    if (list.empty()) return {};
    return LangReader::GetText("vqstatusinfodialog", "switch_label") + ": " + list;
}

std::string VqCfgVq4ConfigManager::CreateSwitchString(const Parameter* parameter,
                                                      const std::string& switchWord) {
    const uint16_t w = WordOf(switchWord);
    // The couple's index is taken from the root, which is the parent at depth 1 and the
    // grandparent at depth 2. A null parameter or any other depth leaves couple 0.
    uint32_t couple = 0;
    if (parameter && parameter->GetDepth() == 1 && parameter->GetParent())
        couple = parameter->GetParent()->GetIndex();
    else if (parameter && parameter->GetDepth() == 2 && parameter->GetParent() &&
             parameter->GetParent()->GetParent())
        couple = parameter->GetParent()->GetParent()->GetIndex();
    // An index of 8 or more has no bit in the word; -1 then drops the start text and lists all
    // couples named.
    const int ownBit = couple < 8 ? static_cast<int>(2 * couple) : -1;
    std::string text;
    // For couple index 2 the own bit is 4. The word 0x0011 has it set, so the start label comes
    // first, followed by " - " and the switch label with the remaining couple "1".
    if (ownBit >= 0 && ((w >> ownBit) & 1u) != 0)
        text = LangReader::GetText("vqstatusinfodialog", "start_label");
    const std::string list = CoupleList(w, ownBit);
    if (!list.empty()) {
        if (!text.empty()) text += " - ";
        text += LangReader::GetText("vqstatusinfodialog", "switch_label") + ": " + list;
    }
    return text;
}

std::string VqCfgVq4ConfigManager::FormatWaTimeValue(const std::string& value) {
    // An empty result means an ordinary time; the callers test for it and go on to scale the
    // value.
    if (WordOf(value) != kManualRestartTime) return {};
    return LangReader::GetText("VQ4_APPLICATION_DIALOG", "wa_manual");
}

std::string VqCfgVq4ConfigManager::FormatScaledValue(const std::string& pathName,
                                                     const std::string& value) {
    double factor = 0.0;
    std::string unit;
    std::string description;
    ScaleOf(pathName, factor, unit, description);
    // No blank is put between value and description, so the description must bring its own: the
    // value 254 with " * 40 ms" gives "254 * 40 ms (10160 ms)".
    return value + description + " (" + ScaledText(pathName, value) + ")";
}

std::string VqCfgVq4ConfigManager::FormatScaledOffsetValue(const std::string& pathName,
                                                           const std::string& value) {
    // The raw count stands in front of the angle without the description, since value times factor
    // alone would not give that angle.
    return value + " (" + OffsetText(pathName, value) + ")";
}

bool VqCfgVq4ConfigManager::HasUnitValue(const std::string& pathName) {
    return IsScaledPath(pathName) || IsOffsetPath(pathName);
}

std::string VqCfgVq4ConfigManager::FormatUnitValue(const std::string& pathName,
                                                   const std::string& value) {
    // Asked before the scaling, because 255 is not a number of steps here and would otherwise be
    // shown as a time.
    if (pathName == kRestartTime) {
        std::string manual = FormatWaTimeValue(value);
        if (!manual.empty()) return manual;
    }
    if (IsScaledPath(pathName)) return FormatScaledValue(pathName, value);
    if (IsOffsetPath(pathName)) return FormatScaledOffsetValue(pathName, value);
    // An empty text tells the caller that this path has no scaled form.
    return {};
}

std::string VqCfgVq4ConfigManager::StepText(const std::string& pathName) {
    // For other paths the description need not hold a factor, so they are sorted out before it is
    // parsed.
    if (!HasUnitValue(pathName)) return {};
    double factor = 0.0;
    std::string unit;
    std::string description;
    ScaleOf(pathName, factor, unit, description);
    // The factor itself is the size of one step, in the unit of the description.
    return mscShownNumber(factor) + " " + unit;
}

std::string VqCfgVq4ConfigManager::ValueMeaning(const std::string& pathName,
                                                const std::string& value) {
    // Unlike FormatUnitValue this gives the meaning alone, without the raw value in front.
    if (IsOffsetPath(pathName)) return OffsetText(pathName, value);
    if (!IsScaledPath(pathName)) return {};
    if (pathName != kRestartTime) return ScaledText(pathName, value);
    const std::string manual = FormatWaTimeValue(value);
    if (!manual.empty()) return manual;
    // A restart time other than 255 gets the word for automatic in front, so that both kinds can
    // be told apart.
    return LangReader::GetText("VQ4_APPLICATION_DIALOG", "wa_automatic") + " " +
           ScaledText(pathName, value);
}

bool VqCfgVq4ConfigManager::SpecialValue(const std::string& pathName, std::string& value,
                                         std::string& meaning) {
    // Other paths have no special value; value and meaning then stay untouched.
    if (pathName != kRestartTime) return false;
    value = std::to_string(kManualRestartTime);
    meaning = FormatWaTimeValue(value);
    return true;
}
