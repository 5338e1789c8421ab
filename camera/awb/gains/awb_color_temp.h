// Colour temperature estimated from the corrected gain (candidate 14) and gstColorTempTable.
#ifndef CAMERA_AWB_AWB_COLOR_TEMP_H
#define CAMERA_AWB_AWB_COLOR_TEMP_H

#include "awb_export.h"
#include "awb_tables.h"

AWB_API int QmColorTempInitialize(const AwbColorTempTable* table);
AWB_API int QmCTCalculateCT(void);

#endif
