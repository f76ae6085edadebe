#pragma once

// The frame every exported function runs in: no exception ever leaves the library. Each
// caught exception is logged with the module's name and reported to the error handler, and
// the export answers with its error value (-1 for integer results). A refusal the caller or the
// operator caused (MscRefusal) answers the same, but is logged as a refusal with its reason and
// not reported: the error handler is for faults of the library.

#include <exception>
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

// Integer export of an initialised module: -2 when not initialised (also once the library ends
// at exit), -1 after an exception.
template <class Body>
int Export(const char* module, bool initialised, Body&& body) {
    MscExit::Call call;
    if (call.Refused() || !initialised) return kNotInitialised;
    return Guard<int>(module, kException, std::forward<Body>(body));
}

}  // namespace vq4
