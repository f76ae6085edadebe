// The protective fields on the main graph and the couples chosen for it.

#include "app/field_display.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/authority.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/load_toolbar.h"
#include "app/program_session.h"
#include "library/library.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

// Keeps the main graph and its text fields in step with the protective-field records, which lie in
// couples: records 2c and 2c+1 form couple c, and index ^ 1 finds the partner. The records, their
// visibility and the active index live in the page behind fields(); the only state held here is
// the plot number of the minimum-distance sector. Input comes from the scanner's selection or a
// dialog, goes into the records as visibility and active index, and is then drawn from them.
// Visibility must therefore be set before a redraw.
FieldDisplayState& fieldDisplayState() {
    return session().state<FieldDisplayState>();
}

namespace {

constexpr int kCouples = kProtectedAreaCount / 2;

// The protective-field page owns the records; this module reads them and asks it for changes.
ProtectPage& fields() {
    return *framePages().protect;
}

// Drawing goes by the stored visibility alone, so a hidden record has its contour removed rather
// than just skipped.
void showOrHide(int field) {
    if (fields().field(field).visible != 0)
        framePages().protect->showProtectedArea(field);
    else
        fields().hideGivenContour(field);
}

}  // namespace

// Makes one record active and shows its whole couple; an index out of range changes nothing. Index
// 5, for example, has partner 4: both become visible, 4 is drawn first and 5 after it.
void funcSetAndShowActualAreaCouple(int index) {
    if (index < 0 || index >= kProtectedAreaCount) return;
    // Read before the selection changes, as the old index is needed to redraw the couple that
    // loses its active state. A move from 4 to 5 stays within one couple, which is redrawn below
    // anyway.
    const int old = fields().activeFieldIndex();
    fields().selectActiveField(index);
    // The old couple goes back to its inactive colour, unless it is the new one.
    if (old != index && old >= 0 && old < kProtectedAreaCount && fields().field(old).visible != 0 &&
        (old ^ 1) != index) {
        framePages().protect->showProtectedArea(old);
        framePages().protect->showProtectedArea(old ^ 1);
    }
    const int partner = index ^ 1;
    fields().setCoupleVisible(index, true);
    framePages().protect->showProtectedArea(partner);
    framePages().protect->showProtectedArea(index);
    funcSetSFCoupleString();
    funcSetMenu(-1);
    enableTabPanel(-1);
}

// The even record stands for its couple, and couples are numbered from 1 on screen: visible
// records 0, 4 and 12 give "1, 3, 7".
void funcSetSFCoupleString() {
    std::string text;
    for (int couple = 0; couple < kProtectedAreaCount / 2; ++couple) {
        if (fields().field(2 * couple).visible == 0) continue;
        text += std::to_string(couple + 1) + ", ";
    }
    // Cuts the separator after the last number; with no couple visible the text stays empty and
    // clears the field.
    if (text.size() > 2) text.resize(text.size() - 2);
    if (session().panelMain != 0)
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_COUPLES, text.c_str());
}

void funcSetActiveProtectedArea() {
    for (int i = 0; i < kProtectedAreaCount; ++i) {
        if (fields().field(i).visible != 1) continue;
        fields().selectActiveField(i);
        funcSetRingItem();
        return;
    }
    fields().selectActiveField(0);
}

// Runs in each status pass. A selection of 3 and 4 shows "3, 4" and, on the measure sheet, gives k
// = 2, so records 4 and 5 are shown and 4 becomes active.
void funcSetActiveSFString() {
    unsigned short a = 0;
    unsigned short b = 0;
    if (hmiLibrary().link.selectedSF(&a, &b) >= 0) {
        char text[32] = "";
        if (a != 0) std::snprintf(text, sizeof text, "%d", a);
        if (b != 0)
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), ", %d", b);
        if (session().panelMain != 0) uiSetCtrlVal(session().panelMain, PANEL_MAIN_ACTIVE_SF, text);
    } else {
        // On a failed query the text field keeps its last content, and the zeros lead to couple 0
        // below.
        a = b = 0;
    }
    if (session().handleMeasure == 0 || hmiActivePanel() != session().handleMeasure) return;
    const int k = a != 0 ? a - 1 : 0;
    // A selection beyond the seven couples shows its number but selects no display record.
    if (k >= kCouples) return;
    // When the page declines the couple, visibility and active field stay as they are.
    if (!fields().takeScannerCouple(k)) return;
    for (int c = 0; c < kCouples; ++c) {
        fields().setCoupleVisible(2 * c, c == k);
        if (c == k) {
            framePages().protect->showProtectedArea(2 * c);
            framePages().protect->showProtectedArea(2 * c + 1);
        } else {
            fields().hideGivenContour(2 * c);
            fields().hideGivenContour(2 * c + 1);
        }
    }
    // Selected before it is shown: the couple it replaces is not drawn again.
    fields().selectActiveField(2 * k);
    fields().setLastScannerCouple(k);
    funcSetAndShowActualAreaCouple(2 * k);
}

