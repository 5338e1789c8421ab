// Colour of the flash: the capture gain moved along the ambient light's axis by how much flash the
// scene received, and toward the flash's own colour in dark ambient light.
#include "awb_adjust_ratio.h"
#include "awb_build.h"
#include "awb_flash.h"
#include "awb_flash_state.h"
#include "awb_flash_tables.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

constexpr int32_t kSmallBvStep = 13107;      // 0.2 EV
constexpr int32_t kBrightAmbient = 0x38000;  // BV 3.5
constexpr int32_t kOnsetExponent = 6553;     // 0.1 EV
constexpr int32_t kOnsetStrength = 29491;    // 0.45

int32_t OneMinus(int32_t v) { return q16::WrapSub(q16::kOne, v); }

// 1.0 - (1.0 - f) * s: the factor f applied with strength s.
int32_t WithStrength(int32_t f, int32_t s) { return OneMinus(q16::Mul(OneMinus(f), s)); }

// The ambient light's position: inverse R minus inverse B of the no-flash gain
// without this unit's adjust ratios.
int32_t AmbientAxis(const AwbGain& noFlash) {
  const int32_t nR = q16::Div(noFlash.r, AwbAdjustRatioR());
  const int32_t nB = q16::Div(noFlash.b, AwbAdjustRatioB());
  return q16::WrapSub(VTX_QmAwbFixInv(nR), VTX_QmAwbFixInv(nB));
}

// How strongly the flash moves the gain, by the brightness gain 2^d of the pre-flash frame.
int32_t FlashStrength(int32_t d, int32_t t) {
  const int32_t e = AwbConstLookup(t, kAwbFlashAxisE);
  const int32_t f = AwbConstLookup(t, kAwbFlashAxisF);
  const AwbPoint table[4] = {{VTX_Fix_Power2(0), 0},
                             {VTX_Fix_Power2(kOnsetExponent), kOnsetStrength},
                             {VTX_Fix_Power2(e), q16::kOne},
                             {VTX_Fix_Power2(f), 0}};
  return q16::LookupFix(VTX_Fix_Power2(d), table, 4);
}

// Strength of the flash's own colour: 1.0 in very dark ambient light.
int32_t DarkAmbient(int32_t noFlashBv) {
  const AwbConstTable& t = kAwbFlashDarkAmbient;
  const AwbPoint table[2] = {{VTX_Fix_Power2(t.points[0].x), t.points[0].y},
                             {VTX_Fix_Power2(t.points[1].x), t.points[1].y}};
  return q16::LookupFix(VTX_Fix_Power2(noFlashBv), table, 2);
}

// The first build passes the gain through when AE says the flash adds nothing.
bool PassThrough(const AwbAeInfo& pf, int32_t noFlashBv) {
  if (kAwbSecondBuild) return false;
  if (pf.words[kAeWord11] == 1) return true;
  const int32_t d = AwbFlashBvDistance(noFlashBv, pf.words[kAeBv]);
  return pf.words[kAeWord10] == 1 && d <= kSmallBvStep && noFlashBv >= kBrightAmbient;
}

}  // namespace

AWB_API int VTX_CalculateAWBGainWithWeight(int32_t ambientWeight, int32_t flashWeight,
                                           const AwbGain* in, AwbGain* out) {
  (void)ambientWeight;  // the colour depends on the BV distance itself
  (void)flashWeight;
  const AwbFlashState& st = AwbFlash();
  if (!AwbFlashHasInputs(st)) return 0;
  const AwbAeInfo& pf = *st.preFlashAe;
  const int32_t nbv = st.noFlashBv;
  if (PassThrough(pf, nbv)) {
    *out = *in;
    return 1;
  }
  const int32_t t = AmbientAxis(st.noFlashGain);
  const int32_t kR = AwbConstLookup(t, kAwbFlashAxisR);
  const int32_t kB = AwbConstLookup(t, kAwbFlashAxisB);
  const int32_t y = DarkAmbient(nbv);
  int32_t x = FlashStrength(AwbFlashBvDistance(nbv, pf.words[kAeBv]), t);
  x = q16::Mul(x, q16::Div(q16::WrapSub(3 * q16::kOne, q16::Mul(2 * q16::kOne, y)), 3 * q16::kOne));
  const int32_t* flashColor = st.design->colorFactor;
  out->r = q16::Mul(q16::Mul(in->r, WithStrength(kR, x)), WithStrength(flashColor[0], y));
  out->g = q16::Mul(q16::Mul(in->g, OneMinus(q16::Mul(0, x))), WithStrength(flashColor[1], y));
  out->b = q16::Mul(q16::Mul(in->b, WithStrength(kB, x)), WithStrength(flashColor[2], y));
  if (!kAwbSecondBuild) {
    out->r = q16::Mul(out->r, AwbConstLookup(pf.words[kAeBv], kAwbFlashFinalR));
    out->b = q16::Mul(out->b, AwbConstLookup(pf.words[kAeBv], kAwbFlashFinalB));
  }
  return 1;
}
