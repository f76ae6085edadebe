#pragma once

#include <chrono>

// A client may leave at any time: return from main or call exit with modules still started,
// from any thread, inside a callback of the library, or while another of its threads is inside
// a call. Each module that owns threads, or objects that the threads of other modules use, says
// when it has started and when it is done. When the process ends, the registry's exit handler
// ends the modules still started, in the order of the operator program's done chain: no thread
// of the library outlives what it uses. (The library is never unloaded: dlclose leaves it
// loaded.) Before the done calls run, the library closes its doors: a call that comes later is
// refused, a call still running is cut at its next wait on the scanner and waited for, and the
// locks the ending thread holds in frames that will never return are let go.
//
// The exit handler is registered at the first start, so it runs before the destructors of the
// statics made before that start (the library's globals among them) but after those of every
// static made later (unless it is registered again after them, EndBeforeStaticsMadeUntilNow): a
// function's static made once the first module has started may already be destroyed when the
// done calls run. Hence the rule: a function's static that a thread or a done call may use is
// made once and never destroyed (`static T& x = *new T(...)`); statics of types without a
// destructor (a std::mutex, an atomic, a plain struct of numbers) need nothing.
// The structure check scripts/check-library-statics.sh finds any other function's static with a
// destructor in the library.
//
// The end is bounded by kEndBound: its waits for other threads (the GUI thread, the running
// calls) leave the done calls a quarter of it, whatever those threads do; what does not come in
// time is left to the process end.
namespace MscExit {

// The order at exit: the larger ends first.
enum Order : int {
    kErrorHandler = 1,
    kStatusModule,   // the status module and its message viewer
    kLink,           // the protocol and its threads
    kStatusReading,  // the scanner's status bytes
    kMeasurement,    // the measurement stream and its teach-in
    kDiagnosis,
    kConfiguration,  // the configuration manager and its teach-in
    kAuthority,
    kStatusViewer,  // the windows with threads of their own
    kProgressWindow,
    kStartup,  // the splash thread
};

// The module has started; end is its done call. After a done the module may start again.
void Started(Order order, void (*end)());
// The module's own done call has run: nothing is left to end at exit.
void Done(Order order);
// The exit handler: closes the doors, then ends every module still started, the largest order
// first. Runs by itself at exit; the library refuses calls from then on.
void EndAll();
// The number of modules started and not done.
int StartedCount();

// The time the exit handler takes at most, its done calls included: its waits for other
// threads are over in time for them.
inline constexpr std::chrono::milliseconds kEndBound{2000};

// Hands the end of the windows to the thread that owns them and returns at the latest at
// deadline. The window layer sets it; the exit handler calls it once the doors are closed.
using WindowsEnd = void (*)(std::chrono::steady_clock::time_point deadline);
void SetWindowsEnd(WindowsEnd end);

// Registers the exit handler once more, so that it also runs before the statics made until now
// are destroyed. A toolkit makes statics of its own when a window first paints (a pixmap cache
// with a timer); the end of the windows must come before they go. The handler runs once.
void EndBeforeStaticsMadeUntilNow();

// The calling thread stops here until the process is gone. Only while the library ends: a call
// of the thread that is still running never returns and is no longer waited for.
[[noreturn]] void ParkForGood();

// True once the exit handler has begun: windows are no longer shown or served, as Qt may
// already have destroyed what it made late.
bool Ending();

// The frame of a call of a client into the library. Refused() when the library is ending and
// the call is not nested in one that runs already (nor made by the ending thread itself): it
// must then return at once, without touching any module.
class Call {
  public:
    Call();
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    bool Refused() const { return refused_; }

  private:
    bool refused_ = false;
};

}  // namespace MscExit
