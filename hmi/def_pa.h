#pragma once
// Definition and editing of protective fields on the main graph (define modes), the drawing of
// a field's contour and of the reference-contour stretches of a PSF, and the memory that keeps
// those stretches across a rebuilt contour.

#include <cstdint>

#include "dll_exports.h"

// Sets the define mode of the main graph (0 none, 2 circle, 3 rectangle, 4 polygon, 5 fade-out
// segment, 6 drag-pan, 7 change area segment, 8 change area by polygon, 9 reference-contour
// segment, 10 no-reference-contour segment, 11 polygon change of several areas).
// Not built yet.
void funcSetToDefineMode(int mode);
// Not built yet: the current define mode (0 until definitions exist).
int funcGetDefineMode();
// Not built yet: dims menu bar and protected-area toolbar while an area is defined.
void funcDisableWhileDefine();

// ---- field plots and reference contour ------------------------------------------------------

// A field is 529 distances; the library's read-out wants room for one record more.
inline constexpr int kFieldPoints = 529;
inline constexpr int kFieldRecords = 530;

// One remembered reference-contour stretch, stored at the index of its first point.
#pragma pack(push, 1)
struct RefcontRun {
    std::uint8_t flag;  // 64: a stretch starts here; 0: empty entry
    ConPointRecord first;
    ConPointRecord last;
};
#pragma pack(pop)
static_assert(sizeof(RefcontRun) == 35, "RefcontRun is 35 bytes packed");

// Plot handles of the reference-contour stretches on the main graph (one field at a time).
extern int refcont_plot_handles[kFieldRecords];
extern RefcontRun refcont_memory[14][kFieldPoints];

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

// Not built yet: loads the active field from an area file and stores it.
int funcLoadProtectedAreaFromFile();
// Not built yet: writes the active field to an area file.
int funcStoreProtectedAreaToFile();
// Not built yet: the point-table dialog for the active field.
int funcCallDefineContourDialog();
// Not built yet: the cut dialog for the active field.
int funcCallCutContourDialog();
// Not built yet: the delete question for the active field.
int funcDeleteContour();
// Not built yet: the print preview of the active field.
int funcShowPrintPADialog();
