#include "measure/cmd_vq4_processing.h"

#include <cstdio>
#include <exception>

#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/err_handling.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"
#include "link/ptk_message.h"

namespace {

constexpr uint32_t kNoMotionState = 999;

// Shared by every object of the class: the teach-in's scan counter and the motion state last
// reported as a text. Changed only by message processing and the teach-in, under the lock.
uint16_t g_scanCounter = 0;
uint32_t g_lastMotionState = kNoMotionState;

std::atomic<uint32_t> g_requestWaitMs{CmdVQ4Processing::kRequestWaitMs};

}  // namespace

MscLockable& CmdVQ4Processing::GetLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("CmdVQ4Processing");
    return lock;
}

void CmdVQ4Processing::SetRequestWaitTime(uint32_t ms) {
    g_requestWaitMs.store(ms);
}

uint32_t CmdVQ4Processing::GetRequestWaitTime() {
    return g_requestWaitMs.load();
}

uint16_t CmdVQ4Processing::GetScanCounter() {
    MscLockGuard guard(GetLock());
    return g_scanCounter;
}

uint32_t CmdVQ4Processing::GetLastMotionState() {
    MscLockGuard guard(GetLock());
    return g_lastMotionState;
}

void CmdVQ4Processing::ResetSharedState() {
    MscLockGuard guard(GetLock());
    g_scanCounter = 0;
    g_lastMotionState = kNoMotionState;
}

CmdVQ4Processing::CmdVQ4Processing(ErrHandling* errorHandler,
                                   MeasurementCallback measurementCallback,
                                   TeachInEndCallback teachInEndCallback, TextCallback textCallback)
    : errorHandler_(errorHandler),
      measurementCallback_(std::move(measurementCallback)),
      teachInEndCallback_(std::move(teachInEndCallback)),
      textCallback_(std::move(textCallback)) {
    registration_ = std::make_unique<MscSingleInstance<CmdVQ4Processing>>(this);
}

CmdVQ4Processing::~CmdVQ4Processing() {
    shuttingDown_ = true;
    try {
        StopReading();
    } catch (...) {
    }
    // A message that got hold of the object before the registration went sees the shutting-down
    // flag; one that comes later finds no object. Either way it holds the lock while it looks.
    MscLockGuard guard(GetLock());
    registration_.reset();
}

// ---------------------------------------------------------------------------------------------
// Reading on and off

void CmdVQ4Processing::StartReading() {
    MscLockGuard guard(GetLock());
    StartReadingLocked();
}

void CmdVQ4Processing::StopReading() {
    MscLockGuard guard(GetLock());
    StopReadingLocked();
}

void CmdVQ4Processing::StartReadingLocked() {
    if (reading_) return;
    auto link = MscSingleInstance<PtkInterface>::GetUser();
    savedMessageCallback_ = link->GetMessageCallback();
    link->SetMessageCallback(&CmdVQ4Processing::rxMessageStatic);
    reading_ = true;
}

void CmdVQ4Processing::StopReadingLocked() {
    if (!reading_) return;
    // A link taken down before the processing has no callback left to restore.
    if (MscSingleInstance<PtkInterface>::Exists())
        MscSingleInstance<PtkInterface>::GetUser()->SetMessageCallback(savedMessageCallback_);
    savedMessageCallback_ = nullptr;
    reading_ = false;
}

// ---------------------------------------------------------------------------------------------
// Message path

void CmdVQ4Processing::rxMessageStatic(const PtkMessage* message) {
    if (!message) return;
    std::unique_ptr<const PtkMessage> owned(message);
    MscLockGuard guard(GetLock());
    // The lock keeps the object, not a counted handle: its destructor takes the lock before
    // the registration goes. A client that leaves inside its callback never returns here, and
    // its object is ended at exit without a handle left counted.
    CmdVQ4Processing* found = MscSingleInstance<CmdVQ4Processing>::InstancePtr.load();
    if (!found) throw MscSingleInstanceExceptions::EX_InstanceNotExists("CmdVQ4Processing");
    CmdVQ4Processing& self = *found;
    if (self.shuttingDown_) throw EX_Base("rxMessageStatic");
    self.Dispatch(owned);
    owned.reset();
    // Reading that the teach-in switched on ends with it. Done under the lock already held, so
    // that the object cannot go away in between.
    if (!self.teaching_ && self.stopAfterTeachIn_) {
        self.StopReadingLocked();
        self.stopAfterTeachIn_ = false;
    }
}

