// Configuration manager binding and the protective fields in the configuration.

#include "vq_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "def_pa.h"
#include "dll_exports.h"
#include "hmi_main.h"
#include "hmi_seams.h"
#include "language.h"
#include "misc.h"

namespace {

// Fields form couples of an even index and the odd one after it, and XOR with 1 gives the partner:
// with 5 active, 4 and 5 belong to the couple; with 4 active, the same two.
bool activeCouple(int index) {
    const int active = index_actual_protected_area;
    return index == active || index == (active ^ 1);
}

// Decimal text to a number; anything else is 0.
long number(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Equal pointers mean that no digits were found. Text after a number is ignored, so "12ab"
    // gives 12.
    return end == text ? 0 : value;
}

}  // namespace

int initVqConfigDll() {
    char path[260];
    if (funcGetConfigurationFilesPath(path, sizeof path) < 0) return -2;
    static const char kLayout[] = "/vq4cfglayout.cfg";
    // The >= keeps room for the closing null character: the layout name has 17 characters, so a
    // path of up to 242 fits into the 260 bytes.
    if (std::strlen(path) + std::strlen(kLayout) >= sizeof path) return -2;
    std::strcat(path, kLayout);
#if HMI_HAVE_VQCFG
    return initVqCfgManagerDLL(path, confirmFunction, 3);
#else
    return 0;
#endif
}

int doneVqConfigDll() {
#if HMI_HAVE_VQCFG
    return doneVqCfgManagerDLL();
#else
    return 0;
#endif
}

void confirmFunction(short*) {
    // not built yet
}

int funcShowProtectedArea(int index) {
    if (index < 0 || index >= kProtectedAreaCount) return 0;
    ProtectedAreaRecord& r = ProtectedAreaStruct[index];
    const auto area = static_cast<std::uint32_t>(r.area);
    const int read = hmiLibrary().getContour(index, area);
    // Only 1 counts as a successful read. Other results go back unchanged and nothing is drawn.
    if (read != 1) return read;
    const int colour = activeCouple(index) ? r.color : r.inactiveColor;
    int result = funcDrawGivenContour(r.area, &r.plot, colour, r.startAngle, r.stopAngle, 0);
    // A drawing result of 0 is turned into 1, so that 0 keeps meaning "not drawn"; negative codes
    // pass through.
    if (result == 0) result = 1;
    // Even indexes also have a reference contour. Its result is not looked at, so it cannot change
    // what is returned.
    if (index % 2 == 0) funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0);
    return result;
}

int funcStoreDefinedProtectedArea(int index) {
    if (index < 0 || index >= kProtectedAreaCount) return -1;
    HmiLibrary& lib = hmiLibrary();
    ProtectedAreaRecord& r = ProtectedAreaStruct[index];
    const auto area = static_cast<std::uint32_t>(r.area);
    const std::string name = lib.sfName(index);
    if (lib.setContour(name.c_str(), index, area) < 0) return -1;
    // What is drawn is what the configuration now holds.
    if (lib.getContour(index, area) < 0) return -2;
    // Drawn in the active colour whether or not the field belongs to the active couple, unlike in
    // funcShowProtectedArea.
    const int result = funcDrawGivenContour(r.area, &r.plot, r.color, r.startAngle, r.stopAngle, 0);
    if (result < 0) return -3;
    if (index % 2 == 0) funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0);
    return result;
}

void funcLoadAndDisplaySFArea() {
    HmiLibrary& lib = hmiLibrary();
    // The library's request stays raised until valid data have been drawn.
    if (lib.cfgDataValid() == 0) return;
    funcDrawMiniumSFArea();
    funcDrawAllProtectedAreas();
    const int active = index_actual_protected_area;
    if (active >= 0 && active < kProtectedAreaCount) {
        // The partner is drawn before the active field, so the active one ends up on top where the
        // two overlap.
        funcShowProtectedArea(active ^ 1);
        funcShowProtectedArea(active);
    }
    lib.resetDisplaySFArea();
}

void funcCreateDateString(const char* timeWord, const char* dateWord, const char* year, char* out) {
    if (out == nullptr) return;
    const long time = number(timeWord);
    const long date = number(dateWord);
    // Each word packs two numbers, one per byte: time 3599 is 14 * 256 + 15, so 14:15, and date
    // 3096 is 12 * 256 + 24, so 24.12. A null or unreadable text counts as 0.
    const long hour = (time >> 8) & 0xFF;
    const long minute = time & 0xFF;
    const long month = (date >> 8) & 0xFF;
    const long day = date & 0xFF;
    // The limit includes the closing null character; a longer text would be cut off, not written
    // past the buffer.
    std::snprintf(out, 28, "%02ld:%02ld %02ld.%02ld.%ld", hour, minute, day, month, number(year));
}

unsigned char funcCheckIfCfgDataChanged(int, int, int) {
    // not built yet
    return 1;
}

int funcCheckIfCfgDataValid() {
    // not built yet
    return 0;
}

void funcShowConfigDialog(int) {
    // not built yet
}

void funcAssistDownload(int) {
    // not built yet
}

void funcTransferConfig(int) {
    // not built yet
}

void funcTransferPA() {
    // not built yet
}

void funcFetchConfig() {
    // not built yet
}

void funcLoadConfigFromFile() {
    // not built yet
}

void funcStoreConfigToFile() {
    // not built yet
}
