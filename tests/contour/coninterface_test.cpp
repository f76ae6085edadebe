// The exported contour interface: handles, point records, conversions, construction,
// segments and protected-area files.

#include "vq4/coninterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contour/con_geometry_util.h"
#include "contour/con_handle_table.h"
#include "contour/con_texts.h"
#include "foundation/exception_report.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {

// conReadAreaValues answers a buffer of exactly 529 records with -3 even though it fills it, so
// the spare slot is what lets ReadAll expect 0.
constexpr uint32_t kRecords = 530;  // one more than an area's 529 distances

// The handle counter lives as long as the process and survives doneContourDLL. This flag tells
// whether the next handle can still be number 1, which depends on the test order and filter in
// use.
bool g_handleCreated = false;

// Creates an object field for type 0 and a person field for type 1. The check is an EXPECT because
// a fatal gtest assertion cannot be used in a function that returns a value; after a failure the
// caller goes on with whatever is left in h. Nothing has to delete the area, since doneContourDLL
// in TearDown closes the table.
uint32_t NewArea(int32_t type) {
    uint32_t h = 0;
    EXPECT_EQ(createConConfigArea(&h, type), 0);
    g_handleCreated = true;
    return h;
}

// Reads with one slot to spare, then cuts the result to 529 so that two areas can be compared
// record by record without the unused slot.
std::vector<ConPointRecord> ReadAll(uint32_t h) {
    std::vector<ConPointRecord> r(kRecords);
    EXPECT_EQ(conReadAreaValues(h, r.data(), kRecords), 0);
    r.resize(529);
    return r;
}

// Packed members are read by value: a reference to one would be misaligned.
double AngleOf(const ConPointRecord& r) {
    return r.angle;
}
double RadiusOf(const ConPointRecord& r) {
    return r.radius;
}
int FlagsOf(const ConPointRecord& r) {
    return r.flags;
}

// Takes the radius first, in millimetres, then the angle in degrees. The contour functions take
// metres instead: a circle of 2.5 reads back as a radius of 2500.
ConPointRecord Record(double radius, double angle, uint8_t flags = 0) {
    ConPointRecord r;
    r.radius = radius;
    r.angle = angle;
    r.flags = flags;
    return r;
}

// Gives a test an initialised interface and a provider that records message boxes instead of
// showing them. Handle numbers carry over from test to test, so tests compare them relative to a
// handle they have just made.
class ConInterface : public ::testing::Test {
  protected:
    // The fatal assertion keeps the test body from running when initialisation fails; gtest still
    // calls TearDown then.
    void SetUp() override {
        mscSetExceptionLogPath("exception.log");
        ASSERT_EQ(initContourDLL(4), 0);
    }
    // Areas the test left open are closed here while its cancel hook is still set, so a hook has
    // to stay callable until this point. Clearing it afterwards keeps later tests from calling it.
    void TearDown() override {
        EXPECT_EQ(doneContourDLL(), 0);
        ConHandles::SetTeachInCancelHook(nullptr);
        mscSetExceptionLogPath("");
    }

    // Must stay declared before scoped_, which is initialised from it. Members are destroyed in
    // reverse order, so the scope ends while the test still holds the provider.
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scoped_{dialogs_};
};

// A suite of its own without the fixture, because these answers need an interface that is not
// initialised, and gtest does not allow TEST and TEST_F under one suite name.
TEST(ConInterfaceSetUp, InitialisationAndTheNotInitialisedAnswers) {
    ASSERT_EQ(doneContourDLL(), 0);  // nothing to do when not initialised
    // The value 99 shows that a call before initialisation leaves the output alone. A refused type
    // on an initialised interface behaves differently and sets the handle to 0.
    uint32_t h = 99;
    double value = 0;
    EXPECT_EQ(createConConfigArea(&h, 0), -2);
    EXPECT_EQ(h, 99u);
    // The null output still gives -2, so initialisation is tested before the arguments. Once
    // initialised, the same null pointer gives -4.
    EXPECT_EQ(conGetStartAngle(1, nullptr), -2);
    // The functions that return an angle have no separate status, so the error code comes back as
    // the angle itself.
    EXPECT_EQ(conStartAngle(), -2.0);
    EXPECT_EQ(conStopAngle(), -2.0);
    EXPECT_EQ(conGetAngleFromIndexForDisplay(0), -2.0);
    EXPECT_EQ(conGetSegmentSize(1, &value), -2);
    EXPECT_EQ(conSaveArea(1, "x"), -2);

    // A refused number must leave the interface uninitialised, which the next line proves through
    // the -2.0 answer.
    EXPECT_EQ(initContourDLL(5), -2);
    EXPECT_EQ(conStartAngle(), -2.0);
    EXPECT_EQ(initContourDLL(0x10004), 0);  // only the low 16 bits count
    EXPECT_EQ(initContourDLL(7), 0);        // already initialised: nothing changes
    EXPECT_EQ(conStartAngle(), -5.04);
    EXPECT_EQ(conStopAngle(), 185.04);
    // One call is enough after two successful inits: initialisation is a state and not a count of
    // users.
    EXPECT_EQ(doneContourDLL(), 0);
    EXPECT_EQ(conStartAngle(), -2.0);
}