void CmdVQ4Processing::Dispatch(std::unique_ptr<const PtkMessage>& message) {
    const auto* vq = dynamic_cast<const PtkVQ4Message*>(message.get());
    if (!vq) {
        HandOn(message);
        return;
    }
    switch (vq->GetId()) {
        case kIdMeasurementByte:
            ProcessMeasurement(message, *vq, 1);
            break;
        case kIdMeasurementWord:
        case kIdMeasurementMotion:
            ProcessMeasurement(message, *vq, 2);
            break;
        case kIdMeasurementEnd:
            break;
        case kIdDeviceError:
        case kIdDeviceWarning:
            ProcessDeviceMessage(*vq);
            break;
        default:
            HandOn(message);
            break;
    }
}

void CmdVQ4Processing::HandOn(std::unique_ptr<const PtkMessage>& message) {
    if (savedMessageCallback_)
        savedMessageCallback_(message.release());  // takes it over, even when it throws
    else
        message.reset();
}

void CmdVQ4Processing::ProcessMeasurement(std::unique_ptr<const PtkMessage>& message,
                                          const PtkVQ4Message& vq, uint32_t width) {
    if (!DecodeMeasurement(vq, width, measureArea_)) {
        HandOn(message);
        return;
    }
    if (teaching_)
        ProcessTeachIn();
    else
        g_scanCounter = 0;
    if (textCallback_ && measureArea_.GetMotionValuesFlag()) ReportMotionState();
    if (measurementCallback_) measurementCallback_(measureArea_);
}

void CmdVQ4Processing::ProcessTeachIn() {
    if (g_scanCounter < scans_) {
        if (g_scanCounter == 0)
            accumulationArea_ = measureArea_;
        else
            accumulationArea_.AccumulateScan(measureArea_, startAngle_, stopAngle_);
        MscProgress::SetPosition(g_scanCounter);
        ++g_scanCounter;
        return;
    }
    // The measurement after the last accumulated one completes the teach-in. It ends even when
    // writing the result or the end callback fails, so that a failure is not repeated.
    try {
        if (teachInEndCallback_ && target_) {
            target_->AssignDistances(accumulationArea_);
            target_->ReduceDistances(static_cast<double>(offset_));
            teachInEndCallback_();
        }
    } catch (...) {
        StopTeachInLocked();
        g_scanCounter = 0;
        throw;
    }
    StopTeachInLocked();
    g_scanCounter = 0;
}

void CmdVQ4Processing::ReportMotionState() {
    const uint32_t state = measureArea_.GetMotionValues()[4];
    if (state == g_lastMotionState) return;
    g_lastMotionState = state;
    char id[16];
    std::snprintf(id, sizeof id, "%02X", static_cast<unsigned>(state));
    textCallback_(LangReader::GetHeadline("MOTION_STATE") + ": " +
                  LangReader::GetText("MOTION_STATE", id));
}

