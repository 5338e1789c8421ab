// Per-scan values of the block division: thresholds and levels, and the classes of a frame.
#include "awb_division_frame.h"
#include "awb_exposure.h"
#include "awb_status.h"
#include "awb_zone.h"
#include "q16_arith.h"
#include "q16_lookup.h"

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

bool OneOrTwo(int32_t g) { return g == 1 || g == 2; }

const AwbGroupMap& MapOf(const AwbDivisionParam& p, int32_t band) {
  return band == kAwbBandBright ? p.brightMap : band == kAwbBandMiddle ? p.middleMap : p.darkMap;
}

void SetCode(AwbBlockClass* c) { c->code = (c->g[0] << 16) | (c->g[1] << 12) | (c->g[2] << 8); }

// A plain class: the map's groups at the frame's levels, and the ratio steps
// whose conditions on the groups, the zone and the switches hold.
AwbBlockClass Plain(const AwbDivisionParam& p, int32_t band, int32_t zone) {
  const AwbGroupMap& map = MapOf(p, band);
  AwbBlockClass c{};
  for (int j = 0; j < 3; ++j) c.g[j] = map[zone][gLevel[j]];
  SetCode(&c);
  c.ratioToFirst = c.ratioToSecond = true;
  if (zone == kAwbAchromaticZone) return c;
  const bool lit = band != kAwbBandDark;
  c.sky = lit && zone <= 1 && OneOrTwo(c.g[0]) && p.skySwitch == 1;
  c.green = lit && zone >= 2 && zone <= 4 && OneOrTwo(c.g[0]) && p.greenSwitch == 1;
  c.greenStrength = q16::WrapMul(band == kAwbBandBright ? 3 : 5, gGreenStrength);
  c.greenSlot = c.g[0] == 1 ? 0 : 1;
  if (band == kAwbBandDark) c.convert = (zone == 4 || c.g[0] == 7) && p.darkConversionSwitch == 1;
  if (band == kAwbBandMiddle) c.convert = p.middleConversionSwitch == 1 && c.g[0] == 6;
  c.anyStep = c.sky || c.green || c.convert;
  return c;
}

}  // namespace

AwbBlockClass AwbConvertedClass(const AwbBlockClass& plain, int32_t band) {
  const int32_t to = band == kAwbBandDark ? 4 : 5;
  AwbBlockClass c{};
  c.g[0] = to;
  c.ratioToFirst = plain.g[1] == plain.g[0];
  c.ratioToSecond = plain.g[2] == plain.g[0];
  c.g[1] = c.ratioToFirst ? to : plain.g[1];
  c.g[2] = c.ratioToSecond ? to : plain.g[2];
  SetCode(&c);
  return c;
}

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

void AwbDivisionFrameOf(AwbDivisionFrame* f) {
  const AwbDivisionParam& p = *gDivision;
  for (int z = 0; z < kAwbZoneCount; ++z) {
    f->high[z] = gHigh[z];
    f->low[z] = gLow[z];
  }
  f->ym1 = gYm1;
  f->ym2 = gYm2;
  f->cm = gCm;
  f->yd1 = gYd1;
  f->yd2 = gYd2;
  f->sector = AwbZoneFrameOf().param->sector;
  const auto width = [](int32_t mn, int32_t mx) { return q16::MakeDivisor(q16::WrapSub(mx, mn)); };
  for (int z = 0; z < kAwbZoneCount - 1; ++z) f->span[z] = width(f->sector[z][0], f->sector[z][1]);
  f->unwrappedSpan8 = width(q16::WrapSub(f->sector[8][0], 360), f->sector[8][1]);
  f->margin = p.margin;
  f->skyLow = p.skyLumLow;
  f->skyHigh = p.skyLumHigh;
  f->sky3 = q16::WrapMul(3, gSkyStrength);
  f->greenLow = p.greenLumLow;
  f->greenHigh = p.greenLumHigh;
  f->wholeRatio = QmAwbStatusGetAwbCapture() == 3;
  for (int band = 0; band < kAwbBandCount; ++band)
    for (int z = 0; z < kAwbZoneCount; ++z)
      f->classes[AwbPlainClassIndex(band, z)] = Plain(p, band, z);
  const int32_t* g = f->classes[AwbPlainClassIndex(kAwbBandMiddle, kAwbAchromaticZone)].g;
  f->middleCarbon = (g[0] == g[1]) + (g[0] == g[2]);
}