TEST_F(ConInterface, HandlesAreNumberedOnceAndNeverReused) {
    // Has to be read before NewArea, which sets the flag.
    const bool firstOfRun = !g_handleCreated;
    const uint32_t a = NewArea(0);
    if (firstOfRun) {
        EXPECT_EQ(a, 1u);
    }
    const uint32_t b = NewArea(1);
    EXPECT_EQ(b, a + 1);
    // Deleting sets the caller's variable to 0, so the test works on a copy and puts the old
    // number back before it tries the second deletion.
    uint32_t victim = a;
    EXPECT_EQ(deleteConArea(&victim), 0);
    EXPECT_EQ(victim, 0u);
    victim = a;
    EXPECT_EQ(deleteConArea(&victim), -3);
    EXPECT_EQ(NewArea(0), b + 1);

    uint32_t h = 77;
    EXPECT_EQ(createConConfigArea(&h, 2), -1);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(NewArea(0), b + 2);  // the failed creation took no number
    EXPECT_EQ(createConConfigArea(nullptr, 0), -1);
    EXPECT_EQ(deleteConArea(nullptr), -1);

    // done closes the table; the counter continues after a new init.
    EXPECT_EQ(doneContourDLL(), 0);
    // b was not deleted by the test, so a null result here comes from closing the table.
    EXPECT_EQ(ConHandles::Find(b), nullptr);
    ASSERT_EQ(initContourDLL(4), 0);
    // b + 1 and b + 2 were given out before the table was closed, so a counter that went on
    // without a gap gives b + 3.
    EXPECT_EQ(NewArea(1), b + 3);
}

TEST_F(ConInterface, ReadAreaValuesReportsAFullBuffer) {
    const uint32_t h = NewArea(0);
    ASSERT_EQ(conMakeCircleContour(h, 2.5, 2.5), 0);
    // The radius of -1 cannot come from the circle. Finding it still in record 529 shows that
    // reading stops after the 529 distances.
    std::vector<ConPointRecord> r(kRecords, Record(-1, -1, 0xFF));
    EXPECT_EQ(conReadAreaValues(h, r.data(), 530), 0);
    EXPECT_EQ(AngleOf(r[0]), -5.04);
    EXPECT_EQ(AngleOf(r[528]), 185.04);
    EXPECT_EQ(AngleOf(r[14]), 0.0);
    EXPECT_NEAR(RadiusOf(r[264]), 2500, 1e-6);
    EXPECT_EQ(RadiusOf(r[529]), -1);

    std::vector<ConPointRecord> exact(529);
    // The data is complete although the result is -3: a count equal to the number of distances is
    // reported as a full buffer. Callers who want 0 have to offer at least one record more.
    EXPECT_EQ(conReadAreaValues(h, exact.data(), 529), -3);
    EXPECT_EQ(AngleOf(exact[528]), 185.04);

    // One record more than the count passed on, so that the last one acts as a guard against
    // writing too far. Record 9 is the last one filled, at -5.04 + 9 * 0.36 = -1.8 degrees.
    std::vector<ConPointRecord> small(11, Record(-1, -1));
    EXPECT_EQ(conReadAreaValues(h, small.data(), 10), -3);
    EXPECT_EQ(AngleOf(small[9]), -1.8);
    EXPECT_EQ(RadiusOf(small[10]), -1);
    EXPECT_EQ(conReadAreaValues(h, nullptr, 0), 0);
    // An unknown handle gives the same -3 as a full buffer, so the result alone does not tell the
    // two apart.
    EXPECT_EQ(conReadAreaValues(h + 1000, r.data(), 530), -3);
}

