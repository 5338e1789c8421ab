// Block division: bright, middle and dark bands by luminance, and the groups each block counts for.
#include "awb_division.h"

#include "awb_exposure.h"
#include "awb_fixed_point.h"
#include "awb_preset_gain.h"
#include "awb_status.h"
#include "awb_zone.h"
#include "q16_arith.h"
#include "q16_lookup.h"
#include "q16_sqrt.h"

namespace {

const AwbDivisionParam* gDivision;
int32_t gHigh[kAwbZoneCount];
int32_t gLow[kAwbZoneCount];
int32_t gLevel[3];
int32_t gYm1, gYm2, gCm, gYd1, gYd2;
// Sky and green ratio strengths depend only on the frame's BV.
int32_t gSkyStrength, gGreenStrength;

template <int N>
int32_t LookupInt(const AwbTable<N>& t, int32_t v) {
  return q16::LookupInt(v, t.points, q16::ClampCount(t.count, N));
}

template <int N>
int32_t LookupFix(const AwbTable<N>& t, int32_t v) {
  return q16::LookupFix(v, t.points, q16::ClampCount(t.count, N));
}

int32_t Level(int32_t v) { return v > 10 ? 0 : 11 - (v > 0 ? v : 0); }

int32_t Scaled(int32_t factor, int32_t value) { return q16::WrapMul(factor, value) >> 16; }

// Ramp of a conversion ratio from 0 at y0 to 1.0 at y1; still captures of
// type 3 take the whole ratio.
int32_t Ramp(int32_t y, int32_t y0, int32_t y1) {
  if (QmAwbStatusGetAwbCapture() == 3) return q16::kOne;
  const AwbPoint ramp[2] = {{y0, 0}, {y1, q16::kOne}};
  return q16::LookupInt(y, ramp, 2);
}

struct Block {
  int32_t c0, c1, y, zone;
  int32_t rgb[3];
  int32_t pr, pb;
  int32_t g[3];
  int32_t rho[3];
};

void ReadMap(const AwbGroupMap& map, Block* k) {
  for (int j = 0; j < 3; ++j) k->g[j] = map[k->zone][gLevel[j]];
}

int32_t Assign(const Block& k) { return QmAwbDivisionAssignBlock(k.rgb, k.g, k.rho); }

// Moves the primary group (and the counted groups equal to it) to a
// conversion group with ratio w.
void Convert(Block* k, int32_t to, int32_t w) {
  k->rho[0] = w;
  for (int j = 1; j < 3; ++j) {
    if (k->g[j] == k->g[0]) {
      k->g[j] = to;
      k->rho[j] = w;
    }
  }
  k->g[0] = to;
}

void SkyRatio(Block* k) {
  const AwbDivisionParam& p = *gDivision;
  if (k->zone > 1 || (k->g[0] != 1 && k->g[0] != 2) || p.skySwitch != 1) return;
  if (!(p.skyLumLow < k->y && k->y < p.skyLumHigh) || !(k->pb > k->pr)) return;
  const int32_t ratio =
      q16::Mul(q16::WrapSub(q16::Div(k->pb, k->pr), q16::kOne), q16::WrapMul(3, gSkyStrength));
  k->rho[0] = k->rho[1] = k->rho[2] = ratio;
}

void GreenRatio(const Block& k, int32_t factor) {
  const AwbDivisionParam& p = *gDivision;
  if (k.zone < 2 || k.zone > 4 || (k.g[0] != 1 && k.g[0] != 2) || p.greenSwitch != 1) return;
  if (!(p.greenLumLow < k.y && k.y < p.greenLumHigh)) return;
  const int32_t g = k.rgb[1];
  if (!(g > k.pr && g > k.pb)) return;
  const int32_t v =
      q16::Mul(q16::WrapSub(q16::Div(g, k.pb), q16::kOne), q16::WrapMul(factor, gGreenStrength));
  const int32_t slot = k.g[0] == 1 ? 7 : 10;
  QmAwbStatusNeutralGreenRatioSumAddition(slot, v);
  QmAwbStatusNeutralGreenRatioSumAddition(slot, v);
}

int32_t DivideAchromatic(Block* k) {
  const AwbDivisionParam& p = *gDivision;
  const int32_t zoneBits = kAwbAchromaticZone << 4;
  if (k->y > gHigh[kAwbAchromaticZone]) {
    ReadMap(p.brightMap, k);
    return Assign(*k) | zoneBits;
  }
  if (k->y < gLow[kAwbAchromaticZone]) {
    ReadMap(p.darkMap, k);
    return Assign(*k) | kAwbBandDark | zoneBits;
  }
  ReadMap(p.middleMap, k);
  if (k->g[0] == k->g[1]) QmAwbStatusAddBlackCarbonCount();
  if (k->g[0] == k->g[2]) QmAwbStatusAddBlackCarbonCount();
  return Assign(*k) | kAwbBandMiddle | zoneBits;
}

// Luminance thresholds of a chromatic block: they grow with its chroma and move
// across the sector from this zone's values to the next zone's.
void Thresholds(const Block& k, int32_t chroma, int32_t* hi, int32_t* lo) {
  const int32_t z = k.zone;
  int32_t d = QmAwbZoneGetDegree();
  int32_t mn = QmAwbZoneGetMinDegree(z);
  const int32_t mx = QmAwbZoneGetMaxDegree(z);
  if (z == 8) {
    if (d > 180) {
      d -= 360;
      mn -= 360;
    } else if (d < mx) {
      mn -= 360;
    }
  }
  const AwbPoint high[2] = {{mn, q16::WrapMul(gHigh[z], chroma) >> 7},
                            {mx, q16::WrapMul(gHigh[z + 1], chroma) >> 7}};
  const AwbPoint low[2] = {{mn, q16::WrapMul(gLow[z], chroma) >> 7},
                           {mx, q16::WrapMul(gLow[z + 1], chroma) >> 7}};
  *hi = q16::LookupInt(d, high, 2);
  *lo = q16::LookupInt(d, low, 2);
}

int32_t DarkBand(Block* k) {
  const AwbDivisionParam& p = *gDivision;
  ReadMap(p.darkMap, k);
  if ((k->zone == 4 || k->g[0] == 7) && p.darkConversionSwitch == 1 && k->y > gYd1)
    Convert(k, 4, Ramp(k->y, gYd1, gYd2));
  return Assign(*k) | kAwbBandDark;
}

int32_t MiddleBand(Block* k, int32_t chroma) {
  const AwbDivisionParam& p = *gDivision;
  k->rho[0] = k->rho[1] = k->rho[2] = 0;
  ReadMap(p.middleMap, k);
  SkyRatio(k);
  GreenRatio(*k, 5);
  if (p.middleConversionSwitch == 1 && k->g[0] == 6 && k->y > gYm1 && chroma > gCm)
    Convert(k, 5, Ramp(k->y, gYm1, gYm2));
  return Assign(*k) | kAwbBandMiddle;
}

int32_t DivideChromatic(Block* k) {
  const AwbDivisionParam& p = *gDivision;
  const uint32_t square = static_cast<uint32_t>(k->c0) * static_cast<uint32_t>(k->c0) +
                          static_cast<uint32_t>(k->c1) * static_cast<uint32_t>(k->c1);
  const int32_t chroma = static_cast<int32_t>(q16::ISqrt(square));
  int32_t hi, lo;
  Thresholds(*k, chroma, &hi, &lo);
  int32_t code = 0;
  if (k->y > hi) {
    ReadMap(p.brightMap, k);
    SkyRatio(k);
    GreenRatio(*k, 3);
    code = Assign(*k);
  } else if (k->y < lo) {
    code = DarkBand(k);
  }
  const int32_t upper = p.margin[k->zone][0], lower = p.margin[k->zone][1];
  if (k->y >= q16::Mul(lo, lower) && k->y <= q16::Mul(hi, upper)) code = MiddleBand(k, chroma);
  return code | (k->zone << 4);
}

}  // namespace

