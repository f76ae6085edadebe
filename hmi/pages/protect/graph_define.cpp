/*
 * Turns mouse events on the main graph into the steps of the define mode that is running.
 * GraphCallback reads the mode and passes it to the press, move, release or right-click step,
 * which picks its branch by figure, polygon, segment, slide or zoom. Flags and points kept in the
 * controller between events (figure_started, the press position, segment_started,
 * last_polygon_point) tell a later event what an earlier one began. Steps that would store a field
 * first go through mayStoreDefinition, and a finished or failed definition goes back to
 * DEFINE_MODE_NONE. The end of a teach-in is handled here too.
 */
#include <cstdint>

#include "app/authority.h"
#include "app/graph_view.h"
#include "app/hmi_message.h"
#include "app/load_toolbar.h"
#include "app/program_session.h"
#include "library/library.h"
#include "pages/protect/protect_controller.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

// These three modes collect corners in the same way and differ only in what completePolygon does
// with them.
bool polygonMode(int mode) {
    return mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
           mode == DEFINE_MODE_CHANGE_POLYGON_MULTI;
}

// Without a main graph this does nothing. Cursor 1 is the same one whose position the press and
// move steps read.
void setCrossHair(const FrameServices& frame, vq4::plot::CrossHair style) {
    if (vq4::plot::PlotWidget* graph = frame.mainGraph()) graph->setCursorCrossHair(1, style);
}

}  // namespace

// The steps of one segment kind on the graph.
struct ProtectController::SegmentSteps {
    int flag;  // index into segment_started
    // start runs on moves before the first release and at that release; follow runs at both
    // releases and on the moves between them; fix and apply run once, at the second release.
    void (ProtectController::*start)();
    int (ProtectController::*follow)();
    void (ProtectController::*fix)();
    int (ProtectController::*apply)();
    const char* message;
};

// The result doubles as the test for a segment mode: nullptr sends the caller on to its slide and
// zoom branches. The tables are static, so the pointer stays valid after the return.
const ProtectController::SegmentSteps* ProtectController::segmentSteps(int mode) {
    static const SegmentSteps kFadeOut{0,
                                       &ProtectController::funcDefineFadeOutStart,
                                       &ProtectController::funcChangeFadeOutStop,
                                       &ProtectController::funcDefineFadeOutStop,
                                       &ProtectController::funcFadeOutSegment,
                                       "MSG_ERROR_FADE_OUT_SEGMENT"};
    static const SegmentSteps kRefcont{1,
                                       &ProtectController::funcDefineRefcontStart,
                                       &ProtectController::funcChangeRefcontStop,
                                       &ProtectController::funcDefineRefcontStop,
                                       &ProtectController::funcRefcontSegment,
                                       "MSG_ERROR_REFCONT_SEGMENT"};
    static const SegmentSteps kNoRefcont{2,
                                         &ProtectController::funcDefineNoRefcontStart,
                                         &ProtectController::funcChangeNoRefcontStop,
                                         &ProtectController::funcDefineNoRefcontStop,
                                         &ProtectController::funcNoRefcontSegment,
                                         "MSG_ERROR_NOREFCONT_SEGMENT"};
    switch (mode) {
        case DEFINE_MODE_FADE_OUT:
            return &kFadeOut;
        case DEFINE_MODE_REFCONT:
            return &kRefcont;
        case DEFINE_MODE_NOREFCONT:
            return &kNoRefcont;
        default:
            return nullptr;
    }
}

// The last branch is the multi change, so the mode must already have passed polygonMode; any other
// mode would be edited as one.
void ProtectController::completePolygon(int mode) {
    if (mode == DEFINE_MODE_POLYGON)
        funcDrawPolygonContour();
    else if (mode == DEFINE_MODE_CHANGE_POLYGON)
        funcEditAreaChangedPolygon();
    else
        funcEditAreaChangedPolygonMulti();
}

void ProtectController::endDefinition() {
    funcSetToDefineMode(DEFINE_MODE_NONE);
}

void ProtectController::failPolygon() {
    funcCallMessagePopup("MSG_ERROR_DEFINE_POLYGON_CONTOUR");
    funcResetLastPolygonPoint();
    funcDeletePlots();
    endDefinition();
}

