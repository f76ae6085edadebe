#include "link/com_serial_itf.h"

#include <vector>

#include "link/ptk_base.h"
#include "link/ptk_timing.h"

ComSerialItf::ComSerialItf(uint32_t bufferSize, bool readTimeoutEnabled, uint16_t readTimeoutMs)
    : bufferSize_(bufferSize),
      lock_("lock-handle"),
      readTimeout_(readTimeoutMs),
      readTimeoutEnabled_(readTimeoutEnabled) {
    CreateReadThread();
}

ComSerialItf::~ComSerialItf() {
    DeleteReadThread();
}

uint32_t ComSerialItf::Read(uint8_t*, uint32_t) {
    return 0;
}

uint32_t ComSerialItf::Write(const uint8_t*, uint32_t) {
    return 0;
}

void ComSerialItf::BindProtocol(PtkBase* protocol) {
    PtkBase* expected = nullptr;
    if (!protocol_.compare_exchange_strong(expected, protocol)) throw EX_ProtocolIsSet(this);
    std::lock_guard<std::mutex> lk(threadMutex_);
    if (protocol && readThread_) readThread_->SetName(GetDescription());
}

void ComSerialItf::StartReading() {
    readingEnabled_ = true;
    std::lock_guard<std::mutex> lk(threadMutex_);
    if (!readThread_) return;
    // A thread object runs once; after a stop the next start needs a fresh one.
    if (readThread_->IsStopRequested()) {
        readThread_.reset();
        readThread_ = std::make_unique<ReadThread>(this);
    }
    readThread_->Start();
    started_ = true;
}

void ComSerialItf::StopReading() {
    readingEnabled_ = false;
    std::lock_guard<std::mutex> lk(threadMutex_);
    if (readThread_) {
        readThread_->Stop();
        started_ = false;
    }
}

void ComSerialItf::CreateReadThread() {
    {
        std::lock_guard<std::mutex> lk(threadMutex_);
        if (readThread_) return;
        readThread_ = std::make_unique<ReadThread>(this);
    }
    if (started_) StartReading();
}

void ComSerialItf::DeleteReadThread() {
    bool wasStarted = started_;
    bool wasEnabled = readingEnabled_;
    {
        std::lock_guard<std::mutex> lk(threadMutex_);
        if (!readThread_) return;
    }
    StopReading();
    started_ = wasStarted;
    readingEnabled_ = wasEnabled;
    std::lock_guard<std::mutex> lk(threadMutex_);
    readThread_.reset();
}

// ---------------------------------------------------------------------------------------------

ComSerialItf::ReadThread::ReadThread(ComSerialItf* itf)
    : MscThread(itf && itf->GetProtocol() ? itf->GetDescription() : "reading serial-itf"),
      itf_(itf) {}

ComSerialItf::ReadThread::~ReadThread() {
    Stop();
}

void ComSerialItf::ReadThread::ReportError(const MscBase::Error& error) {
    ErrorCallback cb = errorCallback_.load();
    if (!cb) return;
    try {
        cb(error);
    } catch (...) {
        // A reporter that fails must not end the reading.
    }
}

void ComSerialItf::ReadThread::Run() {
    try {
        std::vector<uint8_t> buffer(itf_->GetBufferSize() ? itf_->GetBufferSize() : 1);
        while (!itf_->GetProtocol() && !IsStopRequested()) Wait(ptkTiming().readIdleWaitMs);
        while (!IsStopRequested()) {
            try {
                if (!itf_->IsReadingEnabled()) {
                    Wait(250);
                    continue;
                }
                if (itf_->HasInput()) {
                    uint32_t n = itf_->Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
                    // Bytes read after a pause or a stop request are dropped.
                    if (n > 0 && itf_->IsReadingEnabled() && !IsStopRequested()) {
                        itf_->GetProtocol()->ReceiveBytes(buffer.data(), n);
                        continue;
                    }
                }
                Wait(itf_->GetReadTimeout());
            } catch (const EX_Base& ex) {
                ReportError(MscBase::Error(1, ex.GetMessage()));
            } catch (...) {
                ReportError(MscBase::Error(1, "unknown Exception occured"));
            }
        }
    } catch (const EX_Base& ex) {
        ReportError(MscBase::Error(1, ex.GetMessage()));
        while (!IsStopRequested()) Wait(ptkTiming().readIdleWaitMs);
    } catch (...) {
        ReportError(MscBase::Error(1, "unknown Exception occured"));
        while (!IsStopRequested()) Wait(ptkTiming().readIdleWaitMs);
    }
    Exit();
}
