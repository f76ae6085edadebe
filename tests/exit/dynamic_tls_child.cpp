// A process whose main thread holds the thread-local block of a library loaded at run time at
// the place where the sanitizer runtime misreads it: 16 bytes into a page, where a C library
// before 2.25 kept a header. The runtime's own leak check at exit then reads a range made of
// allocator bookkeeping. The test support switches that reading off; leaks are still found,
// since the loader's blocks are scanned as allocations of the loader.
//
//   exit_dynamic_tls_child <probe library> [leak]
// Exits 0 after a clean leak check, 3 when the block could not be placed (not an address
// sanitizer build), 2 when the library does not load. With "leak" it also drops a block, which
// the check must report.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    void* library = ::dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<void* (*)()>(::dlsym(library, "vq4_probe_touch"));
    if (!touch) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 2;
    }
    // The allocator hands out blocks of one size one after the other (64 bytes apart with their
    // red zones): take them until the next one starts 16 bytes into a page; the loader's
    // allocation of the 40-byte block gets that one.
    constexpr size_t kBlock = 40;
    constexpr uintptr_t kStep = 64;
    std::vector<void*> taken;
    taken.reserve(4096);
    void* block = nullptr;
    for (int i = 0; i < 4096 && !block; ++i) {
        void* p = std::malloc(kBlock);
        taken.push_back(p);
        if ((reinterpret_cast<uintptr_t>(p) + kStep) % 4096 == 16) block = touch();
    }
    for (void* p : taken) std::free(p);
    if (!block || reinterpret_cast<uintptr_t>(block) % 4096 != 16) {
        std::fprintf(stderr, "thread-local block at %p, not where it was meant to go\n", block);
        return 3;
    }
    if (argc == 3) {
        // Dropped on a thread that has ended: no stack of a live thread still holds it.
        std::thread([] {
            void* volatile dropped = std::malloc(777);
            dropped = nullptr;
            (void)dropped;
        }).join();
    }
    return 0;
}
