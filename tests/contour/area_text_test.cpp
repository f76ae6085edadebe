// The area text: writer, reader and their round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "contour/con_area.h"
#include "contour/con_vq4_areas.h"

namespace {

using Polar = ConArea::PolarPoint;

// Numbers come out with six significant digits at most, as from a stream in its default state; the
// tests with fractional radii rest on this.
std::string Text(const ConArea& area) {
    std::ostringstream os;
    os << area;
    return os.str();
}

// One distance in the text form; with six flags when refcont is negative.
std::string DistanceText(double angle, double radius, int refcont = 0) {
    std::ostringstream os;
    // The second of the six flags is set and the others are 0. A seventh, for the reference
    // contour, follows when asked for.
    os << "{ { " << angle << ", " << radius << " } , 0, 1, 0, 0, 0, 0";
    if (refcont >= 0) os << ", " << refcont;
    os << " }";
    return os.str();
}

// The fields are scanner number, start, stop, step, actual start, actual stop, count and type. The
// count is passed in freely, so a test can announce more distances than it supplies, or an
// impossible number.
std::string FieldHeader(uint32_t count, uint32_t type = 0, const char* id = "1026") {
    return std::string(id) + ", -5.04, 185.04, 0.36, 0, 0, " + std::to_string(count) + ", " +
           std::to_string(type) + "; \n";
}

// Radii and flags of every distance.
void ExpectSameDistances(const ConArea& a, const ConArea& b) {
    // The counts come first because GetDistance throws beyond the end. A failed ASSERT leaves this
    // helper but not the calling test.
    ASSERT_EQ(a.GetDistanceCount(), b.GetDistanceCount());
    for (uint32_t i = 0; i < a.GetDistanceCount(); ++i) {
        const ConArea::Distance& x = a.GetDistance(i);
        const ConArea::Distance& y = b.GetDistance(i);
        ASSERT_EQ(x.GetPoint().radius, y.GetPoint().radius) << i;
        ASSERT_EQ(x.IsCalculated(), y.IsCalculated()) << i;
        ASSERT_EQ(x.IsDefined(), y.IsDefined()) << i;
        ASSERT_EQ(x.IsMarked(), y.IsMarked()) << i;
        ASSERT_EQ(x.IsFadedOut(), y.IsFadedOut()) << i;
        ASSERT_EQ(x.IsFromDevice(), y.IsFromDevice()) << i;
        ASSERT_EQ(x.IsRefcont(), y.IsRefcont()) << i;
    }
}

TEST(ConAreaText, WriterLayout) {
    ConVQ4ConfigArea field(ConArea::ObjectArea);
    field.MakeDefaultContour();
    // Setting this flag on slot 0 shows its column in the text: the fifth of the seven.
    field.GetDistance(0).SetFadedOut(true);
    field.GetDistance(0).GetPoint().radius = 0;
    const std::string text = Text(field);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "1026, -5.04, 185.04, 0.36, 0, 0, 529, 0; ");
    std::getline(lines, line);
    EXPECT_EQ(line.substr(0, 41), "{ { 185.04, 0 } , 0, 1, 0, 0, 1, 0, 0 }{ ");
    // The count starts at 1 because the first line of distances has already been read above.
    int distanceLines = 1;
    std::string last = line;
    while (std::getline(lines, line)) {
        ++distanceLines;
        last = line;
    }
    EXPECT_EQ(distanceLines, 177);
    EXPECT_EQ(last, "{ { 354.96, 5000 } , 0, 1, 0, 0, 0, 0, 0 }");
    EXPECT_NE(text.back(), '\n');  // the caller ends the last line

    // A measure text gives its actual angles where the field text has 0, 0, and it adds an extra
    // value with its own semicolon after the type.
    ConVQ4MeasureArea measure;
    const std::string measureText = Text(measure);
    EXPECT_EQ(measureText.substr(0, measureText.find('\n')),
              "1026, -5.04, 185.04, 0.36, -5.04, 185.04, 529, 2; 0;");
}

