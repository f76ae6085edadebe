#pragma once
// The initialisation chain of the library's modules and the done chain, run by every pass of the
// program.

#include <functional>
#include <vector>

int initDllFunctions(int argc, char** argv);
int doneDllFunctions();
// Undo of a failed initialisation chain: the done steps from the row of `code` on.
void undoDllFunctions(int code);

// One step of the initialisation chain and one row of the done chain. Tests replace `run`.
struct HmiInitStep {
    const char* name;
    int code;
    std::function<int(int argc, char** argv)> run;
};
struct HmiDoneStep {
    const char* name;
    int code;  // the failing init code whose undo starts at this row (and the done-chain code)
    std::function<int()> run;
};
std::vector<HmiInitStep>& hmiInitSteps();
std::vector<HmiDoneStep>& hmiDoneSteps();
void hmiRestoreChainSteps();
