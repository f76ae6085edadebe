/*
 * Exchanges diagnosis requests and commands with the scanner over a link that is held by a
 * DgnExchangeGuard for each exchange. Reads send an item and an element, then loop until the
 * diagnosis answer arrives and hand other messages back. Diagnosis writes and the standard
 * configuration run inside RunInConfigMode, which switches the scanner to configuration mode,
 * performs the exchange and leaves the mode again; the look-up table, output parameter and
 * baudrate commands are sent directly. Failures are reported as exceptions, except by
 * LookUpTableStop, which returns codes. The dust zones last read are kept under a mutex.
 */
#include "diagnosis/dgn_vq4_diagnosis.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "authority/ath_interface.h"
#include "authority/ath_secret.h"
#include "diagnosis/dgn_duration.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_status.h"
#include "diagnosis/dgn_timing.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_string.h"
#include "foundation/msc_thread.h"
#include "foundation/vq4_message_ids.h"

namespace {

constexpr uint8_t kRead = Vq4MessageId::kDiagnosisRead;
constexpr uint8_t kWrite = Vq4MessageId::kDiagnosisWrite;
constexpr uint8_t kAnswer = Vq4MessageId::kDiagnosisAnswer;
constexpr uint8_t kStandardConfig = Vq4MessageId::kStandardConfig;
constexpr uint8_t kLookUpTableStart = Vq4MessageId::kLookUpTableStart;
constexpr uint8_t kLookUpTableStop = Vq4MessageId::kLookUpTableStop;
constexpr uint8_t kOutputParameter = Vq4MessageId::kOutputParameter;
constexpr uint8_t kBaudrate = Vq4MessageId::kBaudrate;
// Counts messages, not time: each unrelated message is followed by a new wait, and the hundredth
// one ends the exchange even if no wait has run out.
constexpr int kMaxForeignMessages = 100;
constexpr int kMaxForeignLookUpTable = 10;
constexpr size_t kPasswordField = 8;
constexpr uint16_t kPasswordItem = 9;
constexpr uint16_t kSinglePasswordItem = 11;

std::string Hex(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// High byte first, the order in which Word reads it back: 300 is stored as 01 2C.
void PutWord(DgnVQ4Diagnosis::Bytes& out, uint16_t word) {
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word & 0xFF));
}

// The offset counts bytes, and both bytes must exist; callers test the size first.
uint16_t Word(const DgnVQ4Diagnosis::Bytes& data, size_t offset) {
    return static_cast<uint16_t>((data[offset] << 8) | data[offset + 1]);
}

// The password of the level in force, as the extra bytes of a protected frame.
std::vector<uint8_t> PasswordBytes() {
    std::vector<uint8_t> bytes = AthInterface::GetPasswordBytes();
    // Longer passwords are cut to the eight-byte field; shorter ones are not filled up.
    if (bytes.size() > kPasswordField) bytes.resize(kPasswordField);
    return bytes;
}

// A fixed-width text field: cut to width or filled up with the fill character.
std::string Field(const std::string& text, size_t width, char fill) {
    std::string out = text.substr(0, std::min(text.size(), width));
    out.resize(width, fill);
    return out;
}

// Compares the first four bytes, two words. Only the length of the answer is tested here, so
// request must hold at least four bytes, as two PutWord calls give.
bool EchoMatches(const DgnVQ4Diagnosis::Bytes& data, const DgnVQ4Diagnosis::Bytes& request) {
    return data.size() >= 4 && std::equal(request.begin(), request.begin() + 4, data.begin());
}

// An answer whose echo is code 0, element 0: the scanner did not take the write.
bool NamesNoWrite(const DgnVQ4Diagnosis::Bytes& data) {
    return data.size() >= 4 &&
           std::all_of(data.begin(), data.begin() + 4, [](uint8_t b) { return b == 0; });
}

