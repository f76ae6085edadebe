/*
 * Gives the measurement tests a registered language reader and a one-slot mailbox fed by a plain
 * callback. The callback finds its mailbox through a static pointer set by the constructor, copies
 * the frame and then raises a flag; Take waits for that flag, copies the frame out and lowers it.
 * The flag decides which side may touch the slot, so the frame needs no lock.
 */
#include "measure_test_util.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/msc_save_stream.h"

namespace measuretest {

TestLanguage::TestLanguage() {
    // Tests of this program run in parallel in one directory: each process writes its own.
    const std::filesystem::path path = "measure_language_" + std::to_string(getpid()) + ".cfg";
    {
        MscSaveOFStream out(path, std::ios::binary | std::ios::trunc, true);
        out << kLanguageData;
        out.Close();
    }
    reader_ = std::make_unique<LangReader>(path.string());
    std::filesystem::remove(path);
}

TestLanguage::~TestLanguage() = default;

std::atomic<Mailbox*> Mailbox::current_{nullptr};

Mailbox::Mailbox() {
    current_.store(this);
}

Mailbox::~Mailbox() {
    current_.store(nullptr);
}

void Mailbox::measure_func(const ConPointRecord* points, uint32_t count, int32_t startIndex,
                           int32_t stopIndex, int32_t resolution, const uint32_t* motionValues,
                           uint32_t motionCount) {
    Mailbox* box = current_.load();
    if (!box) return;
    ++box->calls_;
    if (box->pending_.load(std::memory_order_acquire) != 0) {
        ++box->dropped_;
        return;
    }
    Frame& f = box->frame_;
    f.count = count > 530 ? 530 : count;
    f.start = startIndex;
    f.stop = stopIndex;
    f.resolution = resolution;
    // Slots past the count get an empty record, so a short frame after a long one shows no old
    // points.
    for (uint32_t i = 0; i < 530; ++i) f.points[i] = i < f.count ? points[i] : ConPointRecord{};
    f.motionCount = motionCount;
    if (motionCount != 0)
        for (uint32_t i = 0; i < motionCount && i < 15; ++i) f.motion[i] = motionValues[i];
    // Raised last: the release pairs with the acquire in Take, which then sees the whole frame.
    box->pending_.store(1, std::memory_order_release);
}

bool Mailbox::Take(Frame& out, std::chrono::milliseconds deadline) {
    if (!WaitUntil([this] { return pending_.load(std::memory_order_acquire) != 0; }, deadline))
        return false;
    out = frame_;
    pending_.store(0, std::memory_order_release);
    return true;
}

}  // namespace measuretest
