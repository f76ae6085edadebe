// Default entries of the link and status area: the exported functions.

#include "library/link_status.h"

#include "library/dll_exports.h"

namespace library {

// Fills a LinkStatus with the default entry points, so that callers reach the link, status,
// measurement and teach-in functions through its members. Nothing is called here: each entry runs
// when its member is invoked, and a caller can replace single members afterwards.
LinkStatus defaultLinkStatus() {
    LinkStatus l;
    l.initSerialLink = initPtkVQInterfaceDLL;
    l.doneSerialLink = donePtkVQInterfaceDLL;
    l.setCommParameter = ptkSetCommParameter;
    l.endCallWaits = ptkEndCallWaits;
    l.portFailureText = [](int port) {
        // The buffer lives for this one call, so the text is copied into a string before it goes.
        // A negative result yields an empty string, whatever the buffer holds by then.
        char text[512] = "";
        return getPcConfigPortFailureText(port, text, sizeof text) >= 0 ? std::string(text)
                                                                        : std::string();
    };
    l.initStatusModule = initStsInterfaceDLL;
    l.doneStatusModule = doneStsInterfaceDLL;
    l.isConnect = stsIsConnect;
    l.vqType = stsGetVQType;
    l.refcontAvailable = stsIsRefcontAvailable;
    l.nrOfProtectedAreas = stsGetNrOfProtectedAreas;
    l.nrOfCouples = stsGetNrOfProtectedAreaCouples;
    l.operationMode = stsGetOperationMode;
    l.sfStatus = stsGetVq4SfStatus;
    l.selectedSF = stsGetSelectedSF;
    l.action = stsAction;
    l.displaySFArea = stsDisplaySFArea;
    l.resetDisplaySFArea = stsResetDisplaySFArea;
    l.configSource = stsConfigSource;
    l.setDisplayMsg = stsSetDisplayMsg;
    l.existMessageDialog = stsExistMessageDialog;
    l.maxPSFDistance = stsGetMaxPSFDistance;
    l.minSFDistance = stsGetMinSFDistance;
    l.use190SF = stsGet190SF;
    l.setUse190SF = stsSet190SF;
    l.printMessage = stsPrintMessage;
    l.initMeasurement = initCmdProcessMotionDLL;
    l.doneMeasurement = doneCmdProcessDLL;
    l.startMeasurement = cmdStartReading;
    l.stopMeasurement = cmdStopReading;
    // Wrapped because the entry returns a plain int, to which the result is explicitly converted.
    l.teachInRunning = [] { return static_cast<int>(cmdTeachInRunning()); };
    l.teachInStart = cmdTeachInStart;
    l.teachInStop = cmdTeachInStop;
    return l;
}

}  // namespace library
