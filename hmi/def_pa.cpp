// Definition and editing of protective fields on the main graph; field plots and reference
// contour.

#include "def_pa.h"

#include <algorithm>
#include <array>

#include "graph_view.h"
#include "hmi_main.h"
#include "plot/plot_widget.h"

// Reads a field from the contour library by handle, converts it to cartesian points with flags and
// draws it on the main graph, either as a whole contour or as its reference stretches. The drawing
// and memorizing functions get their points through readField, and forEachStretch cuts the flags
// into runs for both stretch drawing and memorizing. Stretch plots and remembered stretches are
// both stored at the index of the run's first point, with 0 meaning empty. To carry stretches over
// a rebuild, memorize them before the contour is rebuilt and supply them to the new one
// afterwards.
int refcont_plot_handles[kFieldRecords] = {};
RefcontRun refcont_memory[14][kFieldPoints] = {};

namespace {

constexpr int kReferenceFlag = CON_POINT_REFCONT;
constexpr int kReferenceColour = 0x0000FF;

// One field as the library gives it: the records and their cartesian form. The 530th record
// is never filled by the library; zeroed, it is harmless.
struct FieldPoints {
    // The four arrays run in parallel: index i is the same point in all of them.
    std::array<ConPointRecord, kFieldRecords> records{};
    std::array<double, kFieldRecords> x{};
    std::array<double, kFieldRecords> y{};
    std::array<std::uint8_t, kFieldRecords> flags{};
};

// Returns 0 or a negative code; positive results of the conversion are folded to 0. A failed
// read-out skips the conversion.
int readField(int contourHandle, double startAngle, double stopAngle, FieldPoints& field) {
    const auto handle = static_cast<std::uint32_t>(contourHandle);
    int r = conReadAreaValues(handle, field.records.data(), kFieldRecords);
    if (r < 0) return r;
    r = conConvertArrayToXY(field.records.data(), field.x.data(), field.y.data(),
                            field.flags.data(), kFieldRecords, startAngle, stopAngle);
    return r < 0 ? r : 0;
}

// Calls visit(first, count) for every unbroken run of points flagged exactly 64 among the 529.
template <class Visit>
void forEachStretch(const std::array<std::uint8_t, kFieldRecords>& flags, Visit visit) {
    int i = 0;
    while (i < kFieldPoints) {
        if (flags[i] == kReferenceFlag) {
            const int first = i;
            int count = 0;
            while (i < kFieldPoints && flags[i] == kReferenceFlag) {
                ++count;
                ++i;
            }
            // With flags set at 3, 4 and 5 this calls visit(3, 3). A run that reaches the last
            // point is reported too, since the inner loop also stops at 529.
            visit(first, count);
        }
        ++i;  // the point that ended the stretch is no start of another
    }
}

// Zeroes the caller's handle even when no graph is loaded, so a second call does nothing.
void deletePlot(int& handle) {
    if (handle == 0) return;
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) graph->deletePlot(handle);
    handle = 0;
}

}  // namespace

int funcDrawGivenContour(int contourHandle, int* plotHandle, int colour, double startAngle,
                         double stopAngle, int pointStyle) {
    // The old plot goes before the read-out, so a failed read leaves the field undrawn and its
    // handle at 0.
    if (plotHandle != nullptr) deletePlot(*plotHandle);
    FieldPoints field;
    if (const int r = readField(contourHandle, startAngle, stopAngle, field); r < 0) return r;

    // From the scanner along the contour and back to the scanner.
    std::array<double, kFieldPoints + 2> x{};
    std::array<double, kFieldPoints + 2> y{};
    // Points go to indices 1 to 529; indices 0 and 530 keep their zeros, which are the scanner's
    // position at the origin.
    std::copy_n(field.x.begin(), kFieldPoints, x.begin() + 1);
    std::copy_n(field.y.begin(), kFieldPoints, y.begin() + 1);

    vq4::plot::PlotStyle style;
    style.color = static_cast<vq4::plot::Rgb>(colour);
    style.lineStyle = vq4::plot::LineStyle::Solid;
    // Just the low byte counts, so 256 selects the plain line as 0 does.
    if (static_cast<std::uint8_t>(pointStyle) == 0) {
        style.lineWidth = 2;
        style.pointStyle = vq4::plot::PointStyle::None;
    } else {
        style.lineWidth = 1;
        style.pointStyle = vq4::plot::PointStyle::SolidSquare;
    }
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    // Without a graph the handle becomes 0 and the call still succeeds.
    const int handle = graph != nullptr ? graph->addXY(x, y, style) : 0;
    if (plotHandle != nullptr) *plotHandle = handle;
    return 0;
}

void funcHideGivenContour(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= kProtectedAreaCount) return;
    deletePlot(ProtectedAreaStruct[areaIndex].plot);
}

int funcDrawRefcontContour(int contourHandle, double startAngle, double stopAngle, int pointStyle) {
    FieldPoints field;
    if (const int r = readField(contourHandle, startAngle, stopAngle, field); r < 0) return r;
    // Old stretches must go before new handles are stored, or their plots could no longer be
    // deleted.
    deleteRefcontContour();
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return 0;

    const bool lineStyle = static_cast<std::uint8_t>(pointStyle) == 0;
    vq4::plot::PlotStyle style;
    style.color = kReferenceColour;
    style.lineStyle = vq4::plot::LineStyle::Solid;
    style.pointStyle =
        lineStyle ? vq4::plot::PointStyle::SolidCircle : vq4::plot::PointStyle::SolidSquare;
    style.lineWidth = lineStyle ? 2 : 1;
    forEachStretch(field.flags, [&](int first, int count) {
        refcont_plot_handles[first] =
            graph->addXY(std::span<const double>(field.x.data() + first, count),
                         std::span<const double>(field.y.data() + first, count), style);
    });
    return 0;
}

void funcInitRefcontContour() {
    std::fill(std::begin(refcont_plot_handles), std::end(refcont_plot_handles), 0);
}

void deleteRefcontContour() {
    for (int& handle : refcont_plot_handles) deletePlot(handle);
}

int funcMemorizeRefcontFlags(int contourHandle, double startAngle, double stopAngle,
                             int areaIndex) {
    if (areaIndex < 0 || areaIndex >= 14) return -1;
    FieldPoints field;
    if (const int r = readField(contourHandle, startAngle, stopAngle, field); r < 0) return r;
    RefcontRun* row = refcont_memory[areaIndex];
    // Cleared after the successful read, so a failed one keeps the earlier memory.
    std::fill(row, row + kFieldPoints, RefcontRun{});
    forEachStretch(field.flags, [&](int first, int count) {
        row[first].flag = kReferenceFlag;
        row[first].first = field.records[first];
        // A run of 5 from index 10 stores records 10 and 14; a run of one point stores the same
        // record twice.
        row[first].last = field.records[first + count - 1];
    });
    return 0;
}

int funcSupplyRefcontFlags(int contourHandle, int areaIndex) {
    if (areaIndex < 0 || areaIndex >= 14) return 0;
    // By angle, not by index: the rebuilt contour is marked over the same angular ranges.
    for (const RefcontRun& run : refcont_memory[areaIndex])
        if (run.flag == kReferenceFlag)
            conRefcontSegment(static_cast<std::uint32_t>(contourHandle), run.first.angle,
                              run.last.angle);
    return 0;
}

void funcSetToDefineMode(int) {
    // not built yet
}

int funcGetDefineMode() {
    // not built yet
    return 0;
}

void funcDisableWhileDefine() {
    // not built yet
}
