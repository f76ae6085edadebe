/*
 * Declares a table of callable entries through which the program reaches the contour module, so
 * that single calls can be replaced without touching their callers. Work on a field runs over a
 * 32-bit handle: an area is created, filled by a shape, a polygon or a file, read back as polar
 * records and finally deleted. The conversion entries need no handle and translate between those
 * records and x/y coordinates, one point or a whole array at a time. Most entries report through
 * an int result and hand values back through pointers.
 */
#pragma once
// Contours and protective fields: the contour module, field areas and their records, the
// conversions between polar records and graph coordinates, the shapes and the area files.

#include <cstdint>
#include <functional>

#include "library/types.h"

namespace library {

// A default-constructed table has only empty entries, and calling an empty std::function throws
// std::bad_function_call. A new field therefore also needs an assignment in defaultContour().
struct Contour {
    std::function<int(std::int32_t scannerType)> init;
    std::function<int()> done;
    // areas: a configuration area of the scanner's size (1 protective, 0 warning field)
    std::function<int(std::uint32_t* handle, std::int32_t areaType)> createConfigArea;
    // Takes the address of the handle, as createConfigArea does, while the other area entries take
    // its value.
    std::function<int(std::uint32_t* handle)> deleteArea;
    std::function<int(std::uint32_t handle)> resetArea;
    std::function<int(std::uint32_t handle)> makeDefaultArea;
    // The caller provides the record array and states its length in count; the records are output
    // here, whereas the polygon entries take them as const input.
    std::function<int(std::uint32_t handle, ConPointRecord* records, std::uint32_t count)>
        readAreaValues;
    std::function<int(std::uint32_t handle, double* value)> getSegmentSize;
    std::function<int(std::uint32_t handle, double* value)> getStartAngle;
    std::function<int(std::uint32_t handle, double* value)> getStopAngle;
    std::function<int(std::uint32_t handle, double* front, double* left, double* right)>
        getMaxDistances;
    // the scanner's angle range
    std::function<double()> startAngle;
    std::function<double()> stopAngle;
    // The angle is the return value itself, so there is no separate result code to check.
    std::function<double(std::int32_t index)> angleFromIndexForDisplay;
    // conversions
    std::function<int(double x, double y, ConPointRecord* record)> convertToAngleRadius;
    // One count applies to x, y and records alike, so all three arrays must have the same length.
    std::function<int(const double* x, const double* y, ConPointRecord* records,
                      std::uint32_t count, double lowerAngle, double upperAngle)>
        convertArrayToAngleRadius;
    std::function<int(ConPointRecord record, double* x, double* y, std::uint8_t* flags)>
        convertToXY;
    // The reverse direction: records are read, and x, y and flags are each filled as arrays
    // sharing the one count.
    std::function<int(const ConPointRecord* records, double* x, double* y, std::uint8_t* flags,
                      std::uint32_t count, double startAngle, double stopAngle)>
        convertArrayToXY;
    // x and y are passed by pointer and nothing is returned, so a caller gets no failure code.
    std::function<void(double* x, double* y, std::int32_t limit)> nextMatchingPoint;
    // shapes and segments
    std::function<int(std::uint32_t handle, double radiusX, double radiusY)> makeCircle;
    std::function<int(std::uint32_t handle, double front, double halfWidth)> makeRectangle;
    std::function<int(std::uint32_t handle, const ConPointRecord* records, std::uint32_t count)>
        makePolygon;
    std::function<int(std::uint32_t handle, const ConPointRecord* records, std::uint32_t count)>
        editChangedPolygon;
    std::function<int(std::uint32_t handle, double startAngle, double stopAngle)> fadeOutSegment;
    std::function<int(std::uint32_t handle, double startAngle, double stopAngle)> refcontSegment;
    std::function<int(std::uint32_t handle, double startAngle, double stopAngle)> noRefcontSegment;
    // area files
    std::function<int(std::uint32_t handle, const char* fileName)> saveArea;
    std::function<int(std::uint32_t handle, const char* fileName)> loadArea;
};

Contour defaultContour();

}  // namespace library
