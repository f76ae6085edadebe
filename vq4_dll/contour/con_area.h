#pragma once

// Contour model of one protective field or one scan: a fixed angular range divided into equal
// angle steps with one distance per step.
//
// Angle conventions: callers, the start/stop/step members and the text header use external
// degrees; the distances and every cartesian computation use internal degrees
// (x = r * cos a, y = r * sin a, y straight ahead of the scanner). For a mirrored area
// internal = 180 - external. Lengths are millimetres.

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

class MscLockable;

class ConArea : public MscBase {
  public:
    enum Type : int32_t { ObjectArea = 0, PersonArea = 1, MeasureArea = 2 };

    class PolarPoint;

    // Cosine and sine of an internal angle; every conversion from polar to cartesian works
    // them out here, so that a direction kept from an earlier use gives the same point.
    class Direction {
      public:
        Direction() = default;
        explicit Direction(double internalAngle);

        double cosAngle = 1.0;
        double sinAngle = 0.0;
    };

    // The coefficients of a straight line a x + b y + c = 0 through two points, as the
    // intersection of lines works them out.
    struct LineCoefficients {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
    };

    // What numbered slots work out from their internal angles, kept from one use to the next:
    // a live frame has the angles of the one before, so a slot's value is worked out again only
    // when its angle is not exactly the one it was worked out for.
    template <class Value, Value (*Work)(double internalAngle)>
    class SlotCache {
      public:
        // Inline: it runs for every slot of every frame, and almost always finds the angle.
        const Value& Get(size_t slot, double internalAngle) {
            Cover(slot + 1);
            return Covered(slot, internalAngle);
        }
        // Room for the slots below count, which Covered then finds without a check.
        void Cover(size_t count) {
            if (entries_.size() < count) entries_.resize(count);
        }
        const Value& Covered(size_t slot, double internalAngle) {
            Entry& e = entries_[slot];
            // Exact comparison: a kept value serves only the very angle it was worked out for.
            if (!(e.angle == internalAngle)) {
                e.angle = internalAngle;
                e.value = Work(internalAngle);
            }
            return e.value;
        }

      private:
        struct Entry {
            double angle = std::numeric_limits<double>::quiet_NaN();
            Value value;
        };
        std::vector<Entry> entries_;
    };
    static Direction DirectionOf(double internalAngle) { return Direction(internalAngle); }
    // The coefficients of the ray of an internal angle (Line::Ray), as the intersection of lines
    // works them out.
    static LineCoefficients RayOf(double internalAngle);
    using DirectionCache = SlotCache<Direction, &DirectionOf>;
    // The interpolation crosses the ray of every gap with the line between its anchors.
    using RayCache = SlotCache<LineCoefficients, &RayOf>;

    // The external angles of numbered slots kept from one use to the next, as
    // InternalToExternalAngle gives them: a live frame hands out the angles of the frame before.
    class ExternalAngleCache {
      public:
        // Room for the slots below count, which Covered then looks up without a check.
        void Cover(size_t count) {
            if (entries_.size() < count) entries_.resize(count);
        }
        double Covered(size_t slot, double internalAngle, const ConArea& area) {
            Entry& e = entries_[slot];
            // Exact comparison, and the mirroring the conversion depends on.
            if (!(e.internal == internalAngle) || e.mirrored != area.IsMirrored())
                Renew(e, internalAngle, area);
            return e.external;
        }

      private:
        struct Entry {
            double internal = std::numeric_limits<double>::quiet_NaN();
            bool mirrored = false;
            double external = 0.0;
        };
        static void Renew(Entry& e, double internalAngle, const ConArea& area);

        std::vector<Entry> entries_;
    };

    // Cartesian point in millimetres.
    class XYPoint {
      public:
        XYPoint() = default;
        XYPoint(double xValue, double yValue) : x(xValue), y(yValue) {}
        explicit XYPoint(const PolarPoint& p);
        // The point at radius in the direction whose cosine and sine are given; the same as
        // the polar point of that direction, for a caller that keeps the direction's cosine
        // and sine from one use to the next. Inline: it runs for every point of a live frame.
        static XYPoint InDirection(double radius, double cosAngle, double sinAngle) {
            XYPoint p(radius * cosAngle, radius * sinAngle);
            if (std::fabs(p.x) < 0.00001) p.x = 0.0;
            if (std::fabs(p.y) < 0.00001) p.y = 0.0;
            return p;
        }

        bool operator==(const XYPoint& o) const { return x == o.x && y == o.y; }
        bool operator!=(const XYPoint& o) const { return !(*this == o); }

        double x = 0.0;
        double y = 0.0;
    };

    // Polar point: internal degrees and millimetres.
    class PolarPoint {
      public:
        PolarPoint() = default;
        PolarPoint(double angleValue, double radiusValue)
            : angle(angleValue), radius(radiusValue) {}
        explicit PolarPoint(const XYPoint& p);

        double angle = 0.0;
        double radius = 0.0;
    };

