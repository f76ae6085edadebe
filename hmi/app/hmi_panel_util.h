#pragma once
// Small helpers on top of the panel layer that several modules of the program share.

// Sizes a caption (text message) control to its text.
void hmiFitCaption(int panel, int ctrl);
// Pixel width of a control's text in its font; 0 when unknown.
int hmiTextWidth(int panel, int ctrl);
