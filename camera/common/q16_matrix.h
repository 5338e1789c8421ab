// Q16 3 x 3 colour-matrix product and weighted sum, shared by the camera libraries.
#ifndef CAMERA_COMMON_Q16_MATRIX_H
#define CAMERA_COMMON_Q16_MATRIX_H

#include <stdint.h>

#include "q16_arith.h"

namespace q16 {

// Nine Q16 values, row-major; applied as output = matrix x input column.
constexpr int kMatrixSize = 9;

// out = a x b; out must be neither a nor b (it is written while they are read).
inline void MatrixMul(int32_t* out, const int32_t* a, const int32_t* b) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int32_t first = WrapAdd(Mul(a[3 * r], b[c]), Mul(a[3 * r + 1], b[3 + c]));
      out[3 * r + c] = WrapAdd(first, Mul(a[3 * r + 2], b[6 + c]));
    }
  }
}

// out[i] = a[i] * wa + b[i] * wb; element by element, so out may be a or b.
inline void MatrixAddWeighted(int32_t* out, const int32_t* a, const int32_t* b, int32_t wa,
                              int32_t wb) {
  for (int i = 0; i < kMatrixSize; ++i) out[i] = WrapAdd(Mul(a[i], wa), Mul(b[i], wb));
}

}  // namespace q16

#endif
