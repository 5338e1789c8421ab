// Preset gain: the design table's reference-light gain scaled by the unit's adjust gain.
#include "awb_preset_gain.h"

#include "awb_adjust_ratio.h"
#include "awb_gain_correction.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

const AwbDesignData* gDesign;
AwbGain gPreset;
AwbGain gAdjust;

bool Within(int32_t v, int32_t low, int32_t high) { return v > low && v < high; }

bool Acceptable(const AwbPresetParam& p, const AwbGain& a) {
  return Within(a.r, p.adjustRLow, p.adjustRHigh) && Within(a.g, p.adjustGLow, p.adjustGHigh) &&
         Within(a.b, p.adjustBLow, p.adjustBHigh);
}

void SetAdjust(const AwbGain& a) {
  gAdjust = a;
  AwbAdjustRatiosSet(a);
}

}  // namespace

AWB_API int QmAwbPGainInitialize(const AwbDesignData* design) {
  gDesign = design;
  gPreset = design->preset.baseGain;
  SetAdjust(AwbGain{q16::kOne, q16::kOne, q16::kOne});
  return 1;
}

AWB_API int QmAwbPGainSetPresetGain(const AwbGain* base, const AwbGain* adjust) {
  const int accepted = Acceptable(gDesign->preset, *adjust) ? 1 : 0;
  SetAdjust(accepted ? *adjust : AwbGain{q16::kOne, q16::kOne, q16::kOne});
  QmAwbStatusSetAdjustGain(&gAdjust);
  gPreset = AwbGain{q16::Mul(base->r, gAdjust.r), q16::Mul(base->g, gAdjust.g),
                    q16::Mul(base->b, gAdjust.b)};
  return accepted;
}

AWB_API int QmAwbPGainGetPresetGain(AwbGain* out) {
  *out = gPreset;
  return 1;
}

AWB_API int QmAwbPGainGetAdjustGain(AwbGain* out) {
  *out = gAdjust;
  return 1;
}

AWB_API int QmAwbSetPresetGain(const AwbGain* base, const AwbGain* adjust) {
  const int result = QmAwbPGainSetPresetGain(base, adjust);
  if (result == 1) QmAwbGainLimitInitialize(&gDesign->gainLimit);
  return result;
}

AWB_API int QmAwbGetPresetGain(AwbGain* out) { return QmAwbPGainGetPresetGain(out); }
