// Tuning tables of the second build (libqmawb_b): the first build's tables with
// the values that differ for the second camera module.
#include "tuning_a_tables.h"

namespace {

#include "tuning_b_open_values.inc"

constexpr int32_t kOne = 0x10000;

constexpr void ChangeZones(AwbZoneParam* z) {
  constexpr int32_t kSectors[9][2] = {{-17, 19},  {19, 45},   {45, 110},  {110, 152}, {152, 164},
                                      {164, 174}, {174, 184}, {184, 194}, {194, -17}};
  for (int s = 0; s < 9; ++s) {
    z->sector[s][0] = kSectors[s][0];
    z->sector[s][1] = kSectors[s][1];
  }
  AwbFillDegreeMap(z);
  z->boxBlueHigh = kOpenBoxBlueHighB;
  z->boxGreenHigh = kOpenBoxGreenHighB;
}

constexpr void ChangeDivision(AwbDivisionParam* p) {
  AwbFillLevels(p->middleMap[4], {AwbLevelRange{0, 5, 2}, {6, 10, 3}, {11, 11, 2}});
  p->greenLumLow = 50;
  p->greenLumHigh = 170;
  p->greenAverageLumLow = 140;
  p->greenAverageLumHigh = 170;
  for (int z = 0; z < kAwbZoneCount; ++z) p->lowLum[z] = kOpenLowLumB[z];
}

constexpr void ChangeGainsAndLimits(AwbDesignData* d) {
  d->preset.baseGain = AwbGain{98108, kOne, 93090};
  for (int i = 0; i < 10; ++i) d->manual0[i] = kOpenManual0B[i];
  d->group.defaultR1 = Q(1.49);
  d->group.defaultR2 = Q(1.46);
  d->group.defaultB1 = kOpenDefaultB1B;
  d->group.defaultB2 = kOpenDefaultB2B;
  d->gainLimit.coefficient = kOpenGainLimitCoefficientB;
  for (int i = 0; i < 5; ++i) {
    d->gainLimit.pentagonQ[i] = kOpenPentagonQB[i];
    d->gainLimit.pentagonP[i] = kOpenPentagonPB[i];
  }
  d->gainLimit.lowTemp5Limit = Q(2.45);
  d->gainLimit.lowTemp6Limit = Q(2.45);
  d->gainLimit.lowTempLimit = Q(3.0);
  d->gainLimit.lowTemp5Slope = kOpenLowTempSlopeB[0];
  d->gainLimit.lowTemp6Slope = kOpenLowTempSlopeB[1];
  d->gainLimit.lowTempSlope = kOpenLowTempSlopeB[2];
  d->group.baseGain[8] = kOpenBaseGain8B;
}

constexpr AwbDesignData MakeDesignDataB() {
  AwbDesignData d = awb_tuning_a::MakeDesignData();
  ChangeZones(&d.zone);
  ChangeDivision(&d.division);
  ChangeGainsAndLimits(&d);
  return d;
}

constexpr AwbFlashDesignData MakeFlashDesignDataB() {
  AwbFlashDesignData f = awb_tuning_a::MakeFlashDesignData();
  f.minFlashGain = Q(0.07);
  f.rHigh = Q(2.5);
  f.bHigh = Q(2.5);
  f.colorFactor[0] = 66322;
  f.colorFactor[2] = 58982;
  for (int i = 0; i < 9; ++i) f.matrix[i] = kOpenFlashMatrixB[i];
  return f;
}

constexpr AwbColorTempTable MakeColorTempTableB() {
  AwbColorTempTable t = awb_tuning_a::MakeColorTempTable();
  constexpr int32_t kThresholds[6] = {-20316, -12451, 3276, 14417, 36044, 46530};
  for (int i = 0; i < 6; ++i) t.entry[i].threshold = kThresholds[i];
  return t;
}

}  // namespace

extern const int32_t kAwbTuningVersion = 0x5C3A0815;

extern "C" VTX_EXPORT const AwbDesignData gstAwbDesignData = MakeDesignDataB();
extern "C" VTX_EXPORT const AwbFlashDesignData gstFlashAwbDesignData = MakeFlashDesignDataB();
extern "C" VTX_EXPORT const AwbColorTempTable gstColorTempTable = MakeColorTempTableB();

static_assert(MakeDesignDataB().preset.baseGain.r == 98108, "design table is a constant");
static_assert(MakeFlashDesignDataB().colorFactor[0] == 66322, "flash table is a constant");
static_assert(MakeColorTempTableB().entry[0].threshold == -20316,
              "colour-temperature table is a constant");
