/* Contour interface of libvq4_dll: contour handles, point records, conversions, contour
 * construction, segment editing and protected-area files.
 *
 * Lengths passed as scalar doubles are metres; radii inside point records are millimetres.
 * Angles are external degrees: 0 on the negative x axis, 90 straight ahead, 180 on the positive
 * x axis; a VQ4 area runs from -5.04 to 185.04 degrees in steps of 0.36 (529 distances).
 *
 * Results: 0 success, -1 an exception was caught and logged, -2 the module is not initialised,
 * -3 unknown handle unless a function says otherwise. */
#ifndef VQ4_CONINTERFACE_H
#define VQ4_CONINTERFACE_H

#include <stdint.h>

#include "vq4/vq4_api.h"

/* Flag values of a point record. */
#define CON_POINT_MARKED 4
#define CON_POINT_MEASURED 8
#define CON_POINT_FADED_OUT 16
#define CON_POINT_FROM_DEVICE 32
#define CON_POINT_REFCONT 64

/* Point record shared with the operator program: byte-packed, 17 bytes, arrays with a stride
 * of 17 bytes. */
#pragma pack(push, 1)
typedef struct ConPointRecord {
    double radius; /* millimetres */
    double angle;  /* external degrees */
    uint8_t flags; /* CON_POINT_* */
} ConPointRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ConPointRecord) == 17, "ConPointRecord must stay packed at 17 bytes");
#else
_Static_assert(sizeof(ConPointRecord) == 17, "ConPointRecord must stay packed at 17 bytes");
#endif

VQ4_EXTERN_C_BEGIN

/* Set-up and handles. */
VQ4_API int initContourDLL(int32_t scannerType);
VQ4_API int doneContourDLL(void);
VQ4_API int createConConfigArea(uint32_t* handle, int32_t areaType);
VQ4_API int deleteConArea(uint32_t* handle);

/* Read-out: one record per distance; -3 as soon as the buffer is full, so pass 530 records
 * for the 529 distances of an area. */
VQ4_API int conReadAreaValues(uint32_t handle, ConPointRecord* records, uint32_t count);

/* Conversions between cartesian metres and point records. */
VQ4_API int conConvertToAngleRadius(double x, double y, ConPointRecord* record);
VQ4_API int conConvertArrayToAngleRadius(const double* x, const double* y, ConPointRecord* records,
                                         uint32_t count, double lowerAngle, double upperAngle);
VQ4_API int conConvertToXY(ConPointRecord record, double* x, double* y, uint8_t* flags);
VQ4_API int conConvertArrayToXY(const ConPointRecord* records, double* x, double* y, uint8_t* flags,
                                uint32_t count, double startAngle, double stopAngle);

/* Getters: -4 for a null output. */
VQ4_API int conGetSegmentSize(uint32_t handle, double* value);
VQ4_API int conGetStartAngle(uint32_t handle, double* value);
VQ4_API int conGetStopAngle(uint32_t handle, double* value);
/* -3 for a null output. */
VQ4_API int conGetMaxDistances(uint32_t handle, double* front, double* left, double* right);
VQ4_API double conStartAngle(void);
VQ4_API double conStopAngle(void);
VQ4_API double conGetAngleFromIndexForDisplay(int32_t index);
VQ4_API void conNextMatchingPoint(double* x, double* y, int32_t limit);

/* Construction. */
VQ4_API int conMakeCircleContour(uint32_t handle, double radiusX, double radiusY);
/* -3 unless both sizes are above 0, -4 unknown handle. */
VQ4_API int conMakeRectangleContour(uint32_t handle, double front, double halfWidth);
VQ4_API int conMakePolygonContour(uint32_t handle, const ConPointRecord* records, uint32_t count);
VQ4_API int conEditAreaChangedPolygon(uint32_t handle, const ConPointRecord* records,
                                      uint32_t count);
VQ4_API int conResetConArea(uint32_t handle);
VQ4_API int conMakeDefaultConArea(uint32_t handle);

/* Segments. */
VQ4_API int conEditSegment(uint32_t handle, ConPointRecord first, ConPointRecord second);
VQ4_API int conFadeOutSegment(uint32_t handle, double startAngle, double stopAngle);
VQ4_API int conRefcontSegment(uint32_t handle, double startAngle, double stopAngle);
VQ4_API int conNoRefcontSegment(uint32_t handle, double startAngle, double stopAngle);
/* Segment texts: copied when the text and its terminating zero fit; otherwise the buffer is
 * left alone and *shortfall receives the number of bytes missing. -3 for a size of 0. */
VQ4_API int conGetFadeOutSegment(uint32_t handle, char* buffer, uint32_t size, uint32_t* shortfall);
VQ4_API int conGetRefcontSegment(uint32_t handle, char* buffer, uint32_t size, uint32_t* shortfall);

/* Protected-area files. -4 for a null name, -3 when the file cannot be opened or written.
 * conLoadArea: -5 reference contour in an object field, -6 reference contour not offered by
 * the scanner, -7 a radius beyond the device's maximum; each after a message box. Neither asks
 * a right: they move the area of the caller's own handle, never the configuration (a field
 * reaches it through vqCfgSetContourParameter and its change level). */
VQ4_API int conSaveArea(uint32_t handle, const char* fileName);
VQ4_API int conLoadArea(uint32_t handle, const char* fileName);

VQ4_EXTERN_C_END

#endif
