#include "app/program_session.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/frame_pages.h"
#include "app/program_parts.h"

namespace {

// The only pointer to a pass: the library's threads read it, so it is atomic.
std::atomic<ProgramSession*>& running() {
    static std::atomic<ProgramSession*> pass{nullptr};
    return pass;
}

}  // namespace

ProgramSession::ProgramSession() : ProgramSession(hmiProgramParts().makePageControllers()) {}

ProgramSession::ProgramSession(PageControllers pages) : pages(std::move(pages)) {
    std::lock_guard<std::mutex> lock(handoverMutex());
    previous_ = running().exchange(this);
}

ProgramSession::~ProgramSession() {
    // Waits for a hand-over into this session that is under way.
    std::lock_guard<std::mutex> lock(handoverMutex());
    running().store(previous_);
}

std::mutex& ProgramSession::handoverMutex() {
    static std::mutex mutex;
    return mutex;
}

ProgramSession* ProgramSession::current() {
    return running().load(std::memory_order_acquire);
}

ProgramSession& session() {
    ProgramSession* pass = ProgramSession::current();
    if (pass == nullptr) {
        std::fputs("vq4_hmi: the program's state was asked for outside a pass\n", stderr);
        std::abort();
    }
    return *pass;
}

PageControllers& framePages() {
    return session().pages;
}
