// Messages, status line, couple texts and the active field after set-up.

#include "app/misc.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/cyclic.h"
#include "app/graph_view.h"
#include "app/hmi_main.h"
#include "app/hmi_message.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "authority.h"
#include "hmi_main_uir.h"
#include "library/dll_exports.h"
#include "load_toolbar.h"
#include "pages/configuration/vq_config.h"
#include "pages/protect/def_pa.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

constexpr int kCouples = kProtectedAreaCount / 2;

bool commandAllowed(int menuItem) {
    if (funcMenuItemAllowed(menuItem) == 1) return true;
    uiBeep();
    return false;
}

void showOrHide(int field) {
    if (session().ProtectedAreaStruct[field].visible != 0)
        funcShowProtectedArea(field);
    else
        funcHideGivenContour(field);
}

void openManual(int menuItem, const char* id) {
    if (!commandAllowed(menuItem)) return;
    // The manual follows the chosen language; the library reports its own failures.
    const std::string file = langGetTextFromID("MANUAL", id);
    mscLaunchFile(file.c_str(), "", "");
}

}  // namespace

void funcCallMessagePopup(const char* messageId) {
    char headline[100];
    char text[500];
    if (funcGetLanguageMainPanelMessage(messageId, headline, sizeof headline, text, sizeof text) >=
        0) {
        funcShowMessagePanel(headline, text);
        return;
    }
    std::string message = "Error while loading language-text for the message: ";
    message += messageId != nullptr ? messageId : "";
    if (message.size() > 499) message.resize(499);
    uiMessagePopup("Error load language-text", message.c_str());
}

void funcCallLoadFailurePopup(const char* messageId) {
    const char* reason = mscTakeLastErrorReason();
    char headline[100];
    char text[500];
    if (reason == nullptr || *reason == '\0' ||
        funcGetLanguageMainPanelMessage(messageId, headline, sizeof headline, text, sizeof text) <
            0) {
        funcCallMessagePopup(messageId);
        return;
    }
    funcShowMessagePanel(headline, (std::string(text) + "\n" + reason).c_str());
}

void funcStatusMsg(const char* text) {
    // The status viewer calls under its own lock, on whichever thread begins or ends an action:
    // take a copy and leave the panel and the message log to the user-interface thread.
    std::string copy = text != nullptr ? text : "";
    auto show = [copy] {
        // Posted: the pass that asked may have ended meanwhile.
        const ProgramSession* pass = ProgramSession::current();
        if (pass != nullptr && pass->panelMain != 0)
            uiSetCtrlVal(pass->panelMain, PANEL_MAIN_STATUS_LINE, copy.c_str());
        if (!copy.empty()) stsPrintMessage(copy.c_str());
    };
    uiPostToGui(show);
}

void funcSetSFCoupleString() {
    std::string text;
    for (int couple = 0; couple < kProtectedAreaCount / 2; ++couple) {
        if (session().ProtectedAreaStruct[2 * couple].visible == 0) continue;
        text += std::to_string(couple + 1) + ", ";
    }
    if (text.size() > 2) text.resize(text.size() - 2);
    if (session().panelMain != 0)
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_COUPLES, text.c_str());
}

void funcSetActiveProtectedArea() {
    for (int i = 0; i < kProtectedAreaCount; ++i) {
        if (session().ProtectedAreaStruct[i].visible != 1) continue;
        session().ActualProtectedAreaStruct = &session().ProtectedAreaStruct[i];
        session().index_actual_protected_area = i;
        funcSetRingItem();
        return;
    }
    session().ActualProtectedAreaStruct = &session().ProtectedAreaStruct[0];
    session().index_actual_protected_area = 0;
}

void funcHideMenueItemsVQ4() {}

void funcFormatFilePath(char* path) {
    if (path == nullptr) return;
    char* last = std::strrchr(path, '/');
    char* back = std::strrchr(path, '\\');
    if (back != nullptr && (last == nullptr || back > last)) last = back;
    if (last != nullptr) last[1] = 0;
}

