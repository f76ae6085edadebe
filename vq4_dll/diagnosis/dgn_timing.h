#pragma once

#include <cstdint>

// Waits and pauses of the diagnosis, error-list and authority exchanges with the scanner. The
// values are the scanner's; tests shorten them so that a missing answer costs milliseconds.
struct DgnTiming {
    uint32_t readWaitMs = 5000;              // each wait for a diagnosis read answer
    uint32_t writeWaitMs = 60000;            // each wait for a diagnosis write answer
    uint32_t configSwitchWaitMs = 5000;      // each wait for the 0x11 confirmation
    uint32_t configSwitchPauseMs = 500;      // pause after the switch to configuration mode
    uint32_t lookUpTableStopWaitMs = 40000;  // each wait for the 0x66 answer
    uint32_t standardConfigAckMs = 10000;    // acknowledgement of 0x38
    uint32_t standardConfigPauseMs = 2000;   // pause after 0x38
    uint32_t restartPollMs = 100;            // step of the wait for the scanner's restart
    uint32_t restartDropPolls = 200;         // steps waiting for the link to drop (20 s)
    uint32_t restartReturnPolls = 300;       // steps waiting for the link to return (30 s)
    uint32_t levelPauseMs = 100;             // pause after the level message 0x15
    uint32_t errorListWaitMs = 5000;         // each wait for the error list answer
    uint32_t errorListDeadlineMs = 60000;    // the whole error list read, foreign messages included
};

// The timing in force (one per process).
DgnTiming& dgnTiming();

// Sleeps the calling thread; 0 returns at once.
void dgnPause(uint32_t ms);
