// The program's library table.

#include "library/library.h"

namespace {

// The values follow the member order of ProgramLibrary; a new area must be inserted at the same
// position in both.
ProgramLibrary defaultLibrary() {
    return ProgramLibrary{
        library::defaultLinkStatus(), library::defaultConfiguration(), library::defaultContour(),
        library::defaultDiagnosis(),  library::defaultAuthority(),     library::defaultDialogs(),
        library::defaultTexts(),      library::defaultSettings(),      library::defaultSystem()};
}

}  // namespace

// Built on the first call, then shared by all callers through the reference.
ProgramLibrary& hmiLibrary() {
    static ProgramLibrary lib = defaultLibrary();
    return lib;
}

// Assigns into the existing table, so references obtained earlier stay valid and see the defaults.
void hmiRestoreLibrary() {
    hmiLibrary() = defaultLibrary();
}
