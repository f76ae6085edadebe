/* A plain C client of libvq4_dll that starts a sequence of modules against the scanner on serial
 * port 7 (the test maps it to the emulator; VQ4_EXIT_PORT names another), waits until the
 * scanner talks to it, and leaves in one of these ways:
 *
 *   leave      returns from main with the modules still started
 *   done       makes its done calls in reverse order, then returns
 *   exit       calls exit() from main with the modules (and their windows) still there
 *   callback   calls exit() inside the first status or measurement callback that comes after
 *              the sequence is up; main meanwhile waits without calling the library
 *   busy       a second thread keeps reading diagnosis values and the configuration from the
 *              scanner; main returns while that thread is inside such a call
 *   poll       a second thread keeps asking what a status display shows (the configuration's
 *              state, the link's status, the level, texts, settings, the kept errors), calls
 *              that do not talk to the scanner; main returns while that thread is inside one
 *
 *   exit_leaving_client <sequence> <how>
 *   exit_leaving_gui_client <sequence> <how>     (the same inside a QApplication)
 *
 * Sequences: "link" (error handler, status, link), "status" (and the status reading, reading),
 * "measurement" (and the measurement stream with its status reading), "client" (error handler,
 * status, link, diagnosis, configuration, authority, measurement stream and a teach-in that is
 * still running), "program" (the modules of the operator program in its order), "windows" (the
 * program's modules, its status viewer and a teach-in with its progress window).
 * Exits 0; 10 + n when the n-th start failed, 40 + n when the n-th done call failed, 2 for a
 * wrong call, 3 when the scanner never answered, 4 when no callback came to leave in.
 * Needs VQ4_CONFIG_FILES. */
#include "leaving_client.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vq4/athdllinterface.h"
#include "vq4/cmdprocessinterface.h"
#include "vq4/cmdstatusinterface.h"
#include "vq4/coninterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/langinterface.h"
#include "vq4/mscinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vclstatus_itf.h"
#include "vq4/vqcfginterface.h"

enum { kDefaultPort = 7, kMaxSteps = 16 };

static volatile int g_measurements;
/* Set once the sequence is up in the way "callback": the next callback leaves. */
static atomic_int g_leaveInCallback;

static void leaveInCallback(void) {
    if (atomic_exchange(&g_leaveInCallback, 0)) exit(0);
}

static void onMotion(const ConPointRecord* points, uint32_t count, int32_t start, int32_t stop,
                     int32_t resolution, const uint32_t* motion, uint32_t motionCount) {
    (void)points, (void)count, (void)start, (void)stop, (void)resolution, (void)motion;
    (void)motionCount;
    ++g_measurements;
    leaveInCallback();
}

static void onMeasurement(const ConPointRecord* points, uint32_t count, int32_t start, int32_t stop,
                          int32_t resolution) {
    onMotion(points, count, start, stop, resolution, NULL, 0);
}

static void onStatus(const unsigned char* value) {
    (void)value;
    leaveInCallback();
}

static void onConfirm(short* flags) {
    (void)flags;
}

static char g_path[3][1024];

static const char* file(int slot, const char* name) {
    const char* dir = getenv("VQ4_CONFIG_FILES");
    snprintf(g_path[slot], sizeof g_path[slot], "%s/%s", dir ? dir : ".", name);
    return g_path[slot];
}

static int startMisc(void) {
    return initMiscDLL();
}
static int startSettings(void) {
    return initPcCfgManagerDLL("VQ4-configprogram", file(0, "vq4_pccfglayout.cfg"));
}
static int startErrors(void) {
    return initErrHandlerDLL("error.log", file(1, "vq4error_list.cfg"), NULL);
}
static int startLanguage(void) {
    return initLanguageDLL(file(2, ""), "vq4language_*.cfg");
}
static int startContour(void) {
    return initContourDLL(4);
}
static int startStatus(void) {
    return initStsInterfaceDLL(NULL);
}
static int startLink(void) {
    const char* port = getenv("VQ4_EXIT_PORT");
    return initPtkVQInterfaceDLL((unsigned char)(port ? atoi(port) : kDefaultPort), 57600, 232, 5);
}
static int startProcessing(void) {
    return initCmdProcessDLL(&onMeasurement);
}
static int startMotionProcessing(void) {
    return initCmdProcessMotionDLL(&onMotion);
}
static int startStatusReading(void) {
    return initCmdStatusDLL(&onStatus, &onStatus);
}
static int readStatus(void) {
    return cmdStatusStartReading();
}
static int startDiagnosis(void) {
    return initVqDiagnosisDLL();
}
static int startConfiguration(void) {
    return initVqCfgManagerDLL(file(0, "vq4cfglayout.cfg"), &onConfirm, 3);
}
static int startAuthority(void) {
    return initAuthorityDLL();
}
static int startReading(void) {
    return cmdStartReading();
}
static int startTeachIn(void) {
    uint32_t area = 0;
    if (createConConfigArea(&area, 0) != 0) return -100;
    /* More scans than the client waits for: still running when it leaves. */
    return cmdTeachInStart(area, 60000, 0, -5.0, 185.0);
}
static void onStatusText(const char* text) {
    (void)text;
}
static int startStatusViewer(void) {
    return initStatusViewerDLL(&onStatusText);
}
static int stopTeachIn(void) {
    /* -4: the teach-in did not complete, as it cannot when stopped this early. */
    const int r = cmdTeachInStop();
    return r == -4 ? 0 : r;
}

