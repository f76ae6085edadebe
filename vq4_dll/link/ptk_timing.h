#pragma once

#include <cstdint>

// Waits and pauses of the scanner link. The defaults are what the scanner needs; tests shorten
// them so that a link loss or a missing acknowledgement does not cost seconds.
struct PtkTiming {
    uint32_t sendPauseMs = 100;        // after every frame, while the send lock is held
    uint32_t defaultAckWaitMs = 5000;  // acknowledgement wait of a send with wait 0
    uint32_t checkIntervalMs = 250;    // one wait of the connection check
    uint32_t checkRounds = 16;         // waits without a valid frame before the link is lost
    uint32_t startPauseMs = 500;       // around the reopen when the link starts
    uint32_t recoveryPauseMs = 250;    // before a port is opened again after a failed set-up
    uint32_t readIdleWaitMs = 500;     // one wait of the read thread while it has nothing to do
};

// The process-wide timing; read when a wait begins.
PtkTiming& ptkTiming();
