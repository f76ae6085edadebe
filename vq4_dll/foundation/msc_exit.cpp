#include "foundation/msc_exit.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, void (*)()> started;
    std::once_flag atExit;
};

// Never destroyed: it is used at exit, after statics made later than it have gone.
Registry& registry() {
    static Registry& r = *new Registry;
    return r;
}

void endAllAtExit() {
    MscExit::EndAll();
}

}  // namespace

namespace MscExit {

void Started(Order order, void (*end)()) {
    Registry& r = registry();
    // Registered at the first start, after the library's own statics were made: the handlers
    // of exit run in reverse, so this one runs before any of them is destroyed.
    std::call_once(r.atExit, [] { std::atexit(&endAllAtExit); });
    std::lock_guard<std::mutex> lock(r.mutex);
    r.started[order] = end;
}

void Done(Order order) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.started.erase(order);
}

void EndAll() {
    Registry& r = registry();
    for (;;) {
        void (*end)() = nullptr;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            if (r.started.empty()) return;
            auto last = std::prev(r.started.end());
            end = last->second;
            r.started.erase(last);
        }
        // A done call reports its own failures; the next module ends all the same.
        if (end) end();
    }
}

int StartedCount() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(r.started.size());
}

}  // namespace MscExit
