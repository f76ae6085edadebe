/* Measurement stream and teach-in of libvq4_dll: every measurement the scanner sends is decoded
   into the 529 points of its measure area and handed to a callback of the caller; a teach-in
   averages a number of scans into the contour of an area handle. Needs the scanner link
   (initPtkVQInterfaceDLL) and the error handler (initErrHandlerDLL). */
#ifndef VQ4_CMDPROCESSINTERFACE_H
#define VQ4_CMDPROCESSINTERFACE_H

#include <stdint.h>

#include "vq4/coninterface.h"
#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Called on the library's receiving thread, one measurement at a time, while reading is on:
   all points of the measure area in index order (radius in mm, angle in degrees as shown to the
   operator, flag 4 when the scanner marked the distance), their number (529), the first and the
   last index of the range the scanner measured (0 to 528) and the index step between the
   transmitted distances. The arrays are the library's and valid during the call only: copy what
   is needed and return at once. A callback must not call back into this module. */
typedef void (*CmdMeasurementCallback)(const ConPointRecord* points, uint32_t count,
                                       int32_t startIndex, int32_t stopIndex, int32_t resolution);
/* The same, then the 15 motion values of the measurement (three rows of five) and their number,
   or null and 0 when the measurement carried none. */
typedef void (*CmdMotionCallback)(const ConPointRecord* points, uint32_t count, int32_t startIndex,
                                  int32_t stopIndex, int32_t resolution,
                                  const uint32_t* motionValues, uint32_t motionCount);

/* Keeps the callback and creates the measurement processing. 0 done, already initialised
   (nothing changes then), or the link not up yet (nothing created; call again later);
   -2 no link or no error handler (the callback is kept); -1 after an exception. */
VQ4_API int initCmdProcessDLL(CmdMeasurementCallback callback);
VQ4_API int initCmdProcessMotionDLL(CmdMotionCallback callback);
/* Ends a running teach-in, switches reading off and deletes the processing. 0, -1. */
VQ4_API int doneCmdProcessDLL(void);

/* Reading on and off. 0, -2 not initialised, -1. */
VQ4_API int cmdStartReading(void);
VQ4_API int cmdStopReading(void);
/* Switch reading off and replace the callback (null: none); the caller switches reading on
   again. With both kinds of callback set, only the measurement callback is called.
   0, -2 not initialised, -1. */
VQ4_API int cmdSetCallbackFunction(CmdMeasurementCallback callback);
VQ4_API int cmdSetMotionCallbackFunction(CmdMotionCallback callback);

/* Waits up to 5 s for the next measurement and writes it into the area of the handle; 0 does not
   tell whether one arrived (the area then stays as it was). -3 unknown handle, -2, -1. */
VQ4_API int cmdRequestMeasurement(uint32_t handle);
/* The distance of an index of the last measurement handed to the callback: 0 (nothing written
   before the first measurement or for a null record), -1 for an index past 528, -2. */
VQ4_API int cmdGetMeasureDistanceValue(uint16_t index, ConPointRecord* record);
/* Number of live objects of the library; needs no initialisation. */
VQ4_API int getNumberOfObjects(void);

/* Starts a teach-in of the handle's area on a thread of its own: the next scans measurements
   are averaged, the one after completes the teach-in and writes the average, shortened by
   offset mm, into the area. Outside the two angles the average is 0; they are compared with
   the distances' internal angles (180 minus the angle shown). It gives up after 60 s. 0, -3 a
   teach-in exists, -4 unknown handle, -2, -1. It asks no right: only the caller's area changes
   (the configuration's teach-in is vqCfgTeachInStart, with its right). */
VQ4_API int cmdTeachInStart(uint32_t handle, uint16_t scans, uint16_t offset, double startAngle,
                            double stopAngle);
/* Stops and deletes the teach-in: 0 completed, -4 failed (timed out or stopped before its end;
   the area keeps its old contour), -3 none exists, -2, -1. */
VQ4_API int cmdTeachInStop(void);
/* 1 while the teach-in runs, 0 once it ended or when none exists. */
VQ4_API unsigned char cmdTeachInRunning(void);

VQ4_EXTERN_C_END

#endif
