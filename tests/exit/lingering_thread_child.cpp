// A test program that returns from main with a thread of its own still running: the test
// support ends it with a failure that names the thread.
#include <pthread.h>
#include <unistd.h>

#include <thread>

int main() {
    std::thread lingering([] {
        for (;;) ::pause();
    });
    ::pthread_setname_np(lingering.native_handle(), "lingering");
    lingering.detach();
    return 0;
}
