// The shared Q16 helpers under this library's exported names.
#include "awb_fixed_point.h"

#include "q16_arith.h"
#include "q16_lookup.h"
#include "q16_normalize.h"
#include "q16_sqrt.h"

AWB_API int32_t QmAwbFixMul(int32_t a, int32_t b) { return q16::Mul(a, b); }

AWB_API int32_t QmAwbFixDiv(int32_t a, int32_t b) { return q16::Div(a, b); }

AWB_API uint32_t QmAwbISqrt(uint32_t u) { return q16::ISqrt(u); }

AWB_API int QmAwbNormalizeGain(AwbGain* gain) {
  q16::NormalizeGain(gain);
  return 1;
}

AWB_API int QmAwbUtilRgbClear(AwbGain* gain) {
  *gain = AwbGain{q16::kOne, q16::kOne, q16::kOne};
  return 1;
}

AWB_API void* QmAwbUtilMemSet(void* dst, int byte, uint32_t length) {
  uint8_t* p = static_cast<uint8_t*>(dst);
  for (uint32_t i = 0; i < length; ++i) p[i] = static_cast<uint8_t>(byte);
  return dst;
}

AWB_API int32_t QmAwbGetMiddlePointArray(int32_t v, const AwbPoint* points, int32_t n) {
  return q16::LookupInt(v, points, n);
}

AWB_API int32_t QmAwbGetMiddlePointArrayFix(int32_t v, const AwbPoint* points, int32_t n) {
  return q16::LookupFix(v, points, n);
}
