// Definition and editing of protective fields on the main graph; field plots and reference
// contour.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/authority.h"
#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/graph_view.h"
#include "app/hmi_message.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "library/library.h"
#include "pages/protect/protect_controller.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

constexpr int kReferenceFlag = CON_POINT_REFCONT;

constexpr int kReferenceColour = 0x0000FF;

// One field as the library gives it: the records and their cartesian form. The 530th record
// is never filled by the library; zeroed, it is harmless.
struct FieldPoints {
    // Index i means the same point in all four arrays. funcMemorizeRefcontFlags relies on this
    // when it finds a stretch in flags and takes its ends from records.
    std::array<ConPointRecord, kFieldRecords> records{};
    std::array<double, kFieldRecords> x{};
    std::array<double, kFieldRecords> y{};
    std::array<std::uint8_t, kFieldRecords> flags{};
};

// Reads the records of a contour and converts them. A negative code of either library call is
// passed on and every other result becomes 0, so callers need only test for a value below 0.
int readField(const ProtectLibrary& lib, int contourHandle, double startAngle, double stopAngle,
              FieldPoints& field) {
    const auto handle = static_cast<std::uint32_t>(contourHandle);
    int r = lib.contour.readAreaValues(handle, field.records.data(), kFieldRecords);
    if (r < 0) return r;
    r = lib.contour.convertArrayToXY(field.records.data(), field.x.data(), field.y.data(),
                                     field.flags.data(), kFieldRecords, startAngle, stopAngle);
    return r < 0 ? r : 0;
}

// Calls visit(first, count) for every unbroken run of points flagged exactly 64 among the 529.
template <class Visit>
void forEachStretch(const std::array<std::uint8_t, kFieldRecords>& flags, Visit visit) {
    // With the flag set at points 10, 11 and 12 the inner loop stops at 13 and visit gets (10, 3),
    // so count is at least 1. The final step skips point 13, which has just been seen to be
    // unflagged.
    int i = 0;
    while (i < kFieldPoints) {
        if (flags[i] == kReferenceFlag) {
            const int first = i;
            int count = 0;
            while (i < kFieldPoints && flags[i] == kReferenceFlag) {
                ++count;
                ++i;
            }
            visit(first, count);
        }
        ++i;  // the point that ended the stretch is no start of another
    }
}

// Takes the handle by reference and sets it to 0, the value for no plot. A second call then does
// nothing, and the variable is free for the next plot. Overwriting a handle without this call
// would leave its plot on the graph.
void deletePlot(const FrameServices& frame, int& handle) {
    if (handle == 0) return;
    if (vq4::plot::PlotWidget* graph = frame.mainGraph()) graph->deletePlot(handle);
    handle = 0;
}

// ---- define modes -------------------------------------------------------------------------

using vq4::plot::CrossHair;

using vq4::plot::PlotWidget;

// The status model's smallest field distance until a scanner tells its own.
constexpr int kDefaultMinField = 200;

constexpr int kCursorBlue = 0x0000FF;

constexpr int kRubberPsf = 0xFF3333;

constexpr int kRubberOsf = 0x33FF33;

// funcSetToDefineMode turns every value not listed here into DEFINE_MODE_NONE, so a new mode must
// be added to this list before it can be entered.
bool isMode(int mode) {
    switch (mode) {
        case DEFINE_MODE_NONE:
        case DEFINE_MODE_CIRCLE:
        case DEFINE_MODE_RECTANGLE:
        case DEFINE_MODE_POLYGON:
        case DEFINE_MODE_FADE_OUT:
        case DEFINE_MODE_SLIDE:
        case DEFINE_MODE_CHANGE_POLYGON:
        case DEFINE_MODE_REFCONT:
        case DEFINE_MODE_NOREFCONT:
        case DEFINE_MODE_CHANGE_POLYGON_MULTI:
            return true;
        default:
            return false;
    }
}

// The smallest distance any field may have, millimetres: no distance of a field lies below it.
double minDistance(const FrameServices& frame, const ProtectLibrary& lib) {
    // The sources are tried in order: the library's answer if the call is set and gives more than
    // 0, then the frame's value, then the default of 200. The result is in millimetres, so callers
    // that compare it with graph coordinates divide by 1000.
    const auto& ask = lib.link.minSFDistance;
    if (const int library = ask ? ask() : -1; library > 0) return library;
    if (frame.minFieldDistance() > 0) return frame.minFieldDistance();
    return kDefaultMinField;
}

void setCrossHair(const FrameServices& frame, CrossHair style) {
    if (PlotWidget* graph = frame.mainGraph()) graph->setCursorCrossHair(1, style);
}

void moveCursor(const FrameServices& frame, QPointF p) {
    if (PlotWidget* graph = frame.mainGraph()) graph->setCursorPosition(1, p);
}

// Goes from graph metres to an angle and a radius in millimetres.
int toRecord(const ProtectLibrary& lib, QPointF p, ConPointRecord& record) {
    return lib.contour.convertToAngleRadius(p.x(), p.y(), &record);
}

// The point is written only when the conversion succeeds. Callers can therefore pass the very
// point they are correcting and still have the old one after a failure.
int toPoint(const ProtectLibrary& lib, const ConPointRecord& record, QPointF& p) {
    double x = 0.0;
    double y = 0.0;
    std::uint8_t flags = 0;
    const int r = lib.contour.convertToXY(record, &x, &y, &flags);
    if (r >= 0) p = QPointF(x, y);
    return r;
}

void setPanelCursor(const FrameServices& frame, int cursor) {
    uiSetPanelAttribute(frame.mainPanel(), UI_ATTR_MOUSE_CURSOR, cursor);
}

vq4::plot::PlotStyle lineStyle(int colour) {
    vq4::plot::PlotStyle style;
    style.color = static_cast<vq4::plot::Rgb>(colour);
    style.lineStyle = vq4::plot::LineStyle::Solid;
    return style;
}

// enterDefinition begins the action and enterNone ends it, so a definition has to be left through
// DEFINE_MODE_NONE for the status action to end.
void beginAction(const ProtectLibrary& lib, const char* key) {
    lib.dialogs.beginStatusAction(key);
}

void endAction(const ProtectLibrary& lib) {
    lib.dialogs.endStatusAction();
}

// The default covers both polygon changes, which share one text.
const char* actionKey(int mode) {
    switch (mode) {
        case DEFINE_MODE_CIRCLE:
            return "DEFINE_CIRCLE_AREA";
        case DEFINE_MODE_RECTANGLE:
            return "DEFINE_RECTANGLE_AREA";
        case DEFINE_MODE_POLYGON:
            return "DEFINE_POLYGON_AREA";
        case DEFINE_MODE_FADE_OUT:
            return "DEFINE_FADE_OUT_SEGMENT";
        case DEFINE_MODE_REFCONT:
            return "DEFINE_REFCONT_SEGMENT";
        case DEFINE_MODE_NOREFCONT:
            return "DEFINE_NOREFCONT_SEGMENT";
        default:
            return "DEFINE_CHANGE_AREA";
    }
}

// The hint line of the polygon definition without a moved corner.
const char* polygonHint(const ProtectLibrary& lib) {
    // A setting that cannot be read counts as not rotated.
    int rotated = 0;
    const bool read = lib.settings.readInt("graphrotate", &rotated) >= 0;
    return read && rotated != 0 ? "PANEL_MAIN_HINT_POLY_ROTA" : "PANEL_MAIN_HINT_POLY_NORM";
}

// ---- circle, rectangle and polygon -----------------------------------------------------------

// The front half of the ellipse: it lies below the scanner on the screen while the graph is
// shown rotated.
double arcBegin(const PlotWidget& graph) {
    return graph.isAxisReversed(vq4::plot::Axis::Y) ? 180.0 : 0.0;
}

