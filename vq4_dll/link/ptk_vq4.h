#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_thread.h"
#include "link/ptk_base.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4_frame.h"

class PtkVQ4Interface;

// The VQ4 protocol: byte receiver, frame decoder with checksum test and automatic ACK/NAK, and
// a sender that writes one frame and waits for the scanner's acknowledgement.
class PtkVQ4 : public PtkBase {
  public:
    // The wait for an ACK or NAK. Set before the wait starts is kept and ends it at once.
    class AckReceived : public MscTimeout {
      public:
        enum State : uint8_t { kNone = 0, kAck = 1, kNak = 255 };

        explicit AckReceived(uint32_t defaultWaitMs);
        void Set(bool ack);
        // Waits while no acknowledgement has come, for ms (0: the default wait).
        void Wait(uint32_t ms);
        void Reset() { state_ = kNone; }
        uint8_t GetState() const { return state_.load(); }
        uint32_t GetDefaultWait() const { return defaultWait_; }

      private:
        std::atomic<uint8_t> state_{kNone};
        uint32_t defaultWait_;
    };

    // Settings of the VQ4 protocol. Whether the frame being received is a faulty tolerant
    // frame is the receiver's own state (PtkVQ4Receiver::IsFaultMarked).
    struct Settings {
        int32_t defaultWriteDelay = 40;  // ms after each written byte outside configuration mode
        bool byteLog = false;            // every received byte to "protocol.txt"
        bool frameLog = false;           // ids in and out to "ptk_inout.log"
    };
    static Settings& GetSettings();

    PtkVQ4(ComSerialItf* serialItf, PtkInterface* protocolItf);
    ~PtkVQ4() override;

    void ReceiveBytes(const uint8_t* bytes, uint32_t count) override;
    uint8_t Send(const PtkMessage* message, uint32_t ackWaitMs) override;
    void ReportError(const MscBase::Error& error) override;
    void OnConnected() override {}
    virtual void ResetReceiver();

    void SendAcknowledge(bool ack);
    void AckArrived(bool ack);
    // An acknowledgement nobody waits for that the program's end owes: a wait of it was cut.
    bool TakeLateAck();

    bool IsWaitingForAck() const { return waitingForAck_.load(); }
    const PtkVQ4Receiver& GetReceiver() const { return receiver_; }

    class EX_CannotCreateMessage : public EX_Base {
      public:
        EX_CannotCreateMessage() : EX_Base("PtkVQ4::EX_CannotCreateMessage") {
            GetStream() << "cannot create message";
        }
    };

  private:
    void DecodeFrame(const uint8_t* frame, size_t size);
    void ReceiveLogged(const uint8_t* bytes, uint32_t count);
    void FlushByteLog();

    // Byte-log lines of the frame being received: written when the frame ends, with the byte
    // values masked when the frame may carry a password (diagnosis answers, protected frames).
    struct PendingByteLine {
        uint8_t byte;
        std::string rest;
    };
    std::vector<PendingByteLine> pendingByteLog_;
    bool pendingSensitive_ = false;

    PtkVQ4Interface* vq4Itf_;  // the owner when it is a PtkVQ4Interface
    uint8_t receiveChecksum_ = 0;
    std::unique_ptr<PtkVQ4OutputMessage> ackMessage_;
    std::unique_ptr<PtkVQ4OutputMessage> nakMessage_;
    std::atomic<bool> waitingForAck_{false};
    std::atomic<int> lateAcks_{0};
    AckReceived ackReceived_;
    std::unique_ptr<MscLockable> ackLock_;
    PtkVQ4Receiver receiver_;
    PtkVQ4Frame::Decoded decoded_;
};

// Diagnostic logs of the protocol; written only while their switches are on.
void ptkWriteByteLog(const std::string& text);
void ptkWriteFrameLog(const std::string& text);
