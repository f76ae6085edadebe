#pragma once

// The logo at the head of every printed page: "flogo.bmp" beside the program, wherever the
// program was started from.

#include <QRect>
#include <filesystem>
#include <functional>

class QPainter;

namespace VclPrintLogo {

// The logo file; tests point it elsewhere.
extern std::function<std::filesystem::path()> file;

// Draws the logo of the file scaled uniformly into 0.45 of the box's width and 0.7 of its
// height, centred in the box; a missing or unreadable file draws nothing.
void Draw(QPainter& painter, const QRect& box, const std::filesystem::path& logo);
// The same with the logo beside the program.
void Draw(QPainter& painter, const QRect& box);

}  // namespace VclPrintLogo