// Restores the protocol's default write delay when the exchange had set it to 0.
class WriteDelayRestore {
  public:
    explicit WriteDelayRestore(DgnLink& link) : link_(link) {}
    // Swallows errors because a destructor may run while another exception is on its way, and a
    // second one would end the program.
    ~WriteDelayRestore() {
        if (!changed_) return;
        try {
            link_.SetWriteDelay(link_.GetDefaultWriteDelay());
        } catch (...) {
        }
    }
    WriteDelayRestore(const WriteDelayRestore&) = delete;
    WriteDelayRestore& operator=(const WriteDelayRestore&) = delete;
    void SetToZero() {
        link_.SetWriteDelay(0);
        changed_ = true;
    }

  private:
    DgnLink& link_;
    bool changed_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------- exceptions

DgnVQ4Diagnosis::EX_CannotSendCommand::EX_CannotSendCommand(uint8_t command)
    : EX_Base("DgnVQ4Diagnosis::EX_CannotSendCommand"), command_(command) {
    GetStream() << "cannot send command 0x" << Hex(command);
}

DgnVQ4Diagnosis::EX_ErrorWhileReceiving::EX_ErrorWhileReceiving(const std::string& reason)
    : EX_Base("DgnVQ4Diagnosis::EX_ErrorWhileReceiving"), reason_(reason) {
    GetStream() << "error while receiving the diagnosis data: " << reason;
}

// As a kind of EX_ErrorWhileReceiving, a refusal also reaches handlers of that type; to treat it
// apart, catch it first. The refused code follows the base text.
DgnVQ4Diagnosis::EX_WriteRefused::EX_WriteRefused(uint16_t code)
    : EX_ErrorWhileReceiving(kRefused), code_(code) {
    GetStream() << " " << code;
}

DgnVQ4Diagnosis::EX_CannotSwitchVQ4ToConfigMode::EX_CannotSwitchVQ4ToConfigMode()
    : EX_Base("DgnVQ4Diagnosis::EX_CannotSwitchVQ4ToConfigMode") {
    GetStream() << "cannot switch VQ4 to configuration-mode";
}

DgnVQ4Diagnosis::EX_CannotEndVQ4ConfigMode::EX_CannotEndVQ4ConfigMode()
    : EX_Base("DgnVQ4Diagnosis::EX_CannotEndVQ4ConfigMode") {
    GetStream() << "cannot end configuration-mode at VQ4";
}

// ---------------------------------------------------------------------------- life

DgnVQ4Diagnosis::DgnVQ4Diagnosis()
    : registration_(std::make_unique<MscSingleInstance<DgnVQ4Diagnosis>>(this)) {}

DgnVQ4Diagnosis::~DgnVQ4Diagnosis() = default;

// ---------------------------------------------------------------------------- reads

void DgnVQ4Diagnosis::ReadDiagnosisData(uint16_t item, uint16_t element, Bytes& bytes) {
    // Cleared before anything can fail, so after an exception the caller holds an empty vector and
    // no old datum.
    bytes.clear();
    MscCallWaits::RefuseRequest("reading diagnosis item " + std::to_string(item));
    if (pushLevel_) AthVQ4Interface::UpdateAccessLevel();

    auto link = DgnLink::Acquire();
    DgnExchangeGuard exchange(*link, dgnTiming().readWaitMs);
    // Declared after the exchange guard and therefore destroyed before it, so the delay is
    // restored while the exchange is still held, also when an exception leaves the method.
    WriteDelayRestore delay(*link);
    try {
        DgnStatusUser status;
        // Outside operation mode 2 the scanner keeps up with bytes written back to back.
        if (status->GetOperationMode() != 2) delay.SetToZero();
    } catch (...) {
        // Without a status model the delay stays as it is.
    }

    // Item and element head the request, and the answer must repeat them: reading item 30, element
    // 0 sends 00 1E 00 00.
    Bytes request;
    PutWord(request, item);
    PutWord(request, element);
    PtkVQ4OutputMessage message(kRead, request, PasswordBytes(), 0);
    if (link->SendMessage(message, 0) != 1) throw EX_CannotSendCommand(kRead);

    int foreign = 0;
    for (;;) {
        std::unique_ptr<const PtkMessage> answer = link->WaitForMessage();
        if (!answer) throw EX_ErrorWhileReceiving(kTimeout);
        const PtkVQ4Message* vq4 = dgnAsVQ4(answer.get());
        if (vq4 && vq4->GetId() == kAnswer) {
            const Bytes& data = vq4->GetData();
            // Four bytes are only the echo: a read always carries a datum.
            if (data.size() <= 4 || !EchoMatches(data, request))
                throw EX_ErrorWhileReceiving(kInvalidData);
            bytes.assign(data.begin() + 4, data.end());
            // The scanner's passwords live no longer than the caller's copy.
            if (item == kPasswordItem || item == kSinglePasswordItem)
                AthSecret::Wipe(const_cast<Bytes&>(data));
            return;
        }
        link->HandBackMessage(std::move(answer));
        if (++foreign >= kMaxForeignMessages) throw EX_ErrorWhileReceiving(kNoData);
    }
}

void DgnVQ4Diagnosis::ReadDiagnosisWord(uint16_t item, uint16_t element, int& value) {
    Bytes data;
    ReadDiagnosisData(item, element, data);
    if (data.size() != 2) throw EX_ErrorWhileReceiving(kInvalidData);
    // High byte first: 01 2C gives 300. A datum of any other length throws and leaves value as it
    // was.
    value = data[0] * 256 + data[1];
}

void DgnVQ4Diagnosis::ReadWord(uint16_t item, uint16_t& value) {
    int word = 0;
    ReadDiagnosisWord(item, 0, word);
    value = static_cast<uint16_t>(word);
}

void DgnVQ4Diagnosis::ReadLong(uint16_t item, int& value) {
    Bytes data;
    ReadDiagnosisData(item, 0, data);
    // Any other length ends the call without an exception and without touching value, so the
    // caller should set it beforehand.
    if (data.size() != 4) return;
    const uint32_t word = (static_cast<uint32_t>(data[0]) << 24) |
                          (static_cast<uint32_t>(data[1]) << 16) |
                          (static_cast<uint32_t>(data[2]) << 8) | data[3];
    value = static_cast<int>(word);
}

void DgnVQ4Diagnosis::ReadDuration(uint16_t item, Bytes& text) {
    Bytes data;
    ReadDiagnosisData(item, 0, data);
    // As in ReadLong, a wrong length leaves the output unchanged. The four bytes count minutes: 00
    // 00 00 5A is 90.
    if (data.size() != 4) return;
    const uint32_t minutes = (static_cast<uint32_t>(data[0]) << 24) |
                             (static_cast<uint32_t>(data[1]) << 16) |
                             (static_cast<uint32_t>(data[2]) << 8) | data[3];
    const std::string duration = dgnDurationText(minutes);
    text.assign(duration.begin(), duration.end());
}

void DgnVQ4Diagnosis::ReadDeviceType(uint16_t& type, uint16_t& version) {
    Bytes data;
    ReadDiagnosisData(30, 0, data);
    if (data.size() != 4) return;
    // Type in the first two bytes, version in the last two: 00 A3 42 05 gives 0x00A3 and 0x4205.
    type = Word(data, 0);
    version = Word(data, 2);
}

void DgnVQ4Diagnosis::ReadDustToleranceZones(DustToleranceZones& zones) {
    Bytes data;
    ReadDiagnosisData(29, 0, data);
    if (data.size() < 2) throw EX_ErrorWhileReceiving(kInvalidData);
    const uint32_t count = Word(data, 0);
    // Computed in 32 bits: a count near 11000 must not wrap to a small length.
    if (data.size() < 6 * count + 2) throw EX_ErrorWhileReceiving(kInvalidData);
    // Filled completely before either list changes, so a failed read keeps both the caller's zones
    // and the stored ones. Six bytes per zone follow the count: two zones need 14 bytes and start
    // at 2 and 8; bytes beyond that are ignored.
    DustToleranceZones read;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 2 + 6 * static_cast<size_t>(i);
        // The scanner sends the tolerance without dust before the one with dust.
        read.emplace_back(Word(data, at), Word(data, at + 4), Word(data, at + 2));
    }
    zones = read;
    // The lock covers just the stored copy shared with GetDustToleranceZones; the exchange with
    // the scanner runs without it, so a slow read does not block that method.
    std::lock_guard<std::mutex> lock(zonesMutex_);
    dustToleranceZones_ = std::move(read);
}