struct Step {
    int (*start)(void);
    int (*done)(void);
};

struct Sequence {
    const char* name;
    struct Step steps[kMaxSteps];
};

/* The modules of the operator program, in the order of its start. */
/* clang-format off */
#define PROGRAM_STEPS                                                                 \
    {startMisc, doneMiscDLL}, {startSettings, donePcCfgManagerDLL},                   \
    {startErrors, doneErrHandlerDLL}, {startLanguage, doneLanguageDLL},               \
    {startContour, doneContourDLL}, {startStatus, doneStsInterfaceDLL},               \
    {startLink, donePtkVQInterfaceDLL}, {startMotionProcessing, doneCmdProcessDLL},   \
    {startDiagnosis, doneVqDiagnosisDLL}, {startConfiguration, doneVqCfgManagerDLL},  \
    {startAuthority, doneAuthorityDLL}
/* clang-format on */

static const struct Sequence kSequences[] = {
    {"link",
     {{startErrors, doneErrHandlerDLL},
      {startStatus, doneStsInterfaceDLL},
      {startLink, donePtkVQInterfaceDLL}}},
    {"status",
     {{startErrors, doneErrHandlerDLL},
      {startStatus, doneStsInterfaceDLL},
      {startLink, donePtkVQInterfaceDLL},
      {startStatusReading, doneCmdStatusDLL},
      {readStatus, cmdStatusStopReading}}},
    {"measurement",
     {{startErrors, doneErrHandlerDLL},
      {startStatus, doneStsInterfaceDLL},
      {startLink, donePtkVQInterfaceDLL},
      {startStatusReading, doneCmdStatusDLL},
      {startProcessing, doneCmdProcessDLL},
      {startReading, cmdStopReading}}},
    {"client",
     {{startErrors, doneErrHandlerDLL},
      {startStatus, doneStsInterfaceDLL},
      {startLink, donePtkVQInterfaceDLL},
      {startDiagnosis, doneVqDiagnosisDLL},
      {startConfiguration, doneVqCfgManagerDLL},
      {startAuthority, doneAuthorityDLL},
      {startMotionProcessing, doneCmdProcessDLL},
      {startReading, cmdStopReading},
      {startContour, doneContourDLL},
      {startTeachIn, stopTeachIn}}},
    {"program", {PROGRAM_STEPS, {startReading, cmdStopReading}}},
    {"windows",
     {PROGRAM_STEPS,
      {startStatusViewer, doneStatusViewerDLL},
      {startReading, cmdStopReading},
      {startTeachIn, stopTeachIn}}},
};

static double seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void (*g_idle)(void);

/* Polls until cond holds, up to 60 s: a loaded machine with sanitizers is slow. */
static int waitFor(int (*cond)(void)) {
    const double end = seconds() + 60.0;
    const struct timespec pause = {0, 2000000};
    while (seconds() < end) {
        if (cond()) return 1;
        if (g_idle) g_idle();
        nanosleep(&pause, NULL);
    }
    return cond();
}

static int connected(void) {
    return stsIsConnect() == 1;
}

static int measured(void) {
    return g_measurements >= 2;
}

/* The calls the reading thread has begun. */
static atomic_int g_busyCalls;

/* Reads from the scanner without pause, as a client's worker thread might; runs until the
 * process ends. */
static void* keepReading(void* unused) {
    char value[64];
    (void)unused;
    for (;;) {
        atomic_fetch_add(&g_busyCalls, 1);
        vqDgnGetDiagnosisValue("softwareVersion", 0, value, sizeof value);
        atomic_fetch_add(&g_busyCalls, 1);
        vqCfgLoad();
    }
    return NULL;
}

