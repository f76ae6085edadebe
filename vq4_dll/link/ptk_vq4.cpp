/*
 * Turns the scanner's byte stream into messages and status objects and writes outgoing frames,
 * with acknowledgements in both directions. ReceiveBytes feeds the receiver, which passes a
 * complete frame to DecodeFrame; that answers with ACK or NAK where asked, wakes a waiting sender
 * or hands the content to the owning interface. Send runs in its caller's thread and meets the
 * receive side through waitingForAck_, ackReceived_ and lateAcks_, so these must be prepared
 * before the frame is written. Two optional text logs record bytes and frame ids under one shared
 * mutex.
 */
#include "link/ptk_vq4.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/log_directory.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "foundation/vq4_message_ids.h"
#include "link/com_serial_itf.h"
#include "link/ptk_interface.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "status/sts_vq4_info.h"

namespace {

// Answers of diagnosis reads; some carry the scanner's passwords.
constexpr uint8_t kIdDiagnosisAnswer = Vq4MessageId::kDiagnosisAnswer;
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

// Two digits and the terminator need three of the four bytes; 0x0a gives "0a".
std::string Hex2(uint8_t b) {
    char buf[4];
    std::snprintf(buf, sizeof(buf), "%02x", b);
    return buf;
}

// The frame log's line for a frame, formatted only when that log is on: every frame asks.
void LogFrameId(const char* direction, uint8_t id) {
    if (PtkVQ4::GetSettings().frameLog) ptkWriteFrameLog(direction + Hex2(id) + "\n");
}

// Hands the flags bytes of a valid frame to the registered status model; a missing or
// failing model is no concern of the link.
void DecodeIntoStatusModel(uint8_t f1, uint8_t f2, uint8_t f3) {
    try {
        if (!MscSingleInstance<StsInfoBase>::Exists()) return;
        auto base = MscSingleInstance<StsInfoBase>::GetUser();
        // A registered model of another type yields null here and is left alone.
        auto* vq4 = dynamic_cast<StsVQ4Info*>(base.Get());
        if (!vq4) return;
        MscSingleInstance<StsVQ4Info>::User user(vq4);
        user->DecodeStatus(f1, f2, f3);
    } catch (...) {
    }
}
}  // namespace

// Does not test the byteLog switch itself, so callers must. The flush after each text keeps what
// was logged before a crash of the process.
void ptkWriteByteLog(const std::string& text) {
    std::lock_guard<std::mutex> lk(LogMutex());
    // Created (emptied) at the first line of the process.
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::ofstream& log =
        *new std::ofstream(MscLogDirectory::FileFor("protocol.txt"), std::ios::trunc);
    if (log) {
        log << text;
        log.flush();
    }
}

void ptkWriteFrameLog(const std::string& text) {
    // Tested before the static stream is reached, so no file is created while the frame log is
    // off.
    if (!PtkVQ4::GetSettings().frameLog) return;
    std::lock_guard<std::mutex> lk(LogMutex());
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::ofstream& log =
        *new std::ofstream(MscLogDirectory::FileFor("ptk_inout.log"), std::ios::trunc);
    if (log) {
        log << text;
        log.flush();
    }
}

PtkVQ4::Settings& PtkVQ4::GetSettings() {
    static Settings settings;
    return settings;
}

// ---------------------------------------------------------------------------------------------

PtkVQ4::AckReceived::AckReceived(uint32_t defaultWaitMs)
    : MscTimeout("wait-for-ack", true), defaultWait_(defaultWaitMs) {}

void PtkVQ4::AckReceived::Set(bool ack) {
    // The state is stored before the wake-up, because Wait looks at the state again when it wakes
    // and would go back to waiting if it still read kNone.
    state_ = ack ? kAck : kNak;
    WakeUp();
}