void DgnVQ4Diagnosis::GetDustToleranceZones(DustToleranceZones& zones) const {
    std::lock_guard<std::mutex> lock(zonesMutex_);
    zones = dustToleranceZones_;
}

int DgnVQ4Diagnosis::FindDustTolerance(uint16_t distance, const DustToleranceZones& zones,
                                       bool withDust) {
    uint16_t start = 0;
    for (const auto& zone : zones) {
        if (distance >= start && distance <= zone.GetRangeEnd())
            return withDust ? zone.GetToleranceWithDust() : zone.GetToleranceWithoutDust();
        start = static_cast<uint16_t>(start + zone.GetRangeEnd() + 1);
    }
    return -1;
}

// ---------------------------------------------------------------------------- writes

namespace {

// Runs body(link) inside configuration mode under one exchange of the link, with the five
// progress steps of a write. On any failure configuration mode is still left (the first failure
// is the one reported); a failure to leave after success is its own error.
template <class Body>
void RunInConfigMode(bool pushLevel, Body&& body) {
    MscCallWaits::RefuseRequest("a write in configuration mode");
    MscProgress::Start(5);
    if (pushLevel) AthVQ4Interface::UpdateAccessLevel();
    // Both ways to fail, an exception and a negative result, become the same error. The body has
    // not run then, and EndConfigMode is not called.
    int switched = -1;
    try {
        switched = DgnVQ4Manager::SwitchToConfigMode();
    } catch (...) {
        throw DgnVQ4Diagnosis::EX_CannotSwitchVQ4ToConfigMode();
    }
    if (switched < 0) throw DgnVQ4Diagnosis::EX_CannotSwitchVQ4ToConfigMode();
    MscProgress::SetPosition(1);
    {
        auto link = DgnLink::Acquire();
        DgnExchangeGuard exchange(*link, dgnTiming().writeWaitMs);
        try {
            body(*link);
        } catch (...) {
            // On success the end of the block gives up the exchange before EndConfigMode runs.
            // Here the guard is still alive, so it has to be released by hand to keep the same
            // order.
            exchange.Release();
            try {
                DgnVQ4Manager::EndConfigMode();
            } catch (...) {
                // The first failure is the one worth reporting.
            }
            throw;
        }
    }
    MscProgress::SetPosition(4);
    MscProgress::SetAction("WAIT_FOR_CONNECTION");
    try {
        // A failure here does not mean that the body failed: the scanner may already have
        // confirmed the write, and only the return from configuration mode went wrong.
        DgnVQ4Manager::EndConfigMode();
    } catch (...) {
        throw DgnVQ4Diagnosis::EX_CannotEndVQ4ConfigMode();
    }
    MscProgress::SetPosition(5);
}

}  // namespace