// Why a rule moved the corner the cursor points at; none when it stays where it is.
enum class CornerRule { None, AroundTheScanner, StopAngle, LargestDistance };

// The hint line says where the corner goes and why, or is the plain polygon hint again.
void showCornerRule(const ProtectLibrary& lib, CornerRule rule, QPointF corner) {
    // CornerRule::None returns from within the switch, so reason is set for each of the other
    // rules by the time it is looked up.
    const char* reason = nullptr;
    switch (rule) {
        case CornerRule::None:
            funcInitLanguageHintText(polygonHint(lib));
            return;
        case CornerRule::AroundTheScanner:
            reason = "PANEL_MAIN_HINT_CORNER_AROUND";
            break;
        case CornerRule::StopAngle:
            reason = "PANEL_MAIN_HINT_CORNER_STOP";
            break;
        case CornerRule::LargestDistance:
            reason = "PANEL_MAIN_HINT_CORNER_DISTANCE";
            break;
    }
    // Each look-up's text is taken before the next one reuses the library's buffer.
    const char* moved = lib.texts.textFromID("MAIN_PANEL", "PANEL_MAIN_HINT_CORNER_MOVED");
    std::string text = moved != nullptr ? moved : "PANEL_MAIN_HINT_CORNER_MOVED";
    const char* why = lib.texts.textFromID("MAIN_PANEL", reason);
    const std::string because = why != nullptr ? why : reason;
    const std::string where = hmiShownPoint(corner.x(), corner.y(), 3) + " m";
    // Only the first %1 is replaced by the corner's position. A text without the mark is shown as
    // it is, followed by the reason.
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, where);
    text += " ";
    text += because;
    funcSetHintText(text.c_str());
}

// ---- field calculation --------------------------------------------------------------------

// A semi-axis, half width or depth: the start point's value unless it is negative.
double positive(double start, double stop) {
    // circleFromCursor and setRectangle store the corner as non-negative start values and the
    // mirrored or zero ones as stop. A start of 1.2 with a stop of -1.2 gives 1.2; a start of -1.2
    // with a stop of 1.2 gives 1.2 as well. Zero counts as a valid start.
    return start >= 0.0 ? start : stop;
}

// ---- segments -------------------------------------------------------------------------------

}  // namespace

// Holds what differs between the three segment modes, so that segmentStart, segmentFollow and
// segmentApply serve all of them. guide is a pointer to a member of the controller and is resolved
// with this; apply points to a member of the contour module and is resolved with lib_.contour.
struct ProtectController::SegmentKind {
    int ProtectController::*guide;  // the pass's handle of the guide plot
    int colour;
    const char* message;
    // the contour module's marking of the segment
    std::function<int(std::uint32_t handle, double startAngle, double stopAngle)>
        library::Contour::*apply;
};

// The three kinds are built once and returned by reference, so callers may keep the reference. Any
// mode other than the two reference-contour ones gets the fade-out kind.
const ProtectController::SegmentKind& ProtectController::segmentKind(int mode) {
    static const SegmentKind kFadeOut{&ProtectController::fade_out_guide_handle, 0xC0C0C0,
                                      "MSG_ERROR_FADE_OUT_SEGMENT",
                                      &library::Contour::fadeOutSegment};
    static const SegmentKind kRefcont{&ProtectController::refcont_guide_handle, 0x0000FF,
                                      "MSG_ERROR_REFCONT_SEGMENT",
                                      &library::Contour::refcontSegment};
    static const SegmentKind kNoRefcont{&ProtectController::norefcont_guide_handle, 0xBBBBFF,
                                        "MSG_ERROR_NOREFCONT_SEGMENT",
                                        &library::Contour::noRefcontSegment};
    return mode == DEFINE_MODE_REFCONT     ? kRefcont
           : mode == DEFINE_MODE_NOREFCONT ? kNoRefcont
                                           : kFadeOut;
}

// Stores the snapped start point in metres for segmentFollow and segmentApply and empties the stop
// read-outs. The guide begins as a line from the scanner at (0, 0) to the point; segmentFollow
// later replaces it with a filled triangle. The old guide is deleted first because its handle is
// about to be overwritten.
void ProtectController::segmentStart(const SegmentKind& kind) {
    const QPointF p = readCursor(true);
    define_start_x = p.x();
    define_start_y = p.y();
    showStart(p);
    readOuts->setStopValues(0.0, 0.0, 1, 1);
    deletePlot(frame_, this->*kind.guide);
    if (PlotWidget* graph = frame_.mainGraph())
        this->*kind.guide =
            graph->addLine(QPointF(0.0, 0.0), p, static_cast<vq4::plot::Rgb>(kind.colour));
}

// A finished shape whose field could not be made or stored: the graph shows the configuration.
void ProtectController::reportCalculation(int rc) {
    // The codes are those of funcCalculatePa: -1 to -3 mean that the contour could not be made, -4
    // that it could not be stored. The shape drawn in advance is then removed and the configured
    // fields are drawn again.
    funcCallMessagePopup(rc > -4 ? "MSG_ERROR_CALC_CONTOUR" : "MSG_ERROR_SAVE_CONTOUR");
    funcDeletePlots();
    funcLoadAndDisplaySFArea();
}

// The operator's polygon points as point records within the field's angles; -3 when fewer than
// two points are given or they cannot be converted.
int ProtectController::polygonRecords(const ProtectedAreaRecord& a,
                                      std::array<ConPointRecord, kFieldRecords>& records,
                                      std::uint32_t& count) {
    // pa_counter includes entry 0, the origin. A count of 3 is therefore the least that holds two
    // given points, and a count of 5 passes entries 1 to 4 as four records. The upper bound keeps
    // the reading inside the polygon arrays.
    if (pa_counter < 3 || pa_counter > kPolygonEntries) return -3;
    count = static_cast<std::uint32_t>(pa_counter - 1);
    if (lib_.contour.convertArrayToAngleRadius(pa_x_array + 1, pa_y_array + 1, records.data(),
                                               count, a.startAngle, a.stopAngle) < 0)
        return -3;
    return 0;
}

// Loads the configured contour into the field's area and draws it, which also discards any unsaved
// change in that area. The result is 0 for an index out of range, the library's code when it is
// not 1, and otherwise that of drawField.
int ProtectController::funcShowProtectedArea(int index) {
    if (index < 0 || index >= kProtectedAreaCount) return 0;
    const ProtectedAreaRecord& r = ProtectedAreaStruct[index];
    const auto area = static_cast<std::uint32_t>(r.area);
    const int read = lib_.configuration.getContour(index, area);
    if (read != 1) return read;
    const int active = activeFieldIndex();
    // Fields come in couples of an even and the following odd index, and ^ 1 gives the partner: 4
    // ^ 1 is 5 and 5 ^ 1 is 4. A negative active index matches no field, since -1 ^ 1 is -2.
    const bool activeCouple = index == active || index == (active ^ 1);
    const int colour = activeCouple ? r.color : r.inactiveColor;
    // A drawField result of 0 becomes 1, because 0 already stands for an index out of range or a
    // contour that was not read.
    int result = drawField(index, colour);
    if (result == 0) result = 1;
    // Only even indices carry a reference contour. Drawing one removes the one drawn before, so
    // the last even field shown keeps its contour on the graph.
    if (index % 2 == 0) funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0);
    return result;
}