TEST_F(ConInterface, PolygonFlagsGoByPositionAndReadBackAsOneValue) {
    const uint32_t h = NewArea(1);
    // A polygon from the left to the right; the flags of record k go to distance k whatever
    // angle the record carries.
    const ConPointRecord polygon[] = {
        Record(2000, -5.04, CON_POINT_REFCONT | CON_POINT_MARKED),
        Record(2000, 90, 0),
        Record(2000, 185.04, CON_POINT_REFCONT | CON_POINT_FADED_OUT),
    };
    ASSERT_EQ(conMakePolygonContour(h, polygon, 3), 0);
    const ConArea* area = ConHandles::Find(h);
    ASSERT_NE(area, nullptr);
    // Record 2 carries the angle 185.04, which is distance 528, yet its flag lands on distance 2.
    // Distance 1 stays without a flag because record 1 has none.
    EXPECT_TRUE(area->GetDistance(0).IsRefcont());
    EXPECT_FALSE(area->GetDistance(1).IsRefcont());
    EXPECT_TRUE(area->GetDistance(2).IsRefcont());
    EXPECT_EQ(area->CountRefcontDistances(), 2);

    const std::vector<ConPointRecord> r = ReadAll(h);
    // The distance itself keeps both flags, as IsRefcont on distance 0 shows above; the choice of
    // a single value is made when the record is read out.
    EXPECT_EQ(FlagsOf(r[0]), CON_POINT_MARKED);  // marked wins over reference contour
    EXPECT_EQ(FlagsOf(r[1]), 0);
    EXPECT_EQ(FlagsOf(r[2]), CON_POINT_REFCONT);  // reference contour wins over faded out
    EXPECT_NEAR(RadiusOf(r[264]), 2000, 1e-6);

    // With a count of 0 no record joins the origin that the interface puts in front, and a polygon
    // of one point is refused.
    EXPECT_EQ(conMakePolygonContour(h, polygon, 0), -1);  // the origin alone is too small
    EXPECT_EQ(conMakePolygonContour(h, nullptr, 3), -1);
}

