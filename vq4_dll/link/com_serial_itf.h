#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_thread.h"

class PtkBase;

// Abstract serial interface under the protocol engine. It owns the port lock and the read
// thread, which waits for input on the port and hands every chunk of received bytes to the
// bound protocol: the whole receive path of the library runs on that thread.
class ComSerialItf : public MscBase {
  public:
    using ErrorCallback = void (*)(const MscBase::Error& error);

    class ReadThread : public MscThread {
      public:
        explicit ReadThread(ComSerialItf* itf);
        ~ReadThread() override;

        // Also ends a wait on the line's input.
        void Stop() override;

        // Receives the errors of every read thread; the protocol interface installs it.
        static void SetErrorCallback(ErrorCallback callback) { errorCallback_ = callback; }
        static ErrorCallback GetErrorCallback() { return errorCallback_; }
        static void ReportError(const MscBase::Error& error);

      protected:
        void Run() override;

      private:
        // Up to ms, or until the line has input or a stop is requested; true when woken by
        // input (a line that hung up is no input: the thread then looks after the time-out).
        bool WaitForInput(uint32_t ms);

        ComSerialItf* itf_;
        int wakeFd_ = -1;  // made readable by Stop
        static inline std::atomic<ErrorCallback> errorCallback_{nullptr};
    };

    ComSerialItf(uint32_t bufferSize, bool readTimeoutEnabled, uint16_t readTimeoutMs);
    ~ComSerialItf() override;

    ComSerialItf(const ComSerialItf&) = delete;
    ComSerialItf& operator=(const ComSerialItf&) = delete;

    virtual std::string GetDescription() const { return {}; }
    virtual uint32_t Read(uint8_t* buffer, uint32_t count);
    virtual uint32_t Write(const uint8_t* buffer, uint32_t count);
    virtual uint8_t ReadByte() { return 0; }
    virtual void WriteByte(uint8_t) {}
    virtual void SetReadTimeout(uint32_t) {}
    virtual void SetReadTimeoutForBytes(uint32_t) {}
    virtual void SetWriteDelay(uint32_t) {}
    virtual void EnableReadTimeout() { readTimeoutEnabled_ = true; }
    virtual void DisableReadTimeout() { readTimeoutEnabled_ = false; }
    virtual bool HasInput() { return false; }
    // A descriptor that becomes readable when input arrives, or -1: the read thread then
    // looks again after its read time-out.
    virtual int InputDescriptor() const { return -1; }
    virtual void LoadParameters(std::istream&) {}
    virtual void SaveParameters(std::ostream&) {}

    // A serial interface takes one protocol for its whole life.
    void BindProtocol(PtkBase* protocol);
    PtkBase* GetProtocol() const { return protocol_.load(); }

    void StartReading();
    void StopReading();
    void PauseReading() { readingEnabled_ = false; }
    void ResumeReading() { readingEnabled_ = true; }
    void CreateReadThread();
    void DeleteReadThread();

    void Lock() { lock_.Lock(); }
    void Unlock() { lock_.Unlock(); }

    uint32_t GetBufferSize() const { return bufferSize_; }
    bool IsReadingEnabled() const { return readingEnabled_.load(); }
    uint16_t GetReadTimeout() const { return readTimeout_.load(); }
    bool IsReadTimeoutEnabled() const { return readTimeoutEnabled_.load(); }
    bool IsReadingStarted() const { return started_.load(); }

    class EX_ItfInitFailed : public EX_Base {
      public:
        explicit EX_ItfInitFailed(const std::string& text)
            : EX_Base("ComSerialItf::EX_ItfInitFailed") {
            GetStream() << text;
        }
    };
    class EX_ItfDoneFailed : public EX_Base {
      public:
        explicit EX_ItfDoneFailed(const std::string& text)
            : EX_Base("ComSerialItf::EX_ItfDoneFailed") {
            GetStream() << text;
        }
    };
    class EX_ReadError : public EX_Base {
      public:
        explicit EX_ReadError(const std::string& text) : EX_Base("ComSerialItf::EX_ReadError") {
            GetStream() << text;
        }
    };
    class EX_WriteError : public EX_Base {
      public:
        explicit EX_WriteError(const std::string& text) : EX_Base("ComSerialItf::EX_WriteError") {
            GetStream() << text;
        }
    };
    class EX_ProtocolIsSet : public EX_Base {
      public:
        explicit EX_ProtocolIsSet(const ComSerialItf* itf)
            : EX_Base("ComSerialItf::EX_ProtocolIsSet"), itf_(itf) {
            GetStream() << "The serial interface is already connected to a protocol." << '\n'
                        << "A serial interface cannot be disconnected from "
                        << "a protocol.";
        }
        const ComSerialItf* GetInterface() const { return itf_; }

      private:
        const ComSerialItf* itf_;
    };

  protected:
    void SetReadTimeoutValue(uint16_t ms) { readTimeout_ = ms; }

  private:
    std::atomic<PtkBase*> protocol_{nullptr};
    uint32_t bufferSize_;
    std::mutex threadMutex_;  // guards the read thread object, never held by the thread itself
    std::unique_ptr<ReadThread> readThread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> readingEnabled_{false};
    MscLockable lock_;
    std::atomic<uint16_t> readTimeout_;
    std::atomic<bool> readTimeoutEnabled_;
};
