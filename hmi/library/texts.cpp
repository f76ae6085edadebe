// Default entries of the language area: the exported functions.

#include "library/texts.h"

#include "library/dll_exports.h"

namespace library {

Texts defaultTexts() {
    Texts t;
    t.init = initLanguageDLL;
    t.done = doneLanguageDLL;
    t.setSystemWindowsLanguage = setSystemWindowsLanguageDLL;
    t.textFromID = langGetTextFromID;
    t.descriptionFromID = langGetDescriptionFromID;
    t.headlineFromName = langGetHeadlineFromName;
    t.echoToleranceZoneWarning = mscGetEchoTZWarning;
    return t;
}

}  // namespace library
