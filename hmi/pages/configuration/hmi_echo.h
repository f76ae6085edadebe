#pragma once
// The echo panel's drawing: the scanner's echo (data set 4) of one protective field, shown for the
// operator's confirmation while a store waits for the answer. The panel itself is the
// configuration page's (ConfigurationController::funcShowVQ4EchoPanel).

#include <cstdint>

struct ConfigurationLibrary;

// The outline of the contour area as a filled polygon from the scanner's position on the echo
// graph; *plotHandle holds the previous plot (0 none) and receives the new one. 0 or the first
// negative result of the contour calls.
int funcDrawGivenContourToEcho(const ConfigurationLibrary& lib, int panel, std::uint32_t area,
                               int colour, double startAngle, double stopAngle, int* plotHandle);
// Each run of reference-contour points as a blue polygon closed at the scanner. 0 or the first
// negative result of the contour calls.
int funcDrawRefcontContourToEcho(const ConfigurationLibrary& lib, int panel, std::uint32_t area,
                                 double startAngle, double stopAngle);
// Name, tolerance zone, date and switching of the field's echo into the panel. 0; -1 an OSF
// index; -2 a parameter could not be read; -3 no date text; -4 no switching text.
int funcGetVQ4CfgSfParameter(const ConfigurationLibrary& lib, int panel, unsigned short areaIndex);
