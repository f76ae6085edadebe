// A program that calls exit() from main while another of its threads is inside a call to the
// library, waiting for a scanner answer that does not come. The done call of its one module
// prints what it finds when the exit handler runs it:
//   "running call: back" or "running call: still waiting"
//   "own wait: answered" or "own wait: cut"
// The first tells whether the end cut the other thread's wait (it is far longer than any test
// runs), the second whether the done call may still wait for the scanner's answer.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "foundation/msc_exit.h"
#include "foundation/msc_thread.h"
#include "support/wait.h"

namespace {

constexpr uint32_t kNoAnswer = 10 * 60 * 1000;

std::atomic<bool> g_back{false};
std::thread* g_caller = nullptr;

void DoneCall() {
    const bool back = g_back.load();
    std::printf("running call: %s\n", back ? "back" : "still waiting");
    if (back) g_caller->join();

    // An answer the done call waits for, as when it gives up a write the scanner holds.
    MscTimeout answer("done-answer", true);
    std::atomic<bool> over{false};
    std::thread scanner([&] {
        vq4test::WaitUntil([&] { return answer.IsWaiting() || over.load(); });
        answer.WakeUp();
    });
    const bool answered = answer.Wait(kNoAnswer);
    over = true;
    scanner.join();
    std::printf("own wait: %s\n", answered ? "answered" : "cut");
    std::fflush(stdout);
}

}  // namespace

int main() {
    MscTimeout answer("call-answer", true);
    std::atomic<bool> waiting{false};
    g_caller = new std::thread([&] {
        MscExit::Call call;
        waiting = true;
        answer.Wait(kNoAnswer);
        g_back = true;
    });
    if (!vq4test::WaitUntil([&] { return waiting.load() && answer.IsWaiting(); })) return 2;
    MscExit::Started(MscExit::kConfiguration, &DoneCall);
    std::exit(0);
}
