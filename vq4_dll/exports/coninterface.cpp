// Exported contour interface: handles, point records, conversions, construction, segments
// and protected-area files. Every function runs in the export frame; no exception leaves it.

#include "vq4/coninterface.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "contour/con_device_status.h"
#include "contour/con_handle_table.h"
#include "contour/con_texts.h"
#include "foundation/exception_report.h"
#include "foundation/export_frame.h"
#include "foundation/msc_save_stream.h"
#include "platform/system_dialogs.h"

namespace {

const char* const kModule = "src\\coninterface";
const char* const kMessagePanel = "MESSAGE_MAINPANEL";

// Holds for most exports that take a handle, but the codes belong to the single function:
// conMakeRectangleContour uses -3 for bad dimensions and -4 for the handle, and conSaveArea also
// gives -3 for a file it cannot write.
constexpr int kUnknownHandle = -3;

template <class Body>
int ConExport(Body&& body) {
    // Hands over the check itself and not its result, so the frame decides when to ask whether the
    // handle table is set up.
    return vq4::Export(kModule, ConHandles::IsInitialised, std::forward<Body>(body));
}

// For exports that pass the exit gate themselves and do not need the handle table to be
// initialised, or that test for what they need on their own. An exception in the body becomes
// kException.
template <class Body>
int Guarded(Body&& body) {
    return vq4::Guard<int>(kModule, vq4::kException, std::forward<Body>(body));
}

// Reports by throwing, so it belongs inside a frame: the caller of the export then gets kException
// and not one of the function's own negative codes.
void RequirePointer(const void* p, const char* what) {
    if (!p) throw std::invalid_argument(std::string("null pointer given: ") + what);
}

// Callers give external angles while the contour methods work on internal ones. The conversion
// depends on the area, so an angle must be converted with the area it is then used on.
double ToInternal(double externalAngle, const ConArea& area) {
    return ConArea::ExternalToInternalAngle(externalAngle, area);
}

// A point record as a cartesian point of the area.
ConArea::XYPoint RecordToPoint(const ConPointRecord& r, const ConArea& area) {
    // The radius goes in unscaled: point records carry the area's own length unit, unlike the x
    // and y arguments of the exports, which differ from it by a factor of 1000.
    return ConArea::XYPoint(ConArea::PolarPoint(ToInternal(r.angle, area), r.radius));
}

// Area to record: one value, the first that applies of marked, reference contour, faded out.
uint8_t RecordFlag(const ConArea::Distance& d) {
    if (d.IsMarked()) return CON_POINT_MARKED;
    // A distance that is both reference contour and faded out is reported as CON_POINT_REFCONT
    // alone, so a caller cannot read the faded-out state from such a record.
    if (d.IsRefcont()) return CON_POINT_REFCONT;
    if (d.IsFadedOut()) return CON_POINT_FADED_OUT;
    return 0;
}

void ShowMessage(SystemDialogs::Icon icon, const std::string& captionId,
                 const std::string& textId) {
    SystemDialogs::MessageRequest request;
    // The caption comes from the description of its entry and the text from the text of its entry,
    // which is why a caller may pass the same id for both.
    request.caption = conLangDescription(kMessagePanel, captionId);
    request.text = conLangText(kMessagePanel, textId);
    request.buttons = SystemDialogs::Buttons::Ok;
    request.icon = icon;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

// Runs op on the handle's area; -3 for an unknown handle.
template <class Op>
int WithArea(uint32_t handle, Op&& op) {
    return ConExport([&]() -> int {
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        return op(*area);
    });
}

// Shared body of the angle getters. A null value pointer is tested before the handle and has its
// own code, -4; the value is written only when the area was found.
int GetAngleValue(uint32_t handle, double* value, double (ConArea::*getter)() const) {
    return ConExport([&]() -> int {
        if (!value) return -4;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        *value = (area->*getter)();
        return 0;
    });
}

int GetSegmentText(uint32_t handle, char* buffer, uint32_t size, uint32_t* shortfall,
                   std::string (ConArea::*text)() const) {
    return ConExport([&]() -> int {
        // Tested first because size - 1 below would wrap round for a size of 0.
        if (size == 0) return -3;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        RequirePointer(buffer, "buffer");
        const std::string s = (area->*text)();
        if (shortfall) *shortfall = 0;
        // The text fits only together with its terminating zero: a size of 10 takes up to 9
        // characters. A text of 12 leaves the buffer untouched and sets the shortfall to 12 + 1 -
        // 10 = 3. The result is 0 in both cases, so the shortfall is what tells them apart.
        if (s.size() <= size - 1) {
            std::memcpy(buffer, s.c_str(), s.size() + 1);
        } else if (shortfall) {
            // The number of bytes the buffer lacks for the text and its terminating zero.
            *shortfall = static_cast<uint32_t>(s.size() + 1 - size);
        }
        return 0;
    });
}

// Applies an operation on an angle range to the handle's area. Both limits are converted with that
// same area before the operation sees them.
int Segment(uint32_t handle, double start, double stop,
            void (ConArea::*operation)(double, double)) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) {
        (area.*operation)(ToInternal(start, area), ToInternal(stop, area));
        return 0;
    });
}

