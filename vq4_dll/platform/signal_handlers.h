#pragma once

#include <cstddef>

// Handlers for the processor faults and the abort signal (SIGFPE, SIGSEGV, SIGILL, SIGABRT).
//
// A fault cannot be turned into an exception on this platform (throwing out of a signal handler
// is undefined behaviour), so the handler writes one line to "exception.log" in the log
// directory (MscLogDirectory), using only async-signal-safe calls, and then lets the signal's
// default action end the process (core dump included, where the system keeps one).
namespace SignalHandlers {

// Installs the four handlers and keeps the ones in force before; false when already installed.
bool Install();
// Puts the kept handlers back; false when none are installed.
bool Restore();
bool IsInstalled();

// "arithmetic error", "memory storage error", "illegal operation", "abnormal termination";
// nullptr for any other signal.
const char* SignalText(int sig);

// Writes the log line of a signal into buf ("dd.mm.yyyy hh:mm: <EX_SignalReceived> OS-signal:
// <text>" and a line end) from a time in seconds since 1970 and the offset of local time;
// async-signal-safe. Returns the length written (at most size - 1, zero-terminated).
std::size_t FormatLine(char* buf, std::size_t size, long long unixTime, long utcOffsetSeconds,
                       int sig);

}  // namespace SignalHandlers