// Writes the field's area to the configuration, reads it back into the same area and draws it. The
// result is -1 for a bad index or a refused write, -2 when the read-back fails, -3 when drawing
// fails, and otherwise that of drawField. funcCalculatePa turns all the negative ones into -4.
int ProtectController::funcStoreDefinedProtectedArea(int index) {
    if (index < 0 || index >= kProtectedAreaCount) return -1;
    const ProtectLibrary& lib = lib_;
    const ProtectedAreaRecord& r = ProtectedAreaStruct[index];
    const auto area = static_cast<std::uint32_t>(r.area);
    const std::string name = lib.configuration.sfName(index);
    // The library answers 1 for written and read; 0 means refused, as the negative codes do.
    if (lib.configuration.setContour(name.c_str(), index, area) <= 0) return -1;
    // What is drawn is what the configuration now holds.
    if (lib.configuration.getContour(index, area) <= 0) return -2;
    const int result = drawField(index, r.color);
    if (result < 0) return -3;
    if (index % 2 == 0) funcDrawRefcontContour(r.area, r.startAngle, r.stopAngle, 0);
    return result;
}

void ProtectController::funcLoadAndDisplaySFArea() {
    const ProtectLibrary& lib = lib_;
    // The library's request stays raised until valid data have been drawn.
    if (lib.configuration.cfgDataValid() == 0) return;
    // The order decides what lies on top: the partner is drawn after the other fields and the
    // active field last. As the reference contour drawn last is the one that remains, the active
    // couple's is left on the graph.
    funcDrawMiniumSFArea();
    funcDrawAllProtectedAreas();
    const int active = activeFieldIndex();
    if (active >= 0 && active < kProtectedAreaCount) {
        funcShowProtectedArea(active ^ 1);
        funcShowProtectedArea(active);
    }
    // Comes after the drawing, so the early return above leaves the request standing for a later
    // call.
    lib.link.resetDisplaySFArea();
}

// Draws one contour as a closed line and keeps its handle in *plotHandle. The old plot goes before
// the contour is read, so a failed read leaves nothing drawn and the handle at 0. With a null
// plotHandle the plot is drawn but its handle is not kept. A missing graph is no error: the handle
// is 0 and so is the result.
int ProtectController::funcDrawGivenContour(int contourHandle, int* plotHandle, int colour,
                                            double startAngle, double stopAngle, int pointStyle) {
    if (plotHandle != nullptr) deletePlot(frame_, *plotHandle);
    FieldPoints field;
    if (const int r = readField(lib_, contourHandle, startAngle, stopAngle, field); r < 0) return r;

    // From the scanner along the contour and back to the scanner.
    std::array<double, kFieldPoints + 2> x{};
    // The arrays have two entries more than the 529 contour points. Contour point i goes to entry
    // i + 1, and the first and last entries keep their zeros, which are the scanner's position.
    // The 530th record is not copied.
    std::array<double, kFieldPoints + 2> y{};
    std::copy_n(field.x.begin(), kFieldPoints, x.begin() + 1);
    std::copy_n(field.y.begin(), kFieldPoints, y.begin() + 1);

    vq4::plot::PlotStyle style;
    style.color = static_cast<vq4::plot::Rgb>(colour);
    style.lineStyle = vq4::plot::LineStyle::Solid;
    // Only the low byte of pointStyle counts, so 256 is treated like 0. Style 0 gives the plain
    // line of a finished field; others mark the single points for editing.
    if (static_cast<std::uint8_t>(pointStyle) == 0) {
        style.lineWidth = 2;
        style.pointStyle = vq4::plot::PointStyle::None;
    } else {
        style.lineWidth = 1;
        style.pointStyle = vq4::plot::PointStyle::SolidSquare;
    }
    vq4::plot::PlotWidget* graph = frame_.mainGraph();
    const int handle = graph != nullptr ? graph->addXY(x, y, style) : 0;
    if (plotHandle != nullptr) *plotHandle = handle;
    return 0;
}

// Removes only the plot. The configuration, the library's area and the record's visible mark stay
// as they are.
void ProtectController::funcHideGivenContour(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= kProtectedAreaCount) return;
    deletePlot(frame_, ProtectedAreaStruct[areaIndex].plot);
}

// Here the contour is read before the old plots are deleted, so a failed read keeps the reference
// contour that is on the graph. After a successful read the old one goes even if the new contour
// has no flagged points.
int ProtectController::funcDrawRefcontContour(int contourHandle, double startAngle,
                                              double stopAngle, int pointStyle) {
    FieldPoints field;
    if (const int r = readField(lib_, contourHandle, startAngle, stopAngle, field); r < 0) return r;
    deleteRefcontContour();
    vq4::plot::PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr) return 0;

    const bool lineStyle = static_cast<std::uint8_t>(pointStyle) == 0;
    vq4::plot::PlotStyle style;
    style.color = kReferenceColour;
    style.lineStyle = vq4::plot::LineStyle::Solid;
    style.pointStyle =
        lineStyle ? vq4::plot::PointStyle::SolidCircle : vq4::plot::PointStyle::SolidSquare;
    style.lineWidth = lineStyle ? 2 : 1;
    // Each stretch becomes a plot of its own, and its handle is kept under the stretch's first
    // point: stretches from 10 and from 40 fill slots 10 and 40. Stretches do not overlap, so no
    // slot is written twice, and deleteRefcontContour finds them by walking the whole table.
    forEachStretch(field.flags, [&](int first, int count) {
        refcont_plot_handles[first] =
            graph->addXY(std::span<const double>(field.x.data() + first, count),
                         std::span<const double>(field.y.data() + first, count), style);
    });
    return 0;
}

// Forgets the handles without deleting the plots. Where the plots still stand on the graph,
// deleteRefcontContour must be used instead, or they can no longer be removed through this table.
void ProtectController::funcInitRefcontContour() {
    std::fill(std::begin(refcont_plot_handles), std::end(refcont_plot_handles), 0);
}

void ProtectController::deleteRefcontContour() {
    for (int& handle : refcont_plot_handles) deletePlot(frame_, handle);
}

// Remembers the reference-contour stretches of a field before its contour is rebuilt;
// funcSupplyRefcontFlags puts them back afterwards. The row is cleared only after a successful
// read, so a failed one keeps the earlier memory.
int ProtectController::funcMemorizeRefcontFlags(int contourHandle, double startAngle,
                                                double stopAngle, int areaIndex) {
    if (areaIndex < 0 || areaIndex >= 14) return -1;
    FieldPoints field;
    if (const int r = readField(lib_, contourHandle, startAngle, stopAngle, field); r < 0) return r;
    RefcontRun* row = refcont_memory[areaIndex];
    std::fill(row, row + kFieldPoints, RefcontRun{});
    forEachStretch(field.flags, [&](int first, int count) {
        // A stretch is kept at its first index with the records of both ends: first 10 and count 3
        // give records 10 and 12.
        row[first].flag = kReferenceFlag;
        row[first].first = field.records[first];
        row[first].last = field.records[first + count - 1];
    });
    return 0;
}

// Marks each remembered range again on the given contour. The memory is not used up, so the same
// runs can be supplied more than once. The result is 0 even for an index out of range or a segment
// the library does not mark.
int ProtectController::funcSupplyRefcontFlags(int contourHandle, int areaIndex) {
    if (areaIndex < 0 || areaIndex >= 14) return 0;
    // By angle, not by index: the rebuilt contour is marked over the same angular ranges.
    for (const RefcontRun& run : refcont_memory[areaIndex])
        if (run.flag == kReferenceFlag)
            lib_.contour.refcontSegment(static_cast<std::uint32_t>(contourHandle), run.first.angle,
                                        run.last.angle);
    return 0;
}

// Even indices are PSFs. In C++ -1 % 2 is -1, so an index of -1 does not count as one.
bool ProtectController::activePsf() {
    return index_actual_protected_area % 2 == 0;
}

