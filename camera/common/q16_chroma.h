// Q16 saturation matrix: scale the chroma of RGB through BT.601 YCbCr, keeping grey.
#ifndef CAMERA_COMMON_Q16_CHROMA_H
#define CAMERA_COMMON_Q16_CHROMA_H

#include <stdint.h>

#include "q16_arith.h"
#include "q16_matrix.h"

namespace q16 {

// Luma row, then the chroma rows' first two elements; each chroma row's third
// element is minus the sum of its first two, so grey has no chroma.
constexpr int32_t kLumaRow[3] = {19595, 38469, 7471};
constexpr int32_t kChromaRows[2][2] = {{-11075, -21692}, {32768, -27459}};

constexpr int32_t kYCbCrToRgb[9] = {65536, -60,    91860,   //
                                    65536, -22524, -46803,  //
                                    65536, 116140, 64};

// out = YCbCr-to-RGB x (RGB-to-YCbCr with its chroma rows scaled by c).
inline void ChromaScaleMatrix(int32_t* out, int32_t c) {
  int32_t ycc[9] = {kLumaRow[0], kLumaRow[1], kLumaRow[2]};
  for (int r = 0; r < 2; ++r) {
    const int32_t e0 = Mul(kChromaRows[r][0], c);
    const int32_t e1 = Mul(kChromaRows[r][1], c);
    ycc[3 * (r + 1)] = e0;
    ycc[3 * (r + 1) + 1] = e1;
    ycc[3 * (r + 1) + 2] = WrapNeg(WrapAdd(e0, e1));
  }
  MatrixMul(out, kYCbCrToRgb, ycc);
}

}  // namespace q16

#endif
