// Flash helpers the camera stack may call but the flash computation does not: ambient BV
// compensation, grey tracking on the pre-flash centre, and pre-flash minus ambient blocks.
#include "awb_flash.h"
#include "awb_flash_scaling.h"
#include "awb_flash_state.h"
#include "awb_flash_tables.h"
#include "q16_arith.h"

namespace {

constexpr int kGreyTrackingBlocks = 230;
constexpr uint32_t kLowestAeTarget = 15;

// The differences land in a block array of the library's own.
AwbBlockStat gDifference[kAwbFlashBlocks];

bool IsNeutralGroup(int32_t code) {
  const uint32_t g = (static_cast<uint32_t>(code) >> 16) & 0xF;
  return g == 1 || g == 2 || g == 3;
}

int32_t PositivePart(int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

AWB_API int VTX_NoFlash_Bv_Compensation(void) {
  AwbFlashState& st = AwbFlash();
  if (st.preFlashAe == nullptr) return 1;
  const int32_t p = VTX_Fix_Power2(q16::WrapSub(st.noFlashBv, st.preFlashAe->words[kAeBv]));
  const int n = AwbFlashGridBlocks();
  for (int i = 0; i < n; ++i)
    for (int32_t& c : st.noFlashBlocks[i]) c = q16::Mul(c, p);
  return 1;
}

AWB_API int32_t GetGrpCount(void) {
  int16_t n = 0;
  for (int32_t code : AwbFlash().blockCodes)
    if (IsNeutralGroup(code)) ++n;
  return n;
}

AWB_API int GetCenterWBforTrk(void) {
  AwbFlashState& st = AwbFlash();
  uint32_t sum[3] = {0, 0, 0};
  if (st.preFlashBlocks != nullptr) {
    for (int i = 0; i < kAwbFlashBlocks; ++i) {
      const AwbBlockStat& b = st.preFlashBlocks[i];
      sum[0] += static_cast<uint32_t>(b.r >> 16);
      sum[1] += static_cast<uint32_t>(b.g >> 16);
      sum[2] += static_cast<uint32_t>(b.b >> 16);
    }
  }
  for (int c = 0; c < 3; ++c) st.centreSum[c] = sum[c] >> 6;
  return 1;
}

AWB_API int GetWBGrayTrk(int32_t r, int32_t g, int32_t b, AwbGain* out) {
  AwbFlashState& st = AwbFlash();
  GetCenterWBforTrk();
  const int32_t cG = AwbScaleQ16(st.centreSum[1]);
  const int32_t u = q16::Div(cG, AwbScaleQ16(st.centreSum[0]));
  const int32_t v = q16::Div(cG, AwbScaleQ16(st.centreSum[2]));
  const int32_t n = GetGrpCount();
  *out = AwbGain{r, g, b};
  if (u == 0 || n <= kGreyTrackingBlocks || v == 0) return 1;
  const int32_t k = AwbConstLookup(st.noFlashBv, kAwbFlashGreyTracking);
  const int32_t w = q16::Mul(AwbTruncate(n * (1.0 / 256.0) * 65536.0), k);
  const int32_t rest = q16::WrapSub(q16::kOne, w);
  out->r = q16::WrapAdd(q16::Mul(u, w), q16::Mul(r, rest));
  out->b = q16::WrapAdd(q16::Mul(v, w), q16::Mul(b, rest));
  return 1;
}

// The AE target copy is lowered by the ambient mean G but never below 15.
AWB_API int VTX_GetDiffBlockUnitAndAverageNormalization(void) {
  AwbFlashState& st = AwbFlash();
  if (st.preFlashBlocks == nullptr) return 1;
  const int n = AwbFlashGridBlocks();
  double sumG = 0.0;
  for (int i = 0; i < n; ++i) {
    int32_t* nf = st.noFlashBlocks[i];
    const AwbBlockStat& pf = st.preFlashBlocks[i];
    sumG += nf[1] >> 16;
    nf[0] = q16::WrapSub(pf.r, nf[0]);
    nf[1] = q16::WrapSub(pf.g, nf[1]);
    nf[2] = q16::WrapSub(pf.b, nf[2]);
    gDifference[i] = AwbBlockStat{PositivePart(nf[0]), PositivePart(nf[1]), PositivePart(nf[2]), 0};
  }
  const double mean = n != 0 ? sumG / n : 0.0;
  const uint32_t average = mean <= 0.0 ? 0u : static_cast<uint32_t>(mean);
  st.aeTarget = st.aeTarget > average + kLowestAeTarget ? st.aeTarget - average : kLowestAeTarget;
  return 1;
}
