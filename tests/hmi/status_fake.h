#pragma once
// A scripted library behind the operator program's seams: the status model, the scanner's
// answers and the windows the status processing opens, with a record of what was asked. The
// protective fields of its "configuration" are circles drawn into the real contour module.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/hmi_seams.h"

namespace hmitest {

struct FakeStatusLayer {
    // status model
    int connected = 0;
    int opMode = 0;
    std::string opText = "mode";
    int sfStatus = 0;
    std::string sfText = "fields";
    unsigned short selectedA = 0;
    unsigned short selectedB = 0;
    int selectedResult = 0;
    int busy = 0;
    int displaySF = 0;
    int configSource = 0;
    int messageWindow = 0;  // what stsExistMessageDialog answers
    int couples = 7;
    int teachIn = 0;
    // authority
    int level = 1;
    std::string levelName = "user";
    // scanner
    int sameScanner = 1;  // vqDgnCompareVQID
    unsigned short minSF = 200;
    unsigned short maxPSF = 3500;
    std::string title = "VQ4-R - long range";
    int infoPsf = -1;
    int infoOsf = -1;
    // fields: the configuration's contour of a field (default: a circle growing with the index)
    std::function<int(int field, std::uint32_t area)> contour;
    int cfgValid = 1;
    int okCancelAnswer = 0;
    int sfSelectAnswer = 1;
    std::vector<unsigned char> sfSelectChoice;  // written back by the selection dialog

    // what was asked, in order ("load", "statusInfo", "compare", "distances", "feature",
    // "level 0", "endAction", "okCancel", "output 0 528 1", "psf 4000", "osf 15000", ...)
    std::vector<std::string> calls;
    std::vector<int> displayMsgSet;
    std::map<int, int> contourReads;  // by field
    std::vector<int> contourWrites;
    int resetDisplaySF = 0;
    int readingStarts = 0;
    int readingStops = 0;
    int timerSuspendInLongCall = -1;  // suspend count seen inside loadConfig

    int count(const std::string& call) const;
    void install();
};

}  // namespace hmitest
