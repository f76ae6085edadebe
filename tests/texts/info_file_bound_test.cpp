// The device info file reader stops at a line that is too long without holding more of it in
// memory than the longest line it accepts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/misc_info_file.h"
#include "texts_test_util.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hooks on every allocation (its header does not come with every
// compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#define VQ4_ALLOCATION_HOOKS 1
#endif

using namespace texts_test;

namespace {

#ifdef VQ4_ALLOCATION_HOOKS
// The largest single allocation of the watching thread while it watches.
std::atomic<bool> g_watching{false};
std::atomic<std::thread::id> g_watcher{};
std::atomic<size_t> g_largest{0};

void OnAllocation(const volatile void*, size_t size) {
    if (!g_watching.load() || std::this_thread::get_id() != g_watcher.load()) return;
    size_t largest = g_largest.load();
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
}
void OnFree(const volatile void*) {}

// The largest allocation the calling thread makes while fn runs.
template <class Fn>
size_t LargestAllocationOf(Fn&& fn) {
    static const bool installed = [] {
        return __sanitizer_install_malloc_and_free_hooks(&OnAllocation, &OnFree) != 0;
    }();
    EXPECT_TRUE(installed);
    g_largest = 0;
    g_watcher = std::this_thread::get_id();
    g_watching = true;
    fn();
    g_watching = false;
    return g_largest.load();
}
#endif

TEST(InfoFileBoundTest, AnOverlongLineIsNotReadWhole) {
#ifndef VQ4_ALLOCATION_HOOKS
    GTEST_SKIP() << "needs the allocation hooks of the sanitizer build";
#else
    const auto dir = FreshDir("info");
    const std::string path = (dir / "vq4info_test.dat").string();
    constexpr size_t kLongLine = 4u << 20;  // four MiB without a line end
    WriteContainer(path, "first line\r\n\"1200\"\n" + std::string(kLongLine, 'x') + "\nlast\n");

    std::vector<std::string> lines;
    const size_t largest = LargestAllocationOf([&] { lines = MscInfoFile::ReadLines(path); });
    EXPECT_EQ(lines, (std::vector<std::string>{"first line", "\"1200\""}));
    EXPECT_LT(largest, size_t{256} << 10) << "the reader held " << largest << " bytes at once";
#endif
}

TEST(InfoFileBoundTest, LinesUpToTheLimitAreKept) {
    const auto dir = FreshDir("info");
    const std::string path = (dir / "vq4info_test.dat").string();
    const std::string longest(MscInfoFile::kMaxLineLength, 'a');
    WriteContainer(path, longest + "\r\n\n" + longest + "b\nnever\n");
    EXPECT_EQ(MscInfoFile::ReadLines(path), (std::vector<std::string>{longest, ""}));
}

}  // namespace