TEST(ConAreaText, RoundTripKeepsRadiiAndFlags) {
    ConVQ4ConfigArea written(ConArea::PersonArea);
    written.MakeCircleContour(3000, 2000);
    // The two segments and the two single flags lie in different slots, so flags swapped between
    // writer and reader would show.
    written.RefcontSegment(written.GetAngleFromIndex(100), written.GetAngleFromIndex(120));
    written.FadeOutSegment(written.GetAngleFromIndex(300), written.GetAngleFromIndex(320));
    written.GetDistance(50).SetMarked(true);
    written.GetDistance(51).SetFromDevice(true);
    // Whole radii of this size survive six digits unchanged; fractional ones could come back
    // shortened and fail the exact comparison.
    for (auto it = written.BeginDistances(); it != written.EndDistances(); ++it)
        it->GetPoint().radius = std::round(it->GetPoint().radius);  // whole millimetres
    std::istringstream in(Text(written));
    ConVQ4ConfigArea read(ConArea::PersonArea);
    in >> read;
    ASSERT_FALSE(in.fail());
    ExpectSameDistances(written, read);
}

TEST(ConAreaText, FractionalRadiiComeBackWithSixDigits) {
    ConVQ4MeasureArea written;
    // Six digits leave two decimals for a four-digit radius.
    written.GetDistance(98).GetPoint().radius = 4014.5712345;
    std::istringstream in(Text(written));
    ConVQ4MeasureArea read;
    in >> read;
    EXPECT_EQ(read.GetDistance(98).GetPoint().radius, 4014.57);
}

TEST(ConAreaText, OlderSixFlagFormReadsWithoutReferenceContour) {
    std::string text = FieldHeader(529);
    ConVQ4ConfigArea grid(ConArea::ObjectArea);
    for (uint32_t i = 0; i < 529; ++i) {
        // The -1 leaves out the seventh flag. Radii of 1000 + i tell the slots apart, so a
        // distance stored in the wrong place would be seen.
        text += DistanceText(grid.GetAngleFromIndex(i), 1000 + i, -1);
        if (i % 3 == 2) text += "\n";
    }
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    // The flag is set before reading and must be gone afterwards: a text without the seventh flag
    // clears it instead of leaving it as it was.
    area.GetDistance(10).SetRefcont(true);
    std::istringstream in(text);
    in >> area;
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(area.CountRefcontDistances(), 0);
    EXPECT_EQ(area.GetDistance(10).GetPoint().radius, 1010.0);
    EXPECT_EQ(area.GetDistance(528).GetPoint().radius, 1528.0);
}

TEST(ConAreaText, ShortTextsAreInterpolatedAndLineEndsAreFree) {
    // 300 distances announced and given, one per line: the rest is interpolated (0 after the
    // last anchor).
    std::string text = FieldHeader(300);
    ConVQ4ConfigArea grid(ConArea::ObjectArea);
    for (uint32_t i = 0; i < 300; ++i)
        text += DistanceText(grid.GetAngleFromIndex(i), 2000, 1) + "\n";
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    std::istringstream in(text);
    in >> area;
    // Slot 299 is the last anchor. The text is complete because it holds as many distances as it
    // announces, though the area has 529 slots.
    EXPECT_EQ(area.GetDistance(299).GetPoint().radius, 2000.0);
    EXPECT_TRUE(area.GetDistance(299).IsRefcont());
    EXPECT_EQ(area.GetDistance(300).GetPoint().radius, 0.0);
    EXPECT_TRUE(area.GetDistance(300).IsCalculated());
}

TEST(ConAreaText, DistancesGoToTheIndexOfTheirAngle) {
    ConVQ4ConfigArea grid(ConArea::ObjectArea);
    // The position in the text does not matter: slot 10 comes last here. 90.1 goes down to the
    // grid angle 90 and so shares slot 264 with the second distance.
    const std::string text = FieldHeader(3) + DistanceText(90.1, 1111) + DistanceText(90.0, 2222) +
                             DistanceText(grid.GetAngleFromIndex(10), 3333);
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    std::istringstream in(text);
    in >> area;
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(area.GetDistance(264).GetPoint().radius, 2222.0);  // the later of the two wins
    EXPECT_EQ(area.GetDistance(10).GetPoint().radius, 3333.0);
}

struct BadText {
    const char* name;
    std::string text;
};

