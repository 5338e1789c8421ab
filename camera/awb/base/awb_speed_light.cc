// Speed-light ratio: four optional factors from the exposure and the last live-view gain.
#include "awb_exposure.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

template <int N>
int32_t Lookup(const AwbTable<N>& t, int32_t v) {
  return q16::LookupFix(v, t.points, q16::ClampCount(t.count, N));
}

int32_t LiveViewBv(const AwbExposureInfo& e) {
  return q16::WrapAdd(e.liveViewBv, e.liveViewDeltaBv);
}

}  // namespace

AWB_API int32_t QmAwbExposureGetSpeedLightRatio(void) {
  const AwbSpeedLightParam& p = *AwbExposureSpeedLightParam();
  AwbExposureInfo& e = *AwbExposureRecord();
  const bool on1 = p.switch1 == 1, on2 = p.switch2 == 1, on3 = p.switch3 == 1, on4 = p.switch4 == 1;
  const int32_t f1 = on1 ? q16::Mul(Lookup(p.tableL, LiveViewBv(e)),
                                    Lookup(p.tableR, AwbStatusRecord()->liveViewWbGain.r))
                         : q16::kOne;
  const int32_t f2 = on2 ? Lookup(p.tableT, e.tv) : q16::kOne;
  const int32_t f3 = on3 ? Lookup(p.tableX, e.auxValue) : q16::kOne;
  const int32_t frameBv = q16::WrapAdd(e.bv, e.deltaBv);
  const int32_t f4 = on4 ? Lookup(p.tableD, q16::WrapSub(frameBv, LiveViewBv(e))) : q16::kOne;
  int32_t result = 0;
  if (on1 || on2 || on3 || on4) result = q16::Mul(q16::Mul(q16::Mul(f1, f2), f3), f4);
  e.slFactorLiveView = f1;
  e.slFactorTv = f2;
  e.slFactorAux = f3;
  e.slRatio = f4;
  e.slRatioTotal = result;
  return result;
}
