#pragma once

// Turns the scanner's measurement messages into contours. While reading is on, the object sits
// in the protocol interface's message path: measurement messages (0x20, 0x21, 0x23) are decoded
// into the measurement area and handed to the measurement callback, the scanner's error and
// warning messages (0x53, 0x54) become texts for the error handler, everything else goes on to
// the callback that was installed before. On top of the stream: a single measurement into a
// given area, and the teach-in, which averages a number of scans into a protective field.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "contour/con_vq4_areas.h"
#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "foundation/vq4_message_ids.h"
#include "link/ptk_interface.h"

class ErrHandling;
class PtkMessage;
class PtkVQ4Message;

class CmdVQ4Processing : public MscBase {
  public:
    // Called on the protocol's receiving thread with the lock "CmdVQ4Processing" held: a callback
    // must return quickly and must not switch reading on or off. It may end the process (exit):
    // the exit handler lets go of the lock its frames hold (foundation/msc_exit.h).
    using MeasurementCallback = std::function<void(ConVQ4MeasureArea& area)>;
    using TeachInEndCallback = std::function<void()>;
    using TextCallback = std::function<void(std::string text)>;

    static constexpr uint8_t kIdMeasurementByte = Vq4MessageId::kMeasurementByte;
    static constexpr uint8_t kIdMeasurementWord = Vq4MessageId::kMeasurementWord;
    static constexpr uint8_t kIdMeasurementEnd = Vq4MessageId::kMeasurementEnd;
    static constexpr uint8_t kIdMeasurementMotion = Vq4MessageId::kMeasurementMotion;
    static constexpr uint8_t kIdDeviceError = Vq4MessageId::kDeviceError;
    static constexpr uint8_t kIdDeviceWarning = Vq4MessageId::kDeviceWarning;

    // The single measurement: wait for each message, and how many others it gives back.
    static constexpr uint32_t kRequestWaitMs = 5000;
    static constexpr uint32_t kRequestMaxOtherMessages = 100;
    // The wait of the single measurement; tests shorten it. The link keeps it afterwards.
    static void SetRequestWaitTime(uint32_t ms);
    static uint32_t GetRequestWaitTime();

    class EX_MeasurementSizeNotValid : public EX_Base {
      public:
        EX_MeasurementSizeNotValid() : EX_Base("CmdVQ4Processing::EX_MeasurementSizeNotValid") {
            GetStream() << "Byte-size of the measurement is not valid.";
        }
    };
    class EX_MessageNotValid : public EX_Base {
      public:
        EX_MessageNotValid() : EX_Base("CmdVQ4Processing::EX_MessageNotValid") {
            GetStream() << "Used data of the received message is not valid.";
        }
    };
    class EX_ErrorWhileTeachIn : public EX_Base {
      public:
        explicit EX_ErrorWhileTeachIn(const std::string& detail)
            : EX_Base("CmdVQ4Processing::EX_ErrorWhileTeachIn") {
            GetStream() << "Teach-In-Error:" << detail;
        }
    };

    // Registers the one object (EX_InstanceExists when one exists). Any callback may be empty;
    // errorHandler (not owned) may be null, device messages then reach only the text callback.
    CmdVQ4Processing(ErrHandling* errorHandler, MeasurementCallback measurementCallback,
                     TeachInEndCallback teachInEndCallback, TextCallback textCallback);
    ~CmdVQ4Processing() override;

    CmdVQ4Processing(const CmdVQ4Processing&) = delete;
    CmdVQ4Processing& operator=(const CmdVQ4Processing&) = delete;

    // Installs rxMessageStatic as the protocol interface's message callback, keeping the one it
    // replaces; StopReading puts that one back. Both do nothing when already in that state.
    void StartReading();
    void StopReading();
    bool IsReading() const { return reading_; }

    // The protocol interface's message callback while reading is on; takes over the message.
    static void rxMessageStatic(const PtkMessage* message);

    // Waits (on the caller's thread, holding the protocol's system lock) for the next
    // measurement and decodes it into target. Returns 1 whether or not one arrived: nothing
    // within the wait time, or only other messages, leaves the target as it was.
    int RequestMeasurement(ConArea& target);

    // Averages the next scans into target: scans measurements are accumulated, the next one
    // completes the teach-in (target := average shortened by offset millimetres) and calls the
    // teach-in end callback. The angles are internal degrees of the distances.
    void StartTeachIn(uint16_t scans, uint16_t offset, double startAngle, double stopAngle,
                      ConArea* target);
    // Ends a running teach-in without touching the target. Waits until no measurement is being
    // processed, so that nothing writes into the old target afterwards.
    void StopTeachIn();
    // StopTeachIn, but only when area is the target of the running teach-in; true when it was.
    bool CancelTeachInOf(const ConArea* area);
    // Decides, under the lock, whether a teach-in is given up: the completion on the receiving
    // thread runs under the same lock from writing the target to its end callback, so giveUp
    // sees either a completed teach-in or one that can no longer complete. When giveUp answers
    // true the teach-in stops (target untouched); its answer is returned.
    bool GiveUpTeachIn(const std::function<bool()>& giveUp);
    bool IsTeaching() const { return teaching_; }

    // Decodes a measurement message into area (value width 1 or 2 bytes). False when the
    // message holds no values. On any failure the area's distances are reset and the exception
    // passed on.
    static bool DecodeMeasurement(const PtkVQ4Message& message, uint32_t width, ConArea& area);

    const ConVQ4MeasureArea& GetMeasureArea() const { return measureArea_; }
    const ConVQ4MeasureArea& GetAccumulationArea() const { return accumulationArea_; }

    // The lock "CmdVQ4Processing": held while a message is processed and while reading is
    // switched; readers of the measurement area from other threads take it too.
    static MscLockable& GetLock();
    // The scan counter of the teach-in and the last motion state reported as a text.
    static uint16_t GetScanCounter();
    static uint32_t GetLastMotionState();
    // Back to the values at load (999: no motion state reported yet); for tests.
    static void ResetSharedState();

  private:
    void StartReadingLocked();
    void StopReadingLocked();
    void StopTeachInLocked();
    // Each takes over the message: it is destroyed, or handed on to the saved callback.
    void Dispatch(std::unique_ptr<const PtkMessage>& message);
    // vq is the message itself, as Dispatch found it.
    void ProcessMeasurement(std::unique_ptr<const PtkMessage>& message, const PtkVQ4Message& vq,
                            uint32_t width);
    void HandOn(std::unique_ptr<const PtkMessage>& message);
    void ProcessTeachIn();
    void ReportMotionState();
    void ProcessDeviceMessage(const PtkVQ4Message& message);

    std::unique_ptr<MscSingleInstance<CmdVQ4Processing>> registration_;
    ErrHandling* errorHandler_;
    ConVQ4MeasureArea measureArea_;
    PtkInterface::MessageCallback savedMessageCallback_ = nullptr;
    MeasurementCallback measurementCallback_;
    TeachInEndCallback teachInEndCallback_;
    TextCallback textCallback_;
    std::atomic<bool> shuttingDown_{false};
    std::atomic<bool> reading_{false};
    std::atomic<bool> teaching_{false};
    bool stopAfterTeachIn_ = false;
    // Teach-in parameters and target: written by the teach-in's own thread and read by the
    // receiving thread, both under the lock.
    uint16_t scans_ = 0;
    uint16_t offset_ = 0;
    double startAngle_ = 0.0;
    double stopAngle_ = 0.0;
    ConArea* target_ = nullptr;
    ConVQ4MeasureArea accumulationArea_;
};