TEST(ConAreaText, DamagedTextsLeaveTheAreaUnchanged) {
    ConVQ4ConfigArea grid(ConArea::ObjectArea);
    // A valid distance follows the header in each case but the empty one, so the refusal must come
    // from the header itself.
    const std::string one = DistanceText(grid.GetAngleFromIndex(0), 1);
    // 530 is one more than the area's slots, and 4294967295 is the largest 32-bit value, where
    // adding one wraps to 0. A step of 0.0001 would mean 190.08 / 0.0001 + 1 = 1900801 distances.
    const BadText cases[] = {
        {"comma after type", "1026, -5.04, 185.04, 0.36, 0, 0, 1, 0, " + one},
        {"measure text", FieldHeader(1, 2) + "0;" + one},
        {"identifier not a number", "x1026, -5.04, 185.04, 0.36, 0, 0, 1, 0; " + one},
        {"step 0", "1026, -5.04, 185.04, 0, 0, 0, 1, 0; " + one},
        {"negative step", "1026, -5.04, 185.04, -0.36, 0, 0, 1, 0; " + one},
        {"count beyond an area", FieldHeader(530) + one},
        {"count wrapped", FieldHeader(4294967295u) + one},
        {"fine step", "1026, -5.04, 185.04, 0.0001, 0, 0, 1, 0; " + one},
        {"empty", ""},
    };
    for (const BadText& c : cases) {
        ConVQ4ConfigArea area(ConArea::ObjectArea);
        // The known radius shows whether the reader has reset the area or applied part of the
        // header before it throws.
        area.MakeCircleContour(1234, 1234);
        std::istringstream in(c.text);
        EXPECT_THROW(in >> area, std::runtime_error) << c.name;
        EXPECT_EQ(area.GetDistance(0).GetPoint().radius, 1234.0) << c.name;
        EXPECT_EQ(area.GetAngleStep(), 0.36) << c.name;
        EXPECT_EQ(area.GetDistanceCount(), 529u) << c.name;
    }
}

TEST(ConAreaText, ForeignScannerIsRefusedBeforeParsing) {
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    // The rest cannot be parsed, so the exception type proves that the scanner number is judged
    // first.
    std::istringstream in("1025, garbage");
    EXPECT_THROW(in >> area, ConArea::EX_DifferentVQID);
}

TEST(ConAreaText, FieldTypesAreInterchangeableButMeasureIsNot) {
    ConVQ4ConfigArea person(ConArea::PersonArea);
    person.MakeCircleContour(3000, 3000);
    ConVQ4ConfigArea object(ConArea::ObjectArea);
    std::istringstream in(Text(person));
    in >> object;
    // The text says person, yet the target stays an object area.
    EXPECT_EQ(object.GetType(), ConArea::ObjectArea);
    EXPECT_NEAR(object.GetDistance(264).GetPoint().radius, 3000, 1e-3);

    ConVQ4MeasureArea measure;
    std::istringstream fieldText(Text(person));
    EXPECT_THROW(fieldText >> measure, std::runtime_error);
    ConVQ4MeasureArea other;
    // The extra value travels in the text behind the type and must arrive in the other measure
    // area.
    other.SetExtraValue(77);
    std::istringstream measureText(Text(other));
    measureText >> measure;
    EXPECT_EQ(measure.GetExtraValue(), 77u);
}

TEST(ConAreaText, TooFewDistancesFailAfterTheLastOne) {
    std::string text = FieldHeader(529);
    ConVQ4ConfigArea grid(ConArea::ObjectArea);
    // The header is valid but announces 529 distances, and the text ends after 300. The failure
    // comes while distances are being stored, so unlike with a damaged header the area has already
    // changed.
    for (uint32_t i = 0; i < 300; ++i) text += DistanceText(grid.GetAngleFromIndex(i), 700);
    ConVQ4ConfigArea area(ConArea::ObjectArea);
    std::istringstream in(text);
    try {
        in >> area;
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "error while reading contour from stream");
    }
    // Reset distances plus those read, not interpolated; the lock is free again.
    EXPECT_EQ(area.GetDistance(299).GetPoint().radius, 700.0);
    // Had the interpolation run, this slot would be defined with radius 0.
    EXPECT_FALSE(area.GetDistance(300).IsDefined());
    area.Lock();
    area.Unlock();
}

}  // namespace
