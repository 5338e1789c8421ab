// Flash gain: a still-capture run on the flash frame, stabilised against the previous shot,
// coloured by the flash, limited and normalised; the flash matrix follows the same weights.
#include "awb_adjust_ratio.h"
#include "awb_build.h"
#include "awb_flash.h"
#include "awb_flash_state.h"
#include "awb_flash_tables.h"
#include "awb_lifecycle.h"
#include "awb_modes.h"
#include "awb_status.h"
#include "q16_arith.h"

namespace {

constexpr int32_t kDarkAmbient = 0x2FFFF;  // below BV 3.0 the gain is stabilised
constexpr int32_t kPatternPart = 13107;    // 0.2
constexpr int32_t kGainPart = 19660;       // 0.3
constexpr int32_t kSensitivityPart = 0x8000;
constexpr int32_t kKeepPrevious = 0x8000;  // above 0.5 the previous shot wins

uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

int32_t AbsDiff(int32_t a, int32_t b) { return q16::Wrap(Magnitude(q16::WrapSub(a, b))); }

// BV of the capture run: the pre-flash BV within the flash table's bounds.
int32_t CaptureBv(const AwbFlashDesignData& p, int32_t pfBv, int32_t nbv) {
  if (pfBv <= p.bvLow) return p.bvLow;
  if (kAwbSecondBuild) return pfBv >= p.bvHigh ? p.bvHigh : pfBv;
  if (pfBv < p.bvHigh) return pfBv;
  return nbv < p.bvHigh ? p.bvHigh : nbv;
}

AwbAeInfo CaptureAeInfo(const AwbFlashState& st) {
  const AwbAeInfo& pf = *st.preFlashAe;
  AwbAeInfo ae{};
  for (int w = 0; w <= kAeTarget; ++w) ae.words[w] = pf.words[w];
  ae.words[kAeBv] = CaptureBv(*st.design, pf.words[kAeBv], st.noFlashBv);
  ae.words[4] = 0;
  if (!kAwbSecondBuild) {
    for (int w = kAeWord10; w <= kAeWord12; ++w) ae.words[w] = pf.words[w];
  }
  return ae;
}

AwbGain CaptureGain(AwbFlashState& st) {
  const AwbAeInfo ae = CaptureAeInfo(st);
  QmAwbSetAeInfo(&ae);
  QmAwbSetStatistics(st.statistics);
  QmAwbMainCapture();
  AwbGain g;
  QmAwbStatusGetWBGain(&g);
  SetAssignedGrpCategory();
  return g;
}

// In dark ambient light a shot like the previous one keeps the previous R and B.
void Stabilize(AwbFlashState& st, AwbGain* g) {
  int32_t s = 0;
  if (st.noFlashBv <= kDarkAmbient) {
    const int32_t m = AwbConstLookup(st.noFlashBv, kAwbFlashAmbientStrength);
    s = GetSensitivityofstat();
    const AwbGain& prev = st.previousGain;
    if (prev.r != 0 && prev.g != 0 && prev.b != 0) {
      const int32_t p = GetPatternRatio();
      const int32_t r = GetGainRatio(q16::WrapAdd(AbsDiff(g->r, prev.r), AbsDiff(g->b, prev.b)), m);
      const int32_t q =
          st.previousCentreRatio != 0 ? GetSensitivityRatio(AbsDiff(s, st.previousCentreRatio)) : 0;
      const int32_t k =
          q16::WrapAdd(q16::WrapAdd(q16::Mul(kPatternPart, p), q16::Mul(kGainPart, r)),
                       q16::Mul(kSensitivityPart, q));
      if (k > kKeepPrevious) {
        const int32_t rest = q16::WrapSub(q16::kOne, k);
        g->r = q16::WrapAdd(q16::Mul(prev.r, k), q16::Mul(g->r, rest));
        g->b = q16::WrapAdd(q16::Mul(prev.b, k), q16::Mul(g->b, rest));
      }
    }
  }
  st.previousGain = *g;
  st.previousCentreRatio = s;
}

int32_t Within(int32_t v, int32_t high, int32_t low) {
  if (v > high) v = high;
  if (v < low) v = low;
  return v;
}

void Limit(const AwbFlashDesignData& p, AwbGain* out) {
  const int32_t aR = AwbAdjustRatioR();
  const int32_t aB = AwbAdjustRatioB();
  out->r = Within(out->r, q16::Mul(p.rHigh, aR), q16::Mul(p.rLow, aR));
  out->b = Within(out->b, q16::Mul(p.bHigh, aB), q16::Mul(p.bLow, aB));
}

// Smallest of G, B, R (in that order of comparison) becomes 1.0.
void Normalize(AwbGain* g) {
  int32_t m = g->g;
  if (m > g->b) m = g->b;
  if (m > g->r) m = g->r;
  *g = AwbGain{q16::Div(g->r, m), q16::Div(g->g, m), q16::Div(g->b, m)};
}

bool TooLittleFlash(const AwbFlashState& st) {
  if (kAwbSecondBuild) return false;
  return q16::WrapSub(st.preFlashAe->words[kAeBv], st.noFlashBv) < st.design->minFlashGain;
}

// The ambient results stand for the flash shot.
int AmbientResult(AwbFlashState& st, AwbGain* out) {
  *out = st.noFlashGain;
  for (int i = 0; i < q16::kMatrixSize; ++i) st.flashMatrix[i] = st.noFlashMatrix[i];
  return 1;
}

}  // namespace

// Without a pre-flash record, flash statistics or flash table there is no
// flash measurement to work from: the ambient gain and matrix are returned.
AWB_API int VTX_Get_Flash_AWB_Gain(AwbGain* out) {
  AwbFlashState& st = AwbFlash();
  if (st.preFlashAe == nullptr || st.statistics == nullptr || st.design == nullptr ||
      TooLittleFlash(st)) {
    return AmbientResult(st, out);
  }
  st.aeTarget = static_cast<uint32_t>(st.preFlashAe->words[kAeTarget]);
  AwbGain g = CaptureGain(st);
  Stabilize(st, &g);
  int32_t wa;
  int32_t wf;
  if (!VTX_GetWeightForAWBGainCalculation(&wa, &wf)) return 0;
  if (kAwbSecondBuild && st.preFlashAe->words[kAeDeltaBv] != 0) {
    *out = g;
  } else {
    VTX_CalculateAWBGainWithWeight(wa, wf, &g, out);
  }
  Limit(*st.design, out);
  VTX_CalculateFlashCCMWithWeight(wa, wf);
  Normalize(out);
  return 1;
}
