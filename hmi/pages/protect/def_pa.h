#pragma once
// Definition and editing of protective fields on the main graph (define modes), the drawing of
// a field's contour and of the reference-contour stretches of a PSF, and the memory that keeps
// those stretches across a rebuilt contour.

#include <cstdint>

#include "app/program_session.h"
#include "library/library.h"

// ---- define modes ---------------------------------------------------------------------------

// What the operator's cursor actions on the main graph mean at the moment.
enum DefineMode : int {
    DEFINE_MODE_NONE = 0,  // rubber-band zoom
    DEFINE_MODE_CIRCLE = 2,
    DEFINE_MODE_RECTANGLE = 3,
    DEFINE_MODE_POLYGON = 4,
    DEFINE_MODE_FADE_OUT = 5,
    DEFINE_MODE_SLIDE = 6,  // drag of the visible section
    DEFINE_MODE_CHANGE_POLYGON = 8,
    DEFINE_MODE_REFCONT = 9,
    DEFINE_MODE_NOREFCONT = 10,
    DEFINE_MODE_CHANGE_POLYGON_MULTI = 11,
};

// last_polygon_point before the first point: radius 0, the active field's start angle less one
// segment, so that the first point may lie on the start angle.
void funcResetLastPolygonPoint();

// Switches the define mode and prepares the window for it (status action, dimmed commands,
// cursors, the field drawn with its points, undo item, hint line, read-outs). A value that is
// no mode counts as DEFINE_MODE_NONE. The distance limits are refreshed on every switch.
void funcSetToDefineMode(int mode);
int funcGetDefineMode();
// Dims the menu bar and the protected-area toolbar under a busy cursor.
void funcDisableWhileDefine();
// Deletes the temporary plots of a definition and the active field's two plots.
void funcDeletePlots();
void funcResetContourDefines();
// Escape on the main panel: ends a running definition, drops its temporary plots and draws the
// active field again as it is; nothing while no definition runs.
void funcEscapeDefineMode();

// Circle, rectangle and polygon (cursor dragged / released). The rectangle and polygon
// followers give 0 or the negative code of a failed conversion.
void funcChangeValueCircle();
void funcDrawCircleContour();
// A circle released without a drag: nothing is stored, and the hint says to drag it open.
void funcRefuseUndraggedCircle();
int funcChangeValueRectangle();
void funcDrawRectangleContour();
int funcChangeValuePolygon(ConPointRecord lastPoint);
// 0 point added, 1 polygon complete, -1 released without a drag since the last point, other
// negative codes a failed conversion.
int funcDefinePolygonContour(ConPointRecord* lastPoint);
void funcDrawPolygonContour();
// Takes the last polygon point back; nothing while no point is set. Negative when the new last
// point cannot be converted.
int funcUndoPolygon(ConPointRecord* lastPoint);

// The active field's contour from the finished shape of the mode, stored and redrawn: 0 or
// more the store's result; -1 reset, -2 making the contour, -3 converting the polygon points
// (also for a polygon of fewer than two points), -4 storing failed.
int funcCalculatePa(int mode);
void funcEditAreaChangedPolygon();
void funcEditAreaChangedPolygonMulti();
// The active field's default contour, stored: -1 not made, -2 not stored, else the store's.
int funcDeleteProtectedArea();

// Segments: start follows the cursor, end follows the cursor (0 or a conversion's negative
// code), end fixed, applied (the library call's result; the store's negative code when the
// field could not be stored, after which the field is drawn again from the configuration).
void funcDefineFadeOutStart();
int funcChangeFadeOutStop();
void funcDefineFadeOutStop();
int funcFadeOutSegment();
void funcDefineRefcontStart();
int funcChangeRefcontStop();
void funcDefineRefcontStop();
int funcRefcontSegment();
void funcDefineNoRefcontStart();
int funcChangeNoRefcontStop();
void funcDefineNoRefcontStop();
int funcNoRefcontSegment();

// ---- field plots and reference contour ------------------------------------------------------

// Draws the field of the contour handle as one closed plot from the scanner along the contour
// and back, replacing the plot whose handle stands at plotHandle. pointStyle 0: a line of width
// 2; else connected square markers. 0, or the negative code of the failed read-out.
int funcDrawGivenContour(int contourHandle, int* plotHandle, int colour, double startAngle,
                         double stopAngle, int pointStyle);
// Removes the contour plot of the field (its reference-contour plots stay).
void funcHideGivenContour(int areaIndex);
// Draws every unbroken reference-contour stretch of the field in blue, after removing the
// stretches drawn before. 0, or the negative code of the failed read-out (old plots stay).
int funcDrawRefcontContour(int contourHandle, double startAngle, double stopAngle, int pointStyle);
// Forgets the stretch plots without deleting anything (main-panel set-up).
void funcInitRefcontContour();
void deleteRefcontContour();
// Remembers the stretches of the contour as the memory of areaIndex. 0 or negative.
int funcMemorizeRefcontFlags(int contourHandle, double startAngle, double stopAngle, int areaIndex);
// Marks the remembered angular ranges of areaIndex as reference contour again. Always 0.
int funcSupplyRefcontFlags(int contourHandle, int areaIndex);

// ---- area files and contour dialogs (def_pa_files.cpp) --------------------------------------

// The commands on the active field. Those that change it ask the right "CHANGE_PSF" again and
// only beep when it is refused; every change is stored into the configuration and redrawn, and
// a store the configuration refuses reads the field back from it. 0 or more when done or
// nothing was to do, negative after a failure (its message shown).
// Loads the active field from an area file ("LAST_AREA_PATH" remembers the directory).
int funcLoadProtectedAreaFromFile();
// Writes the active field to an area file.
int funcStoreProtectedAreaToFile();
// Replaces the active field by a rectangle from the define dialog of the library.
int funcCallDefineContourDialog();
// Cuts the active field back in the cut dialog of the library.
int funcCallCutContourDialog();
// After a question: the active field gets its default contour (a PSF keeps its reference
// contour).
int funcDeleteContour();
// The print preview of the protective fields, opened on the active field.
int funcShowPrintPADialog();
