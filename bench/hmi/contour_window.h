#pragma once

// A window of the bench's own that reads a scanner's line and shows its live contour with the
// operator program's very pixels: the program's graph as a kept picture (grid, labels, fields,
// taken from the program without its live contour), the same size, scale and plot area, the
// 4-pixel line in the run colours filled as the program fills it, and the same 32-pixel tiles
// repainted where the contour changed. Nothing of the program or the library: a plain framer and
// decoder in a reading thread, the newest contour handed to the GUI thread through one slot. The
// floor the operated program is compared with.

#include <QImage>
#include <memory>
#include <string>

class QWidget;

// What the window needs to know of the program's graph besides its picture: the widget's size,
// its plot area and the ranges that area shows (one scale for both axes already applied).
struct ContourView {
    int width = 0;
    int height = 0;
    int areaLeft = 0;
    int areaTop = 0;
    int areaWidth = 0;
    int areaHeight = 0;
    double xMin = 0.0;
    double xMax = 1.0;
    double yMin = 0.0;
    double yMax = 1.0;
};

// The view as two files: <prefix>.png (the picture) and <prefix>.txt (the numbers, each double to
// the last bit). False when either cannot be written or read.
bool saveContourView(const std::string& prefix, const ContourView& view, const QImage& picture);
bool loadContourView(const std::string& prefix, ContourView& view, QImage& picture);

// The window on the line (a device path), shown with the view at prefix; null when the view
// cannot be read or the line not opened. Its reading thread runs until the process ends.
std::unique_ptr<QWidget> makeContourWindow(const std::string& line, const std::string& prefix);
// Frames decoded by its reading thread so far, and frames its GUI thread took and showed.
unsigned contourWindowFramesDecoded(const QWidget& window);
unsigned contourWindowFramesShown(const QWidget& window);

// The window as a process of its own: argv[2] is the line's device path, argv[3] the view's
// prefix. Every 2 s it prints what it painted, in the words the bench reads from the program.
int contourWindowMain(int argc, char** argv);