// The deadline is fixed once, so early wake-ups do not lengthen the wait: with 5000 ms and a stale
// wake-up after 1200 ms, the next round waits about 3800 ms.
void PtkVQ4::AckReceived::Wait(uint32_t ms) {
    if (ms == 0) ms = defaultWait_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A wake-up left over from an earlier exchange ends a wait early: look at the state.
    while (state_.load() == kNone && !MscCallWaits::Ended()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        // Must come before the cast below, which would turn a negative rest into a huge unsigned
        // wait.
        if (left <= 0) break;
        MscTimeout::Wait(static_cast<uint32_t>(left));
    }
    if (state_.load() == kNone && MscCallWaits::Ended()) MscCallWaits::NoteCut();
}

// ---------------------------------------------------------------------------------------------

PtkVQ4::PtkVQ4(ComSerialItf* serialItf, PtkInterface* protocolItf)
    : PtkBase(serialItf, protocolItf),
      vq4Itf_(dynamic_cast<PtkVQ4Interface*>(protocolItf)),
      ackMessage_(std::make_unique<PtkVQ4OutputMessage>(PtkVQ4Frame::kIdAck, std::vector<uint8_t>{},
                                                        std::vector<uint8_t>{}, 0)),
      nakMessage_(std::make_unique<PtkVQ4OutputMessage>(PtkVQ4Frame::kIdNak, std::vector<uint8_t>{},
                                                        std::vector<uint8_t>{}, 0)),
      ackReceived_(ptkTiming().defaultAckWaitMs),
      ackLock_(std::make_unique<MscLockable>("wait-for-ack lock")) {
    if (serialItf) serialItf->SetWriteDelay(static_cast<uint32_t>(GetSettings().defaultWriteDelay));
}

PtkVQ4::~PtkVQ4() {
    // The threads must end while receiver_, decoded_ and the locks still exist, since received
    // bytes are processed with these members.
    StopThreads();
}

// Drops a partly received frame. This may run from inside DecodeFrame through ReportError; the
// decoding there goes on with decoded_, which holds copies and does not point into the receiver's
// buffer.
void PtkVQ4::ResetReceiver() {
    receiver_.Reset();
    receiveChecksum_ = 0;
}

void PtkVQ4::ReceiveBytes(const uint8_t* bytes, uint32_t count) {
    try {
        if (GetSettings().byteLog) {
            ReceiveLogged(bytes, count);
        } else {
            receiver_.Feed(bytes, count,
                           [this](const uint8_t* frame, size_t size) { DecodeFrame(frame, size); });
        }
    } catch (...) {
        // After an exception the pending lines may belong to a frame whose content is not yet
        // known, so they are masked before being written. The receiver then restarts at a start
        // mark, and the rest of the chunk is lost.
        if (GetSettings().byteLog) {
            pendingSensitive_ = true;
            FlushByteLog();
            ptkWriteByteLog("---- exception ---- \n");
        }
        ResetReceiver();
        throw;
    }
}

// Does the work of PtkVQ4Receiver::Feed one byte at a time, noting the receiver state before and
// after each byte. Lines are held back until the frame ends, because only then is it settled
// whether the byte values must be masked.
void PtkVQ4::ReceiveLogged(const uint8_t* bytes, uint32_t count) {
    ptkWriteByteLog("\n--" + std::to_string(count) + ": \n");
    using Event = PtkVQ4Receiver::Event;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t before = receiver_.GetState();
        std::string rest = "  " + std::to_string(before) + "  ";
        Event e = receiver_.Step(bytes[i]);
        switch (e) {
            case Event::FrameComplete:
            case Event::FaultyDropped:
                rest += "---- end ---- ";
                break;
            case Event::StuffingInTolerant:
                rest += "---- 00 correct ---- \n";
                break;
            case Event::FaultInTolerant:
                rest += "---- bug determined ---- ";
                break;
            default:
                break;
        }
        rest += std::to_string(receiver_.GetState()) + "\n";
        pendingByteLog_.push_back({bytes[i], std::move(rest)});
        // The id is known from the third byte of a frame on; before it the last frame's id stands.
        if (receiver_.GetState() >= 3 && receiver_.GetCurrentId() == kIdDiagnosisAnswer)
            pendingSensitive_ = true;
        if (e == Event::FrameComplete) {
            const auto& f = receiver_.GetFrame();
            try {
                DecodeFrame(f.data(), f.size());
            } catch (...) {
                pendingSensitive_ = true;
                FlushByteLog();
                throw;
            }
            // Extra bytes are recognised only by decoding, so this second test catches frames that
            // the id test above lets through.
            if (decoded_.id == kIdDiagnosisAnswer || !decoded_.extra.empty())
                pendingSensitive_ = true;
        }
        bool frameOver = e == Event::FrameComplete || e == Event::FaultyDropped ||
                         e == Event::Abandoned || e == Event::Overflow;
        // State 0 also covers bytes outside a frame, so line noise is written at once and does not
        // pile up.
        if (frameOver || receiver_.GetState() == 0) FlushByteLog();
    }
}

