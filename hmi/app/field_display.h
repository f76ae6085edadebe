#pragma once
// The protective fields on the main graph: the active couple, the couples shown and their list,
// the scanner's selected fields, the couple selection, and the sector of the scanner's minimum
// field distance.

// This module's state of the running pass; tests read it.
struct FieldDisplayState {
    int min_sf_arc_plot = 0;  // plot of the minimum-distance sector, 0 when not drawn
};
FieldDisplayState& fieldDisplayState();

void funcSetAndShowActualAreaCouple(int index);
// "1, 3, 7": the couples whose PSF is shown, into the couple list of the main panel.
void funcSetSFCoupleString();
// The first shown record (else record 0) becomes the active field.
void funcSetActiveProtectedArea();
// The scanner's selected fields into the active-field text; on the measure sheet the selected
// couple becomes the one shown and active.
void funcSetActiveSFString();
// The couple-selection dialog: the chosen couples are shown.
void funcSelectSF();
// Every field by its visibility, each couple OSF first, the active couple last (on top).
void funcDrawAllProtectedAreas();
// The grey sector of the scanner's minimum field distance around the scanner.
void funcDrawMiniumSFArea();
// After the configuration was replaced as a whole: the protective-field page draws the
// minimum-distance sector and every field as the configuration now holds them.
void hmiShowFieldsOfNewConfiguration();
// Begin and span of that sector in whole tenths of a degree on the screen.
void hmiMinSFArcAngles(bool rotated, int* begin, int* span);