/* Asks without pause what a status display shows, as a client's display thread might; runs
 * until the process ends. Each round counts as one call begun. */
static void* keepPolling(void* unused) {
    char text[64];
    const char* level;
    unsigned short field1, field2, count;
    int value;
    ErrArrayRecord* errors = NULL;
    (void)unused;
    for (;;) {
        atomic_fetch_add(&g_busyCalls, 1);
        vqCfgGetParameter("SK-DATA.DUST_ENABLE", text, sizeof text, 4);
        vqCfgIsDataValid();
        vqCfgDataNotInDevice();
        vqCfgDataNotInFile();
        vqCfgDataFromFile();
        vqCfgIsSKDataNotStored();
        vqCfgGetVoteOutNotSavedDialog();
        vqCalcSFName(0, 1, "");
        vqCfgTeachInRunning();
        stsIsConnect();
        stsGetOperationMode(text, sizeof text);
        stsGetVq4SfStatus(text, sizeof text);
        stsGetSelectedSF(&field1, &field2);
        stsDisplaySFArea();
        athGetCurrentLevel();
        athGetCurrentLevelDesc(&level);
        langGetTextFromID("MAIN_PANEL", "PSF");
        pcCfgReadIntParameter("COM", &value);
        if (errReadErrorArray(&errors, &count) == 0) errDeleteErrorArray(&errors, &count);
        cmdTeachInRunning();
        mscGetSerialItfSource();
    }
    return NULL;
}

/* The thread has done one call and is inside the next. */
static int busy(void) {
    return atomic_load(&g_busyCalls) >= 2;
}

/* Waits for the callback that leaves, without a call into the library. */
static int waitForTheLeavingCallback(void) {
    const double end = seconds() + 60.0;
    const struct timespec pause = {0, 2000000};
    while (seconds() < end) {
        if (g_idle) g_idle();
        nanosleep(&pause, NULL);
    }
    fprintf(stderr, "no callback came to leave in\n");
    return 4;
}

int vq4ExitClient(int argc, char** argv, void (*idle)(void)) {
    static const char* const kWays[] = {"leave", "done", "exit", "callback", "busy", "poll"};
    const struct Sequence* sequence = NULL;
    const char* how = NULL;
    size_t i;
    int n;
    if (argc != 3) return 2;
    for (i = 0; i < sizeof kWays / sizeof kWays[0]; ++i)
        if (strcmp(kWays[i], argv[2]) == 0) how = kWays[i];
    for (i = 0; i < sizeof kSequences / sizeof kSequences[0]; ++i)
        if (strcmp(kSequences[i].name, argv[1]) == 0) sequence = &kSequences[i];
    if (!sequence || !how) return 2;
    g_idle = idle;

    for (n = 0; n < kMaxSteps && sequence->steps[n].start; ++n) {
        const int r = sequence->steps[n].start();
        if (r != 0) {
            fprintf(stderr, "start %d of %s: %d\n", n + 1, sequence->name, r);
            return 10 + n + 1;
        }
        if (sequence->steps[n].start == startLink && !waitFor(connected)) {
            fprintf(stderr, "the scanner did not answer\n");
            return 3;
        }
    }
    if (strcmp(how, "callback") == 0) {
        atomic_store(&g_leaveInCallback, 1);
        return waitForTheLeavingCallback();
    }
    if (sequence->steps[n - 1].start == startReading ||
        sequence->steps[n - 1].start == startTeachIn) {
        if (!waitFor(measured)) {
            fprintf(stderr, "no measurement arrived\n");
            return 3;
        }
    }
    if (strcmp(how, "busy") == 0 || strcmp(how, "poll") == 0) {
        pthread_t reader;
        if (pthread_create(&reader, NULL, how[0] == 'b' ? &keepReading : &keepPolling, NULL) != 0)
            return 2;
        if (!waitFor(busy)) {
            fprintf(stderr, "the reading thread did not get on\n");
            return 3;
        }
        return 0;
    }
    if (strcmp(how, "exit") == 0) exit(0);
    if (strcmp(how, "leave") == 0) return 0;
    while (n-- > 0) {
        const int r = sequence->steps[n].done();
        if (r != 0) {
            fprintf(stderr, "done %d of %s: %d\n", n + 1, sequence->name, r);
            return 40 + n + 1;
        }
    }
    return 0;
}