// One flag masks all pending lines together: byte 0x41 kept in state 3 is written as "0x41  3  3",
// or as "0x**  3  3" when the frame is sensitive. The flag is cleared here so that it does not
// reach the next frame.
void PtkVQ4::FlushByteLog() {
    std::string text;
    for (const auto& line : pendingByteLog_)
        text += (pendingSensitive_ ? std::string("0x**") : "0x" + Hex2(line.byte)) + line.rest;
    pendingByteLog_.clear();
    pendingSensitive_ = false;
    if (!text.empty()) ptkWriteByteLog(text);
}

// Runs in the thread that called ReceiveBytes. The order for a valid frame is acknowledgement,
// sender wake-up or message creation, status model, message delivery, status delivery; a slow
// message callback therefore delays neither the acknowledgement nor the model update.
void PtkVQ4::DecodeFrame(const uint8_t* frame, size_t size) {
    using PtkVQ4Frame::Outcome;
    PtkVQ4Frame::Decode(frame, size, decoded_);
    const uint8_t id = decoded_.id;
    const bool isAckFrame = (id == PtkVQ4Frame::kIdAck || id == PtkVQ4Frame::kIdNak);
    receiveChecksum_ = 0;
    switch (decoded_.outcome) {
        case Outcome::Ignored:
            return;
        case Outcome::TooShort:
            // Cleared before the sender wakes: it may send its next frame at once.
            if (isAckFrame && waitingForAck_.exchange(false)) AckArrived(false);
            return;
        case Outcome::ChecksumError:
            if (decoded_.ackRequested) SendAcknowledge(false);
            ReportError(MscBase::Error(1001, "checksum error"));
            // Cleared before the sender wakes: it may send its next frame at once.
            if (isAckFrame && waitingForAck_.exchange(false)) AckArrived(false);
            return;
        case Outcome::Valid:
            break;
    }

    if (decoded_.ackRequested) SendAcknowledge(true);
    PtkInterface* owner = GetProtocolItf();
    std::unique_ptr<PtkVQ4Message> message;
    // A keep-alive yields no message, but it still counts as a sign of life and its flags still go
    // on to the status handling below.
    if (id == PtkVQ4Frame::kIdKeepAlive) {
        if (owner) owner->NoteFrame();
    } else if (isAckFrame) {
        LogFrameId("in: 0x", id);
        if (owner) owner->NoteFrame();
        if (waitingForAck_.exchange(false)) {
            AckArrived(id == PtkVQ4Frame::kIdAck);
        } else if (!TakeLateAck()) {
            ReportError(MscBase::Error(1004, "no wait for ack - but ack received"));
        }
    } else {
        try {
            message = std::make_unique<PtkVQ4Message>(id, decoded_.data, decoded_.extra);
        } catch (const std::bad_alloc&) {
            throw EX_CannotCreateMessage();
        }
        LogFrameId("in: 0x", id);
    }

    DecodeIntoStatusModel(decoded_.flags1, decoded_.flags2, decoded_.flags3);
    auto status = std::make_unique<PtkVQ4Status>(decoded_.flags1, decoded_.flags2, decoded_.flags3);

    // release gives up ownership with the raw pointer, so nothing here may touch the message
    // afterwards. If the delivery throws, the status is still freed by its own unique_ptr.
    if (message) {
        if (owner)
            owner->DeliverMessage(message.release());
        else
            message.reset();
    }
    if (vq4Itf_) vq4Itf_->DeliverStatus(status.release());
}