// One reading of a protected-area file into an area: -3 when a stream is unusable after
// opening; the readers' exceptions pass to the frame.
int ReadAreaFile(const char* fileName, ConArea& area) {
    if (!mscFileReadable(fileName, kModule)) return -3;
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    if (!file) return -3;
    MscSaveIStream in(file, true);
    if (in.fail()) return -3;
    try {
        in >> area;
    } catch (const MscRefusal&) {
        // A refusal already carries its reason, so it goes on unchanged and does not become
        // kMscReasonBadContent below.
        throw;
    } catch (const std::runtime_error&) {
        // The area text's reader found no area in a sound container: the file's matter.
        throw MscRefusal(kMscReasonBadContent);
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and handles

int initContourDLL(int32_t scannerType) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return Guarded([&] { return ConHandles::Initialise(scannerType) ? 0 : vq4::kNotInitialised; });
}

int doneContourDLL() {
    VQ4_EXIT_GATE(0);
    return Guarded([] {
        ConHandles::Done();
        return 0;
    });
}

int createConConfigArea(uint32_t* handle, int32_t areaType) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (!ConHandles::IsInitialised()) return vq4::kNotInitialised;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            RequirePointer(handle, "handle");
            // Create writes the new handle through the pointer, so the pointer has to be checked
            // before this call.
            ConHandles::Create(areaType, handle);
            return 0;
        },
        [&] {
            // After a failure the caller holds 0 and no half-made handle. The test is needed
            // because a null pointer may itself be what failed.
            if (handle) *handle = 0;
        });
}

int deleteConArea(uint32_t* handle) {
    return ConExport([&]() -> int {
        RequirePointer(handle, "handle");
        // An unknown handle leaves the caller's variable as it was; it is set to 0 only after the
        // area has gone, so the same variable cannot be used to delete twice.
        if (!ConHandles::Delete(*handle)) return kUnknownHandle;
        *handle = 0;
        return 0;
    });
}

int conReadAreaValues(uint32_t handle, ConPointRecord* records, uint32_t count) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) -> int {
        // A count of 0 succeeds without looking at the records pointer, which may then be null.
        if (count == 0) return 0;
        RequirePointer(records, "records");
        uint32_t i = 0;
        for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it, ++i) {
            ConPointRecord& r = records[i];
            r.radius = it->GetPoint().radius;
            r.angle = ConArea::InternalToExternalAngle(it->GetPoint().angle, area);
            r.flags = RecordFlag(*it);
            // Tested after the write, so the records filled so far are valid even with -3. An area
            // of 100 distances read with a count of 100 fills all of them and returns -3 at i =
            // 99; with a count of 101 it returns 0 and leaves the last record untouched.
            if (i + 1 == count) return -3;  // buffer full
        }
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Conversions

int conConvertToAngleRadius(double x, double y, ConPointRecord* record) {
    if (!record) return -2;
    VQ4_EXIT_GATE(-3);  // as without a reference
    const ConVQ4MeasureArea* reference = ConHandles::GetMeasureArea();
    if (!reference) return -3;
    return Guarded([&] {
        // The cartesian arguments are scaled by 1000 into the area's unit, and the radius stays in
        // that unit: x = 1.5 and y = 0 give a radius of 1500, not 1.5.
        const ConArea::PolarPoint p(ConArea::XYPoint(x * 1000.0, y * 1000.0));
        record->radius = p.radius;
        record->angle = ConArea::InternalToExternalAngle(p.angle, *reference);
        record->flags = 0;
        return 0;
    });
}

