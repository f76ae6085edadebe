// Transfer of the VQ4 image to and from the scanner: configuration mode, range writes with
// the scanner's echo, range reads, the operator's decision on the echo and the standard
// configuration. Every exchange holds the protocol interface's system lock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "config/vq_cfg_services.h"
#include "config/vq_cfg_unconfirmed_transfer.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "foundation/vq4_message_ids.h"
#include "link/ptk_interface.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4.h"

namespace {

enum : uint8_t {
    kEnterConfig = Vq4MessageId::kEnterConfig,
    kLeaveConfig = Vq4MessageId::kLeaveConfig,
    kReadRange = Vq4MessageId::kReadImage,
    kImageData = Vq4MessageId::kImageData,
    kProtectedData = Vq4MessageId::kProtectedData,
    kEndOfData = Vq4MessageId::kEndOfData,
    kAccept = Vq4MessageId::kAccept,
    kRefuse = Vq4MessageId::kRefuse,
    kStored = Vq4MessageId::kStored,
    kStoreFailed = Vq4MessageId::kStoreFailed,
    kStandardConfig = Vq4MessageId::kStandardConfig,
};

constexpr uint32_t kDefaultAckWait = 0;  // the protocol's default acknowledgement wait
constexpr uint32_t kMaxDataBytes = 700;
constexpr uint16_t kForeignLimit = 1000;  // WaitForAnswer's limit in every exchange here
constexpr uint32_t kEchoMissLimit = 10;
constexpr uint32_t kReadMissLimit = 100;
constexpr uint32_t kProgressStep = 714;

using Message = std::unique_ptr<const PtkMessage>;

const PtkVQ4Message* AsVQ4(const PtkMessage* m) {
    return dynamic_cast<const PtkVQ4Message*>(m);
}

uint8_t IdOf(const PtkMessage* m) {
    const PtkVQ4Message* v = AsVQ4(m);
    return v ? v->GetId() : 0;
}

void PutWord(std::vector<uint8_t>& data, uint32_t value) {
    data.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    data.push_back(static_cast<uint8_t>(value & 0xFF));
}

// One request/response exchange: takes the interface, optionally updates the access level,
// holds the system lock and undoes in reverse order whatever it started, also when an
// exception passes.
class Exchange {
  public:
    explicit Exchange(bool updateAccess) : user_(MscSingleInstance<PtkInterface>::GetUser()) {
        if (updateAccess) VqCfgServices::UpdateAccessLevel();
        user_->LockSystem();
        locked_ = true;
    }
    ~Exchange() {
        answer.reset();
        if (queueing_) user_->StopQueueing();
        if (delayChanged_) RestoreWriteDelay();
        if (locked_) user_->UnlockSystem();
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    PtkInterface& Itf() { return *user_.Get(); }

    void StartQueueing(uint32_t waitMs) {
        user_->StartQueueing();
        queueing_ = true;
        user_->SetWaitTime(waitMs);
    }
    void StopQueueing() {
        queueing_ = false;
        user_->StopQueueing();
    }
    void Unlock() {
        locked_ = false;
        user_->UnlockSystem();
    }
    void WriteDelayOffForExchange() {
        user_->SetWriteDelay(0);
        delayChanged_ = true;
    }
    void RestoreWriteDelay() {
        delayChanged_ = false;
        user_->SetWriteDelay(static_cast<uint32_t>(PtkVQ4::GetSettings().defaultWriteDelay));
    }

    bool Send(uint8_t id, const std::vector<uint8_t>& data, bool password, uint32_t ackWait) {
        const std::vector<uint8_t> extra =
            password ? VqCfgServices::GetPasswordBytes() : std::vector<uint8_t>{};
        PtkVQ4OutputMessage message(id, data, extra, 1);
        return user_->SendMessage(&message, ackWait) == 1;
    }

    Message answer;  // an answer the exchange holds; deleted on every way out

  private:
    MscSingleInstance<PtkInterface>::User user_;
    bool locked_ = false;
    bool queueing_ = false;
    bool delayChanged_ = false;
};

// Sends one message outside an exchange object (the caller holds the system lock).
bool SendPlain(uint8_t id, uint32_t ackWait) {
    MscSingleInstance<PtkInterface>::User user = MscSingleInstance<PtkInterface>::GetUser();
    PtkVQ4OutputMessage message(id, {}, {}, 1);
    return user->SendMessage(&message, ackWait) == 1;
}

using Clock = std::chrono::steady_clock;

// Without a real line the deadline assumes the slowest rate the scanner speaks.
constexpr uint32_t kSlowestBaudRate = 9600;
constexpr uint32_t kBitsPerByte = 10;
// Header, address, field byte, checksum and end marks of one data message, generously.
constexpr uint32_t kFrameOverhead = 32;

Clock::time_point DeadlineFor(uint32_t count) {
    return Clock::now() + std::chrono::milliseconds(VqCfgVQ4ConfigData::TransferDeadlineMs(count));
}

// Receives the data messages of a read or an echo up to the end of data: the answer the exchange
// holds first, then what the line brings. Each goes to process, which says whether it was one of
// the transfer's; the deadline follows the byte count, and missLimit other messages in a row end
// the transfer as well.
template <class Process>
void ReceiveUntilEnd(Exchange& ex, uint32_t byteCount, uint32_t missLimit, Process process) {
    uint32_t misses = 0;
    const Clock::time_point deadline = DeadlineFor(byteCount);
    while (true) {
        if (Clock::now() >= deadline)
            throw VqCfgConfigData::EX_ErrorWhileLoading("timeout while receiving data");
        const PtkMessage* m = ex.answer ? ex.answer.release() : ex.Itf().WaitForMessage();
        if (!m) throw VqCfgConfigData::EX_ErrorWhileLoading("timeout while receiving data");
        const uint8_t id = IdOf(m);
        if (process(m)) {
            VqCfgServices::ProgressAdvance(kProgressStep);
            misses = 0;
        } else {
            ++misses;
        }
        if (id == kEndOfData) break;
        if (misses >= missLimit)
            throw VqCfgConfigData::EX_ErrorWhileLoading("didn't received result");
    }
}

// The line session in which the scanner was last told to drop a write it may hold.
std::atomic<uint64_t> g_refusedInSession{0};

uint32_t ProgressTotal(uint32_t first, uint32_t last) {
    // A one-byte range would announce 0, which the progress reporter cannot divide by.
    return last > first ? last - first : 1;
}

}  // namespace

uint32_t VqCfgVQ4ConfigData::TransferDeadlineMs(uint32_t count) {
    const Timing& t = GetTiming();
    uint32_t baud = VqCfgServices::GetLineBaudRate();
    if (baud == 0) baud = kSlowestBaudRate;
    const uint64_t messages = count / kMaxDataBytes + 2;  // the data messages and the end
    const uint64_t bytes = count + messages * kFrameOverhead;
    const uint64_t wireMs = bytes * kBitsPerByte * 1000 / baud + 1;
    const uint64_t total = wireMs * t.deadlineWireFactor + t.deadlineMarginMs;
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

void VqCfgVQ4ConfigData::CheckTransferAddress(uint32_t address) const {
    if (address > 0xFFFF || address >= echoSize_) throw EX_InvalidAdress(address);
}

// --- configuration mode ---

void VqCfgVQ4ConfigData::EnterConfigMode() {
    if (configMode_) throw EX_InConfig();
    // Asked before configuration mode: a record of a write names the scanner it went to.
    if (const uint32_t port = VqCfgServices::GetLinePort(); port != 0)
        VqCfgUnconfirmedTransfer::NoteScanner(port, VqCfgServices::ReadScannerIdentity());
    {
        Exchange ex(true);
        ex.StartQueueing(VqCfgVQ4ConfigData::GetTiming().answerWaitMs);
        if (!ex.Send(kEnterConfig, {}, true, kDefaultAckWait)) {
            throw EX_CannotSwitchVQ4ToConfig("cannot send message");
        }
        const uint8_t ids[] = {kEnterConfig};
        const PtkMessage* answer = nullptr;
        const bool answered = WaitForAnswer(ids, 1, kForeignLimit, answer);
        ex.answer.reset(answer);
        if (!answered) throw EX_CannotSwitchVQ4ToConfig("didn't received correct answer");
        ex.answer.reset();
        ex.StopQueueing();
        ex.Unlock();
        configMode_ = 1;
        ex.Itf().SetWriteDelay(0);
    }
    MscThread::Sleep(GetTiming().modePauseMs);
}

void VqCfgVQ4ConfigData::LeaveConfigMode() {
    if (!configMode_) throw EX_NotInConfig();
    {
        Exchange ex(false);
        if (!ex.Send(kLeaveConfig, {}, true, kDefaultAckWait)) {
            throw EX_CannotEndVQ4Config("cannot send message");
        }
        // The scanner drops what it was not told to store when configuration mode ends.
        VqCfgUnconfirmedTransfer::SettleAtEndOfConfigMode(VqCfgServices::GetLinePort());
        ex.Unlock();
        configMode_ = 0;
        ex.RestoreWriteDelay();
    }
    MscThread::Sleep(GetTiming().modePauseMs);
}

// --- write ---

bool VqCfgVQ4ConfigData::WriteToDevice(uint32_t first, uint32_t last, bool finish) {
    echoReceived_ = 0;
    if (!IsValid()) throw EX_DataIsNotValid();
    CheckTransferAddress(first);
    CheckTransferAddress(last);
    PrepareForTransfer();

    Exchange ex(true);

    const uint16_t total = static_cast<uint16_t>(last - first + 1);
    const bool isProtected = IsProtectedRange(static_cast<uint16_t>(first), total);
    const uint8_t command = isProtected ? kProtectedData : kImageData;
    if (isProtected) echoValid_ = 0;

    int32_t lastStamped = -1;
    // The configuration time is stamped once per write: a second stamp in a later message
    // could change bytes that an earlier message has already carried to the scanner.
    bool configStamped = false;
    auto stampConfig = [&] {
        if (!configStamped) StampConfigTime();
        configStamped = true;
    };

    VqCfgServices::ProgressStart(ProgressTotal(first, last));
    uint32_t address = first;
    while (address <= last) {
        VqCfgServices::ProgressSetPosition(address - first);
        uint8_t field = 0;
        uint32_t count = last - address + 1;
        const auto a16 = static_cast<uint16_t>(address);
        if (layout_.TouchesFieldArea(a16, static_cast<uint16_t>(count))) {
            int32_t n = layout_.GetFieldNumber(a16, static_cast<uint16_t>(count));
            if (n < 0) {
                if (address < MemoryLayout::kFieldAreaStart) {
                    count = MemoryLayout::kFieldAreaStart - address;
                    n = 0;
                    stampConfig();
                } else {
                    n = layout_.GetFieldNumber(a16, 1);
                    count = MemoryLayout::kFieldAreaStart +
                            MemoryLayout::kFieldBlockSize * static_cast<uint32_t>(n + 1) - address;
                }
            }
            if (n != lastStamped) {
                StampFieldTime(static_cast<uint16_t>(n));
                lastStamped = n;
            }
            field = static_cast<uint8_t>(n);
        } else if (layout_.TouchesProtectedArea(a16, static_cast<uint16_t>(count))) {
            stampConfig();
        }
        count = std::min(count, kMaxDataBytes);

        std::vector<uint8_t> data;
        data.reserve(3 + count);
        PutWord(data, address);
        data.push_back(field);
        data.insert(data.end(), buffer_.get() + (address - start_),
                    buffer_.get() + (address - start_) + count);
        if (!ex.Send(command, data, true, kDefaultAckWait)) throw EX_CannotSendCommand(command);
        address += count;
    }
    VqCfgServices::ProgressFinish();

    bool echoed = false;
    if (finish) {
        // The scanner checks the whole image before it answers, which takes seconds.
        VqCfgServices::ProgressSetAction("WAIT_FOR_SCANNER_CHECK");
        const uint16_t crc = GetCRC();
        ex.StartQueueing(VqCfgVQ4ConfigData::GetTiming().longWaitMs);
        std::vector<uint8_t> data;
        PutWord(data, crc);
        // From the end of a protected write on, the scanner may hold it until it is answered,
        // also beyond this program's end.
        const uint32_t port = VqCfgServices::GetLinePort();
        if (isProtected) VqCfgUnconfirmedTransfer::Begin(port);
        if (!ex.Send(kEndOfData, data, true, VqCfgVQ4ConfigData::GetTiming().longWaitMs))
            throw EX_CannotSendCommand(kEndOfData);

        bool expectEcho = isProtected;
        std::vector<uint8_t> ids;
        if (expectEcho) {
            ids = {kImageData, kRefuse};
            if (VqCfgServices::GetRangeType() == 3) ids.push_back(kAccept);
        } else {
            ids = {kAccept, kRefuse};
        }
        const PtkMessage* answer = nullptr;
        const bool answered =
            WaitForAnswer(ids.data(), static_cast<uint16_t>(ids.size()), kForeignLimit, answer);
        ex.answer.reset(answer);
        if (!answered) throw EX_ErrorWhileStoring("received no result");
        const uint8_t id = IdOf(ex.answer.get());
        if (expectEcho && id == kAccept) expectEcho = false;  // range type 3: no echo follows
        // Refused, or taken without an echo: the scanner holds nothing that waits for an answer.
        if (isProtected && (id == kRefuse || !expectEcho)) VqCfgUnconfirmedTransfer::Settle(port);
        if (id != (expectEcho ? kImageData : kAccept)) {
            throw EX_ErrorWhileStoring("received negativ result");
        }

        if (expectEcho) {
            VqCfgServices::ProgressStart(ProgressTotal(first, last));
            VqCfgServices::ProgressSetAction("RECV_ECHO_DATA");
            // The answer that opened the echo is its first data message.
            ReceiveUntilEnd(ex, echoSize_, kEchoMissLimit, [this](const PtkMessage*& m) {
                return ProcessTransferMessage(m, true);
            });
            VqCfgServices::ProgressFinish();
            echoed = true;
            if (echoValid_) VqCfgUnconfirmedTransfer::NoteEcho(port, echo_.get(), echoSize_);
        }
        ex.answer.reset();
        ex.StopQueueing();
    }
    ex.Unlock();

    if (isProtected && finish && echoed) {
        echoReceived_ = 1;
        return true;
    }
    return false;
}

// --- read ---

void VqCfgVQ4ConfigData::ReadFromDevice(uint32_t first, uint32_t last) {
    CheckTransferAddress(first);
    CheckTransferAddress(last);
    if (last < first) throw EX_InvalidAdress(last);

    Exchange ex(true);
    std::vector<uint8_t> request;
    PutWord(request, first);
    PutWord(request, last - first + 1);
    ex.StartQueueing(VqCfgVQ4ConfigData::GetTiming().answerWaitMs);

    bool delayOff = false;
    try {
        const int mode = VqCfgServices::GetOperationMode();
        delayOff = mode != 2 && mode != 3;
    } catch (...) {
        // an unknown mode leaves the delay as it is
    }
    if (delayOff) ex.WriteDelayOffForExchange();

    // A read ends with the acceptance that also stores an echoed write. Before the first read
    // on a line session (after a start, after the line was lost) and while a write of ours may
    // still wait for its answer, the scanner is told to drop any write it holds: only the
    // operator's answer to the echo may store one.
    const uint32_t port = VqCfgServices::GetLinePort();
    const bool unconfirmed = VqCfgUnconfirmedTransfer::IsOpen(port);
    const uint64_t session = ex.Itf().GetLineSession();
    if (unconfirmed || g_refusedInSession.load() != session) {
        if (!ex.Send(kRefuse, {}, false, kDefaultAckWait)) throw EX_CannotSendCommand(kRefuse);
        g_refusedInSession = session;
    }

    if (!ex.Send(kReadRange, request, false, kDefaultAckWait)) {
        throw EX_CannotSendCommand(kReadRange);
    }

    VqCfgServices::ProgressStart(ProgressTotal(first, last));
    ReceiveUntilEnd(ex, last - first + 1, kReadMissLimit,
                    [this](const PtkMessage*& m) { return ProcessTransferMessage(m, false); });
    VqCfgServices::ProgressFinish();

    if (delayOff) ex.RestoreWriteDelay();
    ex.StopQueueing();
    ex.Unlock();
    // The scanner is asked who it is after the read: nothing goes before the refusal.
    if (unconfirmed && IsValid())
        VqCfgUnconfirmedTransfer::Conclude(port, GetBuffer(), GetSize(),
                                           VqCfgServices::ReadScannerIdentity());
}

// --- receiving ---

bool VqCfgVQ4ConfigData::ProcessTransferMessage(const PtkMessage*& message, bool intoEcho) {
    if (!message) return false;
    Message owned(message);
    message = nullptr;

    const PtkVQ4Message* m = AsVQ4(owned.get());
    const uint8_t id = m ? m->GetId() : 0;
    if (id == kImageData) {
        const std::vector<uint8_t>& data = m->GetData();
        if (intoEcho) {
            echoValid_ = 0;
        } else {
            SetInvalid();
        }
        // A data message without its full header cannot be placed.
        if (data.size() < 3) throw EX_ReceivedDataIsInvalid();
        const auto address = static_cast<uint16_t>(data[0] << 8 | data[1]);
        const auto count = static_cast<uint32_t>(data.size() - 3);
        const uint8_t field = data[2];
        if (count > 0xFFFF) throw EX_ReceivedDataIsInvalid();
        const int32_t block = layout_.GetFieldNumber(address, static_cast<uint16_t>(count));
        if (block >= 0 && block != field) throw EX_ReceivedSFNumberIsInvalid(field);
        if (intoEcho) {
            StoreEchoBytes(data.data() + 3, address, count);
        } else {
            StoreBytes(data.data() + 3, address, count);
        }
        return true;
    }
    if (id == kEndOfData) {
        const std::vector<uint8_t>& data = m->GetData();
        const uint16_t crc = data.size() >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0;
        VqCfgServices::ProgressSetAction("CHECK_DATA");
        bool consistent = false;
        if (intoEcho) {
            echoValid_ = 0;
            consistent = echo_ && echoSize_ == MemoryLayout::kSize &&
                         layout_.IsValidImage(echo_.get()) &&
                         crc == crc_.Compute(echo_.get(), echoSize_, 0);
        } else {
            SetInvalid();
            consistent = buffer_ && GetSize() == MemoryLayout::kSize &&
                         layout_.IsValidImage(buffer_.get()) && crc == GetCRC();
        }
        owned.reset();
        if (!consistent) {
            if (!SendPlain(kRefuse, kDefaultAckWait)) throw EX_CannotSendCommand(kRefuse);
            if (intoEcho) VqCfgUnconfirmedTransfer::Settle(VqCfgServices::GetLinePort());
            throw EX_ReceivedDataIsInvalid();
        }
        if (intoEcho) {
            echoValid_ = 1;
        } else {
            MscThread::Sleep(GetTiming().acceptPauseMs);
            if (!SendPlain(kAccept, kDefaultAckWait)) throw EX_CannotSendCommand(kAccept);
            SetValid();
        }
        return true;
    }
    MscSingleInstance<PtkInterface>::User user = MscSingleInstance<PtkInterface>::GetUser();
    user->HandBackMessage(owned.release());
    return false;
}

bool VqCfgVQ4ConfigData::WaitForAnswer(const uint8_t* ids, uint16_t idCount, uint16_t limit,
                                       const PtkMessage*& answer) {
    answer = nullptr;
    MscSingleInstance<PtkInterface>::User user = MscSingleInstance<PtkInterface>::GetUser();
    uint32_t foreign = 0;
    while (true) {
        const PtkMessage* m = user->WaitForMessage();
        if (!m) return false;
        if (std::find(ids, ids + idCount, IdOf(m)) != ids + idCount) {
            answer = m;
            return true;
        }
        user->HandBackMessage(m);
        if (++foreign >= limit) return false;
    }
}

// --- the operator's decision and the standard configuration ---

void VqCfgVQ4ConfigData::ConfirmEcho(bool accepted) {
    if (!echoReceived_) return;
    if (!echoValid_) throw EX_DataIsNotValid();

    struct ClearEchoFlags {
        VqCfgVQ4ConfigData& d;
        ~ClearEchoFlags() {
            d.echoReceived_ = 0;
            d.echoValid_ = 0;
        }
    } clearOnExit{*this};

    Exchange ex(true);
    if (accepted) {
        ex.StartQueueing(VqCfgVQ4ConfigData::GetTiming().answerWaitMs);
        VqCfgUnconfirmedTransfer::NoteAcceptanceSent(VqCfgServices::GetLinePort());
        if (!ex.Send(kAccept, {}, false, VqCfgVQ4ConfigData::GetTiming().longWaitMs))
            throw EX_CannotSendCommand(kAccept);
        const uint8_t ids[] = {kStored, kStoreFailed};
        const PtkMessage* answer = nullptr;
        const bool answered = WaitForAnswer(ids, 2, kForeignLimit, answer);
        ex.answer.reset(answer);
        if (!answered) throw EX_ConfigError("error at VQ4 while storing config-data");
        VqCfgUnconfirmedTransfer::Settle(VqCfgServices::GetLinePort());
        if (IdOf(ex.answer.get()) == kStoreFailed) {
            throw EX_ConfigError("received command storage-failed");
        }
        ex.answer.reset();
        ex.StopQueueing();
        TakeOverEcho();
    } else {
        if (!ex.Send(kRefuse, {}, false, kDefaultAckWait)) throw EX_CannotSendCommand(kRefuse);
        VqCfgUnconfirmedTransfer::Settle(VqCfgServices::GetLinePort());
    }
    ex.Unlock();
}

void VqCfgVQ4ConfigData::SetStandardConfig() {
    Exchange ex(true);
    if (!ex.Send(kStandardConfig, {}, true, VqCfgVQ4ConfigData::GetTiming().standardAckWaitMs)) {
        throw EX_CannotSendCommand(kStandardConfig);
    }
    MscThread::Sleep(GetTiming().standardPauseMs);
    ex.Unlock();
}
