#pragma once
// The define modes on the main graph (circle, rectangle, polygon, cut and reference segments,
// drag-pan and rubber-band zoom outside a definition) and the end of a teach-in.

// The main graph: press, drag, release and right click go to the running define mode (circle,
// rectangle, polygon, cut, reference segment); outside a definition they zoom and pan.
int GraphCallback(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);

// Ends a teach-in the scanner finished: gives the commands back and stores and redraws the
// taught field, or says that the teach-in failed.
void funcStopTeachIn();