// Returns 1 for an ACK or when none is required, 255 for a NAK and 254 when the wait ended without
// an answer. A null message fails the cast and throws just like one of a foreign type.
uint8_t PtkVQ4::Send(const PtkMessage* message, uint32_t ackWaitMs) {
    const auto* out = dynamic_cast<const PtkVQ4OutputMessage*>(message);
    if (!out) throw std::invalid_argument("PtkVQ4::Send: not a VQ4 output message");
    std::vector<uint8_t> frame;
    frame.reserve(2200);

    const bool ack = out->IsAckRequired();
    // Late acknowledgements are owed only to waits of the end that stands.
    if (!MscCallWaits::Ended()) lateAcks_ = 0;
    {
        MscLockGuard send(GetSendLock());
        LogFrameId("out: 0x", out->GetId());
        PtkVQ4Frame::Build(*out, frame);
        if (ack) {
            // Everything about the wait is set up before the write, because the answer can arrive
            // while Write or the pause below is still running. ackLock_ stays held until the
            // result has been read, so two sends cannot share one answer.
            ackLock_->Lock();
            waitingForAck_ = true;
            ackReceived_.Reset();
        }
        try {
            if (GetSerialItf())
                GetSerialItf()->Write(frame.data(), static_cast<uint32_t>(frame.size()));
        } catch (...) {
            // The exchange is over: nobody may be left waiting behind either lock.
            if (ack) {
                waitingForAck_ = false;
                ackLock_->Unlock();
            }
            throw;
        }
        // The scanner needs a pause after each frame; it covers the lock so that frames never
        // follow each other too closely.
        uint32_t pause = ptkTiming().sendPauseMs;
        if (pause) MscThread::Sleep(pause);
    }
    if (!ack) return 1;
    // The send lock is already free here; if it were held during the wait, the receiving thread
    // could not send its own acknowledgements. A wait of 0 takes the timing value of this moment,
    // not the one stored at construction.
    ackReceived_.Wait(ackWaitMs ? ackWaitMs : ptkTiming().defaultAckWaitMs);
    // The scanner may still acknowledge what the program's end kept us from waiting for.
    const bool cut = ackReceived_.GetState() == AckReceived::kNone && MscCallWaits::Ended();
    // Counted before waitingForAck_ falls, so an answer arriving in between finds either the flag
    // or the debt. If it did set the state meanwhile, the debt is taken back: 0, 1, 0.
    if (cut) ++lateAcks_;
    waitingForAck_ = false;
    uint8_t state = ackReceived_.GetState();
    if (cut && state != AckReceived::kNone) --lateAcks_;
    ackLock_->Unlock();
    if (state == AckReceived::kAck) return 1;
    if (state == AckReceived::kNak) return 255;
    return 254;
}

// The interface resets the receiver after its error callback; without an interface that has to
// happen here.
void PtkVQ4::ReportError(const MscBase::Error& error) {
    if (vq4Itf_)
        vq4Itf_->ReportError(error);
    else
        ResetReceiver();
}

// Both messages are built with ackRequired 0, so Send returns after the write and the pause.
// Waiting for an answer here would block the very thread that has to receive it.
void PtkVQ4::SendAcknowledge(bool ack) {
    Send(ack ? ackMessage_.get() : nakMessage_.get(), 0);
}

// The compare-exchange reloads owed when another thread changed the count, which therefore never
// drops below 0. With one debt the first call returns true and the second false, which DecodeFrame
// reports as error 1004.
bool PtkVQ4::TakeLateAck() {
    if (!MscCallWaits::Ended()) return false;
    int owed = lateAcks_.load();
    while (owed > 0)
        if (lateAcks_.compare_exchange_weak(owed, owed - 1)) return true;
    return false;
}

void PtkVQ4::AckArrived(bool ack) {
    ackReceived_.Set(ack);
}
