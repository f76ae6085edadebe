/*
 * Holds what is known about the scanner and turns raw texts, flag bytes and codes into answers.
 * Connect and disconnect number the connections and clear the decoded frame status; parsing an
 * application or firmware text stores numbers that later queries compare with the fixed tables
 * below. Values are stored as separate atomics, while the firmware text and the changed-field
 * marks sit behind mutexes. Unknown input mostly falls back to a permissive answer, so call the
 * setters before relying on a query.
 */
#include "status/sts_vq4_info.h"

#include <charconv>
#include <cstdlib>

#include "foundation/err_handling.h"
#include "foundation/vq4_message_ids.h"

namespace {
struct ApplicationRow {
    uint16_t code;
    uint16_t psfLimit;  // 0: no limit
    int featureBit;     // -1: always available
    bool needsRefcont;
};

// Application codes the scanner knows; any other code: limit 4000, available, needs a
// reference contour.
constexpr ApplicationRow kApplications[] = {
    {1, 0, -1, false},    {2, 0, -1, false},  {8, 0, 0, true},      {10, 0, 7, false},
    {13, 0, 9, false},    {16, 0, -1, false}, {32, 2800, 2, false}, {64, 2200, 1, true},
    {128, 1600, 1, true}, {160, 0, 8, false},
};
constexpr uint16_t kUnknownApplicationLimit = 4000;
constexpr uint16_t kFullAngleApplication = 13;
constexpr int kReferenceContourCode = 0xEEEE;

// Null means the code is not in the table; each caller then applies its own default for unknown
// codes.
const ApplicationRow* FindApplication(int code) {
    for (const auto& row : kApplications)
        if (row.code == code) return &row;
    return nullptr;
}

// Both ends of the id range are inclusive. Ids in no row, such as 34 or 40, have no version
// requirement.
struct FirmwareRow {
    int firstId;
    int lastId;
    double version;
};

// Lowest firmware version that offers a diagnosis value, by diagnosis manager id.
constexpr FirmwareRow kFirmware[] = {
    {33, 33, 2.12}, {35, 37, 2.12}, {38, 39, 4.0}, {41, 42, 5.0},
    {43, 43, 5.01}, {45, 46, 5.04}, {47, 50, 7.0}, {51, 51, 8.0},
};

constexpr uint8_t kTimestampedErrorList = Vq4MessageId::kErrorListReadTimestamped;
constexpr double kTimestampedErrorListVersion = 7.0;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The error handler raises the flag on every report; the error-handler dialog lowers it.
void StatusErrorFlag(bool on) {
    if (!MscSingleInstance<StsInfoBase>::Exists()) return;
    auto user = MscSingleInstance<StsInfoBase>::GetUser();
    if (on)
        user->SetError();
    else
        user->ResetError();
}
}  // namespace

// ---------------------------------------------------------------------------------------------

StsInfoBase::StsInfoBase() : registration_(std::make_unique<MscSingleInstance<StsInfoBase>>(this)) {
    // The hook is a plain function without an object, so it looks up the registered instance at
    // each report and drops the report when none exists.
    ErrHandlingHooks::SetStatusErrorFlag(&StatusErrorFlag);
}

StsInfoBase::~StsInfoBase() = default;

// ---------------------------------------------------------------------------------------------

StsVQInfo::StsVQInfo(ConnectionCallback callback) : changedFields_(nullptr), callback_(callback) {}

StsVQInfo::~StsVQInfo() = default;

void StsVQInfo::OnConnect() {
    // Counted before the link is shown as up, so a thread that sees the new link never compares
    // limits with the previous connection number.
    ++connection_;
    connected_ = true;
    if (callback_) callback_(1);
}

// The reset is virtual and clears only the decoded frame status. Firmware version, feature word
// and distance limits outlive the disconnect; the limits carry a connection number so that their
// age can be told.
void StsVQInfo::OnDisconnect() {
    // Forget first: a thread that sees the link gone must not read the lost scanner's status.
    ResetStatus();
    connected_ = false;
    if (callback_) callback_(0);
}

void StsVQInfo::SetSFAreaChanged(int field) {
    std::lock_guard<std::mutex> lk(changedMutex_);
    changedFields_.Set(field);
}

