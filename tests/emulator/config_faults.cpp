/*
 * Lays two faults over the handlers already registered on the emulator. Each object fetches the
 * current handler, puts its own in its place and sets the old one back when it ends, so two
 * objects on the same id must end in reverse order, and the emulator must outlive both. The first
 * still runs the handlers it found; the second swallows the request and only wakes its sending
 * thread.
 */
#include "emulator/config_faults.h"

#include <chrono>

namespace vq4emu {

namespace {
enum : uint8_t { kData = 0x31, kEnd = 0x33, kAccept = 0x34 };
constexpr int kDataPauseMs = 1;  // between two data messages of the endless stream
}  // namespace

AcceptProtectedWriteWithoutEcho::AcceptProtectedWriteWithoutEcho(ScannerEmulator& emu)
    : emu_(emu), endOfWrite_(emu.GetHandler(kEnd)), accept_(emu.GetHandler(kAccept)) {
    emu_.SetHandler(kEnd, [this](const Request& request, Responder& out) {
        // The configuration side takes the write and its acceptance silently; only the 0x34
        // goes out.
        Responder silent(out.Emulator(), true);
        // The end of the write must run first: with a ConfigHandler it sets echoSent_, without
        // which the acceptance returns at once and stores nothing.
        if (endOfWrite_) endOfWrite_(request, silent);
        if (accept_) accept_(request, silent);
        out.Reply(kAccept);
    });
}

AcceptProtectedWriteWithoutEcho::~AcceptProtectedWriteWithoutEcho() {
    emu_.SetHandler(kEnd, endOfWrite_);
}

EndlessImageData::EndlessImageData(ScannerEmulator& emu, uint8_t requestId)
    : emu_(emu), requestId_(requestId), original_(emu.GetHandler(requestId)) {
    thread_ = std::thread([this] { Run(); });
    emu_.SetHandler(requestId_, [this](const Request&, Responder&) {
        std::lock_guard<std::mutex> lk(mutex_);
        started_ = true;
        cv_.notify_all();
    });
}

EndlessImageData::~EndlessImageData() {
    Stop();
    emu_.SetHandler(requestId_, original_);
}

void EndlessImageData::Stop() {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        stop_ = true;
        cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

int EndlessImageData::Sent() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return sent_;
}

void EndlessImageData::Run() {
    Bytes data = {0x00, 0x00, 0x00};  // address 0, field byte 0
    data.resize(3 + 64, 0x5A);
    std::unique_lock<std::mutex> lk(mutex_);
    cv_.wait(lk, [this] { return started_ || stop_; });
    while (!stop_) {
        // The lock is free during the send, so Stop, Sent and the request handler need not wait
        // for it.
        lk.unlock();
        emu_.Send(emu_.MakeFrame(kData, data));
        lk.lock();
        ++sent_;
        cv_.wait_for(lk, std::chrono::milliseconds(kDataPauseMs), [this] { return stop_; });
    }
}

}  // namespace vq4emu
