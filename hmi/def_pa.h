#pragma once
// Definition and editing of protective fields on the main graph (define modes).

// Sets the define mode of the main graph (0 none, 2 circle, 3 rectangle, 4 polygon, 5 fade-out
// segment, 6 drag-pan, 7 change area segment, 8 change area by polygon, 9 reference-contour
// segment, 10 no-reference-contour segment, 11 polygon change of several areas).
// Not built yet.
void funcSetToDefineMode(int mode);
// Not built yet: the current define mode (0 until definitions exist).
int funcGetDefineMode();
// Not built yet: dims menu bar and protected-area toolbar while an area is defined.
void funcDisableWhileDefine();
