#pragma once
// The scanner's configuration: the configuration manager, its data sets (actual and echo), the
// files, the change states and the texts built from the configuration.

#include <cstdint>
#include <functional>
#include <string>

#include "library/types.h"

namespace library {

struct Configuration {
    std::function<int(const char* layoutPath, ConfirmCallback confirm, int rangeLimit)> initManager;
    std::function<int()> doneManager;
    std::function<int()> loadConfig;  // reads the configuration from the scanner
    std::function<int()> cfgDataValid;
    std::function<int()> cfgValid;  // 1 valid; else the library asked: 2 load a file, 0 no
    // the scanner's standard configuration: negative failure, 1 declined, else done
    std::function<int()> setStandardConfig;
    // protective fields in the actual data set
    std::function<int(int field, std::uint32_t area)> getContour;
    std::function<int(const char* name, int field, std::uint32_t area)> setContour;
    std::function<std::string(int field)> sfName;  // name with array index, no suffix
    std::function<unsigned short(unsigned short field)> sfNumber;
    // store to the scanner, files
    std::function<int()> cfgStore;
    std::function<int(const unsigned char* fields, unsigned short count)> cfgStoreCheckedSF;
    std::function<int(int answer)> cfgSetConfirmation;
    std::function<int(const char* path)> cfgLoadFromFile;
    std::function<int(const char* path)> cfgStoreToFile;
    std::function<int()> cfgLoadOld;
    // change states: 1 changed, 0 not (also when the question failed)
    std::function<int()> cfgChangedVsDevice;
    std::function<int()> cfgChangedVsFile;
    // the export as it stands: its result (-2 no configuration manager) and the flag
    std::function<int(unsigned char* changed)> hasChangedVsDevice;
    std::function<int()> cfgDataFromFile;
    std::function<int()> cfgSkDataNotStored;
    std::function<int()> cfgNskDataNotStored;
    std::function<int()> cfgVoteOut;
    std::function<void()> cfgSetVoteOut;
    // the scanner's echo (data set 4) of one field, read by the echo panel
    std::function<int(int field, std::uint32_t area)> echoContour;
    std::function<int(const char* name, char* buffer, int length)> echoParameter;
    std::function<int(int field, char* buffer, int length)> echoToleranceZone;
    std::function<int(const char* date, const char* time, char* buffer, int length)> dateText;
    std::function<int(const char* word, int field, char* buffer, int length)> switchStartText;
    std::function<int(const char* word, int field, char* buffer, int length)> switchToText;
};

Configuration defaultConfiguration();

}  // namespace library