DgnVQ4Diagnosis::Bytes DgnVQ4Diagnosis::WriteDiagnosisData(uint16_t code, uint16_t element,
                                                           const std::string& text, uint16_t word1,
                                                           uint16_t word2) {
    Bytes result;
    RunInConfigMode(pushLevel_, [&](auto& link) {
        Bytes request;
        PutWord(request, code);
        PutWord(request, element);
        request.insert(request.end(), text.begin(), text.end());
        // The words are sent for these codes only: 107 and 109 carry both, 108 just the first, any
        // other code drops them. Code 108 with element 0, no text and a word1 of 5 sends 00 6C 00
        // 00 00 05.
        if (code == 107 || code == 109) {
            PutWord(request, word1);
            PutWord(request, word2);
        } else if (code == 108) {
            PutWord(request, word1);
        }
        PtkVQ4OutputMessage message(kWrite, request, PasswordBytes(), 0);
        const uint8_t sent = link.SendMessage(message, 0);
        // The request may hold a password (codes 105 and 106).
        AthSecret::Wipe(request);
        if (sent != 1) throw EX_CannotSendCommand(kWrite);
        MscProgress::SetPosition(2);

        Bytes echo;
        PutWord(echo, code);
        PutWord(echo, element);
        int foreign = 0;
        for (;;) {
            std::unique_ptr<const PtkMessage> answer = link.WaitForMessage();
            if (!answer) throw EX_ErrorWhileReceiving(kTimeout);
            const PtkVQ4Message* vq4 = dgnAsVQ4(answer.get());
            if (vq4 && vq4->GetId() == kAnswer) {
                MscProgress::SetPosition(3);
                const Bytes& data = vq4->GetData();
                // Tested before the echo, because the four zeros of a refusal would otherwise be
                // reported as invalid data.
                if (NamesNoWrite(data)) throw EX_WriteRefused(code);
                if (!EchoMatches(data, echo)) throw EX_ErrorWhileReceiving(kInvalidData);
                result.assign(data.begin() + 4, data.end());
                return;
            }
            link.HandBackMessage(std::move(answer));
            if (++foreign >= kMaxForeignMessages) throw EX_ErrorWhileReceiving(kNoData);
        }
    });
    return result;
}