bool StsVQInfo::IsSFAreaChanged(int field) const {
    std::lock_guard<std::mutex> lk(changedMutex_);
    return changedFields_.Test(field);
}

void StsVQInfo::ResetSFAreasChanged() {
    std::lock_guard<std::mutex> lk(changedMutex_);
    unsigned short zero = 0;
    changedFields_ = MscBitField<unsigned short>(&zero);
}

// Zero doubles as the answer for unusable text, which is safe to look up because no table row has
// code 0. " 13\r\n" gives 13; "13a", "-1" and "70000" give 0.
uint16_t StsVQInfo::ParseApplicationCode(const std::string& text) {
    size_t b = 0;
    while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
    size_t e = text.size();
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' ||
                     text[e - 1] == '\n'))
        --e;
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, value);
    // Not a number, trailing rubbish or beyond 16 bits: an unknown code.
    if (ec != std::errc() || ptr != text.data() + e || b == e || value > 0xFFFF) return 0;
    return static_cast<uint16_t>(value);
}

// "32" yields limit 2800, "13" yields 0 (no limit) and sets the full angle flag, and "abc" becomes
// code 0 with limit 4000.
uint16_t StsVQInfo::SetApplication(const std::string& text) {
    uint16_t code = ParseApplicationCode(text);
    fullAngle_ = false;
    const ApplicationRow* row = FindApplication(code);
    uint16_t limit = row ? row->psfLimit : kUnknownApplicationLimit;
    applicationPSFLimit_ = limit;
    if (code == kFullAngleApplication) fullAngle_ = true;
    return limit;
}

bool StsVQInfo::IsApplicationAvailable(int code) const {
    try {
        // The mask lets a code that was sign-extended from 16 bits (-4370) still match 0xEEEE.
        // Either feature bit is enough, as bits 0 and 1 belong to the applications that need a
        // reference contour.
        if ((code & 0xFFFF) == kReferenceContourCode)
            return IsFeatureAvailable(0) || IsFeatureAvailable(1);
        const ApplicationRow* row = FindApplication(code);
        if (!row || row->featureBit < 0) return true;
        return IsFeatureAvailable(row->featureBit);
    } catch (...) {
        return true;
    }
}

bool StsVQInfo::IsApplicationWithRefcont(int code) const {
    const ApplicationRow* row = FindApplication(code);
    return row ? row->needsRefcont : true;
}

// The logic is inverted: a cleared bit means available. The initial word -1 has all bits set, so
// nothing is available until a word is stored; 0xFFFFFFFE offers bit 0 alone. The range check also
// keeps the shift defined.
bool StsVQInfo::IsFeatureAvailable(int bit) const {
    if (bit < 0 || bit >= 32) return false;
    uint32_t word = static_cast<uint32_t>(featureWord_.load());
    return ((word >> bit) & 1u) == 0;
}

int StsVQInfo::GetNrOfProtectedAreaCouples() const {
    try {
        return IsFeatureAvailable(3) ? 7 : 4;
    } catch (...) {
        return 7;
    }
}

bool StsVQInfo::IsDustFtsSpeedAvailable() const {
    try {
        return IsFeatureAvailable(10);
    } catch (...) {
        return true;
    }
}

bool StsVQInfo::IsDustRodObjectAvailable() const {
    try {
        return IsFeatureAvailable(11);
    } catch (...) {
        return true;
    }
}

// Takes the span from the first to the last digit. A single digit after the last point is padded,
// so V5.1 becomes 5.01 and stays below 5.04, where 5.1 would pass. Text without digits gives 0.0,
// which the queries treat as an unknown version.
double StsVQInfo::ParseFwVersion(const std::string& text) {
    size_t first = std::string::npos, last = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            if (first == std::string::npos) first = i;
            last = i;
        }
    }
    if (first == std::string::npos) return 0.0;
    size_t point = text.rfind('.');
    std::string number;
    if (point != std::string::npos && point > first && point < last && last == point + 1)
        number = text.substr(first, point + 1 - first) + "0" + text[last];  // V5.4 is 5.04
    else
        number = text.substr(first, last + 1 - first);
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

void StsVQInfo::MemorizeFwVersion(const std::string& text) {
    {
        std::lock_guard<std::mutex> lk(fwMutex_);
        fwText_ = text;
    }
    fwVersion_ = ParseFwVersion(text);
}