// The largest distance of the active field's kind, millimetres.
double ProtectController::maxDistance() {
    // Decided by the record's kind, and without an active record the OSF limit applies. The value
    // is compared directly with a record's radius; circleFromCursor divides it by 1000 for graph
    // metres.
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    return a != nullptr && a->kind != 0 ? frame_.maxPsfDistance() : frame_.maxOsfDistance();
}

int ProtectController::rubberColour() {
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    return a != nullptr && a->kind != 0 ? kRubberPsf : kRubberOsf;
}

// Snapping keeps a PSF's radius within the device's range; an OSF keeps any radius.
int ProtectController::snapLimit() {
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    return a != nullptr && a->kind != 0 ? 1 : 0;
}

// Cursor 1 as the graph keeps it: read (snapped to the scanner's raster when asked), written
// back and read again.
QPointF ProtectController::readCursor(bool snap) {
    // Without a graph the result is the origin, and a graph that gives no position for the cursor
    // counts as having it at the origin. The second read returns the position as the graph took
    // it, so callers work with the point the operator sees.
    PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr) return {};
    QPointF p = graph->cursorPosition(1).value_or(QPointF());
    if (snap) {
        double x = p.x();
        double y = p.y();
        lib_.contour.nextMatchingPoint(&x, &y, snapLimit());
        p = QPointF(x, y);
    }
    graph->setCursorPosition(1, p);
    return graph->cursorPosition(1).value_or(p);
}

// Moves the point along its ray from the scanner back to the maximum distance.
int ProtectController::limitToMaximum(QPointF& p) {
    // Only the radius changes: with a maximum of 4000 mm a point at 5000 mm comes back to 4000 mm
    // at the same angle. A point that cannot be converted is left unchanged and the negative code
    // is returned.
    ConPointRecord record{};
    if (const int r = toRecord(lib_, p, record); r < 0) return r;
    if (record.radius < maxDistance()) return 0;
    record.radius = maxDistance();
    return toPoint(lib_, record, p);
}

// The size is an angle: the polygon functions add it to the last point's angle to get the next
// permitted one.
int ProtectController::segmentSize(double& size) {
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (a == nullptr) return -1;
    return lib_.contour.getSegmentSize(static_cast<std::uint32_t>(a->area), &size);
}

void ProtectController::showStart(QPointF p) {
    readOuts->setStartValues(p.x(), p.y(), 0, 0);
}

void ProtectController::showStop(QPointF p) {
    readOuts->setStopValues(p.x(), p.y(), 0, 0);
}

void ProtectController::blankReadOuts() {
    readOuts->setStartValues(0.0, 0.0, 1, 1);
    readOuts->setStopValues(0.0, 0.0, 1, 1);
}

// The polygon entries 0 .. count - 1 through every point (the polyline of a running polygon).
int ProtectController::plotPolyline(int count, int colour) {
    // The 0 returned when nothing is drawn is the value for no plot, so callers can store the
    // result as a handle without testing it.
    PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr || count <= 0) return 0;
    return graph->addXY(std::span<const double>(pa_x_array, count),
                        std::span<const double>(pa_y_array, count), lineStyle(colour));
}

// The closed polygon of entries 0 .. pa_counter - 1 in the active field's colour: it stands in
// for the field until the store draws the new contour.
void ProtectController::plotPolygonAsField() {
    // Overwrites a->plot without deleting it, so funcDeletePlots has to run first, as both callers
    // do. Entry 0 is the origin, so the closed polygon passes through the scanner.
    PlotWidget* graph = frame_.mainGraph();
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (graph == nullptr || a == nullptr || pa_counter <= 0) return;
    a->plot = graph->addPolygon(std::span<const double>(pa_x_array, pa_counter),
                                std::span<const double>(pa_y_array, pa_counter),
                                static_cast<vq4::plot::Rgb>(a->color), vq4::plot::kTransparent);
}

// The index is used for the record before funcMemorizeRefcontFlags tests it, so callers must pass
// a valid one. A failed read is not reported.
void ProtectController::memorise(int index) {
    const ProtectedAreaRecord& r = ProtectedAreaStruct[index];
    funcMemorizeRefcontFlags(r.area, r.startAngle, r.stopAngle, index);
}

// The active field as connected points and, for a PSF, its reference contour likewise.
void ProtectController::drawWithMarkers() {
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (a == nullptr) return;
    funcDrawGivenContour(a->area, &a->plot, a->color, a->startAngle, a->stopAngle, 1);
    if (activePsf()) funcDrawRefcontContour(a->area, a->startAngle, a->stopAngle, 1);
}

// Takes back what enterDefinition set: the cursor's shape, the status action, the menus and tabs,
// the undo command and the hint. It does not delete plots; funcEscapeDefineMode does that before
// it comes here.
void ProtectController::enterNone() {
    setCrossHair(frame_, CrossHair::None);
    if (PlotWidget* graph = frame_.mainGraph()) graph->setCursorColor(1, kCursorBlue);
    readOuts->resetSlideGraph();
    setPanelCursor(frame_, UI_CURSOR_DEFAULT);
    endAction(lib_);
    define_mode = DEFINE_MODE_NONE;
    funcSetMenu(-1);
    enableTabPanel(-1);
    funcActivateUndoPolygonLine(0);
    funcInitLanguageHintText("");
}

// Prepares the screen and the remembered data for one definition. Whatever rebuilds a contour
// later must find the field's reference runs already memorised, because funcCalculatePa supplies
// them from that memory and not from the area it has just changed.
void ProtectController::enterDefinition(int mode) {
    define_mode = mode;
    readOuts->resetSlideGraph();
    funcDisableWhileDefine();
    beginAction(lib_, actionKey(mode));
    const bool psf = activePsf() && ActualProtectedAreaStruct != nullptr;
    const bool polygon = mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
                         mode == DEFINE_MODE_CHANGE_POLYGON_MULTI;
    // Entry 0 stays the origin, so the operator's first point goes to entry 1. A count of 1
    // therefore means that no point has been given yet.
    if (polygon) pa_counter = 1;
    setPanelCursor(frame_, UI_CURSOR_CROSS);
    switch (mode) {
        case DEFINE_MODE_CIRCLE:
        // The polygon gets its cross-hair only with the first point, in funcDefinePolygonContour.
        case DEFINE_MODE_POLYGON:
            if (psf) memorise(index_actual_protected_area);
            break;
        case DEFINE_MODE_RECTANGLE:
            setCrossHair(frame_, CrossHair::ShortCross);
            if (psf) memorise(index_actual_protected_area);
            break;
        // Segments mark the existing contour instead of rebuilding it, so nothing is memorised.
        // The single points are shown for the operator to choose from.
        case DEFINE_MODE_FADE_OUT:
        case DEFINE_MODE_REFCONT:
        case DEFINE_MODE_NOREFCONT:
            drawWithMarkers();
            break;
        default:  // the polygon changes: below
            break;
    }
    if (mode == DEFINE_MODE_CHANGE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON_MULTI) {
        ProtectedAreaRecord* a = ActualProtectedAreaStruct;
        if (a != nullptr) {
            // The field is drawn with its points marked so that the operator can see where the new
            // corners join it.
            funcDrawGivenContour(a->area, &a->plot, a->color, a->startAngle, a->stopAngle, 1);
            if (psf) {
                if (mode == DEFINE_MODE_CHANGE_POLYGON) {
                    memorise(index_actual_protected_area);
                } else {
                    // The change will touch all fields of this kind, so each even index below the
                    // count is memorised: with 6 fields these are 0, 2 and 4. funcCalculatePa
                    // walks the same range when it supplies them.
                    const int n = std::min(lib_.link.nrOfProtectedAreas(), kProtectedAreaCount);
                    for (int i = 0; i < n; i += 2) memorise(i);
                }
                funcDrawRefcontContour(a->area, a->startAngle, a->stopAngle, 1);
            }
        }
    }
    if (polygon) funcActivateUndoPolygonLine(1);
    blankReadOuts();
    if (polygon) funcInitLanguageHintText(polygonHint(lib_));
}

