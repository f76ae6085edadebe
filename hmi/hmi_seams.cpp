// Default entries of the seams: the exported functions of the library.

#include "hmi_seams.h"

#include <set>
#include <string>

#include "dll_exports.h"
#include "ui/ui.h"

namespace {

HmiLibrary defaultLibrary() {
    HmiLibrary lib;
#if HMI_HAVE_AUTHORITY
    lib.checkAction = [](const char* action) { return athCheckAction(action); };
#else
    lib.checkAction = [](const char*) { return 0; };
#endif
#if HMI_HAVE_STS
    lib.isConnect = [] { return stsIsConnect(); };
    lib.vqType = [] { return stsGetVQType(); };
    lib.refcontAvailable = [] { return stsIsRefcontAvailable(); };
    lib.nrOfProtectedAreas = [] { return stsGetNrOfProtectedAreas(); };
#else
    lib.isConnect = [] { return 0; };
    lib.vqType = [] { return 2; };
    lib.refcontAvailable = [] { return 0; };
    lib.nrOfProtectedAreas = [] { return 0; };
#endif
    lib.confirmDialog = [](const char* headline, const char* text) {
        return mscConfirmDialog(headline, text);
    };
#if HMI_HAVE_PCCONFIG_DIALOG
    lib.initPcConfigDialog = [](int port, int baud, int type) {
        return initPcConfigDialogDLL(port, baud, type);
    };
    lib.callPcConfigDialog = [](int* port, int* baud, int* type) {
        return callPcConfigDialog(port, baud, type);
    };
    lib.donePcConfigDialog = [] { return donePcConfigDialogDLL(); };
#else
    lib.initPcConfigDialog = [](int, int, int) { return -1; };
    lib.callPcConfigDialog = [](int*, int*, int*) { return -1; };
    lib.donePcConfigDialog = [] { return 0; };
#endif
    lib.setCommParameter = [](unsigned char port, int baud, int type) {
        return ptkSetCommParameter(port, baud, type);
    };
#if HMI_HAVE_LANGUAGE_DIALOG
    lib.initLanguageDialog = [](int reload) { return initLanguageDialogDLL(reload); };
    lib.callLanguageDialog = [] { return callLanguageDialog(); };
    lib.doneLanguageDialog = [] { return doneLanguageDialogDLL(); };
#else
    lib.initLanguageDialog = [](int) { return -1; };
    lib.callLanguageDialog = [] { return -1; };
    lib.doneLanguageDialog = [] { return 0; };
#endif
#if HMI_HAVE_AUTHORITY_DIALOG
    lib.initAuthorityDialog = [] { return initAuthorityDialogDLL(); };
    lib.doneAuthorityDialog = [] { return doneAuthorityDialogDLL(); };
    lib.initPasswordDialog = [] { return initPasswordDialogDLL(); };
    lib.donePasswordDialog = [] { return donePasswordDialogDLL(); };
#else
    lib.initAuthorityDialog = [] { return -1; };
    lib.doneAuthorityDialog = [] { return 0; };
    lib.initPasswordDialog = [] { return -1; };
    lib.donePasswordDialog = [] { return 0; };
#endif
    return lib;
}

HmiHooks defaultHooks() {
    HmiHooks hooks;
    hooks.duplicateInstance = [](const char* name) {
        // A restart pass asks again: the name this process holds already is no other instance.
        static std::set<std::string> held;
        if (held.count(name) != 0) return 0;
        const int r = uiCheckForDuplicateInstance(name);
        if (r == 0) held.insert(name);
        return r;
    };
    return hooks;
}

}  // namespace

HmiLibrary& hmiLibrary() {
    static HmiLibrary lib = defaultLibrary();
    return lib;
}

void hmiRestoreLibrary() {
    hmiLibrary() = defaultLibrary();
}

HmiHooks& hmiHooks() {
    static HmiHooks hooks = defaultHooks();
    return hooks;
}

void hmiRestoreHooks() {
    hmiHooks() = defaultHooks();
}
