// Area text: a header line and the distances, three to a line. The protected-area files hold
// this text inside the checksummed save-stream container.

#include <cmath>
#include <stdexcept>

#include "contour/con_area.h"
#include "foundation/msc_thread.h"

namespace {
// Shared message for text that cannot be used: an unreadable identifier, a wrong kind of area, a
// broken header, too many distances or a broken distance.
const char* const kReadError = "error while reading contour from stream";

// Numbers in the stream's default form (six significant digits), bools as 1 or 0, whatever
// the caller set on the stream; restored on the way out.
class DefaultFormat {
  public:
    explicit DefaultFormat(std::ios_base& s) : s_(s), flags_(s.flags()), precision_(s.precision()) {
        // Replaces all flags at once, so a caller's hex or fixed setting cannot leak into the
        // text. skipws has to be on, because Expect and the number reads rely on it to step over
        // the blanks and line ends between tokens.
        s_.flags(std::ios_base::dec | std::ios_base::skipws);
        s_.precision(6);
    }
    ~DefaultFormat() {
        s_.flags(flags_);
        s_.precision(precision_);
    }
    DefaultFormat(const DefaultFormat&) = delete;
    DefaultFormat& operator=(const DefaultFormat&) = delete;

  private:
    std::ios_base& s_;
    std::ios_base::fmtflags flags_;
    std::streamsize precision_;
};

void LineEnd(std::ostream& os) {
    os << '\n';
    os.flush();
}

// Reads one separator character after white space; a different one fails the stream.
bool Expect(std::istream& is, char wanted) {
    char c = 0;
    if (!(is >> c)) return false;
    if (c != wanted) {
        is.setstate(std::ios_base::failbit);
        return false;
    }
    return true;
}

// Reads a number rather than a bool so that a value such as 2 fails the stream here; flag keeps
// its old value on any failure.
bool ReadFlag(std::istream& is, bool& flag) {
    long v = 0;
    if (!(is >> v)) return false;
    if (v != 0 && v != 1) {
        is.setstate(std::ios_base::failbit);
        return false;
    }
    flag = v == 1;
    return true;
}

int Bit(bool b) {
    return b ? 1 : 0;
}
}  // namespace

// Writes angle and radius, then seven flags whose order the reader repeats. A defined, measured
// device distance of 1500 at 90 degrees gives "{ { 90, 1500 } , 0, 1, 0, 1, 0, 1, 0 }". With six
// digits a radius of 1234.5678 is stored as 1234.57.
std::ostream& operator<<(std::ostream& os, const ConArea::Distance& d) {
    DefaultFormat format(os);
    os << "{ "
       << "{ " << d.GetPoint().angle << ", " << d.GetPoint().radius << " } "
       << ", " << Bit(d.IsCalculated()) << ", " << Bit(d.IsDefined()) << ", " << Bit(d.IsMarked())
       << ", " << Bit(d.IsMeasured()) << ", " << Bit(d.IsFadedOut()) << ", "
       << Bit(d.IsFromDevice()) << ", " << Bit(d.IsRefcont()) << " }";
    return os;
}

// Parses into locals and assigns d as the last step, so a failed read leaves d as it was and
// reports through the stream state, not by an exception.
std::istream& operator>>(std::istream& is, ConArea::Distance& d) {
    DefaultFormat format(is);
    double angle = 0.0, radius = 0.0;
    bool f[7] = {};
    if (!Expect(is, '{') || !Expect(is, '{') || !(is >> angle) || !Expect(is, ',') ||
        !(is >> radius) || !Expect(is, '}') || !Expect(is, ','))
        return is;
    // No separator is read after the sixth flag: the next character decides whether a seventh flag
    // follows or the distance ends.
    for (int k = 0; k < 6; ++k) {
        if (!ReadFlag(is, f[k])) return is;
        if (k < 5 && !Expect(is, ',')) return is;
    }
    // Older files end a distance after the from-device flag; their reference-contour flag is 0.
    char c = 0;
    if (!(is >> c)) return is;
    if (c == ',') {
        if (!ReadFlag(is, f[6]) || !Expect(is, '}')) return is;
    } else if (c != '}') {
        is.setstate(std::ios_base::failbit);
        return is;
    }
    ConArea::Distance read(ConArea::PolarPoint(angle, radius));
    read.SetCalculated(f[0]);
    read.SetDefined(f[1]);
    read.SetMarked(f[2]);
    read.SetMeasured(f[3]);
    read.SetFadedOut(f[4]);
    read.SetFromDevice(f[5]);
    read.SetRefcont(f[6]);
    d = read;
    return is;
}

