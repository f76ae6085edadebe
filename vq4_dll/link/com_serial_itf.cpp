#include "link/com_serial_itf.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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
      itf_(itf),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ComSerialItf::ReadThread::~ReadThread() {
    Stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ComSerialItf::ReadThread::Stop() {
    if (wakeFd_ >= 0) {
        // Stays readable: the thread leaves any wait and ends.
        uint64_t one = 1;
        ssize_t written = ::write(wakeFd_, &one, sizeof(one));
        (void)written;
    }
    MscThread::Stop();
}

bool ComSerialItf::ReadThread::WaitForInput(uint32_t ms) {
    // The port lock is not held while waiting: writers and a reopen go on meanwhile.
    const int fd = itf_->InputDescriptor();
    if (fd < 0 || wakeFd_ < 0) {
        Wait(ms);
        return false;
    }
    struct pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int r = ::poll(p, 2, static_cast<int>(ms));
    // Input, and only input: a line that hung up shows as readable too, and is for the port's
    // own look (HasInput) to notice, not for a read.
    if (r > 0 && (p[0].revents & POLLIN) && !(p[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    // A line that hung up or was closed meanwhile wakes poll at once without input: the
    // thread looks again after the time-out, as without a descriptor, so it never spins.
    if ((r < 0 && errno != EINTR) || (r > 0 && !(p[1].revents & POLLIN))) Wait(ms);
    return false;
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
        // The last wait ended because the line has input.
        bool wokeForInput = false;
        while (!IsStopRequested()) {
            try {
                if (!itf_->IsReadingEnabled()) {
                    wokeForInput = false;
                    Wait(250);
                    continue;
                }
                // After a wait that saw input the port is read at once: asking it first would
                // ask the line the same again, two more calls into the system for every frame.
                // The port is asked after every wait that ended without input, so at least
                // once a read time-out: there a line that went away is noticed.
                const bool signalled = wokeForInput;
                wokeForInput = false;
                if (signalled || itf_->HasInput()) {
                    uint32_t n = itf_->Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
                    // Bytes read after a pause or a stop request are dropped.
                    if (n > 0 && itf_->IsReadingEnabled() && !IsStopRequested()) {
                        itf_->GetProtocol()->ReceiveBytes(buffer.data(), n);
                        // A frame mostly comes in one read: on a line that can be waited on,
                        // the wait returns at once if more is there.
                        if (itf_->InputDescriptor() >= 0)
                            wokeForInput = WaitForInput(itf_->GetReadTimeout());
                        continue;
                    }
                    // A line that signals input it then does not give (an odd state of the
                    // device) must not make the thread spin: the next look waits the time-out.
                    if (signalled) {
                        Wait(itf_->GetReadTimeout());
                        continue;
                    }
                }
                wokeForInput = WaitForInput(itf_->GetReadTimeout());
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
