#pragma once

// A window of the bench's own that reads a scanner's line and draws its live contour as the
// operator program's measure sheet shows it (the 4-pixel line in the run colours, repainted in
// the changed 32-pixel tiles over a kept picture), with nothing of the program or the library:
// a plain framer and decoder in a reading thread, the points handed to the GUI thread through
// one slot. The floor the operated program is compared with.
//   contourWindowMain(argc, argv): argv[2] is the line's device path.
int contourWindowMain(int argc, char** argv);
