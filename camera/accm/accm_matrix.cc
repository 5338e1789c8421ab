// 3 x 3 matrix steps of the colour-matrix library: inverse, product, weighted sum.
#include "accm_api.h"
#include "q16_arith.h"
#include "q16_matrix.h"

namespace {

// Supplies the 3 x 3 steps of a frame's CCM on row-major Q16 arrays: seed matrices are blended by
// weighted sum, the blend is inverted through cofactors, and a product applies the chroma gain to
// the inverse.
int32_t Cofactor(const int32_t* m, int a, int b, int c, int d) {
  return q16::WrapSub(q16::Mul(m[a], m[b]), q16::Mul(m[c], m[d]));
}

}  // namespace

extern "C" {

int QmAccmFixInv3x3(int32_t* out, const int32_t* m) {
  // These three come first because they also give the determinant along the first row of m. The
  // array out must not overlap m, which is still read after these writes.
  out[0] = Cofactor(m, 4, 8, 5, 7);
  out[3] = Cofactor(m, 5, 6, 3, 8);
  out[6] = Cofactor(m, 3, 7, 4, 6);
  const int32_t det = q16::WrapAdd(
      q16::WrapAdd(q16::Mul(m[0], out[0]), q16::Mul(m[1], out[3])), q16::Mul(m[2], out[6]));
  // By now the first column of out is overwritten, so a caller that must keep its old matrix
  // passes a scratch array.
  if (det == 0) return 0;
  const int32_t f = q16::Div(q16::kOne, det);
  out[1] = Cofactor(m, 2, 7, 1, 8);
  out[2] = Cofactor(m, 1, 5, 2, 4);
  out[4] = Cofactor(m, 0, 8, 2, 6);
  out[5] = Cofactor(m, 2, 3, 0, 5);
  out[7] = Cofactor(m, 1, 6, 0, 7);
  out[8] = Cofactor(m, 0, 4, 1, 3);
  // The last column makes every row sum to exactly 1.0, so grey stays grey.
  for (int r = 0; r < 3; ++r) {
    out[3 * r] = q16::Mul(out[3 * r], f);
    out[3 * r + 1] = q16::Mul(out[3 * r + 1], f);
    out[3 * r + 2] = q16::WrapSub(q16::WrapSub(q16::kOne, out[3 * r]), out[3 * r + 1]);
  }
  return 1;
}

int QmAccmFixMul3x3(int32_t* out, const int32_t* a, const int32_t* b) {
  q16::MatrixMul(out, a, b);
  return 1;
}

int QmAccmAddWeited3x3(int32_t* out, const int32_t* a, const int32_t* b, int32_t wa, int32_t wb) {
  q16::MatrixAddWeighted(out, a, b, wa, wb);
  return 1;
}

int QmAccmCopy3x3(int32_t* dst, const int32_t* src) {
  for (int i = 0; i < q16::kMatrixSize; ++i) dst[i] = src[i];
  return 1;
}

}  // extern "C"