void CmdVQ4Processing::ProcessDeviceMessage(const PtkVQ4Message& message) {
    const std::vector<uint8_t>& d = message.GetData();
    if (d.size() < 6) throw EX_MessageNotValid();
    auto word = [&d](size_t at) { return static_cast<uint16_t>((d[at] << 8) | d[at + 1]); };
    const uint16_t number = word(0);
    const uint16_t parameter = word(2);
    const uint16_t function = word(4);

    std::string text = LangReader::GetText(
        "ERROR_HANDLER_DIALOG", message.GetId() == kIdDeviceError ? "vq-error" : "vq-warning");
    text += ": ";
    try {
        auto manager = MscSingleInstance<ErrVQ4ErrorListManager>::GetUser();
        const std::string id = manager->IsKnown(function, number)
                                   ? manager->GetText(function, number)
                                   : std::string("vq4_error_default");
        text += LangReader::GetText("VQ4_ERROR_MESSAGES", id) + " [";
    } catch (...) {
        // Without the scanner's own text the numbers still tell what happened.
    }
    text += LangReader::GetText("ERROR_LIST_DIALOG", "function") + std::to_string(function);
    text += LangReader::GetText("ERROR_LIST_DIALOG", "number") + std::to_string(number);
    text += LangReader::GetText("ERROR_LIST_DIALOG", "parameter") + std::to_string(parameter);
    text += "] ";

    // The handler given at construction, as long as it is still the registered one.
    if (errorHandler_ && MscSingleInstance<ErrHandling>::InstancePtr.load() == errorHandler_)
        errorHandler_->Report(3, text, this);
    if (textCallback_) textCallback_(text);
}

// ---------------------------------------------------------------------------------------------
// Single measurement

int CmdVQ4Processing::RequestMeasurement(ConArea& target) {
    auto user = MscSingleInstance<PtkInterface>::GetUser();
    PtkInterface& link = *user.Get();
    link.LockSystem();
    std::unique_ptr<const PtkMessage> message;
    try {
        link.StartQueueing();
        link.SetWaitTime(g_requestWaitMs.load());
        for (uint32_t others = 0;;) {
            message.reset(link.WaitForMessage());
            if (!message) break;
            const auto* vq = dynamic_cast<const PtkVQ4Message*>(message.get());
            const uint8_t id = vq ? vq->GetId() : 0;
            if (id == kIdMeasurementByte) {
                DecodeMeasurement(*vq, 1, target);
                break;
            }
            if (id == kIdMeasurementWord || id == kIdMeasurementMotion) {
                DecodeMeasurement(*vq, 2, target);
                break;
            }
            link.HandBackMessage(message.release());
            if (++others >= kRequestMaxOtherMessages) break;
        }
        message.reset();
        link.StopQueueing();
    } catch (...) {
        message.reset();
        try {
            link.StopQueueing();
        } catch (...) {
        }
        link.UnlockSystem();
        throw;
    }
    link.UnlockSystem();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Teach-in

void CmdVQ4Processing::StartTeachIn(uint16_t scans, uint16_t offset, double startAngle,
                                    double stopAngle, ConArea* target) {
    MscLockGuard guard(GetLock());
    stopAfterTeachIn_ = false;
    scans_ = scans;
    offset_ = offset;
    startAngle_ = startAngle;
    stopAngle_ = stopAngle;
    target_ = target;
    // A teach-in ended from outside leaves its count and average behind; a new one starts
    // from its own first scan.
    g_scanCounter = 0;
    accumulationArea_.ResetDistances();
    teaching_ = true;
    if (!reading_) {
        try {
            StartReadingLocked();
        } catch (...) {
            StopTeachInLocked();
            throw EX_ErrorWhileTeachIn("Error while start teaching.");
        }
        stopAfterTeachIn_ = true;
    }
    MscProgress::Start(scans);
}

void CmdVQ4Processing::StopTeachIn() {
    MscLockGuard guard(GetLock());
    StopTeachInLocked();
}

bool CmdVQ4Processing::CancelTeachInOf(const ConArea* area) {
    MscLockGuard guard(GetLock());
    if (!area || target_ != area) return false;
    StopTeachInLocked();
    return true;
}

bool CmdVQ4Processing::GiveUpTeachIn(const std::function<bool()>& giveUp) {
    MscLockGuard guard(GetLock());
    if (!giveUp()) return false;
    StopTeachInLocked();
    return true;
}

void CmdVQ4Processing::StopTeachInLocked() {
    if (teaching_) {
        MscProgress::SetPosition(scans_);
        teaching_ = false;
    }
    scans_ = 0;
    offset_ = 0;
    startAngle_ = 0.0;
    stopAngle_ = 0.0;
    target_ = nullptr;
}
