#pragma once

#include <cstdint>

// The field limits of the connected scanner: its minimum SF distance and its maximum PSF
// distance. Once a scanner reported them they are its own: the status model keeps them across a
// line drop, and the first check of a field after the line came back reads them again, as
// another scanner may answer now.
struct DgnScannerLimits {
    uint16_t minSFDistance = 0;
    uint16_t maxPSFDistance = 0;
};

// Reads both limits from the scanner (diagnosis values minSFDistance and maxPSFDistance, each
// the number at the start of its text) into the status model as the scanner's own. Throws when
// the scanner does not answer, or without diagnosis manager or status model.
DgnScannerLimits dgnReadScannerLimits();

// Before a field is checked against the limits: reads them again when the line came back since
// the scanner reported them, and does nothing otherwise. Throws as dgnReadScannerLimits, so that
// no field is checked against the limits of the connection before.
void dgnRenewScannerLimits();
