// Creation, per-frame inputs, version numbers and table getters of the white-balance library.
#ifndef CAMERA_AWB_AWB_LIFECYCLE_H
#define CAMERA_AWB_AWB_LIFECYCLE_H

#include <stdint.h>

#include "awb_debug_info.h"
#include "awb_design_data.h"
#include "awb_export.h"
#include "awb_exported_tables.h"
#include "awb_records.h"
#include "awb_statistics.h"
#include "awb_tables.h"

AWB_API int QmAwbCreate(void* workMemory, uint32_t size, const AwbGain* adjustGain,
                        const AwbStatistics* flashStatistics);
AWB_API int QmAwbInitialize(const AwbDesignData* design, uint32_t size, int unused1, int unused2,
                            const AwbGain* baseGain, const AwbGain* adjustGain);
AWB_API int QmAwbDestroy(void);
AWB_API int QmAwbSetConfig(const AwbConfig* config);
AWB_API int QmAwbSetAeInfo(const AwbAeInfo* ae);
AWB_API int QmAwbSetStatistics(const AwbStatistics* statistics);
AWB_API int QmAwbSetDebugInfo(int32_t* blockCodes, AwbStatusDebugInfo* statusDebugInfo);
AWB_API void QmAwbResetSpeed(void);
AWB_API int QmAwbResetAwbHistory(void);
AWB_API int QmAwbGetAwbInfo(void** info, uint32_t* size);
AWB_API int QmAwbVersion(void);
AWB_API int QmAwbGetTuningVersion(void);

AWB_API const AwbDesignData* GetQmAwbParameter(void);
AWB_API const AwbFlashDesignData* GetQmAwbFlashParameter(void);
AWB_API const AwbColorTempTable* GetQmCTParameter(void);

#endif