// The single way in and out of the modes. An unknown mode calls this function once more with
// DEFINE_MODE_NONE, which isMode accepts, so the recursion ends there. Slide changes only the mode
// and the read-outs and leaves menus and toolbar usable.
void ProtectController::funcSetToDefineMode(int mode) {
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (mode != DEFINE_MODE_NONE && mode != DEFINE_MODE_SLIDE && a != nullptr && a->visible == 0) {
        // The couple being edited is shown first.
        const int index = index_actual_protected_area;
        a->visible = 1;
        funcShowProtectedArea(index);
        ProtectedAreaStruct[index ^ 1].visible = 1;
        funcShowProtectedArea(index ^ 1);
        funcSetSFCoupleString();
    }
    // Brings the distance limits up to date before the definition begins to hold points against
    // them.
    frame_.refreshFieldLimits();
    if (!isMode(mode)) {
        funcSetToDefineMode(DEFINE_MODE_NONE);
        return;
    }
    if (mode == DEFINE_MODE_NONE) {
        enterNone();
    } else if (mode == DEFINE_MODE_SLIDE) {
        define_mode = DEFINE_MODE_SLIDE;
        blankReadOuts();
    } else {
        enterDefinition(mode);
    }
}

int ProtectController::funcGetDefineMode() {
    return define_mode;
}

// Shows the busy cursor while menus and toolbar are disabled, then puts back the one that was set
// before. enterDefinition sets its own cross afterwards.
void ProtectController::funcDisableWhileDefine() {
    int cursor = UI_CURSOR_DEFAULT;
    uiGetPanelAttribute(frame_.mainPanel(), UI_ATTR_MOUSE_CURSOR, &cursor);
    setPanelCursor(frame_, UI_CURSOR_BUSY);
    funcDisableMenuWhileDefineArea();
    funcDisableToolbarWhileDefineArea();
    setPanelCursor(frame_, cursor);
}

// Covers the guides, the rubber band, the polyline and the active field's two plots. The partner
// field and the reference contour stay on the graph. Handles of 0 are skipped, so it can be called
// in any state.
void ProtectController::funcDeletePlots() {
    deletePlot(frame_, fade_out_guide_handle);
    deletePlot(frame_, refcont_guide_handle);
    deletePlot(frame_, norefcont_guide_handle);
    deletePlot(frame_, rubber_band_handle);
    deletePlot(frame_, polyline_handle);
    if (ProtectedAreaRecord* a = ActualProtectedAreaStruct) {
        deletePlot(frame_, a->plot);
        deletePlot(frame_, a->auxPlot);
    }
}

void ProtectController::funcResetContourDefines() {
    define_start_x = define_start_y = define_stop_x = define_stop_y = 0.0;
}

// The circle's semi-axes from the cursor (not snapped), each limited to the maximum distance.
void ProtectController::circleFromCursor(double& w, double& h) {
    // The absolute values let the operator drag into any quadrant: a cursor at (-1.5, 0.8) gives
    // the semi-axes 1.5 and 0.8. Each is limited by itself, so the corner (w, h) may lie farther
    // out than the maximum although no semi-axis does.
    const QPointF p = readCursor(false);
    w = std::fabs(p.x());
    h = std::fabs(p.y());
    const double m = maxDistance() / 1000.0;
    if (h >= m) h = m;
    if (w >= m) w = m;
    define_start_x = w;
    define_start_y = h;
    define_stop_x = -w;
    define_stop_y = -h;
    // Angle and radius are blanked because the corner of the enclosing rectangle is no point of
    // the ellipse.
    readOuts->setStartValues(w, h, 1, 0);
    readOuts->setStopValues(0.0, 0.0, 1, 1);
}

// w is half the width and h the depth. The stop corner lies on the scanner line, at y 0, as the
// rectangle reaches only forward.
void ProtectController::setRectangle(double w, double h) {
    define_start_x = w;
    define_start_y = h;
    define_stop_x = -w;
    define_stop_y = 0.0;
    readOuts->setStartValues(w, h, 0, 0);
    readOuts->setStopValues(0.0, 0.0, 1, 1);
}

// Appends a point to the polygon list without the rest of an accepted point (the point before
// the stop angle that a first point at the stop angle brings with it).
void ProtectController::appendOnly(QPointF p) {
    // A full list drops the point without a message. The polyline and the last point's record are
    // not updated here; funcDefinePolygonContour does that with the point that follows.
    if (pa_counter < 0 || pa_counter >= kPolygonEntries) return;
    pa_x_array[pa_counter] = p.x();
    pa_y_array[pa_counter] = p.y();
    ++pa_counter;
}

QPointF ProtectController::lastEntry() {
    // A count of 4 gives entry 3. The clamp makes an empty list give entry 0 instead of reading
    // before the array.
    const int i = std::clamp(pa_counter - 1, 0, kPolygonEntries - 1);
    return {pa_x_array[i], pa_y_array[i]};
}

// The preview while the circle is dragged. Semi-axes that are too small are still shown here, as
// the operator may yet drag on; funcDrawCircleContour tests them at the end.
void ProtectController::funcChangeValueCircle() {
    double w = 0.0;
    double h = 0.0;
    circleFromCursor(w, h);
    PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr) return;
    deletePlot(frame_, rubber_band_handle);
    rubber_band_handle =
        graph->addArc(QPointF(w, h), QPointF(-w, -h), arcBegin(*graph), 180.0,
                      static_cast<vq4::plot::Rgb>(rubberColour()), vq4::plot::kTransparent);
}

// A drag along an axis gives a semi-axis shorter than any field distance: every distance would
// be raised to the smallest one, leaving a wedge along the ray to the cursor. Nothing is stored;
// the operator is told the least semi-axis and to drag the circle open.
void ProtectController::refuseSmallCircle(double least) {
    // The graph is put back to the configured fields before the message is shown. If the language
    // text cannot be fetched, the plain popup with the same ID stands in for it, without the
    // distance.
    funcDeletePlots();
    funcLoadAndDisplaySFArea();
    static const char kId[] = "MSG_WNG_DEFINE_SMALL_CIRCLE";
    char headline[100] = "";
    char text[500] = "";
    if (funcGetLanguageMainPanelMessage(kId, headline, sizeof headline, text, sizeof text) < 0) {
        funcCallMessagePopup(kId);
        return;
    }
    std::string message = text;
    if (const size_t at = message.find("%1"); at != std::string::npos)
        message.replace(at, 2, hmiShownNumber(least, 3));
    funcShowMessagePanel(headline, message.c_str());
}

void ProtectController::funcRefuseUndraggedCircle() {
    refuseSmallCircle(minDistance(frame_, lib_) / 1000.0);
}

