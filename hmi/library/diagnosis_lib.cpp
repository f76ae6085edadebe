// Default entries of the diagnosis area: the exported functions.

#include "library/diagnosis_lib.h"

#include "library/dll_exports.h"

namespace library {

// Entries are grouped by topic rather than by export family, which is why vqDgn, msc and service
// functions stand side by side.
Diagnosis defaultDiagnosis() {
    Diagnosis d;
    d.init = initVqDiagnosisDLL;
    d.done = doneVqDiagnosisDLL;
    d.compareVQID = vqDgnCompareVQID;
    // The export insists on a place for the feature value, but the entry's type has none. The
    // local value is dropped and only the result code goes back to the caller.
    d.refreshAdditionalFeature = [] {
        int value = 0;
        return vqDgnGetAdditionalFeatureAndSetStsInfo(&value);
    };
    d.applicationTitle = vqDgnGetApplicationTitle;
    d.setOutputParameter = vqDgnSetOutputParameter;
    d.readSFDistances = vqReadSFDistanceValues;
    d.setMaxPSFDistance = vqDgnSetMaxPSFDistance;
    d.setMaxOSFDistance = vqDgnSetMaxOSFDistance;
    d.maxPsfFromInfoFile = mscGetMaxPsfDistanceFromInfoFile;
    d.maxOsfFromInfoFile = mscGetMaxOsfDistanceFromInfoFile;
    d.windowCheckAdjustment = vqDgnWindowCheckAdjustment;
    d.resetScanner = vqDgnResetVQ;
    d.storeServiceFile = serviceStoreCoDiCollectionToFile;
    d.divideServiceFile = serviceDivideCoDiCollectionFile;
    return d;
}

}  // namespace library
