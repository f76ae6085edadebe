/*
 * Ties the page object to its command rows for its lifetime and gives other pages a narrow way to
 * its state, passing mode and plot requests on to the page's func methods. The field records sit
 * in one array as couples, PSF at the even index and OSF at the odd one after it. makeFieldRecords
 * has to fill them before drawField has a contour handle and angles to draw with. Selecting a
 * field only points into that array, so nothing is copied.
 */
#include "pages/protect/protect_controller.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/program_session.h"
#include "library/library.h"

namespace {

// The number of the couple a field belongs to, as the operator reads it (from 1).
int coupleNumberOf(const ProtectLibrary& lib, int field) {
    // The configuration layout numbers the fields; without a configuration manager the library
    // answers 0 for every field, so the couple then follows from the field's position.
    unsigned char changed = 0;
    // Only the return code matters here, -2 standing for no configuration manager; the changed
    // flag is not read. sfNumber counts from 0, hence the + 1.
    if (lib.configuration.hasChangedVsDevice(&changed) != -2)
        return lib.configuration.sfNumber(static_cast<unsigned short>(field)) + 1;
    // Integer division puts two neighbours in one couple: fields 0 and 1 give 1, fields 4 and 5
    // give 3.
    return field / 2 + 1;
}

}  // namespace

// The frame, the library areas and both pages are kept by reference or pointer, so they must
// outlive this object. Binding comes last, when the members a handler may use are set.
ProtectController::ProtectController(const ProtectLibrary& library, const FrameServices& frame,
                                     ConfigurationPage& configuration, GraphReadOuts& readOuts)
    : lib_(library), frame_(frame), configuration(&configuration), readOuts(&readOuts) {
    cmdBindRows(commandRows(), this);
}

// Unbinds before the members go, so that no row is left with a pointer to a destroyed page.
ProtectController::~ProtectController() {
    cmdUnbindRows(commandRows(), this);
}

void ProtectController::setToDefineMode(int mode) {
    funcSetToDefineMode(mode);
}
int ProtectController::defineMode() {
    return funcGetDefineMode();
}
void ProtectController::disableWhileDefine() {
    funcDisableWhileDefine();
}
void ProtectController::hideGivenContour(int areaIndex) {
    funcHideGivenContour(areaIndex);
}
int ProtectController::drawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                                          int pointStyle) {
    return funcDrawRefcontContour(contourHandle, startAngle, stopAngle, pointStyle);
}
void ProtectController::initRefcontContour() {
    funcInitRefcontContour();
}
void ProtectController::stopTeachIn() {
    funcStopTeachIn();
}
void ProtectController::escapeDefinition() {
    // The entry a test put into the seam, else the page's own.
    if (const auto& replaced = work_.escapeDefinition)
        replaced();
    else
        funcEscapeDefineMode();
}
int ProtectController::areaSelectPanel() const {
    return panelPaSelect;
}

const ProtectedAreaRecord& ProtectController::field(int index) const {
    return ProtectedAreaStruct[index];
}
// Null before the first selection and after forgetActiveField. activeFieldIndex keeps its number
// in both cases, so only this pointer tells whether a field is active.
const ProtectedAreaRecord* ProtectController::activeField() const {
    return ActualProtectedAreaStruct;
}
int ProtectController::activeFieldIndex() const {
    return index_actual_protected_area;
}
int ProtectController::lastScannerCouple() const {
    return vq4_old_active_sf_pair;
}

// Returns 0, or the first negative library code; the loop then stops, leaving this record partly
// filled and the later ones untouched.
int ProtectController::makeFieldRecords() {
    // Two look-ups of the same kind: keep the first text before the second.
    const std::string psf = lib_.texts.textFromID("MAIN_PANEL", "PSF");
    const std::string osf = lib_.texts.textFromID("MAIN_PANEL", "OSF");
    for (int i = 0; i < kProtectedAreaCount; ++i) {
        ProtectedAreaRecord& r = ProtectedAreaStruct[i];
        r = ProtectedAreaRecord{};
        // setCoupleVisible relies on this even and odd layout to find the partner field.
        const bool isPsf = i % 2 == 0;
        const int couple = coupleNumberOf(lib_, i);
        std::snprintf(r.name, sizeof r.name, "%s %d", (isPsf ? psf : osf).c_str(), couple);
        r.kind = isPsf ? 1 : 0;
        r.color = isPsf ? 0xFF0000 : 0x00FF00;
        r.inactiveColor = isPsf ? 0xC0C0C0 : 0x808080;
        std::uint32_t handle = 0;
        int result = lib_.contour.createConfigArea(&handle, isPsf ? 1 : 0);
        if (result < 0) return result;
        // Stored before the queries below, so the record knows its contour even if one of them
        // fails.
        r.area = static_cast<std::int32_t>(handle);
        if ((result = lib_.contour.getStartAngle(handle, &r.startAngle)) < 0) return result;
        if ((result = lib_.contour.getStopAngle(handle, &r.stopAngle)) < 0) return result;
        if ((result = lib_.contour.getSegmentSize(handle, &r.segmentSize)) < 0) return result;
    }
    return 0;
}
void ProtectController::selectActiveField(int index) {
    ActualProtectedAreaStruct = &ProtectedAreaStruct[index];
    index_actual_protected_area = index;
}
void ProtectController::forgetActiveField() {
    ActualProtectedAreaStruct = nullptr;
}
void ProtectController::setCoupleVisible(int index, bool visible) {
    // Flipping the lowest bit gives the partner: 4 becomes 5 and 5 becomes 4. Only the flags
    // change; no plot is drawn or removed.
    ProtectedAreaStruct[index].visible = ProtectedAreaStruct[index ^ 1].visible = visible ? 1 : 0;
}
void ProtectController::markAllFieldsHidden() {
    for (ProtectedAreaRecord& r : ProtectedAreaStruct) r.visible = 0;
}
int ProtectController::drawField(int index, int colour) {
    ProtectedAreaRecord& r = ProtectedAreaStruct[index];
    // The plot handle goes in by address because the draw replaces the plot it names.
    return funcDrawGivenContour(r.area, &r.plot, colour, r.startAngle, r.stopAngle, 0);
}
void ProtectController::setLastScannerCouple(int couple) {
    vq4_old_active_sf_pair = couple;
}
void ProtectController::requestScannerCoupleRedraw() {
    start_or_panel_change = 0;
}
// True when the couple has to be drawn. The couple itself is not remembered here: with 0 stored,
// asking for 2 gives true each time until setLastScannerCouple(2) is called. After
// requestScannerCoupleRedraw even an unchanged couple gives true once.
bool ProtectController::takeScannerCouple(int couple) {
    if (couple == vq4_old_active_sf_pair && start_or_panel_change == 1) return false;
    start_or_panel_change = 1;
    return true;
}
int ProtectController::showProtectedArea(int index) {
    return funcShowProtectedArea(index);
}
int ProtectController::storeDefinedProtectedArea(int index) {
    return funcStoreDefinedProtectedArea(index);
}
void ProtectController::loadAndDisplaySFArea() {
    funcLoadAndDisplaySFArea();
}
