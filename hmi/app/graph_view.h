#pragma once
// The main graph: the plot widget behind it, the scanner symbol, zoom by steps, automatic fit,
// default section, rubber-band zoom, pan buttons and drag-pan. Positions are metres, X across
// and Y forward, the scanner at the origin.

namespace vq4::plot {
class PlotWidget;
}

// The plot widget of the main graph, nullptr while no main panel is loaded.
vq4::plot::PlotWidget* hmiMainGraph();

// The largest section: the default section and the bound of zoom out and every pan.
inline constexpr double kGraphXMin = -70.0;
inline constexpr double kGraphXMax = 70.0;
inline constexpr double kGraphYMin = -10.0;
inline constexpr double kGraphYMax = 70.0;

// Colours of the main graph (0xRRGGBB), plain and inverted; the configuration page's echo graph
// takes the grid and the inverted colours.
inline constexpr int kGraphBackgroundColour = 0x000000;
inline constexpr int kGraphGridColour = 0xA0A0A0;
inline constexpr int kGraphBackgroundColourInverted = 0xFFFFFF;
inline constexpr int kGraphGridColourInverted = 0xA0A0A0;

// Redraws the scanner symbol for the current section (it keeps its size on the screen).
void drawVq();
void funcZoom();
void funcUnzoom();
void funcOptimalZoom();
void funcDefaultZoom();
// Rubber band: started and followed by cursor moves, carried out by the release, dropped by a
// left click.
void funcZoomDefine();
void funcZoomProcessed();
void funcResetZoomDefine();
// One pan step.
void funcButtonUp();
void funcButtonRight();
void funcButtonDown();
void funcButtonLeft();
// Drag-pan: grab point by the first cursor move, guide line by the others, moved section at the
// release, dropped by a left click.
void funcSlideDefine();
void funcSlideProcess();
void funcResetSlideDefine();

// The pan buttons and the compass rose of the main panel; while the graph is shown rotated the
// buttons keep their direction on the screen.
int ButtonUpCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int ButtonDownCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ButtonLeftCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ButtonRightCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int ButtonRoseCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int ShowMinAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
