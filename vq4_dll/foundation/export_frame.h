#pragma once

// The frame every exported function runs in: no exception ever leaves the library. Each
// caught exception is logged with the module's name and reported to the error handler, and
// the export answers with its error value (-1 for integer results). A refusal the caller or the
// operator caused (MscRefusal) answers the same, but is logged as a refusal with its reason and
// not reported: the error handler is for faults of the library.

#include <exception>
#include <type_traits>
#include <utility>

#include "foundation/ex_base.h"
#include "foundation/exception_report.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_thread.h"

namespace vq4 {

constexpr int kNotInitialised = -2;
constexpr int kException = -1;

// Runs body() and returns its result; after a caught exception runs onError() (if given)
// and returns errorValue.
template <class R, class Body, class OnError>
R Guard(const char* module, R errorValue, Body&& body, OnError&& onError) {
    // Whether the end cut this call is its own matter, not that of an earlier one.
    MscCallWaits::CallScope call;
    try {
        return std::forward<Body>(body)();
    } catch (const EX_Base& ex) {
        reportException(ex, module, __LINE__);
    } catch (const MscRefusal& refusal) {
        reportRefusal(refusal.what(), "", module);
    } catch (const std::exception& ex) {
        reportStdException(ex, module, __LINE__);
    } catch (...) {
        EX_NotDefined nd(module, __LINE__);
        reportException(nd, nullptr, 0);
    }
    try {
        onError();
    } catch (...) {
    }
    return errorValue;
}

template <class R, class Body>
R Guard(const char* module, R errorValue, Body&& body) {
    return Guard(module, errorValue, std::forward<Body>(body), [] {});
}

// Whether a module's flag is set, read only now: the flag (an atomic, passed by reference) or a
// function that asks, so that vq4::Export reads it inside the exit gate.
template <class Flag>
bool IsSet(const Flag& flag) {
    if constexpr (std::is_invocable_r_v<bool, const Flag&>)
        return flag();
    else
        return static_cast<bool>(flag);
}

// Integer export of an initialised module: -2 when not initialised (also once the library ends
// at exit), -1 after an exception. The flag is read inside the exit gate: a done call at exit
// changes it.
template <class Flag, class Body>
int Export(const char* module, const Flag& initialised, Body&& body) {
    MscExit::Call call;
    if (call.Refused() || !IsSet(initialised)) return kNotInitialised;
    return Guard<int>(module, kException, std::forward<Body>(body));
}

}  // namespace vq4

// Opens an export that does not run in vq4::Export at the exit gate: once the library ends at
// exit, the export returns the given answer at once (its answer when its module is not
// initialised) and touches no module; a call already running is waited for by the end. Every
// export that touches a module's state passes it before it reads any flag or object of the
// module (scripts/check-library-exports.sh names those that do not).
#define VQ4_EXIT_GATE(...)                       \
    ::MscExit::Call vq4ExitGate;                 \
    if (vq4ExitGate.Refused()) return __VA_ARGS__