// Exactly 15 characters go out: a shorter number is filled with blanks, a longer one is cut
// without an error. AB12 is followed by eleven blanks.
DgnVQ4Diagnosis::Bytes DgnVQ4Diagnosis::SetSerialNumber(const std::string& serialNumber) {
    return WriteDiagnosisData(102, 0, Field(serialNumber, 15, ' '), 0, 0);
}

DgnVQ4Diagnosis::Bytes DgnVQ4Diagnosis::SetProductionComment(const std::string& comment) {
    return WriteDiagnosisData(103, 0, Field(comment, 20, ' '), 0, 0);
}

DgnVQ4Diagnosis::Bytes DgnVQ4Diagnosis::SetLevelPassword(uint16_t slot,
                                                         const std::string& password) {
    // Slots count from 1 and elements from 0, so slot 1 writes element 0. Slot 0 would wrap to
    // element 65535; it returns an empty result instead, without any exchange.
    if (slot == 0) return {};
    std::string text = Field(password, 8, '\0');
    try {
        Bytes result = WriteDiagnosisData(105, static_cast<uint16_t>(slot - 1), text, 0, 0);
        AthSecret::Wipe(text);
        return result;
    } catch (...) {
        AthSecret::Wipe(text);
        throw;
    }
}

void DgnVQ4Diagnosis::SetPWWithSPW(const std::string& singlePassword,
                                   const std::string& newPassword) {
    // Checked before the scanner is switched, and strictly: this password is neither cut nor
    // filled, since the new one must start at the ninth byte.
    if (singlePassword.size() != 8) throw std::runtime_error("invalid single-password given");
    std::string fresh = Field(newPassword, 8, '\0');
    mscToUpper(fresh);
    // Eight characters of the single password as given, then eight of the new one in capitals. The
    // text is wiped on both ways out, after success and after an exception.
    std::string text = singlePassword + fresh;
    AthSecret::Wipe(fresh);
    try {
        WriteDiagnosisData(106, 0, text, 0, 0);
    } catch (...) {
        AthSecret::Wipe(text);
        throw;
    }
    AthSecret::Wipe(text);
}

DgnVQ4Diagnosis::Bytes DgnVQ4Diagnosis::SetStandardConfig() {
    RunInConfigMode(pushLevel_, [&](auto& link) {
        PtkVQ4OutputMessage message(kStandardConfig, {}, PasswordBytes(), 1);
        // Unlike a diagnosis write, this has no data answer to read; the send itself is given the
        // time for the acknowledgement. The pause delays EndConfigMode, which runs only after this
        // body.
        if (link.SendMessage(message, dgnTiming().standardConfigAckMs) != 1)
            throw EX_CannotSendCommand(kStandardConfig);
        MscProgress::SetPosition(2);
        dgnPause(dgnTiming().standardConfigPauseMs);
        MscProgress::SetPosition(3);
    });
    return {};
}

