// The exposure record: accessors and the speed-light ratio.
#include "awb_exposure.h"

#include "awb_build.h"

#include "q16_arith.h"

namespace {

AwbExposureInfo* gExposure;
const AwbSpeedLightParam* gSpeedLight;

}  // namespace

AwbExposureInfo* AwbExposureRecord() { return gExposure; }

AWB_API int QmAwbExposureInitialize(AwbExposureInfo* exposure) {
  gExposure = exposure;
  exposure->deltaBv = 0;
  exposure->slFactorLiveView = 0;
  exposure->slFactorAux = 0;
  exposure->slRatio = 0;
  exposure->slFactorTv = 0;
  exposure->slRatioTotal = 0;
  return 1;
}

AWB_API int QmAwbExposureSetParam(const AwbSpeedLightParam* param) {
  gSpeedLight = param;
  return 1;
}

const AwbSpeedLightParam* AwbExposureSpeedLightParam() { return gSpeedLight; }

AWB_API int32_t QmAwbExposureGetAV(void) { return gExposure->av; }
AWB_API int32_t QmAwbExposureGetTV(void) { return gExposure->tv; }
AWB_API int32_t QmAwbExposureGetSV(void) { return gExposure->sv; }
AWB_API int32_t QmAwbExposureGetBV(void) { return gExposure->bv; }
AWB_API int32_t QmAwbExposureSetBV(int32_t bv) { return gExposure->bv = bv; }
AWB_API int32_t QmAwbExposureGetSpeedLight(void) { return gExposure->speedLight; }
AWB_API int32_t QmAwbExposureGetSpeedLightNumber(void) { return gExposure->speedLightNumber; }
AWB_API int32_t QmAwbExposureGetWindowType(void) { return gExposure->windowType; }
AWB_API uint32_t QmAwbExposureGetAeTargert(void) { return gExposure->aeTarget; }
AWB_API int32_t QmAwbExposureSetDeltaBV(int32_t deltaBv) { return gExposure->deltaBv = deltaBv; }
AWB_API int32_t QmAwbExposureGetDeltaBV(void) { return gExposure->deltaBv; }

AWB_API int32_t QmAwbExposureGetOffsetBV(void) {
  return q16::WrapAdd(gExposure->bv, gExposure->deltaBv);
}

AWB_API int32_t QmAwbExposureSetLiveViewBV(int32_t bv) { return gExposure->liveViewBv = bv; }

AWB_API int32_t QmAwbExposureSetLiveViewDeltaBV(int32_t deltaBv) {
  return gExposure->liveViewDeltaBv = deltaBv;
}

#if !QMAWB_SECOND_BUILD
// The second build has no speed-light ratio input, and no accessor for it.
AWB_API int32_t QmAwbExposureGetSLRatio(void) { return gExposure->slRatio; }
#endif