TEST_F(ConInterface, Conversions) {
    // All flag bits are set beforehand to show that the conversion writes 0 over them.
    ConPointRecord r = Record(0, 0, 0xFF);
    // Coordinates are in metres and angles run from the left: x = -1 gives 0 degrees, straight
    // ahead 90 and x = 1 gives 180. A point behind the scanner comes out as -90 and not as 270.
    const struct {
        double x, y, radius, angle;
    } cases[] = {{0, 1, 1000, 90}, {1, 0, 1000, 180}, {-1, 0, 1000, 0}, {0, -2, 2000, -90}};
    for (const auto& c : cases) {
        ASSERT_EQ(conConvertToAngleRadius(c.x, c.y, &r), 0);
        EXPECT_NEAR(RadiusOf(r), c.radius, 1e-9);
        EXPECT_EQ(AngleOf(r), c.angle);
        EXPECT_EQ(FlagsOf(r), 0);
    }
    EXPECT_EQ(conConvertToAngleRadius(0, 1, nullptr), -2);

    double x = 5, y = 5;
    uint8_t flags = 0;
    ASSERT_EQ(conConvertToXY(Record(1000, 90, 4), &x, &y, &flags), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    EXPECT_EQ(flags, 4);
    EXPECT_EQ(conConvertToXY(Record(1000, 90), &x, nullptr, &flags), -2);

    // Only the first and the last record are clamped to the bounds.
    const double rad = conutil::DegToRad(6.0);
    // Three points 6 degrees behind the side axis, two on the left and one on the right, so their
    // angles are -6, -6 and 186. The two left points are equal, which makes the position in the
    // array the sole difference between the clamped and the unclamped one.
    const double xs[] = {-std::cos(rad), -std::cos(rad), std::cos(rad)};
    const double ys[] = {-std::sin(rad), -std::sin(rad), -std::sin(rad)};
    ConPointRecord out[3];
    ASSERT_EQ(conConvertArrayToAngleRadius(xs, ys, out, 3, -5.04, 185.04), 0);
    EXPECT_EQ(AngleOf(out[0]), -5.04);
    EXPECT_EQ(AngleOf(out[1]), -6.0);
    EXPECT_EQ(AngleOf(out[2]), 185.04);
    EXPECT_EQ(conConvertArrayToAngleRadius(nullptr, nullptr, nullptr, 0, 0, 0), 0);

    double bx[3], by[3];
    uint8_t bf[3];
    ASSERT_EQ(conConvertArrayToXY(out, bx, by, bf, 3, 0, 0), 0);
    // The middle record is the one to compare, because it kept its angle of -6. The first was
    // moved to -5.04 and no longer leads back to the point it came from.
    EXPECT_NEAR(bx[1], xs[1], 1e-9);
    EXPECT_NEAR(by[1], ys[1], 1e-9);
}

// A frame converts to what its points convert to one by one, whatever the frame before held in
// the same slots: the directions kept from one frame serve only where the angle is the same.
TEST_F(ConInterface, AFrameConvertsAsItsPointsDoWhateverTheFrameBeforeHeld) {
    constexpr uint32_t kSlots = 529;
    std::vector<ConPointRecord> frame(kSlots);
    std::vector<double> x(kSlots), y(kSlots), px(kSlots), py(kSlots);
    std::vector<uint8_t> f(kSlots), pf(kSlots);
    // The comparisons are exact, without a tolerance, so a direction kept for a slightly different
    // angle would show. A failed ASSERT leaves just this lambda, and the loop below goes on with
    // the next frame.
    const auto convertsPointByPoint = [&] {
        ASSERT_EQ(conConvertArrayToXY(frame.data(), x.data(), y.data(), f.data(), kSlots, -5.04,
                                      185.04),
                  0);
        for (uint32_t i = 0; i < kSlots; ++i) {
            ASSERT_EQ(conConvertToXY(frame[i], &px[i], &py[i], &pf[i]), 0);
            ASSERT_EQ(x[i], px[i]) << "slot " << i;
            ASSERT_EQ(y[i], py[i]) << "slot " << i;
            ASSERT_EQ(f[i], pf[i]) << "slot " << i;
        }
    };
    // The scanner's grid, the same grid with other distances, then other angles in the same
    // slots (a shifted grid, a reversed one), then the grid again.
    const std::vector<std::function<double(uint32_t)>> angles = {
        [](uint32_t i) { return -5.04 + 0.36 * i; },
        [](uint32_t i) { return -5.04 + 0.36 * i; },
        [](uint32_t i) { return -4.86 + 0.36 * i; },
        [](uint32_t i) { return 185.04 - 0.36 * i; },
        [](uint32_t i) { return -5.04 + 0.36 * i; },
    };
    uint32_t round = 0;
    for (const auto& angleOf : angles) {
        SCOPED_TRACE("frame " + std::to_string(round));
        // Radii and flags change with the round even where the angles stay the same, so results
        // left over from the frame before cannot pass. Slot 10 holds 500 + 370 = 870 with flag 1
        // in round 0, and 500 + 471 = 971 with flag 2 in round 1.
        for (uint32_t i = 0; i < kSlots; ++i)
            frame[i] = Record(500 + (i * 37 + round * 101) % 4000, angleOf(i),
                              static_cast<uint8_t>((i + round) % 3));
        convertsPointByPoint();
        ++round;
    }
}

TEST_F(ConInterface, Getters) {
    const uint32_t h = NewArea(0);
    double v = 0;
    EXPECT_EQ(conGetStartAngle(h + 100, nullptr), -4);  // the output is tested first
    EXPECT_EQ(conGetStartAngle(h + 100, &v), -3);
    EXPECT_EQ(conGetStartAngle(h, &v), 0);
    EXPECT_EQ(v, -5.04);
    EXPECT_EQ(conGetStopAngle(h, &v), 0);
    EXPECT_EQ(v, 185.04);
    EXPECT_EQ(conGetSegmentSize(h, &v), 0);
    EXPECT_EQ(v, 0.36);

    ASSERT_EQ(conMakeCircleContour(h, 1.5, 1.5), 0);
    double front = 0, left = 0, right = 0;
    // A null output and an unknown handle share the code -3 here, while conGetStartAngle separates
    // them as -4 and -3.
    EXPECT_EQ(conGetMaxDistances(h, &front, nullptr, &right), -3);
    EXPECT_EQ(conGetMaxDistances(h + 100, &front, &left, &right), -3);
    EXPECT_EQ(conGetMaxDistances(h, &front, &left, &right), 0);
    EXPECT_NEAR(front, 1.5, 1e-9);
    // The left distance is a signed x coordinate in metres, hence negative for a contour that
    // reaches to the left.
    EXPECT_NEAR(left, -1.5, 1e-9);
    EXPECT_NEAR(right, 1.5, 1e-9);

    EXPECT_EQ(conGetAngleFromIndexForDisplay(14), 0.0);
    EXPECT_EQ(conGetAngleFromIndexForDisplay(0), -5.04);
    // 529 is the first index past the end. The answer 0.0 is also the proper angle of index 14, so
    // the return value alone does not reveal the error.
    EXPECT_EQ(conGetAngleFromIndexForDisplay(529), 0.0);  // the index error is logged
    EXPECT_EQ(conGetAngleFromIndexForDisplay(-1), 0.0);
}

TEST_F(ConInterface, NextMatchingPointSnapsToTheGrid) {
    // y lies half way between 1.000 and 1.001 and goes to the upper one.
    double x = 0.0, y = 1.0005;
    conNextMatchingPoint(&x, &y, 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 1.001);
    // y is already on the grid at this point, so this shows that a null x is tolerated and that y
    // keeps its value.
    conNextMatchingPoint(nullptr, &y, 0);
    EXPECT_DOUBLE_EQ(y, 1.001);
}

TEST_F(ConInterface, RectangleChecksItsSizesBeforeTheHandle) {
    const uint32_t h = NewArea(0);
    // Both the size and the handle are wrong here; the answer is -3 for the size and not -4 for
    // the handle, which proves the order of the checks.
    EXPECT_EQ(conMakeRectangleContour(h + 100, 1, 0), -3);
    EXPECT_EQ(conMakeRectangleContour(h, -1, 1), -3);
    // Every ordered comparison with NaN is false, so a plain test for a size of 0 or less would
    // let it through.
    EXPECT_EQ(conMakeRectangleContour(h, NAN, 1), -3);
    EXPECT_EQ(conMakeRectangleContour(h + 100, 1, 1), -4);
    ASSERT_EQ(conMakeRectangleContour(h, 3, 1), 0);
    const std::vector<ConPointRecord> r = ReadAll(h);
    // Index 264 looks straight ahead at 90 degrees and meets the front side at 3 m. Index 14 looks
    // along 0 degrees and meets the left side at 1 m.
    EXPECT_NEAR(RadiusOf(r[264]), 3000, 1e-6);
    EXPECT_NEAR(RadiusOf(r[14]), 1000, 1e-6);
}

TEST_F(ConInterface, ConstructionAndSegmentExports) {
    const uint32_t h = NewArea(0);
    ASSERT_EQ(conMakeDefaultConArea(h), 0);
    EXPECT_NEAR(RadiusOf(ReadAll(h)[264]), 5000, 1e-6);
    ASSERT_EQ(conMakeCircleContour(h, 3, 3), 0);
    // The angles are those of indices 100 and 200, as -5.04 + 100 * 0.36 = 30.96. The new edge is
    // a straight line, so its middle lies nearer than its ends: 2000 * cos(18 degrees) is about
    // 1902 at index 150.
    ASSERT_EQ(conEditSegment(h, Record(2000, 30.96), Record(2000, 66.96)), 0);
    std::vector<ConPointRecord> r = ReadAll(h);
    EXPECT_NEAR(RadiusOf(r[100]), 2000, 1e-6);
    EXPECT_NEAR(RadiusOf(r[200]), 2000, 1e-6);
    EXPECT_LT(RadiusOf(r[150]), 2000);
    EXPECT_NEAR(RadiusOf(r[99]), 3000, 1e-6);

    // 90 and 93.6 degrees are indices 264 and 274. The end is included in the change, so index 275
    // is the first to keep its 3000.
    const ConPointRecord changed[] = {Record(1000, 90), Record(1000, 93.6)};
    ASSERT_EQ(conEditAreaChangedPolygon(h, changed, 2), 0);
    r = ReadAll(h);
    EXPECT_NEAR(RadiusOf(r[264]), 1000, 1e-6);
    EXPECT_NEAR(RadiusOf(r[274]), 1000, 1e-6);
    EXPECT_NEAR(RadiusOf(r[275]), 3000, 1e-6);

    // Both ends count: indices 100 to 110 make 11 distances. Taking 100 to 105 away again removes
    // 6 and leaves 5.
    ASSERT_EQ(conRefcontSegment(h, 30.96, 34.56), 0);
    EXPECT_EQ(ConHandles::Find(h)->CountRefcontDistances(), 11);
    ASSERT_EQ(conNoRefcontSegment(h, 30.96, 32.76), 0);
    EXPECT_EQ(ConHandles::Find(h)->CountRefcontDistances(), 5);

    ASSERT_EQ(conResetConArea(h), 0);
    EXPECT_FALSE(ConHandles::Find(h)->GetDistance(100).IsDefined());
    for (auto fn : {conResetConArea, conMakeDefaultConArea}) EXPECT_EQ(fn(h + 100), -3);
}

TEST_F(ConInterface, FadingOutEverythingWarnsOnce) {
    const uint32_t h = NewArea(1);
    ASSERT_EQ(conMakeCircleContour(h, 3, 3), 0);
    // The segment covers indices 100 to 110, but its two ends stay as they are, which leaves 9
    // faded-out distances.
    ASSERT_EQ(conFadeOutSegment(h, 30.96, 34.56), 0);
    EXPECT_TRUE(dialogs_->Messages().empty());
    EXPECT_EQ(ConHandles::Find(h)->CountFadedOutDistances(), 9);

    // At the outer ends of the scan range no end point is kept, so the full range fades out all
    // 529 distances. That is the condition for the warning, which the smaller segment above did
    // not raise.
    ASSERT_EQ(conFadeOutSegment(h, -5.04, 185.04), 0);
    EXPECT_EQ(ConHandles::Find(h)->CountFadedOutDistances(), 529);
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Warning);
    EXPECT_EQ(messages[0].modality, SystemDialogs::Modality::System);
    // The expected text comes from the same lookup as the message, so the test does not depend on
    // which language texts are loaded.
    EXPECT_EQ(messages[0].text, conLangText("MESSAGE_MAINPANEL", "MSG_HINT_FADE_OUT_ALL_SEGMENT"));
    EXPECT_EQ(messages[0].caption,
              conLangDescription("MESSAGE_MAINPANEL", "MSG_HINT_FADE_OUT_ALL_SEGMENT"));
}

