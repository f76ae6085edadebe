// Default entries of the settings area: the exported functions.

#include "library/settings.h"

#include "library/dll_exports.h"

namespace library {

Settings defaultSettings() {
    Settings s;
    s.init = initPcCfgManagerDLL;
    s.done = donePcCfgManagerDLL;
    s.readInt = pcCfgReadIntParameter;
    s.readString = pcCfgReadStrParameter;
    s.writeInt = pcCfgWriteIntParameter;
    s.writeString = pcCfgWriteStrParameter;
    return s;
}

}  // namespace library
