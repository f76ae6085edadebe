#pragma once

// The record of a protected write whose echo the scanner may still hold for the operator's
// answer. The scanner keeps such a write across the end of the program and across a pulled
// line, and the next acceptance it meets would store it; so the record outlives the process
// (a small file beside the logs, one per serial port) and the next read on the line settles
// it: that read first refuses whatever the scanner holds and then tells from a hash of the
// image it reads whether the scanner had stored the echoed write before.
//
// The record names the scanner it was written to (its serial number): a read of another
// scanner on the port leaves it for its own scanner. A record without a name (an older one, or
// a scanner whose number could not be read) is told to whichever scanner is read.
//
// Every function swallows file-system failures: without the file the refusal before a read
// still protects the scanner, only the operator's note about the lost write is missing. Each
// failure is logged once. Something at the record's place that cannot be removed (a folder of
// that name) is settled all the same: a mark beside it says so, so that it is told only once.

#include <cstddef>
#include <cstdint>
#include <string>

namespace VqCfgUnconfirmedTransfer {

// Port 0 (no real line) keeps no record.
// Before configuration mode: the scanner the next record of the port is begun for; empty
// when its identity could not be read.
void NoteScanner(uint32_t port, const std::string& identity);
// Before the end of a protected write: from here on the scanner may hold it.
void Begin(uint32_t port);
// The scanner echoed the write: the echo is the image it stores on acceptance.
void NoteEcho(uint32_t port, const uint8_t* echo, size_t size);
// The operator's acceptance is on its way: from here on only the scanner's answer, or a
// read that finds the echo stored or not, settles the write.
void NoteAcceptanceSent(uint32_t port);
// The scanner's answer settled the write.
void Settle(uint32_t port);
// Configuration mode ended: the scanner dropped a write it was not told to store. A write
// whose acceptance got no answer stays open: the scanner may have stored it.
void SettleAtEndOfConfigMode(uint32_t port);
// Whether a record is open for the port.
bool IsOpen(uint32_t port);
// After a read on a line where a record was open and the scanner was told to refuse: the
// record is closed and what became of the write is kept for TakeOutcome. `identity` is the
// scanner that was read (empty when unknown); a record of another scanner stays open.
void Conclude(uint32_t port, const uint8_t* image, size_t size, const std::string& identity);

enum class Outcome {
    None,       // nothing was broken off
    NotStored,  // the scanner holds the configuration it had before the write
    Stored,     // the scanner had stored the write before its end was lost
};
// What the last Conclude found; None afterwards.
Outcome TakeOutcome();

}  // namespace VqCfgUnconfirmedTransfer