TEST_F(ConInterface, SegmentTextsIntoCallerBuffers) {
    const uint32_t h = NewArea(0);
    ASSERT_EQ(conMakeCircleContour(h, 3, 3), 0);
    ASSERT_EQ(conFadeOutSegment(h, 30.96, 34.56), 0);
    const std::string unit = conLangDescription("PRINT_PA_DIALOG", "fadeout_areas");
    const std::string text = "(30.96" + unit + " .. 34.56" + unit + ")";

    char buffer[256];
    uint32_t shortfall = 99;
    EXPECT_EQ(conGetFadeOutSegment(h, buffer, 0, &shortfall), -3);
    EXPECT_EQ(conGetFadeOutSegment(h + 100, buffer, 10, &shortfall), -3);

    std::memset(buffer, 'x', sizeof buffer);
    // The terminating zero counts towards the size the caller has to provide.
    const uint32_t exact = static_cast<uint32_t>(text.size() + 1);
    // A buffer that is too small is not an error: the result is 0, nothing is written, and
    // shortfall tells how many bytes are missing. Callers have to look at shortfall before they
    // use the buffer.
    EXPECT_EQ(conGetFadeOutSegment(h, buffer, exact - 1, &shortfall), 0);
    EXPECT_EQ(buffer[0], 'x');  // untouched
    EXPECT_EQ(shortfall, 1u);
    EXPECT_EQ(conGetFadeOutSegment(h, buffer, 5, &shortfall), 0);
    EXPECT_EQ(shortfall, exact - 5);
    EXPECT_EQ(conGetFadeOutSegment(h, buffer, exact, &shortfall), 0);
    EXPECT_EQ(shortfall, 0u);
    EXPECT_EQ(std::string(buffer), text);

    ASSERT_EQ(conRefcontSegment(h, 90, 90.72), 0);
    const std::string ref = conLangDescription("PRINT_PA_DIALOG", "refcont_areas");
    EXPECT_EQ(conGetRefcontSegment(h, buffer, sizeof buffer, &shortfall), 0);
    // Angles are written without trailing zeros, so index 264 appears as 90 and index 266 as
    // 90.72.
    EXPECT_EQ(std::string(buffer), "(90" + ref + " .. 90.72" + ref + ")");
}

