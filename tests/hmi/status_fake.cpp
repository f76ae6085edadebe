/*
 * Answers the operator program's library calls from the plain fields of one FakeStatusLayer and
 * records many of the requests for the test to check. install() puts handlers into the shared
 * hmiLibrary() that hold a pointer to the object, so it must stay in place for as long as they may
 * be called. Fields are read at call time, so a value changed after install() shows on the next
 * call. Some handlers also change state: a load raises the redraw request and a level change
 * alters the reported level.
 */
#include "status_fake.h"

#include <algorithm>
#include <cstring>

#include "library/dll_exports.h"
#include "ui/ui.h"

namespace hmitest {

namespace {

// Cuts a text that does not fit and still terminates it: with length 5, "fields" arrives as
// "fiel". The early return also keeps length - 1 from wrapping round at zero.
void copyText(const std::string& text, char* buffer, unsigned length) {
    if (buffer == nullptr || length == 0) return;
    const size_t n = std::min<size_t>(text.size(), length - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

}  // namespace

// Compares whole entries, so "level 0" does not count a recorded "level 0 pw".
int FakeStatusLayer::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void FakeStatusLayer::install() {
    ProgramLibrary& lib = hmiLibrary();
    lib.link.isConnect = [this] { return connected; };
    lib.link.operationMode = [this](char* text, unsigned short length) {
        // A negative mode is returned with the caller's buffer untouched; sfStatus below follows
        // the same rule.
        if (opMode >= 0) copyText(opText, text, length);
        return opMode;
    };
    lib.link.sfStatus = [this](char* text, unsigned short length) {
        if (sfStatus >= 0) copyText(sfText, text, length);
        return sfStatus;
    };
    lib.link.selectedSF = [this](unsigned short* a, unsigned short* b) {
        // On a negative result neither output is written.
        if (selectedResult < 0) return selectedResult;
        *a = selectedA;
        *b = selectedB;
        return 0;
    };
    lib.link.action = [this] { return busy; };
    lib.link.displaySFArea = [this] { return displaySF; };
    lib.link.resetDisplaySFArea = [this] {
        ++resetDisplaySF;
        displaySF = 0;
        return 0;
    };
    lib.link.configSource = [this] { return configSource; };
    lib.link.setDisplayMsg = [this](int on) {
        displayMsgSet.push_back(on);
        // The value set here is what existMessageDialog answers from then on.
        messageWindow = on;
        return 0;
    };
    lib.link.existMessageDialog = [this] { return messageWindow; };
    lib.link.nrOfCouples = [this] { return couples; };
    lib.link.teachInRunning = [this] { return teachIn; };
    lib.link.startMeasurement = [this] {
        ++readingStarts;
        return 0;
    };
    lib.link.stopMeasurement = [this] {
        ++readingStops;
        return 0;
    };
    lib.authority.currentLevel = [this] { return level; };
    lib.authority.currentLevelName = [this] { return levelName; };
    lib.authority.setAuthorityLevel = [this](unsigned short l, const char* password) {
        // Only the presence of a non-empty password is recorded, as in "level 2 pw"; the level is
        // taken over whatever the password.
        calls.push_back("level " + std::to_string(l) + (password && *password ? " pw" : ""));
        level = l;
        return 1;
    };
    lib.configuration.loadConfig = [this] {
        calls.push_back("load");
        // Sampled inside the call, because the count after the return no longer tells whether
        // timers were suspended during the load.
        timerSuspendInLongCall = uiGetTimerSuspendCount();
        displaySF = 1;  // as the library raises its redraw request
        return 0;
    };
    lib.dialogs.showStatusInfo = [this](unsigned short* min, unsigned short* max, int buttons) {
        calls.push_back(buttons != 0 ? "statusInfo buttons" : "statusInfo");
        *min = minSF;
        *max = maxPSF;
        return 0;
    };
    lib.diagnosis.compareVQID = [this] {
        calls.push_back("compare");
        return sameScanner;
    };
    lib.diagnosis.readSFDistances = [this](unsigned short* min, unsigned short* max) {
        calls.push_back("distances");
        *min = minSF;
        *max = maxPSF;
        return 0;
    };
    lib.diagnosis.refreshAdditionalFeature = [this] {
        calls.push_back("feature");
        return 0;
    };
    lib.diagnosis.applicationTitle = [this](char* buffer, unsigned length) {
        // The scripted title counts only while connected is non-zero.
        copyText(connected ? title : "VQ4 configuration program", buffer, length);
        return 0;
    };
    lib.diagnosis.setOutputParameter = [this](int start, int stop, int resolution) {
        calls.push_back("output " + std::to_string(start) + " " + std::to_string(stop) + " " +
                        std::to_string(resolution));
        return 0;
    };
    lib.diagnosis.setMaxPSFDistance = [this](int d) {
        calls.push_back("psf " + std::to_string(d));
        return 0;
    };
    lib.diagnosis.setMaxOSFDistance = [this](int d) {
        calls.push_back("osf " + std::to_string(d));
        return 0;
    };
    lib.diagnosis.maxPsfFromInfoFile = [this] { return infoPsf; };
    lib.diagnosis.maxOsfFromInfoFile = [this] { return infoOsf; };
    lib.dialogs.endStatusAction = [this] {
        calls.push_back("endAction");
        return 0;
    };
    lib.dialogs.initOkCancelDialog = [] { return 0; };
    lib.dialogs.callOkCancelDialog = [this](const char* message, const char* question) {
        calls.push_back(std::string("okCancel ") + message + " " + question);
        return okCancelAnswer;
    };
    lib.dialogs.doneOkCancelDialog = [] { return 0; };
    lib.dialogs.sfSelectDialog = [this](unsigned char* chosen, int n) {
        calls.push_back("sfSelect");
        // Stops at the shorter of the two lengths: with n = 14 and two choices, chosen[2] onwards
        // keeps the caller's values.
        for (int i = 0; i < n && i < static_cast<int>(sfSelectChoice.size()); ++i)
            chosen[i] = sfSelectChoice[i];
        return sfSelectAnswer;
    };
    lib.configuration.getContour = [this](int field, std::uint32_t area) {
        // Counted before the branch, so reads answered by a scripted contour are included.
        ++contourReads[field];
        if (contour) return contour(field, area);
        // The radius grows with the index: field 0 gives 1.0, field 4 gives 2.0. The contour
        // module's 0 for success becomes 1 here, anything else -1.
        const double r = 1.0 + 0.25 * field;
        return conMakeCircleContour(area, r, r) == 0 ? 1 : -1;
    };
    lib.configuration.setContour = [this](const char*, int field, std::uint32_t) {
        // Only the field number is kept; the name and the area are ignored.
        contourWrites.push_back(field);
        return 1;
    };
    lib.configuration.sfName = [](int field) { return "sf#" + std::to_string(field); };
    lib.configuration.cfgDataValid = [this] { return cfgValid; };
}

}  // namespace hmitest