// ---------------------------------------------------------------------------- commands

void DgnVQ4Diagnosis::ResetScanner() {
    // Does without RunInConfigMode, as nothing is sent between the switch and the return. An
    // exception from the switch skips EndConfigMode, but the progress is brought to its end on
    // both paths.
    try {
        MscProgress::Start(2);
        MscProgress::SetAction("RESET_VAQUOLEX");
        // A scanner that does not confirm is still asked to leave configuration mode, which
        // is what restarts it.
        DgnVQ4Manager::SwitchToConfigMode();
        MscProgress::SetPosition(1);
        MscProgress::SetAction("WAIT_FOR_CONNECTION");
        DgnVQ4Manager::EndConfigMode();
        MscProgress::SetPosition(2);
    } catch (...) {
        MscProgress::SetPosition(2);
        throw;
    }
}

void DgnVQ4Diagnosis::LookUpTableStart() {
    // Returns once the message is sent; no answer is awaited, so the guard gets no wait time. The
    // bytes 00 07 are the ones LookUpTableStop expects at the start of its answer.
    auto link = DgnLink::Acquire();
    DgnExchangeGuard exchange(*link);
    PtkVQ4OutputMessage message(kLookUpTableStart, {0x00, 0x07}, PasswordBytes(), 1);
    if (link->SendMessage(message, 0) != 1) throw EX_CannotSendCommand(kLookUpTableStart);
}

int DgnVQ4Diagnosis::LookUpTableStop() {
    // Reports by return value instead of exceptions: 0 for an answer beginning 00 07 00 01, -10
    // when only the second word differs, and -20 for the rest, such as a failed send, no answer, a
    // short answer or ten foreign messages.
    try {
        auto link = DgnLink::Acquire();
        DgnExchangeGuard exchange(*link, dgnTiming().lookUpTableStopWaitMs);
        PtkVQ4OutputMessage message(kLookUpTableStop, {}, PasswordBytes(), 1);
        if (link->SendMessage(message, 0) != 1) return -20;
        int foreign = 0;
        for (;;) {
            std::unique_ptr<const PtkMessage> answer = link->WaitForMessage();
            if (!answer) return -20;
            const PtkVQ4Message* vq4 = dgnAsVQ4(answer.get());
            if (vq4 && vq4->GetId() == kLookUpTableStop) {
                const Bytes& data = vq4->GetData();
                if (data.size() < 4) return -20;
                if (data[0] != 0x00 || data[1] != 0x07) return -20;
                if (data[2] != 0x00 || data[3] != 0x01) return -10;
                return 0;
            }
            link->HandBackMessage(std::move(answer));
            if (++foreign >= kMaxForeignLookUpTable) return -20;
        }
    } catch (...) {
        return -20;
    }
}

void DgnVQ4Diagnosis::SendSimple(uint8_t id, const Bytes& data) {
    // No password bytes and no wait for an answer: success means that the message was sent, not
    // that the scanner has taken the values.
    auto link = DgnLink::Acquire();
    DgnExchangeGuard exchange(*link);
    PtkVQ4OutputMessage message(id, data, {}, 0);
    if (link->SendMessage(message, 0) != 1) throw EX_CannotSendCommand(id);
}

void DgnVQ4Diagnosis::SetOutputParameter(uint16_t a, uint16_t b, uint16_t c) {
    // The three words keep the order of the parameters: 1, 2, 3 becomes 00 01 00 02 00 03.
    Bytes data;
    PutWord(data, a);
    PutWord(data, b);
    PutWord(data, c);
    SendSimple(kOutputParameter, data);
}

void DgnVQ4Diagnosis::SetBaudrate(uint16_t value) {
    // The value goes out as given, high byte first, with no check of its range.
    Bytes data;
    PutWord(data, value);
    SendSimple(kBaudrate, data);
}
