// Flash colour matrix: the ambient and flash matrices blended by the flash weights, and the
// exported 3 x 3 helpers of the first build.
#include <string.h>

#include "awb_build.h"
#include "awb_flash.h"
#include "awb_flash_state.h"
#include "awb_flash_tables.h"
#include "q16_chroma.h"
#include "q16_lookup.h"
#include "q16_matrix.h"

namespace {

constexpr int32_t kChromaBvLow = -41287;   // about BV -0.63
constexpr int32_t kChromaBvHigh = 154664;  // about BV 2.36

// The flash table's matrix, desaturated in dim pre-flash light (first build).
void FlashMatrix(const AwbFlashState& st, int32_t* m) {
  memcpy(m, st.design->matrix, sizeof st.design->matrix);
  if (kAwbSecondBuild) return;
  const int32_t* pf = st.preFlashAe->words;
  const int32_t c = AwbConstLookup(pf[kAeWord12], kAwbFlashMatrixChroma);
  const AwbPoint byBv[2] = {{kChromaBvLow, c}, {kChromaBvHigh, q16::kOne}};
  const int32_t d = q16::LookupFix(pf[kAeBv], byBv, 2);
  if (d == q16::kOne) return;
  int32_t chroma[q16::kMatrixSize];
  q16::ChromaScaleMatrix(chroma, d);
  q16::MatrixMul(m, chroma, st.design->matrix);
}

}  // namespace

AWB_API int VTX_CalculateFlashCCMWithWeight(int32_t ambientWeight, int32_t flashWeight) {
  AwbFlashState& st = AwbFlash();
  if (!AwbFlashHasInputs(st)) return 0;
  int32_t m[q16::kMatrixSize];
  FlashMatrix(st, m);
  q16::MatrixAddWeighted(st.flashMatrix, st.noFlashMatrix, m, ambientWeight, flashWeight);
  return 1;
}

#if !QMAWB_SECOND_BUILD
AWB_API int QmAccmFlashFixMul3x3(int32_t* out, const int32_t* a, const int32_t* b) {
  q16::MatrixMul(out, a, b);
  return 1;
}

AWB_API int QmAccmFlashAddWeited3x3(int32_t* out, const int32_t* a, const int32_t* b, int32_t wa,
                                    int32_t wb) {
  q16::MatrixAddWeighted(out, a, b, wa, wb);
  return 1;
}
#endif