int conConvertArrayToAngleRadius(const double* x, const double* y, ConPointRecord* records,
                                 uint32_t count, double lowerAngle, double upperAngle) {
    VQ4_EXIT_GATE(0);
    return Guarded([&] {
        if (count == 0) return 0;
        RequirePointer(x, "x");
        RequirePointer(y, "y");
        RequirePointer(records, "records");
        // The single results are not looked at: a point that does not convert leaves its record as
        // the caller passed it, and the loop goes on.
        for (uint32_t i = 0; i < count; ++i) conConvertToAngleRadius(x[i], y[i], &records[i]);
        // Only the two end records are limited, which presumes points in ascending order of angle.
        // With a lower angle of -45, a first angle of -45.2 becomes -45. The negated comparison
        // also replaces an angle that is not a number. For a count of 1 both limits act on the
        // same record.
        if (!(records[0].angle >= lowerAngle)) records[0].angle = lowerAngle;
        if (records[count - 1].angle > upperAngle) records[count - 1].angle = upperAngle;
        return 0;
    });
}

int conConvertToXY(ConPointRecord record, double* x, double* y, uint8_t* flags) {
    if (!x || !y || !flags) return -2;
    VQ4_EXIT_GATE(-3);  // as without a reference
    const ConVQ4MeasureArea* reference = ConHandles::GetMeasureArea();
    if (!reference) return -3;
    return Guarded([&] {
        *flags = record.flags;
        // Reverse of conConvertToAngleRadius: the external angle is made internal with the same
        // reference area, and the result is scaled by 0.001, so 1500 in the area's unit comes out
        // as 1.5.
        const ConArea::XYPoint p(ConArea::PolarPoint(
            ConArea::ExternalToInternalAngle(record.angle, *reference), record.radius));
        *x = p.x * 0.001;
        *y = p.y * 0.001;
        return 0;
    });
}

namespace {
// The directions the conversion keeps for this thread. Found once a call, not in its loop: a
// look at a thread's own variable is a call of its own, which the compiler would repeat.
[[gnu::noinline]] ConArea::DirectionCache& KeptDirections() {
    // One cache for each thread, so conversions running at the same time on different threads
    // share no entries and need no lock. It lives until its thread ends.
    thread_local ConArea::DirectionCache kept;
    return kept;
}
}  // namespace