void funcSelectSF() {
    ProgramLibrary& lib = hmiLibrary();
    unsigned char couples[kCouples];
    for (int c = 0; c < kCouples; ++c) couples[c] = fields().field(2 * c).visible != 0;
    // The array carries the present visibility into the dialog and is read back as the choice, one
    // byte per couple; an answer other than 1 leaves the records untouched.
    const int answer = lib.dialogs.sfSelectDialog(couples, kCouples);
    if (answer < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_SF_SELECT_DIALOG");
        return;
    }
    if (answer != 1) return;
    // Couples beyond the scanner's count are hidden even if ticked: with 4 available, indexes 4 to
    // 6 are switched off.
    const int available = lib.link.nrOfCouples();
    for (int c = 0; c < kCouples; ++c)
        fields().setCoupleVisible(2 * c, c < available && couples[c] != 0);
    // On the measure sheet the active couple stays in view.
    if (fields().activeField() != nullptr && fields().activeField()->visible == 0 &&
        session().handleMeasure != 0 && hmiActivePanel() == session().handleMeasure)
        fields().setCoupleVisible(fields().activeFieldIndex(), true);
    funcDrawAllProtectedAreas();
    funcSetSFCoupleString();
    fields().setLastScannerCouple(fields().activeFieldIndex() / 2);
}

void funcDrawAllProtectedAreas() {
    for (int c = 0; c < kCouples; ++c) {
        showOrHide(2 * c + 1);
        showOrHide(2 * c);
    }
    // Drawn last, the active couple lies on top of the others.
    const int active = fields().activeFieldIndex() / 2;
    if (active < 0 || active >= kCouples) return;
    showOrHide(2 * active + 1);
    showOrHide(2 * active);
}

// Works in tenths of a degree: angles of 45 and 135 give begin 450 and span 900. Rotation adds
// half a turn to begin only, here 2250. Fractions of a tenth are cut off, and either pointer may
// be null.
void hmiMinSFArcAngles(bool rotated, int* begin, int* span) {
    double start = hmiLibrary().contour.startAngle() * 10.0;
    if (rotated) start += 1800.0;
    if (begin != nullptr) *begin = static_cast<int>(start);
    if (span != nullptr)
        *span = static_cast<int>(
            (hmiLibrary().contour.stopAngle() - hmiLibrary().contour.startAngle()) * 10.0);
}

void funcDrawMiniumSFArea() {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    int begin = 0;
    int span = 0;
    hmiMinSFArcAngles(graph->isAxisReversed(vq4::plot::Axis::Y), &begin, &span);
    // A reference into the module's state, so the number of the new plot is stored for the next
    // call, which deletes that plot first and keeps a single sector on the graph.
    int& arc = fieldDisplayState().min_sf_arc_plot;
    if (arc != 0) graph->deletePlot(arc);
    // The distance is scaled down by 1000 to graph units: 500 gives a radius of 0.5, and the arc's
    // bounding box runs from (0.5, 0.5) to (-0.5, -0.5) around the origin.
    const double r = session().diag_min_sf_distance / 1000.0;
    arc = graph->addArc(QPointF(r, r), QPointF(-r, -r), begin / 10.0, span / 10.0, 0xC0C0C0,
                        0xC0C0C0);
}

void hmiShowFieldsOfNewConfiguration() {
    fields().loadAndDisplaySFArea();
}
