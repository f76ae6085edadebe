#pragma once
// Diagnosis of the scanner: its identity and title, distances and measurement output, the
// window check, the reset and the service files.

#include <functional>

namespace library {

struct Diagnosis {
    std::function<int()> init;
    std::function<int()> done;
    std::function<int()> compareVQID;  // 1 the same scanner, 0 another, negative failure
    std::function<int()> refreshAdditionalFeature;
    std::function<int(char* buffer, unsigned int length)> applicationTitle;
    std::function<int(int start, int stop, int resolution)> setOutputParameter;
    std::function<int(unsigned short* minSF, unsigned short* maxPSF)> readSFDistances;
    // distance limits passed on to the status model, and those of the device info file
    std::function<int(int distance)> setMaxPSFDistance;
    std::function<int(int distance)> setMaxOSFDistance;
    std::function<int()> maxPsfFromInfoFile;
    std::function<int()> maxOsfFromInfoFile;
    std::function<int()> windowCheckAdjustment;
    std::function<int()> resetScanner;
    std::function<int(const char* fileName)> storeServiceFile;
    std::function<int(const char* fileName)> divideServiceFile;
};

Diagnosis defaultDiagnosis();

}  // namespace library