int conConvertArrayToXY(const ConPointRecord* records, double* x, double* y, uint8_t* flags,
                        uint32_t count, double, double) {
    VQ4_EXIT_GATE(0);  // as without a reference: no point converts
    return Guarded([&] {
        if (count == 0) return 0;
        // The pointers are checked before the reference, so a null pointer is reported as
        // kException even when there is nothing to convert with.
        RequirePointer(records, "records");
        RequirePointer(x, "x");
        RequirePointer(y, "y");
        RequirePointer(flags, "flags");
        const ConVQ4MeasureArea* reference = ConHandles::GetMeasureArea();
        // Without a reference no point converts, and each keeps what the caller left.
        if (!reference) return 0;
        // A live frame has the angles of the one before: the directions are kept per thread.
        ConArea::DirectionCache& directions = KeptDirections();
        // Has to come before the loop: it readies the cache for count slots, which Covered then
        // addresses by record position.
        directions.Cover(count);
        for (uint32_t i = 0; i < count; ++i) {
            const double angle = ConArea::ExternalToInternalAngle(records[i].angle, *reference);
            const ConArea::Direction& d = directions.Covered(i, angle);
            // Built from the kept cosine and sine, so the loop does not work them out for a
            // direction the cache already has.
            const ConArea::XYPoint p =
                ConArea::XYPoint::InDirection(records[i].radius, d.cosAngle, d.sinAngle);
            flags[i] = records[i].flags;
            x[i] = p.x * 0.001;
            y[i] = p.y * 0.001;
        }
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Getters

int conGetSegmentSize(uint32_t handle, double* value) {
    // The segment size handed out is the angle step of the area.
    return GetAngleValue(handle, value, &ConArea::GetAngleStep);
}

int conGetStartAngle(uint32_t handle, double* value) {
    return GetAngleValue(handle, value, &ConArea::GetStartAngle);
}

int conGetStopAngle(uint32_t handle, double* value) {
    return GetAngleValue(handle, value, &ConArea::GetStopAngle);
}

int conGetMaxDistances(uint32_t handle, double* front, double* left, double* right) {
    return ConExport([&]() -> int {
        if (!front || !left || !right) return -3;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        // Collected in locals first: if GetMaxDistances throws, the caller's three values stay as
        // they were. They leave scaled by 0.001, so 4000 becomes 4.0.
        double f = 0.0, l = 0.0, r = 0.0;
        area->GetMaxDistances(f, l, r);
        *front = f * 0.001;
        *left = l * 0.001;
        *right = r * 0.001;
        return 0;
    });
}

double conStartAngle() {
    VQ4_EXIT_GATE(-2.0);
    if (!ConHandles::IsInitialised()) return -2.0;
    // Asks a temporary measurement area, so the answer depends on no handle. The two failures
    // differ: -2.0 stands for a contour module that is not set up, 0.0 for an exception in here.
    return vq4::Guard<double>(kModule, 0.0, [] { return ConVQ4MeasureArea().GetStartAngle(); });
}

double conStopAngle() {
    VQ4_EXIT_GATE(-2.0);
    if (!ConHandles::IsInitialised()) return -2.0;
    return vq4::Guard<double>(kModule, 0.0, [] { return ConVQ4MeasureArea().GetStopAngle(); });
}

double conGetAngleFromIndexForDisplay(int32_t index) {
    VQ4_EXIT_GATE(-2.0);
    if (!ConHandles::IsInitialised()) return -2.0;
    return vq4::Guard<double>(kModule, 0.0, [&] {
        // A negative index wraps in the cast: -1 arrives as 4294967295. The caller has to keep the
        // index in range.
        return ConVQ4MeasureArea().GetExternalAngleFromIndex(static_cast<uint32_t>(index));
    });
}

// Changes the point in place and has no result to report a failure with: x and y are written only
// after snapping has succeeded, so on an exception the caller keeps the original point.
void conNextMatchingPoint(double* x, double* y, int32_t limit) {
    if (!x || !y) return;
    VQ4_EXIT_GATE();
    vq4::Guard<int>(kModule, vq4::kException, [&] {
        const ConArea::XYPoint snapped = ConHandles::GetSnappingArea().SnapPointToGrid(
            ConArea::XYPoint(*x * 1000.0, *y * 1000.0), limit != 0);
        *x = snapped.x * 0.001;
        *y = snapped.y * 0.001;
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Construction

int conMakeCircleContour(uint32_t handle, double radiusX, double radiusY) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) {
        // The radii are scaled but not checked here, unlike the dimensions in
        // conMakeRectangleContour.
        area.MakeCircleContour(radiusX * 1000.0, radiusY * 1000.0);
        return 0;
    });
}

int conMakeRectangleContour(uint32_t handle, double front, double halfWidth) {
    return ConExport([&]() -> int {
        // Written as negated comparisons so that a value that is not a number is refused along
        // with zero and negative ones.
        if (!(front > 0.0) || !(halfWidth > 0.0)) return -3;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return -4;
        // The half width is passed for both sides, which makes the rectangle symmetric: front 2
        // and half width 1.5 go in as 2000, 1500 and 1500.
        area->MakeRectangleContour(front * 1000.0, halfWidth * 1000.0, halfWidth * 1000.0);
        return 0;
    });
}

int conMakePolygonContour(uint32_t handle, const ConPointRecord* records, uint32_t count) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) {
        if (count > 0) RequirePointer(records, "records");
        ConArea::Polygon polygon;
        // The polygon starts with a default point ahead of the caller's records;
        // conEditAreaChangedPolygon adds no such point. With a count of 0 it is the only one.
        polygon.AddPoint(ConArea::XYPoint());
        for (uint32_t i = 0; i < count; ++i) polygon.AddPoint(RecordToPoint(records[i], area));
        area.MakePolygonContour(polygon);
        // Flags go by position: record k gives its flags to distance k.
        for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it) {
            const uint32_t index = area.GetIndexFromAngle(it->GetPoint().angle);
            // Runs after the contour has been made, on its final distances. With 3 records the
            // distances 0 to 2 take flags, and from index 3 on they keep what MakePolygonContour
            // left; the test also keeps the read inside the caller's array.
            if (index < count) it->SetRecordFlags(records[index].flags);
        }
        return 0;
    });
}

int conEditAreaChangedPolygon(uint32_t handle, const ConPointRecord* records, uint32_t count) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) {
        if (count > 0) RequirePointer(records, "records");
        ConArea::Polygon polygon;
        for (uint32_t i = 0; i < count; ++i) polygon.AddPoint(RecordToPoint(records[i], area));
        // Only the positions of the records count here; their flags are not taken over.
        area.EditAreaChangedPolygon(polygon);
        return 0;
    });
}

int conResetConArea(uint32_t handle) {
    return WithArea(handle, [](ConVQ4ConfigArea& area) {
        // The area is changed in place, so its handle stays valid.
        area.Reset();
        return 0;
    });
}

int conMakeDefaultConArea(uint32_t handle) {
    return WithArea(handle, [](ConVQ4ConfigArea& area) {
        area.MakeDefaultContour();
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Segments

int conEditSegment(uint32_t handle, ConPointRecord first, ConPointRecord second) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) {
        // Both ends are converted with the area being edited; the flags of the two records play no
        // part.
        area.EditSegment(RecordToPoint(first, area), RecordToPoint(second, area));
        return 0;
    });
}

