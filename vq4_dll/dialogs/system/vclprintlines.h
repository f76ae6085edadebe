#pragma once

// Breaking a printed text into lines of a given width. Lines break at blanks and after a
// hyphen inside a word; a group in brackets ("[changed, not yet stored]", "(… m/s)") moves to
// the next line whole when it fits on one, and so does a number with its unit ("70 mm"); only a
// word longer than a whole line is split, and its piece then ends with a hyphen. Blanks inside a
// line (columns of padding) are kept; a continuation line starts with `indent` instead of the
// blanks before its first word.

#include <QString>
#include <functional>
#include <vector>

std::vector<QString> vclPrintLines(const QString& text, int width,
                                   const std::function<int(const QString&)>& measure,
                                   const QString& indent = QString());