// The result is false only when the circle is refused as too small. A missing graph or field and a
// failed calculation give true; the latter has been reported by then.
bool ProtectController::funcDrawCircleContour() {
    double w = 0.0;
    double h = 0.0;
    circleFromCursor(w, h);
    PlotWidget* graph = frame_.mainGraph();
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (graph == nullptr || a == nullptr) return true;
    // The smaller semi-axis decides: with a least distance of 200 mm, semi-axes of 1.5 m and 0.1 m
    // are refused. The test comes before any plot or library area is changed.
    if (const double least = minDistance(frame_, lib_) / 1000.0; std::min(w, h) < least) {
        refuseSmallCircle(least);
        return false;
    }
    funcDeletePlots();
    const auto colour = static_cast<vq4::plot::Rgb>(a->color);
    a->plot = graph->addArc(QPointF(w, h), QPointF(-w, -h), arcBegin(*graph), 180.0, colour,
                            vq4::plot::kTransparent);
    // The arc is open along the scanner line, so this line closes it until the stored contour is
    // drawn. After success only the line has to go, since the store has drawn the field itself;
    // after a failure reportCalculation removes both.
    a->auxPlot = graph->addLine(QPointF(w, 0.0), QPointF(-w, 0.0), colour);
    const int rc = funcCalculatePa(DEFINE_MODE_CIRCLE);
    if (rc < 0)
        reportCalculation(rc);
    else
        deletePlot(frame_, a->auxPlot);
    return true;
}

// The preview while the rectangle is dragged. The raw cursor goes into the start values first and
// is replaced by the limited corner in setRectangle, so only a cursor behind the scanner line or a
// failed conversion leaves it there.
int ProtectController::funcChangeValueRectangle() {
    const QPointF p = readCursor(true);
    define_start_x = p.x();
    define_start_y = p.y();
    if (define_start_y < 0.0) return 0;  // behind the scanner line: the preview stays
    QPointF corner(std::fabs(p.x()), p.y());
    // Limits the corner, the rectangle's farthest point, along its ray, so width and depth shrink
    // in the same proportion.
    if (const int r = limitToMaximum(corner); r < 0) return r;
    setRectangle(corner.x(), corner.y());
    PlotWidget* graph = frame_.mainGraph();
    if (graph == nullptr) return 0;
    deletePlot(frame_, rubber_band_handle);
    rubber_band_handle =
        graph->addRectangle(corner, QPointF(-corner.x(), 0.0),
                            static_cast<vq4::plot::Rgb>(rubberColour()), vq4::plot::kTransparent);
    return 0;
}

void ProtectController::funcDrawRectangleContour() {
    // The cursor is read afresh, so the result does not depend on a preview having run. Unlike in
    // the preview, a cursor behind the scanner line gives a depth of 0.
    const QPointF p = readCursor(true);
    QPointF corner(std::fabs(p.x()), p.y() >= 0.0 ? p.y() : 0.0);
    if (limitToMaximum(corner) < 0) {
        funcCallMessagePopup("MSG_ERROR_CALC_CONTOUR");
        return;
    }
    setRectangle(corner.x(), corner.y());
    PlotWidget* graph = frame_.mainGraph();
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (graph == nullptr || a == nullptr) return;
    funcDeletePlots();
    a->plot = graph->addRectangle(corner, QPointF(-corner.x(), 0.0),
                                  static_cast<vq4::plot::Rgb>(a->color), vq4::plot::kTransparent);
    if (const int rc = funcCalculatePa(DEFINE_MODE_RECTANGLE); rc < 0) reportCalculation(rc);
}

// Finds where the next corner may go and leaves it in polygon_rubber_x and polygon_rubber_y.
// funcDefinePolygonContour takes the corner from there, so this has to run between two accepted
// points. lastPoint is a copy and is only compared with.
int ProtectController::funcChangeValuePolygon(ConPointRecord lastPoint) {
    QPointF c = readCursor(true);
    if (pa_counter <= 0) return 0;
    showStart(lastEntry());
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (a == nullptr) return 0;
    ConPointRecord rec{};
    if (const int r = toRecord(lib_, c, rec); r < 0) return r;
    CornerRule rule = CornerRule::None;
    // The corners must go round the scanner with strictly rising angles. With the last point at 40
    // degrees and a segment of 0.5, a cursor at 38 degrees gives a corner at 40.5 with the
    // cursor's radius, but never beyond the stop angle.
    if (rec.angle <= lastPoint.angle) {
        double size = 0.0;
        if (const int r = segmentSize(size); r < 0) return r;
        rec.angle = std::min(lastPoint.angle + size, a->stopAngle);
        if (const int r = toPoint(lib_, rec, c); r < 0) return r;
        rule = CornerRule::AroundTheScanner;
    } else if (rec.angle >= a->stopAngle) {
        // A cursor exactly on the stop angle is not moved, so it gets no reason in the hint.
        if (rec.angle > a->stopAngle) rule = CornerRule::StopAngle;
        rec.angle = a->stopAngle;
        if (const int r = toPoint(lib_, rec, c); r < 0) return r;
    }
    if (rec.radius >= maxDistance()) {
        // The hint names one reason, and one found for the angle has priority. The radius is
        // limited in either case.
        if (rec.radius > maxDistance() && rule == CornerRule::None)
            rule = CornerRule::LargestDistance;
        rec.radius = maxDistance();
        if (const int r = toPoint(lib_, rec, c); r < 0) return r;
    }
    // The rubber band ends where the corner will go; the hint line says why it is not the cursor.
    showCornerRule(lib_, rule, c);
    polygon_rubber_x = c.x();
    polygon_rubber_y = c.y();
    if (PlotWidget* graph = frame_.mainGraph()) {
        deletePlot(frame_, rubber_band_handle);
        rubber_band_handle =
            graph->addLine(lastEntry(), c, static_cast<vq4::plot::Rgb>(rubberColour()));
    }
    showStop(c);
    return 0;
}

// Accepts the rubber point as the next corner. The result is 0 when more points may follow, 1 when
// the polygon is complete or the list is full, and negative when no point was taken. *lastPoint
// must hold the last accepted point, or the start value that funcResetLastPolygonPoint gives.
int ProtectController::funcDefinePolygonContour(ConPointRecord* lastPoint) {
    if (pa_counter == 1) setCrossHair(frame_, CrossHair::ShortCross);
    deletePlot(frame_, rubber_band_handle);
    deletePlot(frame_, polyline_handle);
    QPointF c = readCursor(true);
    define_start_x = c.x();
    define_start_y = c.y();
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (lastPoint == nullptr || a == nullptr) return -1;
    // (0, 0) stands for no rubber point. It is set after each accepted corner, so a second call
    // without a cursor movement in between does not enter the same corner twice.
    if (polygon_rubber_x == 0.0 && polygon_rubber_y == 0.0) return -1;
    int result = 0;
    if (pa_counter >= kPolygonEntries) {
        funcCallMessagePopup("MSG_WNG_DEFINE_MAX_POINTS");
        showStart(lastEntry());
        return 1;
    }
    // At the stop angle the polygon is complete; a first point there brings the point one
    // segment before it, so that the field has an angular extent.
    auto reachStop = [&](ConPointRecord& rec) -> int {
        funcCallMessagePopup("MSG_WNG_REACHED_STOP_ANGLE");
        result = 1;
        if (pa_counter == 1) {
            // With a stop angle of 190 and a segment of 0.5, a first point there is entered as
            // two, at 189.5 and at 190 with the same radius. appendOnly raises pa_counter, so the
            // point at the stop angle goes into the entry after it.
            ConPointRecord before = rec;
            before.angle = a->stopAngle - a->segmentSize;
            QPointF p;
            if (const int r = toPoint(lib_, before, p); r < 0) return r;
            appendOnly(p);
        }
        rec.angle = a->stopAngle;
        return 0;
    };
    QPointF point(polygon_rubber_x, polygon_rubber_y);
    ConPointRecord rec{};
    if (const int r = toRecord(lib_, point, rec); r < 0) return r;
    // The usual case: the rubber point already lies beyond the last one, and both limits are
    // applied once more to the point that is really entered.
    if (rec.angle > lastPoint->angle) {
        if (rec.radius >= maxDistance()) {
            rec.radius = maxDistance();
            if (const int r = toPoint(lib_, rec, point); r < 0) return r;
        }
        if (rec.angle >= a->stopAngle) {
            if (const int r = reachStop(rec); r < 0) return r;
            if (const int r = toPoint(lib_, rec, point); r < 0) return r;
        }
    } else {
        // The rubber point lies not beyond the last point: the cursor's radius one segment on.
        if (const int r = toRecord(lib_, c, rec); r < 0) return r;
        if (rec.angle <= lastPoint->angle) {
            double size = 0.0;
            if (const int r = segmentSize(size); r < 0) return r;
            // The sum is not capped here, because reachStop sets the angle to the stop angle: a
            // last point at 189.8 with a segment of 0.5 gives 190.3, which becomes 190.
            rec.angle = lastPoint->angle + size;
            if (rec.angle >= a->stopAngle)
                if (const int r = reachStop(rec); r < 0) return r;
            if (const int r = toPoint(lib_, rec, c); r < 0) return r;
        }
        if (rec.radius >= maxDistance()) {
            rec.radius = maxDistance();
            if (const int r = toPoint(lib_, rec, c); r < 0) return r;
        }
        point = c;
    }
    // Tested again because reachStop may have appended a point since the first test.
    if (pa_counter >= kPolygonEntries) {
        showStart(lastEntry());
        return 1;
    }
    // The entry counts only once pa_counter is raised below. If the conversion into *lastPoint
    // fails, the function returns first and the next point overwrites the entry.
    pa_x_array[pa_counter] = point.x();
    pa_y_array[pa_counter] = point.y();
    if (const int r = toRecord(lib_, point, *lastPoint); r < 0) return r;
    polygon_rubber_x = polygon_rubber_y = 0.0;
    // pa_counter has not been raised yet, so the line needs one entry more to include the new
    // corner.
    polyline_handle = plotPolyline(pa_counter + 1, a->color);
    ++pa_counter;
    showStart(lastEntry());
    return result;
}

