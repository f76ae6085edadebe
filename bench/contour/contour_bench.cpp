// What bounds the operator when contours are drawn and edited: building circle, rectangle and
// polygon contours, and converting the 529 point records of a field between the library and
// the operator program.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "contour/con_vq4_areas.h"
#include "status/sts_vq4_info.h"
#include "vq4/coninterface.h"

namespace {

// Indexes run from 0 to 528, so 264, read back in the benchmarks below, is the middle one. The
// margins -5.04 and 185.04 lie 190.08 degrees apart, which over 528 steps makes 0.36 degrees a
// step.
constexpr uint32_t kDistances = 529;

// Limits of a connected scanner whose fields span 180 degrees, so that every construction
// runs the full range check.
struct Scanner {
    // Members are initialised before this body runs, so status already points to an object here
    // although it is declared further down.
    Scanner() { status->Set190SF(false); }
    // Each benchmark declares its Scanner first, so this status outlives the area or Exports
    // declared after it.
    std::unique_ptr<StsVQ4Info> status = std::make_unique<StsVQ4Info>();
};

void BM_CircleContour(benchmark::State& state) {
    Scanner scanner;
    ConVQ4ConfigArea area(ConArea::PersonArea);
    for (auto _ : state) {
        area.MakeCircleContour(3000, 2500);
        // Reading one radius gives the compiler a result it must keep.
        benchmark::DoNotOptimize(area.GetDistance(264).GetPoint().radius);
    }
}
BENCHMARK(BM_CircleContour);

void BM_RectangleContour(benchmark::State& state) {
    Scanner scanner;
    ConVQ4ConfigArea area(ConArea::PersonArea);
    for (auto _ : state) {
        area.MakeRectangleContour(3000, 1200, 1500);
        benchmark::DoNotOptimize(area.GetDistance(264).GetPoint().radius);
    }
}
BENCHMARK(BM_RectangleContour);

// A polygon with the given number of corners from the left to the right margin.
void BM_PolygonContour(benchmark::State& state) {
    Scanner scanner;
    ConVQ4ConfigArea area(ConArea::PersonArea);
    const int corners = static_cast<int>(state.range(0));
    ConArea::Polygon polygon;
    // This point comes on top of the corners from the loop: Arg(4) yields five points.
    polygon.AddPoint(ConArea::XYPoint());
    for (int k = 0; k < corners; ++k) {
        // Spreads the corners evenly from margin to margin: with 4 corners the angles are -5.04,
        // 58.32, 121.68 and 185.04. At least 2 corners are needed, or the divisor is zero.
        const double external = -5.04 + 190.08 * k / (corners - 1);
        // The sine takes radians and keeps the radius within 500 to 3500, for example 2000 at k =
        // 0 and about 2966 at k = 1, which makes the outline uneven.
        const double radius = 2000 + 1500 * std::sin(k * 0.7);
        polygon.AddPoint(ConArea::XYPoint(
            ConArea::PolarPoint(ConArea::ExternalToInternalAngle(external, area), radius)));
    }
    // The polygon is finished before the loop, so its angle conversions stay out of the measured
    // time.
    for (auto _ : state) {
        area.MakePolygonContour(polygon);
        benchmark::DoNotOptimize(area.GetDistance(264).GetPoint().radius);
    }
}
BENCHMARK(BM_PolygonContour)->Arg(4)->Arg(16)->Arg(64);

// The exported path the operator program takes: a handle, records in and out.
class Exports {
  public:
    // The library is initialised before the area is created, and the destructor goes in reverse
    // order. The handle is passed by address to be filled in.
    Exports() {
        initContourDLL(4);
        createConConfigArea(&handle, 1);
        // The figures of BM_CircleContour, a thousand times smaller for the exported call.
        conMakeCircleContour(handle, 3.0, 2.5);
    }
    ~Exports() {
        deleteConArea(&handle);
        doneContourDLL();
    }
    uint32_t handle = 0;
};

void BM_ReadAreaValues529(benchmark::State& state) {
    Scanner scanner;
    Exports exports;
    // The buffer's length and the count passed to conReadAreaValues must change together.
    std::vector<ConPointRecord> records(kDistances + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(conReadAreaValues(exports.handle, records.data(), kDistances + 1));
    }
    // Reports the rate per distance, counting 529 and not the 530 records of the buffer.
    state.SetItemsProcessed(state.iterations() * kDistances);
}
BENCHMARK(BM_ReadAreaValues529);

void BM_ConvertRecordsToXY529(benchmark::State& state) {
    Scanner scanner;
    Exports exports;
    std::vector<ConPointRecord> records(kDistances + 1);
    conReadAreaValues(exports.handle, records.data(), kDistances + 1);
    std::vector<double> x(kDistances), y(kDistances);
    std::vector<uint8_t> flags(kDistances);
    for (auto _ : state) {
        benchmark::DoNotOptimize(conConvertArrayToXY(records.data(), x.data(), y.data(),
                                                     flags.data(), kDistances, -5.04, 185.04));
    }
    state.SetItemsProcessed(state.iterations() * kDistances);
}
BENCHMARK(BM_ConvertRecordsToXY529);

void BM_ConvertXYToRecords529(benchmark::State& state) {
    Scanner scanner;
    Exports exports;
    std::vector<ConPointRecord> records(kDistances + 1);
    conReadAreaValues(exports.handle, records.data(), kDistances + 1);
    std::vector<double> x(kDistances), y(kDistances);
    std::vector<uint8_t> flags(kDistances);
    // One untimed pass prepares the x and y values that the loop converts back.
    conConvertArrayToXY(records.data(), x.data(), y.data(), flags.data(), kDistances, 0, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(conConvertArrayToAngleRadius(x.data(), y.data(), records.data(),
                                                              kDistances, -5.04, 185.04));
    }
    state.SetItemsProcessed(state.iterations() * kDistances);
}
BENCHMARK(BM_ConvertXYToRecords529);

void BM_PolygonFrom529Records(benchmark::State& state) {
    Scanner scanner;
    Exports exports;
    std::vector<ConPointRecord> records(kDistances + 1);
    conReadAreaValues(exports.handle, records.data(), kDistances + 1);
    for (auto _ : state) {
        // The records were copied out once beforehand, so each pass starts from the same points
        // although it rebuilds the contour of the area they came from.
        benchmark::DoNotOptimize(conMakePolygonContour(exports.handle, records.data(), kDistances));
    }
    state.SetItemsProcessed(state.iterations() * kDistances);
}
BENCHMARK(BM_PolygonFrom529Records);

}  // namespace

BENCHMARK_MAIN();
