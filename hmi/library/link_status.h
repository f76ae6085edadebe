#pragma once
// The link to the scanner and the status model: connection, the scanner's type and fields,
// operation mode and field status, the measurement stream and teach-in.

#include <cstdint>
#include <functional>
#include <string>

#include "library/types.h"

namespace library {

struct LinkStatus {
    // the serial link (port, baud rate, line type, read time-out in ms)
    std::function<int(unsigned char port, int baudRate, int lineType, int readTimeoutMs)>
        initSerialLink;
    std::function<int()> doneSerialLink;
    std::function<int(unsigned char port, int baudRate, int lineType)> setCommParameter;
    // 1: the program ends, the running call and every later one wait for no scanner; 0: they
    // wait their time again
    std::function<int(int end)> endCallWaits;
    // why a serial port cannot be opened: "COM n: device: reason", empty when unknown
    std::function<std::string(int port)> portFailureText;
    // the status model
    std::function<int(DisplayMessageCallback displayMessage)> initStatusModule;
    std::function<int()> doneStatusModule;
    std::function<int()> isConnect;
    std::function<int()> vqType;
    std::function<int()> refcontAvailable;
    std::function<int()> nrOfProtectedAreas;
    std::function<int()> nrOfCouples;
    // texts into the caller's buffer, results as the sts* functions
    std::function<int(char* text, unsigned short length)> operationMode;
    std::function<int(char* text, unsigned short length)> sfStatus;
    std::function<int(unsigned short* field1, unsigned short* field2)> selectedSF;
    std::function<int()> action;  // 1 while a long action of the library runs
    std::function<int()> displaySFArea;
    std::function<int()> resetDisplaySFArea;
    std::function<int()> configSource;
    std::function<int(int on)> setDisplayMsg;
    std::function<int()> existMessageDialog;
    std::function<int()> maxPSFDistance;  // mm
    std::function<int()> minSFDistance;   // mm, the smallest distance of any field
    std::function<int()> use190SF;        // 1 the 190° fields are in use
    std::function<int(int on)> setUse190SF;
    std::function<int(const char* key)> printMessage;
    // the measurement stream and teach-in
    std::function<int(MotionCallback callback)> initMeasurement;
    std::function<int()> doneMeasurement;
    std::function<int()> startMeasurement;
    std::function<int()> stopMeasurement;
    std::function<int()> teachInRunning;
    std::function<int(std::uint32_t area, std::uint16_t scans, std::uint16_t offset, double start,
                      double stop)>
        teachInStart;
    std::function<int()> teachInStop;
};

LinkStatus defaultLinkStatus();

}  // namespace library
