// Default entries of the contour area: the exported functions.

#include "library/contour.h"

#include "library/dll_exports.h"

namespace library {

// Every entry is the bare export, with no lambda between, so result codes and output pointers
// reach the caller exactly as the contour module gives them. A signature that cannot be converted
// to the field's type stops the build here.
Contour defaultContour() {
    Contour c;
    c.init = initContourDLL;
    c.done = doneContourDLL;
    // Creation writes the new handle through a pointer; the entries that work on an area then take
    // that handle by value.
    c.createConfigArea = createConConfigArea;
    c.deleteArea = deleteConArea;
    c.resetArea = conResetConArea;
    c.makeDefaultArea = conMakeDefaultConArea;
    c.readAreaValues = conReadAreaValues;
    c.getSegmentSize = conGetSegmentSize;
    c.getStartAngle = conGetStartAngle;
    c.getStopAngle = conGetStopAngle;
    c.getMaxDistances = conGetMaxDistances;
    // Unlike getStartAngle, which asks one area by handle, this and stopAngle take no handle and
    // return the scanner's limit directly.
    c.startAngle = conStartAngle;
    c.stopAngle = conStopAngle;
    c.angleFromIndexForDisplay = conGetAngleFromIndexForDisplay;
    c.convertToAngleRadius = conConvertToAngleRadius;
    c.convertArrayToAngleRadius = conConvertArrayToAngleRadius;
    c.convertToXY = conConvertToXY;
    c.convertArrayToXY = conConvertArrayToXY;
    c.nextMatchingPoint = conNextMatchingPoint;
    c.makeCircle = conMakeCircleContour;
    c.makeRectangle = conMakeRectangleContour;
    c.makePolygon = conMakePolygonContour;
    c.editChangedPolygon = conEditAreaChangedPolygon;
    c.fadeOutSegment = conFadeOutSegment;
    c.refcontSegment = conRefcontSegment;
    c.noRefcontSegment = conNoRefcontSegment;
    c.saveArea = conSaveArea;
    c.loadArea = conLoadArea;
    return c;
}

}  // namespace library
