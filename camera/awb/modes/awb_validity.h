// Whether the last run found a usable result: set by the automatic and manual runs, read
// through the validity getters.
#ifndef CAMERA_AWB_AWB_VALIDITY_H
#define CAMERA_AWB_AWB_VALIDITY_H

#include "awb_export.h"

AWB_API int QmAwbValidityCheck(void);
AWB_API int QmAwbGetValidity(void);

// The validity value of the last run (the valid group count, or 1 after a manual run).
void AwbSetValidity(int value);

#endif