// Clearing the flag makes the next definition of this kind begin with its first end again. Without
// it the next release would be taken as the second one.
void ProtectController::failSegment(const SegmentSteps& steps) {
    funcCallMessagePopup(steps.message);
    funcDeletePlots();
    endDefinition();
    segment_started[steps.flag] = 0;
}

// A drawn field reaches the configuration only while the right to change fields holds: the
// level may have fallen since the definition started. Without it the definition ends as
// escape ends it, nothing is stored, and the operator hears the refusal.
bool ProtectController::mayStoreDefinition() {
    if (lib_.authority.checkAction("CHANGE_PSF") == 1) return true;
    funcEscapeDefineMode();
    uiBeep();
    return false;
}

void ProtectController::graphReleased(int mode) {
    // The answer is dropped on purpose: graphPressed takes the same request to decide whether a
    // press begins a slide.
    readOuts->takeSlideRequest();
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        bool refused = false;
        // graphMoved sets the flag, so it is 0 here after a plain click. A rectangle that was only
        // clicked draws nothing and its definition ends.
        if (figure_started != 0) {
            if (!mayStoreDefinition()) return;
            if (mode == DEFINE_MODE_CIRCLE)
                refused = !funcDrawCircleContour();
            else
                funcDrawRectangleContour();
        } else if (mode == DEFINE_MODE_CIRCLE) {
            // A click: the circle is dragged open, and the operator is told so.
            funcRefuseUndraggedCircle();
            refused = true;
        }
        // Cleared before the refusal is handled, so a circle whose mode goes on needs a new drag
        // before a release draws it.
        figure_started = 0;
        if (refused) {
            // The hint asks for a drag on the graph: the circle definition waits for it.
            setCrossHair(frame_, vq4::plot::CrossHair::None);
            return;
        }
        endDefinition();
    } else if (polygonMode(mode)) {
        // Any corner may complete the polygon (at the stop angle or the last free place).
        if (!mayStoreDefinition()) return;
        // A negative result drops the polygon and 1 completes it. With any other result, such as
        // 0, the mode goes on and the next release can add a corner.
        const int r = funcDefinePolygonContour(&last_polygon_point);
        if (r < 0) {
            failPolygon();
        } else if (r == 1) {
            completePolygon(mode);
            funcResetLastPolygonPoint();
            endDefinition();
        }
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        // A reference into the array, so the value set here is still there at the next release and
        // for graphMoved.
        std::uint8_t& started = segment_started[steps->flag];
        // A segment takes two releases. The first finds 0, sets the start and leaves 1; the second
        // finds 1, fixes and applies the segment and leaves 0.
        if (started == 0) {
            setCrossHair(frame_, vq4::plot::CrossHair::ShortCross);
            funcResetContourDefines();
            if ((this->*steps->follow)() < 0) return failSegment(*steps);
            (this->*steps->start)();
            started = 1;
        } else {
            // The right is asked at the second release only, because the first one just marks an
            // end and applies nothing.
            if (!mayStoreDefinition()) return;
            if ((this->*steps->follow)() < 0) return failSegment(*steps);
            (this->*steps->fix)();
            (this->*steps->apply)();
            endDefinition();
            started = 0;
        }
    } else if (mode == DEFINE_MODE_SLIDE) {
        // A slide lasts for one drag: its release already takes the mode back to none, and the
        // next slide needs a new request.
        funcSlideProcess();
        endDefinition();
    } else {
        funcZoomProcessed();
        setCrossHair(frame_, vq4::plot::CrossHair::None);
    }
}