// The order matters: the old plots go before a->plot is overwritten, and pa_counter is cleared
// only after funcCalculatePa has read the points through it.
void ProtectController::funcDrawPolygonContour() {
    funcDeletePlots();
    plotPolygonAsField();
    if (const int rc = funcCalculatePa(DEFINE_MODE_POLYGON); rc < 0) reportCalculation(rc);
    pa_counter = 0;
}

int ProtectController::funcUndoPolygon(ConPointRecord* lastPoint) {
    // Only points given by the operator are taken back, never the origin.
    if (pa_counter <= 1 || lastPoint == nullptr) return 0;
    const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    if (a == nullptr) return 0;
    // Lowering the count is enough to drop the corner: from 4 to 3, entry 2 becomes the last one
    // and entry 3 is overwritten by the next point.
    --pa_counter;
    deletePlot(frame_, polyline_handle);
    const QPointF p = lastEntry();
    // Only the origin is left, which has no angle of its own. The last point gets the same start
    // value as in funcResetLastPolygonPoint.
    if (pa_counter == 1) {
        lastPoint->radius = 0.0;
        lastPoint->angle = a->startAngle - a->segmentSize;
    } else if (const int r = toRecord(lib_, p, *lastPoint); r < 0) {
        return r;
    }
    // The cursor goes back to the corner that is now last, so the operator goes on from there.
    moveCursor(frame_, p);
    showStart(p);
    showStop(p);
    polyline_handle = plotPolyline(pa_counter, a->color);
    return 0;
}

// Gives the remembered reference-contour runs back to a PSF's new contour.
void ProtectController::supply(int index) {
    if (index % 2 == 0) funcSupplyRefcontFlags(ProtectedAreaStruct[index].area, index);
}

// Turns the finished shape into the library's contour and stores it. The result is -1 without a
// valid field or when the area cannot be reset, -2 when the library rejects the shape, -3 for
// unusable polygon points, -4 when storing fails, and otherwise that of the store.
// reportCalculation depends on -4 being the only store code.
int ProtectController::funcCalculatePa(int mode) {
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    const int index = index_actual_protected_area;
    if (a == nullptr || index < 0 || index >= kProtectedAreaCount) return -1;
    const auto handle = static_cast<std::uint32_t>(a->area);
    std::array<ConPointRecord, kFieldRecords> records{};
    std::uint32_t count = 0;
    std::vector<int> changed;
    switch (mode) {
        case DEFINE_MODE_CIRCLE:
            if (lib_.contour.resetArea(handle) < 0) return -1;
            // The semi-axis along x comes first, then the one along y. The reference runs are
            // supplied after the contour has been made, so that they mark the new one.
            if (lib_.contour.makeCircle(handle, positive(define_start_x, define_stop_x),
                                        positive(define_start_y, define_stop_y)) < 0)
                return -2;
            supply(index);
            break;
        case DEFINE_MODE_RECTANGLE:
            if (lib_.contour.resetArea(handle) < 0) return -1;
            // Here the depth comes first and half the width second, the other way round than for
            // the circle.
            if (lib_.contour.makeRectangle(handle, positive(define_start_y, define_stop_y),
                                           positive(define_start_x, define_stop_x)) < 0)
                return -2;
            supply(index);
            break;
        case DEFINE_MODE_POLYGON:
            // The points are converted before the area is reset, so an unusable polygon leaves the
            // contour as it was.
            if (polygonRecords(*a, records, count) < 0) return -3;
            if (lib_.contour.resetArea(handle) < 0) return -1;
            if (lib_.contour.makePolygon(handle, records.data(), count) < 0) return -2;
            supply(index);
            break;
        case DEFINE_MODE_CHANGE_POLYGON:
            if (polygonRecords(*a, records, count) < 0) return -3;
            // No reset here: the points change a part of the contour the area holds.
            if (lib_.contour.editChangedPolygon(handle, records.data(), count) < 0) return -2;
            supply(index);
            break;
        case DEFINE_MODE_CHANGE_POLYGON_MULTI: {
            if (polygonRecords(*a, records, count) < 0) return -3;
            const int n = std::min(lib_.link.nrOfProtectedAreas(), kProtectedAreaCount);
            // Walks the fields of the active one's kind: active index 3 with 8 fields gives 1, 3,
            // 5 and 7.
            for (int i = index % 2; i < n; i += 2) {
                // The polygon changes what the configuration holds, not what was drawn.
                funcShowProtectedArea(i);
                if (lib_.contour.editChangedPolygon(
                        static_cast<std::uint32_t>(ProtectedAreaStruct[i].area), records.data(),
                        count) < 0)
                    return -2;
                supply(i);
                changed.push_back(i);
            }
            int result = 0;
            // Storing begins only when every field has taken the change, so a polygon that the
            // library rejects for one of them changes nothing in the configuration. The result is
            // that of the last store.
            for (int i : changed)
                if ((result = funcStoreDefinedProtectedArea(i)) < 0) return -4;
            funcLoadAndDisplaySFArea();
            return result;
        }
        // Any other mode leaves the contour alone and stores the area as it stands.
        default:
            break;
    }
    const int stored = funcStoreDefinedProtectedArea(index);
    return stored < 0 ? -4 : stored;
}

// As in funcDrawPolygonContour, the polygon stands in for the field during the calculation, and
// the points are given up only afterwards, whether it succeeded or not.
void ProtectController::completePolygonChange(int mode) {
    funcDeletePlots();
    plotPolygonAsField();
    if (const int r = funcCalculatePa(mode); r < 0) reportCalculation(r);
    pa_counter = 0;
}

void ProtectController::funcEditAreaChangedPolygon() {
    completePolygonChange(DEFINE_MODE_CHANGE_POLYGON);
}

void ProtectController::funcEditAreaChangedPolygonMulti() {
    completePolygonChange(DEFINE_MODE_CHANGE_POLYGON_MULTI);
}

