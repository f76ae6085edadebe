#pragma once
// Hooks of the program that tests must be able to script: the single-instance check and a few
// points of the start-up. The library itself is reached through hmiLibrary()
// (library/library.h), which tests replace in the same way.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "library/library.h"

struct HmiHooks {
    // Name under which the program registers as the one instance of the user.
    std::string instanceName = "vq4_hmi";
    // 1 when another instance runs (it has been asked to come to the front), 0 when this is
    // the first one (also after another one, which was ending, has ended), negative when the
    // check failed (the program then runs unguarded).
    std::function<int(const char* name)> duplicateInstance;
    // Runs inside the user-interface loop once the main panel has been shown and painted.
    std::function<void()> mainPanelShown;
    // Runs when a message panel has been shown (its handle), before the program waits for it.
    std::function<void(int panel)> messagePanelShown;
    // The echo panel of one field during a transfer: 1 accepted, 0 refused, negative not shown.
    std::function<int(int field)> echoPanel;
    // How long a start waits for the program that ends under the same name (milliseconds): an
    // end cuts its calls on the scanner, and what is left (the port given back, the settings
    // written) takes seconds at most, however busy the machine.
    int instanceEndWaitMs = 30000;
    // How long a step of the start-up may stand before its log tells what holds it
    // (milliseconds): longer than the slowest step on a slow line, the configuration's read.
    int startupStandingMs = 30000;
    // Pause after the message window was opened or closed by the status processing (seconds).
    double messageWindowDelay = 1.0;
    // The time by which the status passes that ride on frames' wake-ups fall due; the steady
    // clock when empty.
    std::function<std::chrono::steady_clock::time_point()> passClock;
};

HmiHooks& hmiHooks();
void hmiRestoreHooks();

// The application title (the scanner's name and description when connected, else the
// headline of the main panel) into title, asked on the long-call worker; empty on failure.
void hmiReadApplicationTitle(char* title, unsigned int length);
// Ends the measurement output the scanner was asked for on the protected-area sheet; on the
// long-call worker.
void hmiEndMeasurementOutput();
