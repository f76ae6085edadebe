#include "status_fake.h"

#include <algorithm>
#include <cstring>

#include "library/dll_exports.h"
#include "ui/ui.h"

namespace hmitest {

namespace {

void copyText(const std::string& text, char* buffer, unsigned length) {
    if (buffer == nullptr || length == 0) return;
    const size_t n = std::min<size_t>(text.size(), length - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

}  // namespace

int FakeStatusLayer::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void FakeStatusLayer::install() {
    HmiLibrary& lib = hmiLibrary();
    lib.isConnect = [this] { return connected; };
    lib.operationMode = [this](char* text, unsigned short length) {
        if (opMode >= 0) copyText(opText, text, length);
        return opMode;
    };
    lib.sfStatus = [this](char* text, unsigned short length) {
        if (sfStatus >= 0) copyText(sfText, text, length);
        return sfStatus;
    };
    lib.selectedSF = [this](unsigned short* a, unsigned short* b) {
        if (selectedResult < 0) return selectedResult;
        *a = selectedA;
        *b = selectedB;
        return 0;
    };
    lib.action = [this] { return busy; };
    lib.displaySFArea = [this] { return displaySF; };
    lib.resetDisplaySFArea = [this] {
        ++resetDisplaySF;
        displaySF = 0;
        return 0;
    };
    lib.configSource = [this] { return configSource; };
    lib.setDisplayMsg = [this](int on) {
        displayMsgSet.push_back(on);
        messageWindow = on;
        return 0;
    };
    lib.existMessageDialog = [this] { return messageWindow; };
    lib.nrOfCouples = [this] { return couples; };
    lib.teachInRunning = [this] { return teachIn; };
    lib.startMeasurement = [this] {
        ++readingStarts;
        return 0;
    };
    lib.stopMeasurement = [this] {
        ++readingStops;
        return 0;
    };
    lib.currentLevel = [this] { return level; };
    lib.currentLevelName = [this] { return levelName; };
    lib.setAuthorityLevel = [this](unsigned short l, const char* password) {
        calls.push_back("level " + std::to_string(l) + (password && *password ? " pw" : ""));
        level = l;
        return 1;
    };
    lib.loadConfig = [this] {
        calls.push_back("load");
        timerSuspendInLongCall = uiGetTimerSuspendCount();
        displaySF = 1;  // as the library raises its redraw request
        return 0;
    };
    lib.showStatusInfo = [this](unsigned short* min, unsigned short* max, int buttons) {
        calls.push_back(buttons != 0 ? "statusInfo buttons" : "statusInfo");
        *min = minSF;
        *max = maxPSF;
        return 0;
    };
    lib.compareVQID = [this] {
        calls.push_back("compare");
        return sameScanner;
    };
    lib.readSFDistances = [this](unsigned short* min, unsigned short* max) {
        calls.push_back("distances");
        *min = minSF;
        *max = maxPSF;
        return 0;
    };
    lib.refreshAdditionalFeature = [this] {
        calls.push_back("feature");
        return 0;
    };
    lib.applicationTitle = [this](char* buffer, unsigned length) {
        copyText(connected ? title : "VQ4 configuration program", buffer, length);
        return 0;
    };
    lib.setOutputParameter = [this](int start, int stop, int resolution) {
        calls.push_back("output " + std::to_string(start) + " " + std::to_string(stop) + " " +
                        std::to_string(resolution));
        return 0;
    };
    lib.setMaxPSFDistance = [this](int d) {
        calls.push_back("psf " + std::to_string(d));
        return 0;
    };
    lib.setMaxOSFDistance = [this](int d) {
        calls.push_back("osf " + std::to_string(d));
        return 0;
    };
    lib.maxPsfFromInfoFile = [this] { return infoPsf; };
    lib.maxOsfFromInfoFile = [this] { return infoOsf; };
    lib.endStatusAction = [this] {
        calls.push_back("endAction");
        return 0;
    };
    lib.initOkCancelDialog = [] { return 0; };
    lib.callOkCancelDialog = [this](const char* message, const char* question) {
        calls.push_back(std::string("okCancel ") + message + " " + question);
        return okCancelAnswer;
    };
    lib.doneOkCancelDialog = [] { return 0; };
    lib.sfSelectDialog = [this](unsigned char* chosen, int n) {
        calls.push_back("sfSelect");
        for (int i = 0; i < n && i < static_cast<int>(sfSelectChoice.size()); ++i)
            chosen[i] = sfSelectChoice[i];
        return sfSelectAnswer;
    };
    lib.getContour = [this](int field, std::uint32_t area) {
        ++contourReads[field];
        if (contour) return contour(field, area);
        const double r = 1.0 + 0.25 * field;
        return conMakeCircleContour(area, r, r) == 0 ? 1 : -1;
    };
    lib.setContour = [this](const char*, int field, std::uint32_t) {
        contourWrites.push_back(field);
        return 1;
    };
    lib.sfName = [](int field) { return "sf#" + std::to_string(field); };
    lib.cfgDataValid = [this] { return cfgValid; };
}

}  // namespace hmitest