AWB_API int QmAwbDivisionInitialize(const AwbDivisionParam* param) {
  gDivision = param;
  gYm1 = gYm2 = gCm = gYd1 = gYd2 = 0;
  return 1;
}

AWB_API int QmAwbDivisionSetup(void) {
  const AwbDivisionParam& p = *gDivision;
  const int32_t dBv = QmAwbExposureGetDeltaBV();
  const int32_t bv = QmAwbExposureGetBV();
  const int32_t oBv = QmAwbExposureGetOffsetBV();
  for (int z = 0; z < kAwbZoneCount; ++z) {
    gHigh[z] = p.highLum[z];
    gLow[z] = LookupInt(p.lowLum[z], oBv);
  }
  gLevel[0] = Level(q16::WrapAdd(oBv, 0x10000) >> 16);
  gLevel[1] = Level(q16::WrapAdd(oBv, 0x18000) >> 16);
  gLevel[2] = Level(q16::WrapAdd(oBv, 0x8000) >> 16);
  const int32_t frac = q16::WrapSub(
      oBv, static_cast<int32_t>(static_cast<uint32_t>(q16::WrapAdd(oBv, 0x8000)) & 0xFFFF0000u));
  QmAwbStatusSetBVRatio(q16::WrapSub(0x8000, frac), 1);
  QmAwbStatusSetBVRatio(q16::WrapAdd(0x8000, frac), 0);
  gYd1 = Scaled(LookupFix(p.darkLumFactor, dBv), LookupInt(p.darkLum, bv));
  gYd2 = Scaled(p.darkSpan, gYd1);
  gYm1 = Scaled(LookupFix(p.middleLumFactor, dBv), LookupInt(p.middleLum, bv));
  gYm2 = Scaled(p.middleSpan, gYm1);
  gCm = Scaled(LookupFix(p.middleChromaFactor, dBv), LookupInt(p.middleChroma, bv));
  gSkyStrength = LookupFix(p.skyStrength, bv);
  gGreenStrength = LookupFix(p.greenStrength, bv);
  return 1;
}

int32_t AwbDivideScaledBlock(const AwbScaledBlock& s) {
  Block k{s.color.c0,
          s.color.c1,
          s.color.c2,
          QmAwbZoneGetNumber(),
          {s.rgb[0], s.rgb[1], s.rgb[2]},
          s.pr,
          s.pb,
          {0, 0, 0},
          {0, 0, 0}};
  if (k.zone == kAwbAchromaticZone) return DivideAchromatic(&k);
  return DivideChromatic(&k);
}

AWB_API int32_t QmAwbDivisionCalculate(const AwbColor* color, int32_t r, int32_t g, int32_t b) {
  AwbGain preset;
  QmAwbPGainGetPresetGain(&preset);
  AwbScaledBlock s = AwbScaleBlock(r, g, b, preset);
  s.color = *color;  // the caller's triple, as given
  return AwbDivideScaledBlock(s);
}

AWB_API int32_t QmAwbDivisionAssignBlock(const int32_t* rgb, const int32_t* groups,
                                         const int32_t* ratios) {
  AwbStatusAssignBlock(rgb, groups[1], ratios[1], groups[2], ratios[2]);
  return (groups[0] << 16) | (groups[1] << 12) | (groups[2] << 8);
}
