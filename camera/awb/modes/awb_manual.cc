// Manual gains: two design tables scaled by the adjust gain, and four custom slots as stored.
#include "awb_manual.h"

#include "awb_color_temp.h"
#include "awb_config.h"
#include "awb_preset_gain.h"
#include "awb_status.h"
#include "awb_validity.h"
#include "q16_arith.h"

namespace {

constexpr int kTable0Size = 10;
constexpr int kTable1Size = 4;

const AwbGain* gTable0;
const AwbGain* gTable1;
AwbGain gCustom[kAwbCustomSlots];

bool InRange(int32_t i, int32_t size) { return i >= 0 && i < size; }

AwbGain Adjusted(const AwbGain& g) {
  AwbGain a;
  QmAwbPGainGetAdjustGain(&a);
  return AwbGain{q16::Mul(g.r, a.r), q16::Mul(g.g, a.g), q16::Mul(g.b, a.b)};
}

}  // namespace

AWB_API int QmAwbManualGainInitialize(const AwbGain* table0, const AwbGain* table1) {
  gTable0 = table0;
  gTable1 = table1;
  return 1;
}

AWB_API int QmAwbSetCustomGain(const AwbGain* gain, int32_t slot) {
  if (!InRange(slot, kAwbCustomSlots)) return 0;
  gCustom[slot] = *gain;
  return 1;
}

// A light number or slot beyond its table reads nothing outside it: the
// caller gets the neutral gain.
AWB_API int QmAwbGetManualGain(AwbGain* out, int32_t type, int32_t lightNumber) {
  const AwbGain neutral{q16::kOne, q16::kOne, q16::kOne};
  if (type == 1) {
    *out = InRange(lightNumber, kTable1Size) ? Adjusted(gTable1[lightNumber]) : neutral;
  } else if (type == 2) {
    *out = InRange(lightNumber, kAwbCustomSlots) ? gCustom[lightNumber] : neutral;
  } else {
    *out = InRange(lightNumber, kTable0Size) ? Adjusted(gTable0[lightNumber]) : neutral;
  }
  AwbSetValidity(1);
  return 1;
}

AWB_API int QmAwbManualWB(void) {
  AwbGain g;
  QmAwbGetManualGain(&g, QmAwbConfigGetManualType(), QmAwbConfigGetManualLightNumber());
  QmAwbStatusSetWBGain(&g);
  QmAwbStatusSetCandidate(&g, 14);
  QmCTCalculateCT();
  return 1;
}
