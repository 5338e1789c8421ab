// Exported entry points of libqmaccm, the colour correction matrix library.
#ifndef CAMERA_ACCM_ACCM_API_H
#define CAMERA_ACCM_ACCM_API_H

#include <stdint.h>

#include "accm_records.h"
#include "q16_types.h"
#include "vtx/export.h"

extern "C" {

// Declares the C entry points that turn a frame's white-balance gain, brightness and chroma gain
// into a Q16 colour correction matrix. QmAccmCreate must succeed first, since the setters and the
// matrix calls work on the block it stores, and it also selects the seed table. Each frame then
// sets its inputs and calls QmAccmCalcCCM, which leaves the result in that block and copies it
// out.
VTX_EXPORT extern const AccmSeedTable gstAccmSeedTable;
VTX_EXPORT extern const AccmSeedTable gstAccmSeedTableMovie;

VTX_EXPORT int QmAccmCreate(void* work, unsigned size, int movie);
// Replaces the table chosen by QmAccmCreate. Only the pointer is kept, so the table must stay
// alive while frames use it.
VTX_EXPORT int QmAccmInitialize(const AccmSeedTable* table);
VTX_EXPORT int QmAccmVersion(void);
VTX_EXPORT const AccmSeedTable* GetQmAccmParameter(void);
VTX_EXPORT const AccmSeedTable* GetQmAccmMovieParameter(void);

VTX_EXPORT int QmAccmSetWBGain(const AwbGain* gain);
VTX_EXPORT int QmAccmSetAeInfo(int32_t av, int32_t tv, int32_t sv, int32_t bv);
VTX_EXPORT int QmAccmSetChromaGain(int32_t gain);
VTX_EXPORT int QmAccmSetInputAll(const AwbGain* gain, int32_t av, int32_t tv, int32_t sv,
                                 int32_t bv, int32_t chromaGain);
VTX_EXPORT int QmAccmG1Normalize(AccmWorkData* work);

VTX_EXPORT int QmAccmCalcCCM(int32_t* out);
VTX_EXPORT int QmAccmInterpolationICCM(void);
VTX_EXPORT int QmAccmDarkInterpolation(void);
VTX_EXPORT int QmAccmSetCCM(const int32_t* matrix);
VTX_EXPORT int QmAccmGetCCM(int32_t* matrix);

VTX_EXPORT int32_t QmAccmFixMul(int32_t a, int32_t b);
VTX_EXPORT int32_t QmAccmFixInv(int32_t b);
VTX_EXPORT int32_t QmAccmFixDiv(int32_t a, int32_t b);
VTX_EXPORT int32_t QmAccmFixSqrt(int32_t a);

VTX_EXPORT int QmAccmFixInv3x3(int32_t* out, const int32_t* m);
VTX_EXPORT int QmAccmFixMul3x3(int32_t* out, const int32_t* a, const int32_t* b);
VTX_EXPORT int QmAccmAddWeited3x3(int32_t* out, const int32_t* a, const int32_t* b, int32_t wa,
                                  int32_t wb);
VTX_EXPORT int QmAccmCopy3x3(int32_t* dst, const int32_t* src);

}  // extern "C"

#endif