TEST_F(ConInterface, SaveAndLoadRoundTrip) {
    const uint32_t source = NewArea(0);
    ASSERT_EQ(conMakeRectangleContour(source, 2.5, 1.2), 0);
    ASSERT_EQ(conSaveArea(source, "object.area"), 0);
    const uint32_t target = NewArea(0);
    ASSERT_EQ(conLoadArea(target, "object.area"), 0);
    const std::vector<ConPointRecord> a = ReadAll(source), b = ReadAll(target);
    for (size_t i = 0; i < a.size(); ++i) {
        // Radii may differ by up to 0.01 mm after the way through the file, while the flags have
        // to match exactly.
        ASSERT_NEAR(RadiusOf(a[i]), RadiusOf(b[i]), 0.01) << i;
        ASSERT_EQ(FlagsOf(a[i]), FlagsOf(b[i])) << i;
    }
    EXPECT_TRUE(dialogs_->Messages().empty());

    EXPECT_EQ(conSaveArea(source, nullptr), -4);
    EXPECT_EQ(conLoadArea(source, nullptr), -4);
    EXPECT_EQ(conSaveArea(source + 100, "x.area"), -3);
    EXPECT_EQ(conLoadArea(source + 100, "object.area"), -3);
    // A file that cannot be opened gives the same -3 as an unknown handle, for saving as well as
    // for loading.
    EXPECT_EQ(conSaveArea(source, "no-such-directory/x.area"), -3);
    EXPECT_EQ(conLoadArea(source, "no-such-file.area"), -3);
}

