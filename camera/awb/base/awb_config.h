// Accessors of the configuration record (manual white-balance selection).
#ifndef CAMERA_AWB_AWB_CONFIG_H
#define CAMERA_AWB_AWB_CONFIG_H

#include <stdint.h>

#include "awb_export.h"
#include "awb_records.h"

AWB_API int QmAwbConfigInitialize(AwbConfig* config);
AWB_API int32_t QmAwbConfigGetManualType(void);
AWB_API int32_t QmAwbConfigGetManualLightNumber(void);

// The kept record, for QmAwbSetConfig.
AwbConfig* AwbConfigRecord();

#endif
