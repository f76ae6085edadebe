#pragma once
// The file dialogs of the operator program's panel layer and of the library's forms read whole:
// the size, type and date of a file are never cut, and a folder too long for the list of folders
// to look in is shown shortened in the middle with its whole path in the tip.

class QFileDialog;

namespace vq4fit {

// Call once the dialog's directory and filters are set, before it is shown.
void fitFileDialog(QFileDialog& dialog);

}  // namespace vq4fit