int conFadeOutSegment(uint32_t handle, double startAngle, double stopAngle) {
    return WithArea(handle, [&](ConVQ4ConfigArea& area) {
        // Does not go through Segment because the whole area has to be looked at once the range is
        // faded out.
        area.FadeOutSegment(ToInternal(startAngle, area), ToInternal(stopAngle, area));
        // Counts over the whole area, so earlier calls add up: fading out one half and then the
        // other brings the message on the second call. It is only a hint; the change stays and the
        // result is 0.
        if (area.CountFadedOutDistances() == area.GetDistanceCount())
            ShowMessage(SystemDialogs::Icon::Warning, "MSG_HINT_FADE_OUT_ALL_SEGMENT",
                        "MSG_HINT_FADE_OUT_ALL_SEGMENT");
        return 0;
    });
}

int conRefcontSegment(uint32_t handle, double startAngle, double stopAngle) {
    return Segment(handle, startAngle, stopAngle, &ConArea::RefcontSegment);
}

int conNoRefcontSegment(uint32_t handle, double startAngle, double stopAngle) {
    return Segment(handle, startAngle, stopAngle, &ConArea::NoRefcontSegment);
}

int conGetFadeOutSegment(uint32_t handle, char* buffer, uint32_t size, uint32_t* shortfall) {
    return GetSegmentText(handle, buffer, size, shortfall, &ConArea::GetFadeOutSegmentText);
}

int conGetRefcontSegment(uint32_t handle, char* buffer, uint32_t size, uint32_t* shortfall) {
    return GetSegmentText(handle, buffer, size, shortfall, &ConArea::GetAllRefcontSegmentText);
}

// ---------------------------------------------------------------------------------------------
// Files

int conSaveArea(uint32_t handle, const char* fileName) {
    return ConExport([&]() -> int {
        if (!fileName) return -4;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        // Opening truncates an existing file, so the name and the handle are checked first: a
        // wrong handle must not cost the caller the old contents.
        MscSaveOFStream out(fileName, std::ios::out | std::ios::trunc | std::ios::binary, true);
        if (!out.IsOpen() || out.fail()) return -3;
        out << *area << '\n';
        // Flushed and closed before the state is tested, since a write error may show only when
        // buffered data goes out.
        out.flush();
        out.Close();
        // A file that could not be written whole is no saved area.
        return out.fail() ? -3 : 0;
    });
}

int conLoadArea(uint32_t handle, const char* fileName) {
    return ConExport([&]() -> int {
        if (!fileName) return -4;
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return kUnknownHandle;
        const char* const caption = "MSG_ERROR_LOAD_CONTOUR_FROM_FILE";

        // A scratch area of the same type takes the first reading, so the checks below can refuse
        // the file while the handle's area is still unchanged.
        ConVQ4ConfigArea first(area->GetType());
        if (int rc = ReadAreaFile(fileName, first); rc != 0) return rc;
        const bool hasRefcont = first.CountRefcontDistances() != 0;
        // Tested before the availability of reference contours, so an object area gets -5 whether
        // or not the device supports them.
        if (hasRefcont && area->GetType() == ConArea::ObjectArea) {
            ShowMessage(SystemDialogs::Icon::Error, caption, "msg-incompatible-refcont-osf");
            return -5;
        }
        if (hasRefcont && !conIsRefcontAvailable()) {
            ShowMessage(SystemDialogs::Icon::Error, caption, "msg-incompatible-refcont");
            return -6;
        }
        if (area->GetType() == ConArea::PersonArea) {
            const uint16_t maximum = conRequireDeviceLimits().effectiveMaxPSFDistance;
            // A further scratch area is needed because the first was read with the distance check
            // on and so cannot show radii beyond the limit.
            ConVQ4ConfigArea second(area->GetType());
            {
                // Keep radii beyond the device's limit so that they can be seen.
                ConMaxDistanceCheckOff checkOff;
                // The check is off for this block alone; leaving it, also by the early return,
                // ends the exemption before the handle's area is read.
                if (int rc = ReadAreaFile(fileName, second); rc != 0) return rc;
            }
            // Allows one unit above the limit: with a maximum of 4000 a radius of 4001 still
            // passes, while 4001.5 is refused with -7.
            if (second.GetMaxRadius() > maximum + 1.0) {
                ShowMessage(SystemDialogs::Icon::Error, caption, "msg-incompatible-psfdist");
                return -7;
            }
        }
        // The file is read once more, now into the handle's own area and with the distance check
        // on again. A failure of this reading is returned like one of the earlier ones.
        return ReadAreaFile(fileName, *area);
    });
}
