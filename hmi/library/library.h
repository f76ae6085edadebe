#pragma once
// The operator program's one way into the library: a typed table of entries per area, whose
// defaults call the library's exported functions. Tests replace entries and put everything back
// with hmiRestoreLibrary().

#include "library/authority_lib.h"
#include "library/configuration.h"
#include "library/contour.h"
#include "library/diagnosis_lib.h"
#include "library/dialogs.h"
#include "library/link_status.h"
#include "library/settings.h"
#include "library/system.h"
#include "library/texts.h"
#include "library/types.h"

struct ProgramLibrary {
    library::LinkStatus link;
    library::Configuration configuration;
    library::Contour contour;
    library::Diagnosis diagnosis;
    library::Authority authority;
    library::Dialogs dialogs;
    library::Texts texts;
    library::Settings settings;
    library::System system;
};

ProgramLibrary& hmiLibrary();
// Every entry of every area back to its default.
void hmiRestoreLibrary();
