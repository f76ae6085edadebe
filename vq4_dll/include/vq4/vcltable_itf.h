/* Distance table: a contour as rows of angle and radius, edited by the operator in polar
   (angle in degrees, radius in mm) or cartesian form (x and y in mm). The window is
   modeless: callTableDialog returns at once and the rows arrive through the callback when
   the window closes. Angles: 0 to the left of the scanner, 90 ahead, 180 to its right. */
#ifndef VQ4_VCLTABLE_ITF_H
#define VQ4_VCLTABLE_ITF_H

#include <stdint.h>

#include "vq4/vq4_api.h"

#pragma pack(push, 1)
/* 11 bytes, arrays are contiguous. */
typedef struct TableRowRecord {
    uint16_t radius; /* mm, 0 to 65000 in rows the window builds */
    double angle;    /* degrees */
    uint8_t flag;    /* carried through; 0 in every row of a checked table */
} TableRowRecord;
#pragma pack(pop)

/* accepted: 1 when the window was closed with OK, else 0. rows: count records (null when
   count is 0), owned by the library and valid during the call only. */
typedef void (*TableDialogCallback)(int32_t accepted, const TableRowRecord* rows, uint32_t count);

VQ4_EXTERN_C_BEGIN

/* 0 created hidden (or already initialised: the callback and angles given now are not
   taken), -2 no window obtained, -1 exception. A step of 0 snaps no angle. */
VQ4_API int initTableDialogDLL(TableDialogCallback callback, double minAngle, double maxAngle,
                               double angleStep);
/* Takes the rows, fills the table and shows the window without waiting: 0, -2 not
   initialised, -1 exception. */
VQ4_API int callTableDialog(const TableRowRecord* rows, uint32_t count);
/* Closes the window (which calls the callback): 1 when it was last closed with OK, else 0;
   -2 not initialised, -1 exception. */
VQ4_API int closeTableDialog(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same).
   Destroying calls no callback. */
VQ4_API int doneTableDialogDLL(void);

VQ4_EXTERN_C_END

#endif