void funcSetActiveSFString() {
    unsigned short a = 0;
    unsigned short b = 0;
    if (hmiLibrary().selectedSF(&a, &b) >= 0) {
        char text[32] = "";
        if (a != 0) std::snprintf(text, sizeof text, "%d", a);
        if (b != 0)
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), ", %d", b);
        if (session().panelMain != 0) uiSetCtrlVal(session().panelMain, PANEL_MAIN_ACTIVE_SF, text);
    } else {
        a = b = 0;
    }
    if (session().handleMeasure == 0 || hmiActivePanel() != session().handleMeasure) return;
    const int k = a != 0 ? a - 1 : 0;
    // A selection beyond the seven couples shows its number but selects no display record.
    if (k >= kCouples) return;
    if (k == session().vq4_old_active_sf_pair && session().start_or_panel_change == 1) return;
    session().start_or_panel_change = 1;
    for (int c = 0; c < kCouples; ++c) {
        ProtectedAreaRecord& psf = session().ProtectedAreaStruct[2 * c];
        ProtectedAreaRecord& osf = session().ProtectedAreaStruct[2 * c + 1];
        if (c == k) {
            psf.visible = osf.visible = 1;
            funcShowProtectedArea(2 * c);
            funcShowProtectedArea(2 * c + 1);
        } else {
            psf.visible = osf.visible = 0;
            funcHideGivenContour(2 * c);
            funcHideGivenContour(2 * c + 1);
        }
    }
    session().index_actual_protected_area = 2 * k;
    session().vq4_old_active_sf_pair = k;
    funcSetAndShowActualAreaCouple(2 * k);
}

void funcSelectSF() {
    HmiLibrary& lib = hmiLibrary();
    unsigned char couples[kCouples];
    for (int c = 0; c < kCouples; ++c)
        couples[c] = session().ProtectedAreaStruct[2 * c].visible != 0;
    const int answer = lib.sfSelectDialog(couples, kCouples);
    if (answer < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_SF_SELECT_DIALOG");
        return;
    }
    if (answer != 1) return;
    const int available = lib.nrOfCouples();
    for (int c = 0; c < kCouples; ++c) {
        const std::uint8_t shown = c < available && couples[c] != 0 ? 1 : 0;
        session().ProtectedAreaStruct[2 * c].visible =
            session().ProtectedAreaStruct[2 * c + 1].visible = shown;
    }
    // On the measure sheet the active couple stays in view.
    if (session().ActualProtectedAreaStruct != nullptr &&
        session().ActualProtectedAreaStruct->visible == 0 && session().handleMeasure != 0 &&
        hmiActivePanel() == session().handleMeasure) {
        session().ProtectedAreaStruct[session().index_actual_protected_area].visible = 1;
        session().ProtectedAreaStruct[session().index_actual_protected_area ^ 1].visible = 1;
    }
    funcDrawAllProtectedAreas();
    funcSetSFCoupleString();
    session().vq4_old_active_sf_pair = session().index_actual_protected_area / 2;
}

void funcDrawAllProtectedAreas() {
    for (int c = 0; c < kCouples; ++c) {
        showOrHide(2 * c + 1);
        showOrHide(2 * c);
    }
    // Drawn last, the active couple lies on top of the others.
    const int active = session().index_actual_protected_area / 2;
    if (active < 0 || active >= kCouples) return;
    showOrHide(2 * active + 1);
    showOrHide(2 * active);
}

void hmiMinSFArcAngles(bool rotated, int* begin, int* span) {
    double start = conStartAngle() * 10.0;
    if (rotated) start += 1800.0;
    if (begin != nullptr) *begin = static_cast<int>(start);
    if (span != nullptr) *span = static_cast<int>((conStopAngle() - conStartAngle()) * 10.0);
}

void funcDrawMiniumSFArea() {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    int begin = 0;
    int span = 0;
    hmiMinSFArcAngles(graph->isAxisReversed(vq4::plot::Axis::Y), &begin, &span);
    if (session().min_sf_arc_plot != 0) graph->deletePlot(session().min_sf_arc_plot);
    const double r = session().diag_min_sf_distance / 1000.0;
    session().min_sf_arc_plot = graph->addArc(QPointF(r, r), QPointF(-r, -r), begin / 10.0,
                                              span / 10.0, 0xC0C0C0, 0xC0C0C0);
}

int funcVqDgnCompareVQID() {
    initProgressDialogDLL("CHECK_IF_VQ_CHANGED");
    setProgressStatus(50);
    const int result = uiRunLongCall([] { return hmiLibrary().compareVQID(); });
    doneProgressDialogDLL();
    return result;
}

int ShowShortManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFSHORT, "PDF_SHORT");
    return 0;
}

int ShowSoftwareManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFSOFT, "PDF_SOFTWARE");
    return 0;
}

int ShowHardwareManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFHARD, "PDF_HARDWARE");
    return 0;
}

int ShowErrorManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFERR, "PDF_ERRORCODE");
    return 0;
}

int MessageDisplayCallback(int, int, int event, void*, int, int) {
    // The status processing opens or closes the window on its next tick.
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_MSG))
        session().display_msg_request = session().display_msg_request == 0 ? 1 : 0;
    return 0;
}

int ErrorHandlerListCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) errShowErrorHandlerDialog();
    return 0;
}