    // Infinite straight line through start and end. The null line has both ends at (0, 0).
    class Line {
      public:
        Line() = default;
        Line(const XYPoint& s, const XYPoint& e) : start(s), end(e) {}

        bool operator==(const Line& o) const { return start == o.start && end == o.end; }
        bool operator!=(const Line& o) const { return !(*this == o); }
        bool IsNull() const { return *this == Line(); }

        // Intersection of two lines; (0, 0) when they are parallel, degenerate or one of them
        // is the null line. (0, 0) therefore also stands for "no intersection".
        static XYPoint Intersection(const Line& l1, const Line& l2);

        // The line from the origin through the point at 1000 mm on the given internal angle.
        static Line Ray(double internalAngle);
        static Line Ray(const Direction& direction);

        XYPoint start;
        XYPoint end;
    };

    // Ordered list of cartesian points.
    class Polygon {
      public:
        using const_iterator = std::vector<XYPoint>::const_iterator;

        void AddPoint(const XYPoint& p) { points_.push_back(p); }
        uint32_t GetCount() const { return static_cast<uint32_t>(points_.size()); }
        const XYPoint& operator[](uint32_t i) const { return points_[i]; }
        const_iterator begin() const { return points_.begin(); }
        const_iterator end() const { return points_.end(); }
        void Clear() { points_.clear(); }

      private:
        std::vector<XYPoint> points_;
    };

    // One contour value: a polar point plus seven flags.
    class Distance {
      public:
        Distance() = default;
        explicit Distance(const PolarPoint& p) : point_(p) {}
        // Slot of an area: the index's grid angle, the raw radius, all flags clear except
        // measured on a Measure-Area.
        Distance(uint32_t index, uint16_t rawValue, const ConArea& area);

        PolarPoint& GetPoint() { return point_; }
        const PolarPoint& GetPoint() const { return point_; }

        void SetCalculated(bool v) { calculated_ = v; }
        void SetDefined(bool v) { defined_ = v; }
        void SetMarked(bool v) { marked_ = v; }
        void SetMeasured(bool v) { measured_ = v; }
        void SetFadedOut(bool v) { fadedOut_ = v; }
        void SetRefcont(bool v) { refcont_ = v; }
        void SetFromDevice(bool v) { fromDevice_ = v; }
        bool IsCalculated() const { return calculated_; }
        bool IsDefined() const { return defined_; }
        bool IsMarked() const { return marked_; }
        bool IsMeasured() const { return measured_; }
        bool IsFadedOut() const { return fadedOut_; }
        bool IsRefcont() const { return refcont_; }
        bool IsFromDevice() const { return fromDevice_; }

        // radius := value, defined := 1; no other flag changes.
        void SetValue(uint32_t millimetres);
        // The radius in whole millimetres; a fraction above 0.49 rounds up.
        int32_t GetRoundedDistance() const;
        // Flag byte of a point record: bit 2 marked, 3 measured, 4 faded out, 5 from device,
        // 6 reference contour. Calculated and defined are left alone.
        void SetRecordFlags(uint8_t flags);

        // Write proxy that keeps the grid angle of its slot whatever angle is assigned.
        class SetWithIndex {
          public:
            SetWithIndex(Distance* target, uint32_t index, ConArea* area)
                : target_(target), index_(index), area_(area) {}
            Distance& operator=(const Distance& d);

          private:
            Distance* target_;
            uint32_t index_;
            ConArea* area_;
        };

      private:
        PolarPoint point_;
        bool calculated_ = false;
        bool defined_ = false;
        bool marked_ = false;
        bool measured_ = false;
        bool fadedOut_ = false;
        bool refcont_ = false;
        bool fromDevice_ = false;
    };

    class EX_InvalidContourType : public EX_Base {
      public:
        explicit EX_InvalidContourType(int32_t type);
    };
    class EX_DifferentVQID : public EX_Base {
      public:
        EX_DifferentVQID();
    };
    class EX_StartStopAngle : public EX_Base {
      public:
        EX_StartStopAngle(double start, double stop);
    };

    using DistanceIterator = std::vector<Distance>::iterator;
    using ConstDistanceIterator = std::vector<Distance>::const_iterator;

    // The largest radius an area may hold.
    static constexpr double GetMaxDistanceValue() { return 65000.0; }
    // The largest number of distances an area text may announce or imply.
    static constexpr uint32_t kMaxTextDistanceCount = 529;

    ConArea(double start, double stop, double step, int32_t type, bool mirrored);
    ConArea(const ConArea& other);
    ConArea& operator=(const ConArea& other);
    ~ConArea() override;

    virtual uint16_t GetScannerId() const { return 65535; }
    virtual void CheckDistances() {}
    virtual void WriteExtra(std::ostream&) const {}
    virtual void ReadExtra(std::istream&) {}
    virtual uint16_t GetDefaultDistance() const { return 0; }
    virtual uint16_t LimitDistance(uint16_t value) const { return value; }
    virtual void FadeOutSegment(double start, double stop);
    virtual void RefcontSegment(double start, double stop);
    virtual void NoRefcontSegment(double start, double stop);

