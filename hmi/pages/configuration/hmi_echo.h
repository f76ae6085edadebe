#pragma once
// The echo panel: the scanner's echo (data set 4) of one protective field, shown for the
// operator's confirmation while a store waits for the answer.

#include <cstdint>

// Shows the echo of field `areaIndex` (0..13) modally; callable from any thread (the panel
// itself runs on the user-interface thread). 1 accepted, 0 refused or closed, -1 no contour
// handle, -2 the echoed outline could not be read, -3 the panel could not be built.
int funcShowVQ4EchoPanel(unsigned short areaIndex);
// The outline of the contour area as a filled polygon from the scanner's position on the echo
// graph; *plotHandle holds the previous plot (0 none) and receives the new one. 0 or the first
// negative result of the contour calls.
int funcDrawGivenContourToEcho(int panel, std::uint32_t area, int colour, double startAngle,
                               double stopAngle, int* plotHandle);
// Each run of reference-contour points as a blue polygon closed at the scanner. 0 or the first
// negative result of the contour calls.
int funcDrawRefcontContourToEcho(int panel, std::uint32_t area, double startAngle,
                                 double stopAngle);
// Name, tolerance zone, date and switching of the field's echo into the panel. 0; -1 an OSF
// index; -2 a parameter could not be read; -3 no date text; -4 no switching text.
int funcGetVQ4CfgSfParameter(int panel, unsigned short areaIndex);
// Removes the recorded echo plot from the panel's graph.
void funcDeleteEchoPlot(int panel);

int EchoPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int OkEchoPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int CancelEchoPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