TEST_F(ConInterface, LoadRefusesDamagedFilesWithoutTouchingTheArea) {
    const uint32_t h = NewArea(0);
    ASSERT_EQ(conMakeCircleContour(h, 2, 2), 0);
    ASSERT_EQ(conSaveArea(h, "good.area"), 0);
    std::string bytes;
    {
        std::ifstream in("good.area", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Flips one bit inside the data and leaves the length alone, so the checksum is what gives the
    // change away. The marker has 7 characters, which puts the changed byte at offset 13 of the
    // data. The marker has to be present, or the index would point somewhere unrelated.
    bytes[bytes.find("<data> ") + 20] ^= 0x01;
    {
        std::ofstream out("bad.area", std::ios::binary);
        out << bytes;
    }
    // The file holds a circle of 2 m, so an area still at 1000 mm afterwards proves that nothing
    // was taken over from it.
    ASSERT_EQ(conMakeCircleContour(h, 1, 1), 0);
    EXPECT_EQ(conLoadArea(h, "bad.area"), -1);  // invalid checksum
    EXPECT_NEAR(RadiusOf(ReadAll(h)[264]), 1000, 1e-6);
}

// A file that is refused says why in words the operator reads (the identifiers of the reasons
// here, with no language file read): never the stream library's own text.
TEST_F(ConInterface, ARefusedAreaFileNamesItsReason) {
    const uint32_t h = NewArea(0);
    ASSERT_EQ(conSaveArea(h, "good.area"), 0);
    std::filesystem::create_directories("a-folder.area");
    { std::ofstream("empty.area"); }
    { std::ofstream("locked.area") << "x"; }
    std::filesystem::permissions("locked.area", std::filesystem::perms::none);
    std::string damaged;
    {
        std::ifstream in("good.area", std::ios::binary);
        damaged.assign(std::istreambuf_iterator<char>(in), {});
    }
    damaged[damaged.find("<data> ") + 20] ^= 0x01;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream("damaged.area", std::ios::binary) << damaged;
    // The results fall into two groups: -3 where the file cannot be opened for reading, -1 where
    // its content is refused.
    struct Case {
        const char* file;
        int result;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a-folder.area", -3, "msg-reason-not-a-file"},
        {"empty.area", -1, "msg-reason-empty-file"},
        {"damaged.area", -1, "msg-reason-damaged-file"},
    };
    // The owner's rights do not hold back the super user.
    if (::geteuid() != 0) cases.push_back({"locked.area", -3, "msg-reason-unreadable-file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Drops a reason left by an earlier call, so the one compared below comes from this load.
        mscTakeLastReason();
        EXPECT_EQ(conLoadArea(h, c.file), c.result);
        EXPECT_EQ(mscTakeLastReason(), c.reason);
    }
    // Gives the rights back so that a later run in the same directory can write the file again.
    std::filesystem::permissions("locked.area", std::filesystem::perms::owner_all);
}

TEST_F(ConInterface, ReferenceContourIsRefusedInAnObjectField) {
    const uint32_t person = NewArea(1);
    ASSERT_EQ(conMakeCircleContour(person, 3, 3), 0);
    ASSERT_EQ(conRefcontSegment(person, 30, 40), 0);
    ASSERT_EQ(conSaveArea(person, "refcont.area"), 0);

    const uint32_t object = NewArea(0);
    ASSERT_EQ(conMakeCircleContour(object, 1, 1), 0);
    EXPECT_EQ(conLoadArea(object, "refcont.area"), -5);
    // The refused load leaves the object field with its own circle of 1 m; the 3 m from the file
    // do not show up.
    EXPECT_NEAR(RadiusOf(ReadAll(object)[264]), 1000, 1e-6);
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);
    EXPECT_EQ(messages[0].modality, SystemDialogs::Modality::System);
    EXPECT_EQ(messages[0].text, conLangText("MESSAGE_MAINPANEL", "msg-incompatible-refcont-osf"));
    EXPECT_EQ(messages[0].caption,
              conLangDescription("MESSAGE_MAINPANEL", "MSG_ERROR_LOAD_CONTOUR_FROM_FILE"));
}

// Holds addresses for comparison. The areas are deleted by the time the test looks at them, so
// these pointers must not be followed.
std::vector<const ConArea*> g_cancelled;
void RecordCancel(const ConArea* area) {
    g_cancelled.push_back(area);
}

TEST_F(ConInterface, TeachInIsCancelledBeforeAnAreaGoes) {
    g_cancelled.clear();
    ConHandles::SetTeachInCancelHook(&RecordCancel);
    uint32_t a = NewArea(0);
    const uint32_t b = NewArea(1);
    // Both pointers are fetched before the deletion, as the handles no longer lead to the areas
    // afterwards.
    const ConArea* areaA = ConHandles::Find(a);
    const ConArea* areaB = ConHandles::Find(b);
    ASSERT_EQ(deleteConArea(&a), 0);
    ASSERT_EQ(g_cancelled.size(), 1u);
    EXPECT_EQ(g_cancelled[0], areaA);
    // Closing the table also cancels for areas that are still open. The count rises by one to 2,
    // so area a is not reported a second time.
    ASSERT_EQ(doneContourDLL(), 0);
    ASSERT_EQ(g_cancelled.size(), 2u);
    EXPECT_EQ(g_cancelled[1], areaB);
    ASSERT_EQ(initContourDLL(4), 0);
}

// With the status model of a connected scanner (effective maximum PSF distance 4000 mm).
class ConInterfaceWithScanner : public ConInterface {
  protected:
    // A person field saved while the device allowed up to 5000 mm.
    void SavePersonField(double radiusMetres, bool withRefcont, const char* name) {
        // The check has to be off while the contour is made and saved, otherwise a radius above
        // 4000 mm would not reach the file. It is switched on again so that the load under test
        // meets the device limit.
        status_->SetMaxDistanceCheck(false);
        const uint32_t h = NewArea(1);
        ASSERT_EQ(conMakeCircleContour(h, radiusMetres, radiusMetres), 0);
        if (withRefcont) {
            ASSERT_EQ(conRefcontSegment(h, 30, 40), 0);
        }
        ASSERT_EQ(conSaveArea(h, name), 0);
        status_->SetMaxDistanceCheck(true);
    }
    std::string LastMessageText() const {
        const auto messages = dialogs_->Messages();
        return messages.empty() ? std::string() : messages.back().text;
    }

    // Created with the fixture object, so it exists before SetUp initialises the interface and
    // outlives TearDown. Loading a person field depends on it: without a status model the answer
    // is -1.
    std::unique_ptr<StsVQ4Info> status_ = std::make_unique<StsVQ4Info>();
};

TEST_F(ConInterfaceWithScanner, ReferenceContourNeedsTheScannersApplication) {
    SavePersonField(3, true, "refcont.area");
    const uint32_t h = NewArea(1);
    ASSERT_EQ(conMakeCircleContour(h, 1, 1), 0);
    status_->SetAdditionalFeature(-1);  // no optional feature offered
    // -6 stands for a person field whose scanner lacks the feature; an object field answers the
    // same file with -5.
    EXPECT_EQ(conLoadArea(h, "refcont.area"), -6);
    EXPECT_EQ(LastMessageText(), conLangText("MESSAGE_MAINPANEL", "msg-incompatible-refcont"));
    EXPECT_NEAR(RadiusOf(ReadAll(h)[264]), 1000, 1e-6);
    EXPECT_EQ(ConHandles::Find(h)->CountRefcontDistances(), 0);

    status_->SetAdditionalFeature(~1);  // bit 0 clear: reference contour available
    EXPECT_EQ(conLoadArea(h, "refcont.area"), 0);
    EXPECT_GT(ConHandles::Find(h)->CountRefcontDistances(), 0);
}

TEST_F(ConInterfaceWithScanner, PersonFieldBeyondTheDeviceMaximumIsRefused) {
    // The device maximum is 4000 mm. A file with 4001 mm is still accepted, one with 4002 mm is
    // refused, so the pair marks the edge of the tolerance.
    SavePersonField(4.001, false, "4001.area");
    SavePersonField(4.002, false, "4002.area");
    const uint32_t h = NewArea(1);
    ASSERT_EQ(conMakeCircleContour(h, 1, 1), 0);
    EXPECT_EQ(conLoadArea(h, "4002.area"), -7);
    EXPECT_EQ(LastMessageText(), conLangText("MESSAGE_MAINPANEL", "msg-incompatible-psfdist"));
    EXPECT_NEAR(RadiusOf(ReadAll(h)[264]), 1000, 1e-6);
    EXPECT_TRUE(status_->IsMaxDistanceCheck());  // switched on again

    // The refused load has already left a message, so the test compares the number of messages
    // instead of expecting none.
    const size_t messagesBefore = dialogs_->Messages().size();
    EXPECT_EQ(conLoadArea(h, "4001.area"), 0);
    EXPECT_EQ(dialogs_->Messages().size(), messagesBefore);
    EXPECT_TRUE(status_->IsMaxDistanceCheck());
    // Loaded with the check on: the area's own limits apply.
    EXPECT_EQ(RadiusOf(ReadAll(h)[264]), 4000.0);
}

TEST_F(ConInterfaceWithScanner, SavedPersonFieldLoadsBack) {
    const uint32_t source = NewArea(1);
    // The far corners lie at sqrt(3.5 * 3.5 + 1.5 * 1.5), about 3.81 m, so the whole contour stays
    // below the 4 m maximum and can come back unchanged.
    ASSERT_EQ(conMakeRectangleContour(source, 3.5, 1.5), 0);
    // Gives the file some flags other than 0, so that the comparison of flags below has something
    // to find.
    ASSERT_EQ(conFadeOutSegment(source, 60, 70), 0);
    ASSERT_EQ(conSaveArea(source, "person.area"), 0);
    const uint32_t target = NewArea(1);
    EXPECT_EQ(conLoadArea(target, "person.area"), 0);
    const std::vector<ConPointRecord> a = ReadAll(source), b = ReadAll(target);
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_NEAR(RadiusOf(a[i]), RadiusOf(b[i]), 0.01) << i;
        ASSERT_EQ(FlagsOf(a[i]), FlagsOf(b[i])) << i;
    }
    EXPECT_EQ(ConHandles::Find(target)->CountFadedOutDistances(),
              ConHandles::Find(source)->CountFadedOutDistances());
}

TEST_F(ConInterface, PersonFieldsCannotBeLoadedWithoutAStatusModel) {
    const uint32_t h = NewArea(1);
    ASSERT_EQ(conMakeCircleContour(h, 2, 2), 0);
    ASSERT_EQ(conSaveArea(h, "lonely.area"), 0);
    // Saving works without a status model and loading a person field does not. Object fields are
    // not held to this, as the round trip above runs in the same fixture.
    EXPECT_EQ(conLoadArea(h, "lonely.area"), -1);
}

}  // namespace
