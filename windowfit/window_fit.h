#pragma once
// Top-level windows on the screen, with their frame: the title bar, its buttons and the borders
// the window system draws stay reachable. The window system frames a window in its own time after
// it is shown; until then its frame is not known, so a window is fitted once before and once
// after. Positions here are those of the frame's top-left corner, as the operator sees them.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace vq4fit {

// `frame` moved, and made no larger than `available`, so that it lies inside `available`.
QRect fitRect(const QRect& frame, const QRect& available);

// Whether the window system has framed the window, so that its frame is known.
bool isFramed(const QWidget* window);

// The frame around the window: its own once framed; before, the one the window system gave
// another window of the program, or an estimate of a title bar and borders. None for a window
// without decoration.
QMargins frameMargins(const QWidget* window);

// The window's frame on the screen, also before the window system has framed it.
QRect frameGeometry(const QWidget* window);

// Puts the window's frame at `topLeft`, also before the window system has framed it: the window
// lands there to the pixel once framed.
void moveFrame(QWidget* window, QPoint topLeft);

// The window is placed by other means from now on: where moveFrame was asked to put it is
// forgotten, and no longer restored once the window is framed.
void dropPlacement(QWidget* window);

// Moves, and shrinks where it must, a window so that its whole frame lies in the available area
// (without task bars and docks) of the screen under its centre, the primary one when none is.
// Before the window is framed only its size is fitted, unless its frame was placed with
// moveFrame. Maximised, full-screen and minimised windows are left to the window system.
void fitToScreen(QWidget* window);

// Fits a shown window now and again once the window system has framed it.
void keepOnScreen(QWidget* window);

}  // namespace vq4fit