// Holds the area's lock from the header to the last distance, so that the count in the header
// matches the distances written after it.
std::ostream& operator<<(std::ostream& os, const ConArea& area) {
    MscLockGuard guard(area.GetLock());
    {
        DefaultFormat format(os);
        os << area.GetScannerId() << ", " << area.start_ << ", " << area.stop_ << ", " << area.step_
           << ", " << area.actualStart_ << ", " << area.actualStop_ << ", "
           << area.GetDistanceCount() << ", " << static_cast<uint32_t>(area.type_) << "; ";
        // Stays inside the block so that the extra value of a derived area is written in the
        // default format too.
        area.WriteExtra(os);
    }
    LineEnd(os);
    uint32_t k = 0;
    for (const ConArea::Distance& d : area.distances_) {
        os << d;
        // Breaks the line after distances 3, 6, 9 and so on. With 529 distances the last one
        // stands alone after 176 breaks, and its line is not ended.
        if (++k % 3 == 0) LineEnd(os);
    }
    return os;
}

// Reads the header into locals and checks it completely before the area is locked and changed. A
// broken distance is found later and throws when the angles have already been replaced.
std::istream& operator>>(std::istream& is, ConArea& area) {
    double start = 0.0, stop = 0.0, step = 0.0, actualStart = 0.0, actualStop = 0.0;
    uint32_t count = 0, type = 0;
    {
        DefaultFormat format(is);
        uint16_t id = 0;
        // An identifier that is no number cannot be compared: treat it as unreadable text.
        if (!(is >> id)) throw std::runtime_error(kReadError);
        // Compared before the rest of the header is read, so text of another scanner gets its own
        // exception whatever follows the identifier.
        if (id != area.GetScannerId()) throw ConArea::EX_DifferentVQID();

        (void)(Expect(is, ',') && (is >> start) && Expect(is, ',') && (is >> stop) &&
               Expect(is, ',') && (is >> step) && Expect(is, ',') && (is >> actualStart) &&
               Expect(is, ',') && (is >> actualStop) && Expect(is, ',') && (is >> count) &&
               Expect(is, ',') && (is >> type) && Expect(is, ';'));
        if (is.good()) area.ReadExtra(is);
    }
    // Only scan against protective field is compared: text of an object field may be read into a
    // person field, and the stored type is not taken over.
    const bool storedMeasure = type == ConArea::MeasureArea;
    const bool areaMeasure = area.type_ == ConArea::MeasureArea;
    if (storedMeasure != areaMeasure) throw std::runtime_error(kReadError);
    if (!is.good()) {
        is.setstate(std::ios_base::failbit);
        throw std::runtime_error(kReadError);
    }
    // Refuse what no scanner area holds before anything is allocated or changed.
    if (!(step > 0.0)) throw std::runtime_error("invalid segment-size of contour");
    if (count > ConArea::kMaxTextDistanceCount) throw std::runtime_error(kReadError);
    // Estimates the number of distances from the angles, since a small count can still come with a
    // tiny step. For -5.04 to 185.04 in steps of 0.36 this is 190.08 / 0.36 = 528 steps, so about
    // 529 distances. Clamping to one turn either way keeps huge or infinite angles out of the
    // division.
    const double s = std::fmax(std::fmin(start, 360.0), -360.0);
    const double t = std::fmax(std::fmin(stop, 360.0), -360.0);
    if (t >= s && std::ceil((t - s) / std::fmin(step, 360.0)) + 1.0 >
                      static_cast<double>(ConArea::kMaxTextDistanceCount))
        throw std::runtime_error(kReadError);

    MscLockGuard guard(area.GetLock());
    area.start_ = start;
    area.stop_ = stop;
    area.step_ = step;
    area.actualStart_ = actualStart;
    area.actualStop_ = actualStop;
    area.Reset();
    for (uint32_t k = 0; k < count; ++k) {
        ConArea::Distance d;
        is >> d;
        // The closing brace is read without looking past it, so text that ends right after the
        // last distance still leaves the stream good.
        if (!is.good()) throw std::runtime_error(kReadError);
        area.PutDistance(d);
    }
    // Fills the slots the text left undefined and finishes with CheckDistances, so stored radii
    // may be changed to fit the connected scanner.
    area.InterpolateDistances();
    return is;
}