    // Reset and angles -------------------------------------------------------------------
    void Reset();
    void ResetDistances();

    // Inline: it runs for every point of a live frame.
    static double ExternalToInternalAngle(double angle, const ConArea& area) {
        if (angle < 0.0) angle += 360.0;
        if (area.mirrored_) angle = (angle > 180.0) ? 540.0 - angle : 180.0 - angle;
        return angle;
    }
    static double InternalToExternalAngle(double angle, const ConArea& area);
    double GetAngleFromIndex(uint32_t index) const;
    double GetExternalAngleFromIndex(uint32_t index) const;
    uint32_t GetIndexFromAngle(double internalAngle) const;
    void SetActualStartStopAngle(double internalStart, double internalStop);

    // Distances ---------------------------------------------------------------------------
    DistanceIterator BeginDistances() { return distances_.begin(); }
    DistanceIterator EndDistances() { return distances_.end(); }
    ConstDistanceIterator BeginDistances() const { return distances_.begin(); }
    ConstDistanceIterator EndDistances() const { return distances_.end(); }
    Distance& GetDistance(uint32_t index);
    const Distance& GetDistance(uint32_t index) const;
    Distance::SetWithIndex GetDistanceSetter(uint32_t index);
    void PutDistance(const Distance& d);

    uint32_t GetDistanceCount() const { return static_cast<uint32_t>(distances_.size()); }
    double GetStartAngle() const { return start_; }
    double GetStopAngle() const { return stop_; }
    double GetActualStartAngle() const { return actualStart_; }
    double GetActualStopAngle() const { return actualStop_; }
    double GetAngleStep() const { return step_; }
    int32_t GetType() const { return type_; }
    bool IsMirrored() const { return mirrored_; }
    void SetUnclipped(bool on) { unclipped_ = on; }
    bool IsUnclipped() const { return unclipped_; }

    // Contour rules and queries -------------------------------------------------------------
    void InterpolateDistances();
    void GetMaxDistances(double& front, double& left, double& right) const;
    double GetMaxRadius() const;
    uint16_t CountRefcontDistances() const;
    uint16_t CountFadedOutDistances() const;
    XYPoint SnapPointToGrid(const XYPoint& point, bool limit) const;

    void Lock() const;
    void Unlock() const;
    // The area's lock, for an MscLockGuard.
    MscLockable& GetLock() const { return *lock_; }

    // Construction and segment editing ------------------------------------------------------
    void MakeDefaultContour();
    void MakeCircleContour(double radiusX, double radiusY);
    void MakeRectangleContour(double front, double left, double right);
    void MakePolygonContour(const Polygon& polygon);
    void EditAreaChangedPolygon(const Polygon& polygon);
    void EditSegment(const XYPoint& a, const XYPoint& b);
    void ReduceDistances(double amount);
    void LimitDistances(double limit);
    void AssignDistances(const ConArea& source);
    std::string GetFadeOutSegmentText() const;
    std::string GetAllRefcontSegmentText() const;
    std::string GetRefcontSegmentText() const;

    // Cutting ------------------------------------------------------------------------------------
    void CutContour(double front, bool frontEnabled, double left, bool leftEnabled, double right,
                    bool rightEnabled);
    void LimitRearPart(double depth);

    // Area text; see con_area_text.cpp.
    friend std::ostream& operator<<(std::ostream& os, const ConArea& area);
    friend std::istream& operator>>(std::istream& is, ConArea& area);

  private:
    // External angle of a slot; the index is not checked.
    double GridAngle(uint32_t index) const;
    void CopyMembersFrom(const ConArea& other);
    void MakePolygonContourUnlocked(const Polygon& polygon);
    void SetSegmentRefcont(double start, double stop, bool on);
    std::string SegmentRuns(const std::string& unit, bool (*inRun)(const Distance&),
                            bool anchorBefore) const;
    void CutPass(int side, double line, double minSF, bool haveMinSF);

    // Fills slotAngles_ from start_, step_ and the mirroring, for as many slots as there are.
    void ComputeSlotAngles();

    std::unique_ptr<MscLockable> lock_;
    double start_;
    double stop_;
    double actualStart_ = 0.0;
    double actualStop_ = 0.0;
    double step_;
    int32_t type_;
    bool mirrored_;
    bool unclipped_ = false;
    std::vector<Distance> distances_;
    // The internal grid angle of every slot: each frame resets every slot to it and writes it
    // again with each value, so it is worked out once per grid, not per frame.
    std::vector<double> slotAngles_;
    // Directions and rays of the slots for the interpolation; only caches, never copied.
    DirectionCache directions_;
    RayCache rays_;
};

std::ostream& operator<<(std::ostream& os, const ConArea::Distance& d);
std::istream& operator>>(std::istream& is, ConArea::Distance& d);
