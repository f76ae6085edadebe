/*
 * Translates the numbered diagnosis values and actions of the dialogs and the report into calls of
 * the shared DgnVQ4Diagnosis object, and turns the answers into display text. The constructor
 * registers the names and ids; ReadValue and WriteValue then dispatch on the id, which often
 * differs from the scanner's own item number. Loading is bracketed by BeforeLoading and
 * AfterLoading, which switch the level push off and on. SwitchToConfigMode and EndConfigMode form
 * a second pair: the first removes the link's write delay, the second restores it and waits for
 * the scanner to restart.
 */
#include "diagnosis/dgn_vq4_manager.h"

#include <cstdio>

#include "authority/ath_interface.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_status.h"
#include "diagnosis/dgn_timing.h"
#include "diagnosis/dgn_value_formats.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "foundation/msc_thread.h"
#include "foundation/vq4_message_ids.h"

namespace {

constexpr uint8_t kEnterConfig = Vq4MessageId::kEnterConfig;
constexpr uint8_t kLeaveConfig = Vq4MessageId::kLeaveConfig;
constexpr int kMaxForeignMessages = 100;
constexpr size_t kPasswordField = 8;

using Bytes = DgnManager::Bytes;

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::vector<uint8_t> PasswordBytes() {
    std::vector<uint8_t> bytes = AthInterface::GetPasswordBytes();
    if (bytes.size() > kPasswordField) bytes.resize(kPasswordField);
    return bytes;
}

// The id belongs to the manager's numbering, not to the scanner's: softwareVersion has id 16 here
// but is read as item 7. The same type serves the value table and the action table.
struct Value {
    const char* name;
    uint16_t id;
};

// The readable values in the order the dialogs and the report show them.
constexpr Value kValues[] = {
    {"softwareVersion", 16},
    {"systemName", 1},
    {"systemDescription", 2},
    {"serialNumber", 3},
    {"productionComment", 4},
    {"hourCounter", 7},
    {"currentAccessLevel", 8},
    {"spwPassword", 11},
    {"vqID", 12},
    {"refMeasureValues", 15},
    {"tdcValues", 17},
    {"calibValuesDist", 18},
    {"calibValuesAmp", 19},
    {"calibValuesVoltage", 20},
    {"calibValuesMisc", 21},
    {"calibValuesWin", 24},
    {"winCheckValues", 22},
    {"actualValuesV", 23},
    {"minSFDistance", 25},
    {"maxPSFDistance", 26},
    {"numberOfMeasPulses", 27},
    {"numberOfCodewheelPulses", 28},
    {"scanDuration", 29},
    {"measureStartOffset", 30},
    {"dustToleranceZone", 31},
    {"deviceType", 33},
    {"autoRebootType", 35},
    {"winCheckLimits", 36},
    {"tdcLimits", 37},
    {"hvActualValues", 38},
    {"hvTableValues", 39},
    {"additionalFeature", 41},
    {"firmwareFeature", 42},
    {"dizereSnr", 43},
    {"cfgCommonId", 45},
    {"lastBackupTimestamp", 46},
    {"actTdcVoltages", 47},
    {"tdcRegisterContent", 48},
    {"tdcSelectedResolution", 49},
    {"tdcVoltageLimits", 50},
    {"cpuBoardDiag", 51},
};

// The ids are those WriteValue switches on. A value and its action may differ: deviceType is read
// as 33 and written as 32. WriteValue also takes id 9, the level password, which is not listed
// here.
constexpr Value kActions[] = {
    {"adjustWindowsSupervision", 5}, {"setSerialNumber", 3},
    {"setProductionComment", 4},     {"hourCounter", 7},
    {"setStandardConfig", 13},       {"setDeviceType", 32},
    {"setAutoRebootType", 34},       {"setAdditionalFeature", 40},
    {"setHvTableOffset", 44},
};

// The returned handle is a temporary in the one-line forwarders and lives until their call has
// ended; code that needs the object for longer must keep the handle in a variable.
MscSingleInstance<DgnVQ4Diagnosis>::User Diagnosis() {
    return MscSingleInstance<DgnVQ4Diagnosis>::GetUser();
}

std::string Hex(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Hexadecimal digits at the position, at most count of them.
uint32_t ReadHex(const std::string& text, size_t pos, size_t count) {
    // Stops at the first character that is no hexadecimal digit, blanks included, and yields 0
    // when there is none at the position or the position is past the end. The text "01g4" gives 1
    // with a count of 4.
    uint32_t value = 0;
    for (size_t i = pos; i < text.size() && i < pos + count; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

}  // namespace

DgnVQ4Manager::EX_CannotSendCommand::EX_CannotSendCommand(uint8_t command)
    : EX_Base("DgnVQ4Manager::EX_CannotSendCommand") {
    GetStream() << "cannot send command 0x" << Hex(command);
}

DgnVQ4Manager::DgnVQ4Manager() {
    for (const auto& v : kValues) AddValue(DiagEntry(v.name, v.id, 0, 1));
    for (const auto& a : kActions) AddAction(DiagEntry(a.name, a.id, 0, 1));
}

DgnVQ4Manager::~DgnVQ4Manager() {
    ClearValues();
    ClearActions();
}

void DgnVQ4Manager::BeforeLoading() {
    MscCallWaits::RefuseRequest("reading the diagnosis values");
    AthVQ4Interface::UpdateAccessLevel();
    // Comes last, so that an exception from the calls above leaves the level push as it was. The
    // flag sits in the shared diagnosis object and stays off for its other users too until
    // AfterLoading runs.
    Diagnosis()->DisableLevelPush();
}

void DgnVQ4Manager::AfterLoading() {
    Diagnosis()->EnableLevelPush();
}

DgnManager::Bytes DgnVQ4Manager::ReadValue(uint16_t id, uint16_t element) {
    CheckValueAccess(id, element);
    // Kept for the whole method, because d below refers to the object behind this handle.
    auto diagnosis = Diagnosis();
    {
        DgnStatusUser status;
        // A value the status model does not accept gives an empty result without any exchange with
        // the scanner. The inner block releases the status model before the reading starts.
        if (!status->IsValidDiagnosticsValue(id)) return {};
    }
    DgnVQ4Diagnosis& d = *diagnosis.Get();

    // Two ways to a result: a case either fills raw with the bytes to be returned unchanged, or
    // text with a formatted value. At the end a non-empty text wins over raw.
    Bytes raw;
    std::string text;
    uint16_t word = 0;
    switch (id) {
        case 1:
            d.ReadSystemName(raw);
            break;
        case 2:
            d.ReadSystemDescription(raw);
            break;
        case 3:
            d.ReadSerialNumber(raw);
            break;
        case 4:
            d.ReadProductionComment(raw);
            break;
        // Nothing is read for these ids, yet they are no error: 5 and 13 are actions that
        // WriteValue carries out.
        case 5:
        case 6:
        case 13:
            return {};
        case 7:
            d.ReadHourCounter(raw);
            break;
        case 8:
            d.ReadCurrentAccessLevel(word);
            text = std::to_string(word);
            break;
        // The element is the password slot counted from 1; ReadLevelPassword subtracts one, so
        // slot 1 asks for element 0.
        case 9:
            d.ReadLevelPassword(element, raw);
            break;
        case 10:
            d.ReadItem10(word);
            text = std::to_string(word);
            break;
        case 11:
            d.ReadSpwPassword(raw);
            break;
        case 12: {
            Bytes datum;
            d.ReadVqID(datum);
            text = DgnValueFormats::Structured(id, datum);
            break;
        }
        case 16:
            d.ReadSoftwareVersion(raw);
            break;
        case 25:
            d.ReadMinSFDistance(word);
            text = std::to_string(word) + " mm";
            break;
        case 26:
            d.ReadMaxPSFDistance(word);
            text = std::to_string(word) + " mm";
            break;
        case 27:
            d.ReadNumberOfMeasPulses(word);
            text = std::to_string(word);
            break;
        case 28:
            d.ReadNumberOfCodewheelPulses(word);
            text = std::to_string(word);
            break;
        case 29:
            d.ReadScanDuration(word);
            text = std::to_string(word) + " ms";
            break;
        case 30:
            d.ReadMeasureStartOffset(word);
            text = std::to_string(word);
            break;
        case 31: {
            DgnVQ4Diagnosis::DustToleranceZones zones;
            d.ReadDustToleranceZones(zones);
            text = DgnValueFormats::DustToleranceZones(zones);
            break;
        }
        case 32:
        case 33: {
            // Filled only by an answer of exactly four bytes.
            uint16_t type = 0, version = 0;
            // Reads the raw datum instead of calling ReadDeviceType, which gives no sign when the
            // length is wrong. Here another length leaves text empty, and so the result. The bytes
            // 01 04 42 07 give type 0x0104 and version 0x4207.
            Bytes datum;
            d.ReadDiagnosisData(30, 0, datum);
            if (datum.size() == 4) {
                type = static_cast<uint16_t>((datum[0] << 8) | datum[1]);
                version = static_cast<uint16_t>((datum[2] << 8) | datum[3]);
                text = DgnValueFormats::DeviceType(type, version);
            }
            break;
        }
        case 34:
        case 35:
            d.ReadAutoRebootType(word);
            text = DgnValueFormats::AutoRebootType(word);
            break;
        case 40:
        case 41:
        case 42: {
            Bytes datum;
            // Ids 40 and 41 share item 36; only id 42 reads item 37.
            d.ReadDiagnosisData(id == 42 ? 37 : 36, 0, datum);
            if (datum.size() == 4) {
                // High byte first. The casts come before the shifts because a plain byte would be
                // promoted to int, where a top byte of 0x80 or more shifted by 24 does not fit.
                const uint32_t value = (static_cast<uint32_t>(datum[0]) << 24) |
                                       (static_cast<uint32_t>(datum[1]) << 16) |
                                       (static_cast<uint32_t>(datum[2]) << 8) | datum[3];
                text = DgnValueFormats::FeatureWord(value);
            }
            break;
        }
        case 43:
            d.ReadDizereSnr(raw);
            break;
        case 45:
            d.ReadCfgCommonId(word);
            text = "CRC: " + std::to_string(word);
            break;
        case 46:
            d.ReadLastBackupTimestamp(raw);
            break;
        case 15:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 36:
        case 37:
        case 38:
        case 39:
        case 47:
        case 48:
        case 49:
        case 50:
        case 51: {
            // Indexed by id, giving the scanner's item: id 18 reads item 16, id 36 reads item 32.
            // The zeros belong to ids that do not reach this case, so a case label added above
            // needs its own entry here, and a larger array if the id is beyond 51.
            static const uint16_t kItem[52] = {0,  0, 0,  0, 0,  0,  0,  0,  0,  0,  0,  0,  0,
                                               0,  0, 14, 0, 15, 16, 17, 18, 19, 20, 21, 22, 0,
                                               0,  0, 0,  0, 0,  0,  0,  0,  0,  0,  32, 33, 34,
                                               35, 0, 0,  0, 0,  0,  0,  0,  41, 42, 43, 44, 45};
            Bytes datum;
            d.ReadDiagnosisData(kItem[id], 0, datum);
            text = DgnValueFormats::Structured(id, datum);
            break;
        }
        default:
            throw EX_InvalidDiagnosisID(id);
    }
    if (!text.empty()) return FromText(text);
    return raw;
}

// In the numbering of ReadValue these are system name, system description, serial number, current
// access level and software version.
bool DgnVQ4Manager::IsIdentityValue(uint16_t id) {
    return id == 1 || id == 2 || id == 3 || id == 8 || id == 16;
}

// Which arguments count depends on the id: 9 uses text and element, 44 only the element, 5, 7 and
// 13 neither, the others only the text. Failures of the write arrive as exceptions.
DgnManager::Bytes DgnVQ4Manager::WriteValue(uint16_t id, const std::string& text,
                                            uint16_t element) {
    auto diagnosis = Diagnosis();
    DgnVQ4Diagnosis& d = *diagnosis.Get();
    switch (id) {
        case 3:
            return d.SetSerialNumber(text);
        case 4:
            return d.SetProductionComment(text);
        case 5:
            return d.AdjustWindowsSupervision();
        case 7:
            return d.ResetHourCounter();
        case 9:
            return d.SetLevelPassword(element, text);
        case 13:
            return d.SetStandardConfig();
        case 32: {
            uint16_t type = 0, version = 0;
            // Text without both labels sends nothing and gives an empty result instead of an
            // exception.
            if (!ParseDeviceType(text, type, version)) return {};
            return d.SetDeviceType(type, version);
        }
        case 34:
            // Only the presence of text counts, not its content: "0" selects 0x8787 just as other
            // text does.
            return d.SetAutoRebootType(text.empty() ? 0x7878 : 0x8787);
        case 40:
            return d.SetAdditionalFeature(ParseNumber(text));
        case 44:
            return d.SetHvTableOffset(element);
        default:
            throw EX_InvalidDiagnosisID(id);
    }
}

// Finds the labels anywhere in the text, but the digits must follow the colon directly. "Type:0104
// Version:b07" gives type 0x0104 and, from 'B' = 0x42 and 07, version 0x4207. When a label is
// missing, both outputs stay as they were.
bool DgnVQ4Manager::ParseDeviceType(const std::string& text, uint16_t& type, uint16_t& version) {
    const size_t t = text.find("Type:");
    const size_t v = text.find("Version:");
    if (t == std::string::npos || v == std::string::npos) return false;
    type = static_cast<uint16_t>(ReadHex(text, t + 5, 4));
    const size_t letterPos = v + 8;
    // Text that ends right after the label gives 0 for the letter, and ReadHex then gives 0 for
    // the low byte too.
    uint8_t letter = letterPos < text.size() ? static_cast<uint8_t>(text[letterPos]) : 0;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 'a' + 'A');
    const uint32_t low = ReadHex(text, letterPos + 1, 2);
    version = static_cast<uint16_t>(letter * 256 + low);
    return true;
}

// Reads hexadecimal after 0x, octal after a leading 0, else decimal: "0x1F" gives 31, "017" gives
// 15, "12ab" gives 12. Text without a leading digit gives 0, and values beyond 32 bits are held at
// 0xFFFFFFFF.
uint32_t DgnVQ4Manager::ParseNumber(const std::string& text) {
    // strtoul with base 0 has exactly the prefix rule; stop at the first character that does
    // not fit, without the sign and blank handling of strtoul.
    size_t i = 0;
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (!text.empty() && text[0] == '0') {
        base = 8;
    }
    // 64 bits wide so that the limit check below can see the excess: value is at most 0xFFFFFFFF
    // before each step, and times 16 plus 15 still fits.
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Matters for octal, where 8 and 9 end the number: "09" gives 0.
        if (digit >= base) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// ---------------------------------------------------------------------------- forwarders

void DgnVQ4Manager::ResetScanner() {
    Diagnosis()->ResetScanner();
}

void DgnVQ4Manager::SetPWWithSPW(const std::string& singlePassword,
                                 const std::string& newPassword) {
    Diagnosis()->SetPWWithSPW(singlePassword, newPassword);
}

void DgnVQ4Manager::SetOutputParameter(uint16_t a, uint16_t b, uint16_t c) {
    Diagnosis()->SetOutputParameter(a, b, c);
}

void DgnVQ4Manager::SetBaudrate(uint16_t value) {
    Diagnosis()->SetBaudrate(value);
}

void DgnVQ4Manager::ReadDeviceType(uint16_t* type, uint16_t* version) {
    // Works on copies so that either pointer may be null. They start from the caller's values
    // because ReadDeviceType leaves its arguments alone when the answer has the wrong length; the
    // caller then gets the old values back.
    uint16_t t = type ? *type : 0;
    uint16_t v = version ? *version : 0;
    Diagnosis()->ReadDeviceType(t, v);
    if (type) *type = t;
    if (version) *version = v;
}

void DgnVQ4Manager::SetDeviceType(uint16_t type, uint16_t version) {
    // The returned bytes are dropped here and in the other setters; a caller learns of a failure
    // only through an exception.
    Diagnosis()->SetDeviceType(type, version);
}

void DgnVQ4Manager::GetAdditionalFeature(int* value) {
    // Starts from the caller's value for the same reason as in ReadDeviceType, as does
    // GetFirmwareFeature.
    int v = value ? *value : 0;
    Diagnosis()->ReadAdditionalFeature(v);
    if (value) *value = v;
}

void DgnVQ4Manager::SetAutoRebootType(uint16_t word) {
    Diagnosis()->SetAutoRebootType(word);
}

void DgnVQ4Manager::SetAdditionalFeature(uint32_t value) {
    Diagnosis()->SetAdditionalFeature(value);
}

void DgnVQ4Manager::GetFirmwareFeature(int* value) {
    int v = value ? *value : 0;
    Diagnosis()->ReadFirmwareFeature(v);
    if (value) *value = v;
}

void DgnVQ4Manager::CalActionLookUpTableStart() {
    Diagnosis()->LookUpTableStart();
}

int DgnVQ4Manager::CalActionLookUpTableStop() {
    return Diagnosis()->LookUpTableStop();
}

// ---------------------------------------------------------------------------- config mode

int DgnVQ4Manager::SwitchToConfigMode() {
    auto link = DgnLink::Acquire();
    int result = -1;
    {
        // The block ends the exchange before the pause below, so the system lock is not held while
        // waiting.
        DgnExchangeGuard exchange(*link, dgnTiming().configSwitchWaitMs);
        PtkVQ4OutputMessage message(kEnterConfig, {}, PasswordBytes(), 1);
        if (link->SendMessage(message, 0) != 1) throw EX_CannotSendCommand(kEnterConfig);
        int foreign = 0;
        for (;;) {
            std::unique_ptr<const PtkMessage> answer = link->WaitForMessage();
            if (!answer) break;
            const PtkVQ4Message* vq4 = dgnAsVQ4(answer.get());
            // The scanner confirms the switch with a message of the same id as the request;
            // without one the result stays -1.
            if (vq4 && vq4->GetId() == kEnterConfig) {
                // In configuration mode the scanner takes bytes written back to back.
                link->SetWriteDelay(0);
                result = 0;
                break;
            }
            link->HandBackMessage(std::move(answer));
            // A hundred other messages are put up with; the next one ends the wait.
            if (++foreign > kMaxForeignMessages) break;
        }
    }
    // Taken after a missing confirmation too, but not when the request could not be sent.
    dgnPause(dgnTiming().configSwitchPauseMs);
    return result;
}

void DgnVQ4Manager::EndConfigMode() {
    auto link = DgnLink::Acquire();
    // Locked by hand, so each way out must unlock exactly once: the catch block does it for an
    // exception, the line after it for a normal return. The check of sent comes after the
    // unlocking because it may throw.
    link->LockSystem();
    uint8_t sent = 0;
    try {
        PtkVQ4OutputMessage message(kLeaveConfig, {}, PasswordBytes(), 1);
        sent = link->SendMessage(message, 0);
    } catch (...) {
        link->UnlockSystem();
        throw;
    }
    link->UnlockSystem();
    if (sent != 1) throw EX_CannotSendCommand(kLeaveConfig);
    // Undoes the zero delay set by SwitchToConfigMode, once the leave command has been sent.
    link->SetWriteDelay(link->GetDefaultWriteDelay());

    // Leaving configuration mode restarts the scanner: wait for the link to drop, then to
    // come back.
    const DgnTiming& timing = dgnTiming();
    // Both loops are bounded by their poll counts. If the link does not drop in time, the second
    // loop finds it connected and ends at once. The method also returns normally when the scanner
    // has not come back, so a caller that depends on the connection must check it.
    try {
        for (uint32_t i = 0; i < timing.restartDropPolls && dgnIsConnectedOrThrow(); ++i)
            dgnPause(timing.restartPollMs);
        for (uint32_t i = 0; i < timing.restartReturnPolls && !dgnIsConnectedOrThrow(); ++i)
            dgnPause(timing.restartPollMs);
    } catch (...) {
        // Without a status model there is nothing to wait for.
    }
}
