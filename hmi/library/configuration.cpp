// Default entries of the configuration area: the exported functions.

#include "library/configuration.h"

#include "library/dll_exports.h"

namespace library {

namespace {

// 1 changed, 0 not or the question failed.
int changed(int (*ask)(unsigned char*)) {
    // Starts at 0 so that a question which succeeds without writing the flag counts as unchanged.
    unsigned char flag = 0;
    // A negative result wins over the flag, and any non-zero flag becomes 1: result 0 with flag 4
    // gives 1, result -2 with flag 4 gives 0.
    return ask(&flag) < 0 ? 0 : static_cast<int>(flag != 0);
}

}  // namespace

// Lambdas appear where an export needs a fixed data set number, a narrower type or a pointer to
// the buffer pointer; everything else is the export itself, with its result passed through
// unchanged.
Configuration defaultConfiguration() {
    Configuration c;
    c.initManager = initVqCfgManagerDLL;
    c.doneManager = doneVqCfgManagerDLL;
    c.loadConfig = vqCfgLoad;
    c.cfgDataValid = vqCfgIsDataValid;
    c.cfgValid = vqCfgValid;
    c.setStandardConfig = vqCfgSetVQ4StandardConfig;
    // The trailing 0 selects the actual data set. setContour must use the same number, or a field
    // would be read from one set and written to another.
    c.getContour = [](int field, std::uint32_t area) {
        return vqCfgGetContourParameter(field, area, 0);
    };
    c.setContour = [](const char* name, int field, std::uint32_t area) {
        return vqCfgSetContourParameter(name, field, area, 0);
    };
    // Copies the name into a string the caller owns and maps null to empty, because a std::string
    // must not be built from null.
    c.sfName = [](int field) {
        const char* name = vqCalcSFName(field, 1, "");
        return std::string(name != nullptr ? name : "");
    };
    c.sfNumber = vqCalcSFNumber;
    c.cfgStore = vqCfgStore;
    c.cfgStoreCheckedSF = vqCfgStoreCheckedSF;
    c.cfgSetConfirmation = vqCfgSetConfirmation;
    c.cfgLoadFromFile = vqCfgLoadConfigDataFromFile;
    c.cfgStoreToFile = vqCfgStoreConfigDataToFile;
    c.cfgLoadOld = vqCfgLoadOldConfigData;
    // Goes through changed(), so a failed question looks the same as "not changed". A caller that
    // must tell the two apart uses hasChangedVsDevice, which keeps the raw result and the flag.
    c.cfgChangedVsDevice = [] { return changed(vqCfgHasConfigChangedVsDevice); };
    c.cfgChangedVsFile = [] { return changed(vqCfgHasConfigChangedVsFile); };
    c.hasChangedVsDevice = vqCfgHasConfigChangedVsDevice;
    c.cfgDataFromFile = vqCfgDataFromFile;
    c.cfgSkDataNotStored = vqCfgIsSKDataNotStored;
    c.cfgNskDataNotStored = vqCfgIsNSKDataNotStored;
    c.cfgVoteOut = vqCfgGetVoteOutNotSavedDialog;
    c.cfgSetVoteOut = vqCfgSetVoteOutNotSavedDialog;
    // Same export as getContour but with data set 4, the scanner's echo, so the two entries can be
    // compared field by field.
    c.echoContour = [](int field, std::uint32_t area) {
        return vqCfgGetContourParameter(field, area, 4);
    };
    c.echoParameter = [](const char* name, char* buffer, int length) {
        return vqCfgGetParameter(name, buffer, length, 4);
    };
    // The cast keeps only the low 16 bits: field 65537 would be asked as field 1, so callers must
    // stay within 0 to 65535.
    c.echoToleranceZone = [](int field, char* buffer, int length) {
        return vqCfgGetSFToleranceZone(static_cast<unsigned short>(field), buffer, length, 4);
    };
    // The export takes the address of the buffer pointer. That is the lambda's own copy, so the
    // caller's pointer never changes and the text has to be read from the buffer it passed in.
    c.dateText = [](const char* date, const char* time, char* buffer, int length) {
        return vqCfgCreateVQ4DateString(date, time, &buffer, length);
    };
    c.switchStartText = [](const char* word, int field, char* buffer, int length) {
        return vqCfgCreateVQ4SwitchStartString(word, static_cast<unsigned short>(field), &buffer,
                                               length);
    };
    c.switchToText = [](const char* word, int field, char* buffer, int length) {
        return vqCfgCreateVQ4SwitchToString(word, static_cast<unsigned short>(field), &buffer,
                                            length);
    };
    return c;
}

}  // namespace library
