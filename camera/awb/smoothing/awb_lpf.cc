// Two-stage smoothing filters of the gain and of the BV, one state shared by live view and movie.
#include "awb_lpf.h"

#include "q16_arith.h"

namespace {

struct GainFilter {
  int32_t k1, k2;
  AwbGain s1, s2;
};

struct BvFilter {
  int32_t b1, b2;
  int32_t t1, t2;
  int32_t on;
};

GainFilter gGain;
BvFilter gBv;

// Stage one averages the input with speed k2; stage two follows stage one with speed k1.
void Step(int32_t* s1, int32_t* s2, int32_t v, int32_t k1, int32_t k2) {
  *s1 = q16::WrapAdd(q16::Mul(*s1, q16::WrapSub(q16::kOne, k2)), q16::Mul(v, k2));
  *s2 = q16::WrapAdd(*s2, q16::Mul(k1, q16::WrapSub(*s1, *s2)));
}

}  // namespace

AWB_API int QmAwbLPFInitializeGain(const AwbLpfParam* param, const AwbGain* gain) {
  gGain.k1 = param->gainSpeed2;
  gGain.k2 = param->gainSpeed1;
  gGain.s1 = *gain;
  gGain.s2 = *gain;
  return 1;
}

AWB_API int QmAwbLPFInitializeBv(const AwbLpfParam* param, int32_t bv) {
  gBv.b1 = param->bvSpeed2;
  gBv.b2 = param->bvSpeed1;
  gBv.t1 = bv;
  gBv.t2 = bv;
  gBv.on = param->bvSwitch;
  return 1;
}

AWB_API int QmAwbLPFInitialize(const AwbLpfParam* param, const AwbGain* gain, int32_t bv) {
  QmAwbLPFInitializeGain(param, gain);
  QmAwbLPFInitializeBv(param, bv);
  return 1;
}

AWB_API int QmAwbLPFCalculate(AwbGain* gain) {
  Step(&gGain.s1.r, &gGain.s2.r, gain->r, gGain.k1, gGain.k2);
  Step(&gGain.s1.g, &gGain.s2.g, gain->g, gGain.k1, gGain.k2);
  Step(&gGain.s1.b, &gGain.s2.b, gain->b, gGain.k1, gGain.k2);
  *gain = gGain.s2;
  return 1;
}

AWB_API int QmAwbLPFCalculateBV(int32_t* bv) {
  if (gBv.on == 0) return 1;
  Step(&gBv.t1, &gBv.t2, *bv, gBv.b1, gBv.b2);
  *bv = gBv.t2;
  return 1;
}