// Replaces the field's contour with the library's default one and stores it. A PSF keeps its
// reference ranges: they are memorised before the contour is replaced and supplied after it. The
// result is -1 when no default could be made, -2 when it could not be stored.
int ProtectController::funcDeleteProtectedArea() {
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    const int index = index_actual_protected_area;
    if (a == nullptr || index < 0 || index >= kProtectedAreaCount) return -1;
    if (index % 2 == 0) memorise(index);
    if (lib_.contour.makeDefaultArea(static_cast<std::uint32_t>(a->area)) < 0) return -1;
    supply(index);
    const int r = funcStoreDefinedProtectedArea(index);
    return r < 0 ? -2 : r;
}

// The end point follows the cursor, held within the field's angles at the cursor's radius.
int ProtectController::segmentFollow(const SegmentKind& kind) {
    QPointF p = readCursor(true);
    ConPointRecord rec{};
    if (const int r = toRecord(lib_, p, rec); r < 0) return r;
    if (const ProtectedAreaRecord* a = ActualProtectedAreaStruct;
        a != nullptr && (rec.angle < a->startAngle || rec.angle > a->stopAngle)) {
        // For a field from -5 to 185 degrees a cursor at 200 is held at 185 with its radius
        // unchanged. The cursor itself is moved too, because segmentFix reads the end point from
        // it.
        rec.angle = std::clamp(rec.angle, a->startAngle, a->stopAngle);
        if (const int r = toPoint(lib_, rec, p); r < 0) return r;
        moveCursor(frame_, p);
    }
    showStop(p);
    deletePlot(frame_, this->*kind.guide);
    if (PlotWidget* graph = frame_.mainGraph()) {
        // The guide is the triangle of scanner, start point and end point, with outline and
        // filling in the kind's colour.
        const double x[] = {0.0, define_start_x, p.x()};
        const double y[] = {0.0, define_start_y, p.y()};
        const auto colour = static_cast<vq4::plot::Rgb>(kind.colour);
        this->*kind.guide = graph->addPolygon(x, y, colour, colour);
    }
    return 0;
}

// Takes the end point from the cursor, which segmentFollow has already held within the field's
// angles.
void ProtectController::segmentFix() {
    const QPointF p = readCursor(true);
    define_stop_x = p.x();
    define_stop_y = p.y();
    showStop(p);
}

// Needs the start point of segmentStart and the end point of segmentFix. On success the result is
// that of the library's marking call, and a negative one means that the configuration was not
// changed by this segment.
int ProtectController::segmentApply(const SegmentKind& kind) {
    deletePlot(frame_, this->*kind.guide);
    ProtectedAreaRecord* a = ActualProtectedAreaStruct;
    const int index = index_actual_protected_area;
    if (a == nullptr || index < 0 || index >= kProtectedAreaCount) return -1;
    ConPointRecord first{};
    ConPointRecord second{};
    int r = toRecord(lib_, {define_start_x, define_start_y}, first);
    if (r >= 0) r = toRecord(lib_, {define_stop_x, define_stop_y}, second);
    if (r < 0) {
        funcCallMessagePopup(kind.message);
        return r;
    }
    // The operator may drag either way round: a start at 120 degrees and an end at 80 become the
    // range 80 to 120. Both ends are then held within the field's angles.
    if (first.angle > second.angle) std::swap(first, second);
    second.angle = std::min(second.angle, a->stopAngle);
    first.angle = std::max(first.angle, a->startAngle);
    // apply names a std::function member of the contour module, so the member has to be selected
    // in parentheses before it can be called.
    r = (lib_.contour.*kind.apply)(static_cast<std::uint32_t>(a->area), first.angle, second.angle);
    if (r < 0) {
        funcCallMessagePopup(kind.message);
        return r;
    }
    funcDeletePlots();
    if (const int stored = funcStoreDefinedProtectedArea(index); stored < 0) {
        // The library's area must not keep a change that the configuration does not hold.
        funcCallMessagePopup(kind.message);
        funcDeletePlots();
        // Reads the configured contour back into the area and draws it.
        funcShowProtectedArea(index);
        return stored;
    }
    return r;
}

// The three kinds follow the same order of calls: start once, change with each cursor movement,
// stop once, then the segment itself.
void ProtectController::funcDefineFadeOutStart() {
    segmentStart(segmentKind(DEFINE_MODE_FADE_OUT));
}

int ProtectController::funcChangeFadeOutStop() {
    return segmentFollow(segmentKind(DEFINE_MODE_FADE_OUT));
}

void ProtectController::funcDefineFadeOutStop() {
    segmentFix();
}

int ProtectController::funcFadeOutSegment() {
    return segmentApply(segmentKind(DEFINE_MODE_FADE_OUT));
}

void ProtectController::funcDefineRefcontStart() {
    segmentStart(segmentKind(DEFINE_MODE_REFCONT));
}

int ProtectController::funcChangeRefcontStop() {
    return segmentFollow(segmentKind(DEFINE_MODE_REFCONT));
}

void ProtectController::funcDefineRefcontStop() {
    segmentFix();
}

int ProtectController::funcRefcontSegment() {
    return segmentApply(segmentKind(DEFINE_MODE_REFCONT));
}

void ProtectController::funcDefineNoRefcontStart() {
    segmentStart(segmentKind(DEFINE_MODE_NOREFCONT));
}

int ProtectController::funcChangeNoRefcontStop() {
    return segmentFollow(segmentKind(DEFINE_MODE_NOREFCONT));
}

void ProtectController::funcDefineNoRefcontStop() {
    segmentFix();
}

int ProtectController::funcNoRefcontSegment() {
    return segmentApply(segmentKind(DEFINE_MODE_NOREFCONT));
}

// The last point is set one segment before the start angle. A corner exactly at the start angle
// then passes the test for a rising angle: with a start of -5 and a segment of 0.5 the comparison
// is against -5.5.
void ProtectController::funcResetLastPolygonPoint() {
    last_polygon_point.radius = 0.0;
    if (const ProtectedAreaRecord* a = ActualProtectedAreaStruct)
        last_polygon_point.angle = a->startAngle - a->segmentSize;
}

// ---- escape ---------------------------------------------------------------------------------

void ProtectController::funcEscapeDefineMode() {
    // Kept in a local, because funcSetToDefineMode below sets define_mode to none while the mode
    // is still needed at the end.
    const int mode = define_mode;
    if (mode == DEFINE_MODE_NONE) return;
    figure_started = 0;
    segment_started[0] = segment_started[1] = segment_started[2] = 0;
    // The guide is brought up to date once more before it goes, as every segment step does.
    if (mode == DEFINE_MODE_FADE_OUT) funcChangeFadeOutStop();
    if (mode == DEFINE_MODE_REFCONT) funcChangeRefcontStop();
    if (mode == DEFINE_MODE_NOREFCONT) funcChangeNoRefcontStop();
    // Comes after the guide's last update, which draws a new guide plot that has to be removed as
    // well.
    funcDeletePlots();
    funcSetToDefineMode(DEFINE_MODE_NONE);
    // funcDeletePlots has taken the field's own plot away, so it is drawn again from the library's
    // area, now as a plain line without point marks. Nothing is stored.
    if (ProtectedAreaRecord* a = ActualProtectedAreaStruct) {
        funcDrawGivenContour(a->area, &a->plot, a->color, a->startAngle, a->stopAngle, 0);
        if (activePsf()) funcDrawRefcontContour(a->area, a->startAngle, a->stopAngle, 0);
    }
    // The next polygon must be compared with the start angle again and not with the last corner of
    // the one given up.
    if (mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
        mode == DEFINE_MODE_CHANGE_POLYGON_MULTI)
        funcResetLastPolygonPoint();
}
