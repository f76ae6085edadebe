#pragma once
// The exported interface of vq4_dll that the operator program calls. Modules of the library
// still being built are switched on here by the arrival of their header; every call site of a
// switched-off module sits in an "#if HMI_HAVE_..." block and behaves as a failed call.

#include "vq4/coninterface.h"
#include "vq4/errinterface.h"
#include "vq4/langinterface.h"
#include "vq4/mscinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/startupinterface.h"
#include "vq4/vclversion_itf.h"

#if __has_include("vq4/stsinterface.h")
#include "vq4/stsinterface.h"
#define HMI_HAVE_STS 1
#else
#define HMI_HAVE_STS 0
#endif

#if __has_include("vq4/athdllinterface.h")
#include "vq4/athdllinterface.h"
#define HMI_HAVE_AUTHORITY 1
#else
#define HMI_HAVE_AUTHORITY 0
#endif

#if __has_include("vq4/dgninterface.h")
#include "vq4/dgninterface.h"
#define HMI_HAVE_DIAGNOSIS 1
#else
#define HMI_HAVE_DIAGNOSIS 0
#endif

#if __has_include("vq4/cmdprocessinterface.h")
#include "vq4/cmdprocessinterface.h"
#define HMI_HAVE_CMD_PROCESS 1
#else
#define HMI_HAVE_CMD_PROCESS 0
#endif

#if __has_include("vq4/vclstatus_itf.h")
#include "vq4/vclstatus_itf.h"
#define HMI_HAVE_STATUS_VIEWER 1
#else
#define HMI_HAVE_STATUS_VIEWER 0
#endif

#if __has_include("vq4/vqcfginterface.h")
#include "vq4/vqcfginterface.h"
#define HMI_HAVE_VQCFG 1
#else
#define HMI_HAVE_VQCFG 0
#endif

#if __has_include("vq4/vclokcancel_itf.h")
#include "vq4/vclokcancel_itf.h"
#define HMI_HAVE_OKCANCEL_DIALOG 1
#else
#define HMI_HAVE_OKCANCEL_DIALOG 0
#endif

#if __has_include("vq4/vclprogress_itf.h")
#include "vq4/vclprogress_itf.h"
#define HMI_HAVE_PROGRESS_DIALOG 1
#else
#define HMI_HAVE_PROGRESS_DIALOG 0
#endif

#if __has_include("vq4/vclpcconfig_itf.h")
#include "vq4/vclpcconfig_itf.h"
#define HMI_HAVE_PCCONFIG_DIALOG 1
#else
#define HMI_HAVE_PCCONFIG_DIALOG 0
#endif

#if __has_include("vq4/vclpreselectoffline_itf.h")
#include "vq4/vclpreselectoffline_itf.h"
#define HMI_HAVE_PRESELECT_OFFLINE_DIALOG 1
#else
#define HMI_HAVE_PRESELECT_OFFLINE_DIALOG 0
#endif

#if __has_include("vq4/vcllanguage_itf.h")
#include "vq4/vcllanguage_itf.h"
#define HMI_HAVE_LANGUAGE_DIALOG 1
#else
#define HMI_HAVE_LANGUAGE_DIALOG 0
#endif

#if __has_include("vq4/vclauthority_itf.h")
#include "vq4/vclauthority_itf.h"
#define HMI_HAVE_AUTHORITY_DIALOG 1
#else
#define HMI_HAVE_AUTHORITY_DIALOG 0
#endif

#if __has_include("vq4/vclvq4sfselect_itf.h")
#include "vq4/vclvq4sfselect_itf.h"
#define HMI_HAVE_SF_SELECT_DIALOG 1
#else
#define HMI_HAVE_SF_SELECT_DIALOG 0
#endif

// Configuration transfer: the echo of the safety data, the changed-field check list, the
// not-saved and not-identical questions and the configuration dialogs.
#if __has_include("vq4/vclvq4echo_itf.h")
#include "vq4/vclvq4echo_itf.h"
#define HMI_HAVE_ECHO_DIALOG 1
#else
#define HMI_HAVE_ECHO_DIALOG 0
#endif

#if __has_include("vq4/vclvq4changedsf_itf.h")
#include "vq4/vclvq4changedsf_itf.h"
#define HMI_HAVE_CHANGED_SF_DIALOG 1
#else
#define HMI_HAVE_CHANGED_SF_DIALOG 0
#endif

#if __has_include("vq4/vclnotsaved_itf.h")
#include "vq4/vclnotsaved_itf.h"
#define HMI_HAVE_NOT_SAVED_DIALOG 1
#else
#define HMI_HAVE_NOT_SAVED_DIALOG 0
#endif

#if __has_include("vq4/vclnotidentic_itf.h")
#include "vq4/vclnotidentic_itf.h"
#define HMI_HAVE_NOT_IDENTIC_DIALOG 1
#else
#define HMI_HAVE_NOT_IDENTIC_DIALOG 0
#endif

#if __has_include("vq4/vclconfig_itf.h")
#include "vq4/vclconfig_itf.h"
#define HMI_HAVE_CONFIG_DIALOG 1
#else
#define HMI_HAVE_CONFIG_DIALOG 0
#endif

#if __has_include("vq4/vcldiagnosis_itf.h")
#include "vq4/vcldiagnosis_itf.h"
#define HMI_HAVE_DIAGNOSIS_DIALOG 1
#else
#define HMI_HAVE_DIAGNOSIS_DIALOG 0
#endif

#if __has_include("vq4/vclerrorlist_itf.h")
#include "vq4/vclerrorlist_itf.h"
#define HMI_HAVE_ERRORLIST_DIALOG 1
#else
#define HMI_HAVE_ERRORLIST_DIALOG 0
#endif

#if __has_include("vq4/serviceinterface.h")
#include "vq4/serviceinterface.h"
#define HMI_HAVE_SERVICE 1
#else
#define HMI_HAVE_SERVICE 0
#endif

// Password change: initPasswordDialogDLL, donePasswordDialogDLL.
#if __has_include("vq4/vclpassword_itf.h")
#include "vq4/vclpassword_itf.h"
#define HMI_HAVE_PASSWORD_DIALOG 1
#else
#define HMI_HAVE_PASSWORD_DIALOG 0
#endif

// Dialogs of the main panel's commands: teach-in parameters (initVq4TeachInDialogDLL,
// doneVq4TeachInDialogDLL), password set with the single password (callVq4SetPWWithSPWDialog).
#if __has_include("vq4/vclvq4teachin_itf.h")
#include "vq4/vclvq4teachin_itf.h"
#define HMI_HAVE_TEACHIN_DIALOG 1
#else
#define HMI_HAVE_TEACHIN_DIALOG 0
#endif
#if __has_include("vq4/vclpassword_itf.h")
#include "vq4/vclpassword_itf.h"
#define HMI_HAVE_SPW_DIALOG 1
#else
#define HMI_HAVE_SPW_DIALOG 0
#endif