std::string StsVQInfo::GetFwVersionText() const {
    std::lock_guard<std::mutex> lk(fwMutex_);
    return fwText_;
}

// With 5.01, id 43 is valid but id 45 is not, as it needs 5.04. An unknown version allows every
// id.
bool StsVQInfo::IsValidDiagnosticsValue(int diagnosisId) const {
    double version = fwVersion_.load();
    if (version == 0.0) return true;
    for (const auto& row : kFirmware)
        if (diagnosisId >= row.firstId && diagnosisId <= row.lastId) return version >= row.version;
    return true;
}

// Unlike the diagnosis check, an unknown version refuses the timestamped list; other commands are
// always allowed.
bool StsVQInfo::IsCommandSupported(uint8_t command) const {
    if (command == kTimestampedErrorList) {
        double version = fwVersion_.load();
        return version != 0.0 && version >= kTimestampedErrorListVersion;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

StsVQ4Info::StsVQ4Info(ConnectionCallback callback) : StsVQInfo(callback) {}

StsVQ4Info::~StsVQ4Info() = default;

void StsVQ4Info::DecodeStatus(uint8_t modeByte, uint8_t statusByte, uint8_t fieldByte) {
    // Bits 2 to 4 give 0 to 7, so the 255 set by ResetStatus cannot be mistaken for a received
    // mode.
    operationMode_ = (modeByte >> 2) & 7;
    psfFlag1_ = (statusByte & 0x01) != 0;
    osfFlag1_ = (statusByte & 0x02) != 0;
    statusBit2_ = (statusByte & 0x04) != 0;
    statusBit3_ = (statusByte & 0x08) != 0;
    psfFlag2_ = (statusByte & 0x20) != 0;
    osfFlag2_ = (statusByte & 0x40) != 0;
    // Two three-bit numbers share the byte: 0x0A gives fields 2 and 1, while 0x08 gives the pair
    // (0, 1) handled below.
    uint8_t first = fieldByte & 7;
    uint8_t second = (fieldByte >> 3) & 7;
    // The scanner reports its eighth field as the pair (0, 1).
    if (first == 0 && second == 1) {
        first = 8;
        second = 0;
    }
    selectedField1_ = first;
    selectedField2_ = second;
}

void StsVQ4Info::ResetStatus() {
    StsVQInfo::ResetStatus();
    operationMode_ = 255;
    psfFlag1_ = false;
    osfFlag1_ = false;
    statusBit2_ = false;
    statusBit3_ = false;
    psfFlag2_ = false;
    osfFlag2_ = false;
    selectedField1_ = 0;
    selectedField2_ = 0;
}

// The smaller value wins, with 0 as no application limit: 2800 against 4000 gives 2800, 0 against
// 4000 gives 4000.
uint16_t StsVQ4Info::GetEffectiveMaxPSFDistance() const {
    uint16_t limit = GetApplicationPSFLimit();
    uint16_t maximum = maxPSFDistance_.load();
    return (limit != 0 && limit < maximum) ? limit : maximum;
}

void StsVQ4Info::SetSFDistances(uint16_t minimum, uint16_t maximum) {
    minSFDistance_ = minimum;
    SetMaxPSFDistance(maximum);
}

// The range type follows from the maximum, so both are set here together: 10000 is still normal,
// 10001 is long range.
void StsVQ4Info::SetMaxPSFDistance(uint16_t maximum) {
    maxPSFDistance_ = maximum;
    rangeType_ = maximum > 10000 ? 3 : 0;
}

void StsVQ4Info::SetScannerSFDistances(uint16_t minimum, uint16_t maximum, uint64_t connection) {
    SetSFDistances(minimum, maximum);
    // Stored after the limits, so a reader that sees the new number also finds the new limits. If
    // the line drops and returns during a read begun on connection 1, the number stays 1 against a
    // current 2 and the limits count as outdated.
    limitsConnection_ = connection;
}

// False while disconnected and while no scanner has reported limits, since there is nothing to
// reread in either case.
bool StsVQ4Info::AreScannerLimitsOutdated() const {
    const uint64_t reported = limitsConnection_.load();
    return reported != 0 && IsConnected() && reported != GetConnection();
}

int32_t StsVQ4Info::GetRangeType() const {
    int32_t t = rangeType_.load();
    return t == 0 ? 1 : t;
}
