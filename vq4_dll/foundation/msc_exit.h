#pragma once

// A client may leave at any time: return from main or call exit with modules still started.
// Each module that owns threads, or objects that the threads of other modules use, says when it
// has started and when it is done. When the process ends, the modules still started are ended
// in the order of the operator program's done chain, before the static objects of the library
// go: no thread of the library outlives what it uses, and no destructor at exit meets a module
// that is already gone. (The library is never unloaded: dlclose leaves it loaded.)
//
// The rule beside it: a function's static that a thread or a done call may use is made once and
// never destroyed (`static T& x = *new T(...)`), since statics made after the first module
// started are destroyed before that module ends.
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
// Ends every module still started, the largest order first. Runs by itself at exit.
void EndAll();
// The number of modules started and not done.
int StartedCount();

}  // namespace MscExit
