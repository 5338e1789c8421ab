// Tuning tables of the first build (libqmawb_a) as constant expressions, so the
// second build can start from them and change only what differs.
//
// Values fixed for this camera module are written as given (raw Q16 where given
// raw, else truncated from the decimal); the values chosen from the sensor
// model come from tuning_a_open_values.inc.
#ifndef CAMERA_AWB_TUNING_A_TABLES_H
#define CAMERA_AWB_TUNING_A_TABLES_H

#include "awb_exported_tables.h"
#include "awb_tuning.h"

namespace awb_tuning_a {

#include "tuning_a_open_values.inc"

constexpr int32_t kOne = 0x10000;

constexpr AwbGain G(double r, double g, double b) { return AwbGain{Q(r), Q(g), Q(b)}; }

constexpr void FillPreset(AwbDesignData* d) {
  d->preset.baseGain = AwbGain{0x1DE48, kOne, 0x16A84};
  d->preset.adjustRLow = Q(0.5);
  d->preset.adjustRHigh = Q(1.5);
  d->preset.adjustGLow = 0xF333;
  d->preset.adjustGHigh = 0x10CCC;
  d->preset.adjustBLow = Q(0.5);
  d->preset.adjustBHigh = Q(1.5);
}

constexpr void FillManual(AwbDesignData* d) {
  d->manual0[0] = G(1.25, 1.0, 2.331);
  d->manual0[1] = G(1.786, 1.0, 2.004);
  d->manual0[2] = G(1.786, 1.0, 2.004);
  d->manual0[3] = G(2.0, 1.0, 1.541);
  d->manual0[4] = G(2.331, 1.0, 1.374);
  for (int i = 5; i < 10; ++i) d->manual0[i] = G(1.0, 1.0, 1.0);
  for (AwbGain& g : d->manual1) g = G(1.0, 1.0, 1.0);
}

constexpr void FillZone(AwbZoneParam* z) {
  constexpr int32_t kSectors[9][2] = {{-17, 14},  {14, 51},   {51, 132},  {132, 160}, {160, 170},
                                      {170, 177}, {177, 184}, {184, 194}, {194, -17}};
  for (int s = 0; s < 9; ++s) {
    z->sector[s][0] = kSectors[s][0];
    z->sector[s][1] = kSectors[s][1];
  }
  z->boxBlueLow = kOpenBoxBlueLow;
  z->boxBlueHigh = kOpenBoxBlueHigh;
  z->boxGreenLow = kOpenBoxGreenLow;
  z->boxGreenHigh = kOpenBoxGreenHigh;
  z->boxScale = AwbTable<2>{2, {{Q(-2.0), 128}, {0, 256}}};
  AwbFillDegreeMap(z);
}

constexpr void FillDivisionTables(AwbDivisionParam* p) {
  p->middleLumFactor =
      AwbTable<4>{4, {{Q(-1.0), Q(0.75)}, {0, kOne}, {Q(1.0), Q(1.35)}, {Q(2.0), Q(1.7)}}};
  p->middleLum = AwbTable<5>{3, {{Q(3.0), 135}, {Q(4.0), 175}, {Q(7.2), 500}}};
  p->middleChromaFactor =
      AwbTable<4>{4, {{Q(-1.0), Q(0.5)}, {0, kOne}, {Q(1.0), Q(2.0)}, {Q(2.0), Q(4.0)}}};
  p->middleChroma = AwbTable<5>{3, {{Q(3.0), 75}, {Q(4.0), 155}, {Q(7.2), 375}}};
  p->middleSpan = Q(1.1);
  p->darkLumFactor = p->middleLumFactor;
  p->darkLum = AwbTable<4>{2, {{Q(5.0), 200}, {Q(10.2), 1000}}};
  p->darkSpan = Q(1.05);
  p->skyStrength =
      AwbTable<4>{4, {{Q(4.8), 0}, {Q(5.8), Q(0.2)}, {Q(6.8), Q(0.28)}, {Q(7.8), Q(0.48)}}};
  p->skyLumLow = 175;
  p->skyLumHigh = 600;
  p->greenStrength = AwbTable<4>{2, {{Q(2.5), 0}, {Q(3.2), Q(0.5)}}};
  p->greenLumLow = 45;
  p->greenLumHigh = 165;
  p->greenTarget[0] = Q(0.93);
  p->greenTarget[1] = kOne;
  p->greenTarget[2] = Q(0.7);
  p->greenCountLow = 2;
  p->greenCountHigh = 16;
  p->greenAverageLumLow = 110;
  p->greenAverageLumHigh = 140;
  p->middleConversionSwitch = kOpenMiddleConversionSwitch;
  p->darkConversionSwitch = kOpenDarkConversionSwitch;
  p->skySwitch = kOpenSkySwitch;
  p->greenSwitch = kOpenGreenSwitch;
  constexpr int32_t kHigh[10] = {800, 2000, 2700, 2500, 2100, 1500, 750, 510, 380, 950};
  for (int z = 0; z < kAwbZoneCount; ++z) {
    p->margin[z][0] = Q(1.02);
    p->margin[z][1] = Q(0.98);
    p->lowLum[z] = kOpenLowLum[z];
    p->highLum[z] = kHigh[z];
  }
}

constexpr void FillGroupMaps(AwbDivisionParam* p) {
  AwbFillLevels(p->middleMap[0], {AwbLevelRange{0, 11, 2}});
  AwbFillLevels(p->middleMap[1], {AwbLevelRange{0, 11, 2}});
  AwbFillLevels(p->middleMap[2], {AwbLevelRange{0, 11, 2}});
  AwbFillLevels(p->middleMap[3], {AwbLevelRange{0, 11, 2}});
  AwbFillLevels(p->middleMap[4], {AwbLevelRange{0, 11, 2}});
  AwbFillLevels(p->middleMap[5], {AwbLevelRange{0, 11, 3}});
  AwbFillLevels(p->middleMap[6], {AwbLevelRange{0, 5, 9}, {6, 11, 6}});
  AwbFillLevels(p->middleMap[7], {AwbLevelRange{0, 5, 10}, {6, 11, 6}});
  AwbFillLevels(p->middleMap[8], {AwbLevelRange{0, 11, 9}});
  AwbFillLevels(p->middleMap[9], {AwbLevelRange{0, 11, 1}});
  AwbFillLevels(p->brightMap[0], {AwbLevelRange{0, 6, 1}, {7, 11, 2}});
  AwbFillLevels(p->brightMap[1], {AwbLevelRange{0, 6, 1}, {7, 11, 2}});
  AwbFillLevels(p->brightMap[2], {AwbLevelRange{0, 6, 1}, {7, 11, 2}});
  AwbFillLevels(p->brightMap[3], {AwbLevelRange{0, 11, 1}});
  AwbFillLevels(p->brightMap[4], {AwbLevelRange{0, 5, 2}, {6, 11, 1}});
  AwbFillLevels(p->brightMap[5], {AwbLevelRange{0, 6, 3}, {7, 11, 1}});
  AwbFillLevels(p->brightMap[6], {AwbLevelRange{0, 5, 0}, {6, 6, 9}, {7, 11, 3}});
  AwbFillLevels(p->brightMap[7], {AwbLevelRange{0, 5, 0}, {6, 11, 9}});
  AwbFillLevels(p->brightMap[8], {AwbLevelRange{0, 4, 0}, {5, 11, 9}});
  AwbFillLevels(p->brightMap[9], {AwbLevelRange{0, 11, 9}});
  AwbFillLevels(p->darkMap[0], {AwbLevelRange{0, 11, 8}});
  AwbFillLevels(p->darkMap[1], {AwbLevelRange{0, 11, 0}});
  AwbFillLevels(p->darkMap[2], {AwbLevelRange{0, 2, 0}, {3, 10, 7}, {11, 11, 0}});
  AwbFillLevels(p->darkMap[3], {AwbLevelRange{0, 10, 7}, {11, 11, 0}});
  AwbFillLevels(p->darkMap[4], {AwbLevelRange{0, 10, 7}, {11, 11, 0}});
  AwbFillLevels(p->darkMap[5], {AwbLevelRange{0, 5, 0}, {6, 11, 9}});
  AwbFillLevels(p->darkMap[6], {AwbLevelRange{0, 5, 0}, {6, 11, 9}});
  AwbFillLevels(p->darkMap[7], {AwbLevelRange{0, 4, 0}, {5, 11, 9}});
  AwbFillLevels(p->darkMap[8], {AwbLevelRange{0, 11, 9}});
  AwbFillLevels(p->darkMap[9], {AwbLevelRange{0, 11, 9}});
}

constexpr AwbTable<5> kPullBv = {
    5, {{Q(-2.8), Q(0.3)}, {Q(0.2), Q(0.6)}, {Q(2.2), Q(0.8)}, {Q(5.8), Q(0.9)}, {Q(7.8), kOne}}};
constexpr AwbTable<5> kPullShare = {
    5, {{0, kOne}, {Q(0.3), Q(0.9)}, {Q(0.6), Q(0.7)}, {Q(0.8), Q(0.6)}, {kOne, Q(0.5)}}};

constexpr void FillGroupWeights(AwbGroupParam* p) {
  p->weight[0] = kOpenWeightGroup0;
  p->weight[1] =
      AwbTable<5>{5, {{0, Q(0.7)}, {Q(2), Q(0.7)}, {Q(3), Q(0.75)}, {Q(5), kOne}, {Q(6), kOne}}};
  p->weight[2] = AwbTable<5>{4, {{Q(1), kOne}, {Q(3), Q(0.95)}, {Q(5), Q(0.5)}, {Q(6), Q(0.5)}}};
  p->weight[3] = kOpenWeightGroup3;
  p->weight[4] = AwbTable<5>{2, {{Q(4), Q(0.17)}, {Q(5), Q(0.02)}}};
  p->weight[5] = AwbTable<5>{4, {{0, Q(0.2)}, {Q(1), Q(0.28)}, {Q(3), Q(0.28)}, {Q(4), Q(0.05)}}};
  p->weight[6] = AwbTable<5>{3, {{Q(3), Q(0.18)}, {Q(6), Q(0.05)}, {Q(9), Q(0.02)}}};
  p->weight[7] = kOpenWeightGroup7;
  p->weight[8] = AwbTable<5>{3, {{Q(3), Q(0.01)}, {Q(5), Q(0.1)}, {Q(7), Q(0.12)}}};
  p->weight[9] = AwbTable<5>{0, {}};
  p->weight[10] = AwbTable<5>{2, {{Q(2), Q(0.04)}, {Q(4), Q(0.03)}}};
}

constexpr void FillGroup(AwbGroupParam* p) {
  p->defaultR1 = Q(1.9);
  p->defaultB1 = Q(1.45);
  p->defaultR2 = Q(1.86);
  p->defaultB2 = Q(1.48);
  p->defaultRCount = 2;
  p->defaultRBv1 = Q(4.0);
  p->defaultRBv2 = Q(7.0);
  p->defaultBCount = 2;
  p->defaultBBv1 = Q(4.0);
  p->defaultBBv2 = Q(7.0);
  constexpr double kPositions[9] = {4.2, 0.2, 5.2, 4.5, 1.8, 2.0, 7.2, 6.2, 4.2};
  for (int i = 0; i < 9; ++i) p->limitPosition[i] = Q(kPositions[i]);
  constexpr AwbGain kBase[11] = {G(0, 0, 0),         G(1.0, 1.0, 0.99),   G(1.0, 1.0, 0.99),
                                 G(1.02, 1.0, 0.97), G(1.005, 1.0, 0.98), G(1.06, 1.0, 0.92),
                                 G(1.18, 1.0, 0.8),  G(0.85, 1.0, 0.75),  G(0.74, 1.0, 1.42),
                                 G(0, 0, 0),         G(1.3, 1.0, 0.8)};
  for (int g = 0; g < 11; ++g) p->baseGain[g] = kBase[g];
  FillGroupWeights(p);
  p->pullBv7 = p->pullBv8 = p->pullBv10 = kPullBv;
  p->pullShare7 = p->pullShare8 = p->pullShare10 = kPullShare;
  p->smallestShare = 327;
  p->daylightMix = AwbTable<5>{5,
                               {{Q(1.2), Q(0.01)},
                                {Q(3.2), Q(0.02)},
                                {Q(4.7), Q(0.1)},
                                {Q(5.0), Q(0.12)},
                                {Q(7.2), Q(0.15)}}};
}

constexpr void FillGainLimit(AwbGainLimitParam* p) {
  p->coefficient = AwbTable<7>{7,
                               {{Q(-0.8), 0},
                                {Q(1.0), Q(0.28)},
                                {Q(2.0), Q(0.42)},
                                {Q(3.0), Q(0.54)},
                                {Q(5.2), Q(0.75)},
                                {Q(6.2), Q(0.85)},
                                {Q(8.2), kOne}}};
  constexpr double kQ[5][2] = {{1.45, 2.0}, {2.15, 1.65}, {2.35, 1.07}, {1.7, 1.25}, {1.55, 1.5}};
  constexpr double kP[5][2] = {{1.03, 2.74}, {2.25, 2.06}, {2.6, 0.9}, {1.62, 1.15}, {1.21, 1.7}};
  for (int i = 0; i < 5; ++i) {
    p->pentagonQ[i] = AwbPoint{Q(kQ[i][0]), Q(kQ[i][1])};
    p->pentagonP[i] = AwbPoint{Q(kP[i][0]), Q(kP[i][1])};
  }
  p->lowTemp5Limit = Q(2.3);
  p->lowTemp5Slope = Q(0.74);
  p->lowTemp6Limit = Q(2.3);
  p->lowTemp6Slope = Q(0.74);
  p->lowTempLimit = Q(2.9);
  p->lowTempSlope = Q(0.9);
}

constexpr void FillLowBv(AwbLowBvParam* p) {
  constexpr double kEntries[7][3] = {{-10.0, 1.08, 1.2}, {-9.0, 0.99, 0.93}, {-5.0, 0.99, 0.94},
                                     {-3.5, 1.0, 0.96},  {-3.0, 1.0, 0.975}, {-2.0, 1.0, 1.0},
                                     {4.5, 1.0, 1.0}};
  p->count = 7;
  for (int i = 0; i < 7; ++i)
    p->entry[i] = AwbLowBvEntry{Q(kEntries[i][0]), Q(kEntries[i][1]), Q(kEntries[i][2])};
}

constexpr void FillFilters(AwbDesignData* d) {
  d->lpfLiveView = AwbLpfParam{Q(0.25), Q(0.25), Q(0.9), Q(0.4), 0};
  d->lpfMovie = AwbLpfParam{Q(0.03), Q(0.03), Q(0.2), Q(0.2), 0};
}

constexpr AwbDesignData MakeDesignData() {
  AwbDesignData d{};
  FillPreset(&d);
  FillManual(&d);
  FillZone(&d.zone);
  FillDivisionTables(&d.division);
  FillGroupMaps(&d.division);
  FillGroup(&d.group);
  FillGainLimit(&d.gainLimit);
  FillLowBv(&d.lowBv);
  FillFilters(&d);
  d.quarterScan = kOpenQuarterScan;  // the speed-light sub-block stays zero
  return d;
}

constexpr AwbFlashDesignData MakeFlashDesignData() {
  AwbFlashDesignData f{};
  f.weightFactor = Q(2.0);
  f.minFlashGain = 0xCCC;
  f.bvLow = Q(-1.5);
  f.bvHigh = Q(2.0);
  f.rHigh = Q(3.0);
  f.rLow = kOne;
  f.bHigh = Q(3.0);
  f.bLow = kOne;
  f.colorFactor[0] = 66060;
  f.colorFactor[1] = kOne;
  f.colorFactor[2] = 60293;
  for (int i = 0; i < 9; ++i) f.matrix[i] = kOpenFlashMatrix[i];
  return f;
}

constexpr AwbColorTempTable MakeColorTempTable() {
  AwbColorTempTable t{};
  constexpr AwbColorTempEntry kEntries[6] = {{-22282, 7500}, {-17694, 6500}, {-6590, 5000},
                                             {4915, 4000},   {26513, 2800},  {34078, 2300}};
  t.count = 6;
  for (int i = 0; i < 6; ++i) t.entry[i] = kEntries[i];
  return t;
}

}  // namespace awb_tuning_a

#endif