void ProtectController::graphMoved(int mode) {
    if (mode == DEFINE_MODE_CIRCLE) {
        funcChangeValueCircle();
        // The cursor's jump to the press is reported as a move too: only a move away from the
        // press drags the circle open.
        if (const vq4::plot::PlotWidget* graph = frame_.mainGraph()) {
            // A missing cursor position becomes the origin here and at the press, so two missing
            // positions compare equal and do not count as a drag.
            const QPointF at = graph->cursorPosition(1).value_or(QPointF());
            if (at != QPointF(define_press_x, define_press_y)) figure_started = 1;
        }
    } else if (mode == DEFINE_MODE_RECTANGLE) {
        if (funcChangeValueRectangle() < 0) {
            funcCallMessagePopup("MSG_ERROR_DEFINE_RECTANGLE_CONTOUR");
            figure_started = 0;
            endDefinition();
        } else {
            figure_started = 1;
        }
    } else if (polygonMode(mode)) {
        // A failure while the cursor merely moves ends the whole definition, not just the current
        // corner.
        if (funcChangeValuePolygon(last_polygon_point) < 0) failPolygon();
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        // Until the first release the start goes with the cursor; after it the start stays put and
        // the other end follows.
        if (segment_started[steps->flag] == 0)
            (this->*steps->start)();
        else if ((this->*steps->follow)() < 0)
            failSegment(*steps);
    } else if (mode == DEFINE_MODE_SLIDE) {
        funcSlideDefine();
    } else {
        funcZoomDefine();
    }
}

// Polygon and segment modes have no branch here, since their points are taken at the release.
void ProtectController::graphPressed(int mode) {
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        funcResetContourDefines();
        setCrossHair(frame_, vq4::plot::CrossHair::ShortCross);
        // The cursor stands where the button went down.
        if (const vq4::plot::PlotWidget* graph = frame_.mainGraph()) {
            const QPointF at = graph->cursorPosition(1).value_or(QPointF());
            define_press_x = at.x();
            define_press_y = at.y();
        }
    } else if (mode == DEFINE_MODE_SLIDE || mode == DEFINE_MODE_NONE) {
        funcResetZoomDefine();
        funcResetSlideDefine();
        // The mode changes to slide only when a request is waiting. Otherwise it stays as it is,
        // and with no definition running the drag goes to the zoom.
        if (readOuts->takeSlideRequest()) funcSetToDefineMode(DEFINE_MODE_SLIDE);
    }
}

void ProtectController::graphRightClick(int mode) {
    if (!polygonMode(mode)) return;
    // Two corners enclose no area, so with a count of 2 the operator is warned and the polygon
    // stays open; with 3 it is completed.
    if (pa_counter <= 2) {
        funcCallMessagePopup("MSG_WNG_DEFINE_LESS_POINTS");
        return;
    }
    if (!mayStoreDefinition()) return;
    completePolygon(mode);
    funcResetLastPolygonPoint();
    endDefinition();
}

int ProtectController::GraphCallbackOf(int panel, int control, int event, void* callbackData,
                                       int eventData1, int eventData2) {
    return cmdOnPage<&ProtectController::GraphCallback, ProtectPage>(
        panel, control, event, callbackData, eventData1, eventData2);
}

int ProtectController::GraphCallback(int, int, int event, void*, int, int) {
    // The mode is read before the step runs, so the step works with the mode the event arrived in
    // even when it ends the definition itself.
    const int mode = funcGetDefineMode();
    if (pa_counter == 0) funcResetLastPolygonPoint();
    switch (event) {
        case UI_EVENT_COMMIT:  // cursor released
            graphReleased(mode);
            break;
        case UI_EVENT_VAL_CHANGED:  // cursor moved
            graphMoved(mode);
            break;
        case UI_EVENT_LEFT_CLICK:
            graphPressed(mode);
            break;
        case UI_EVENT_RIGHT_CLICK:
            graphRightClick(mode);
            break;
        default:
            break;
    }
    return 0;
}

// Menu and tabs are given back first, so they are usable again on every way out, failure and
// refusal included. TeachDefPaCallback took them away when the teach-in began.
void ProtectController::funcStopTeachIn() {
    funcSetMenu(-1);
    enableTabPanel(-1);
    if (lib_.link.teachInStop() < 0) {
        funcCallMessagePopup("MSG_ERROR_WHILE_TEACH_IN");
        return;
    }
    // The level may have fallen while the scanner taught: the right of the command is asked
    // again, and without it the field is taken from the configuration again.
    if (lib_.authority.checkAction("TEACH-IN") != 1) {
        uiBeep();
        funcShowProtectedArea(index_actual_protected_area);
        return;
    }
    funcStoreDefinedProtectedArea(index_actual_protected_area);
}
