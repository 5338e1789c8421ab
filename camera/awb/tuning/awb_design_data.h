// Layout of the built-in design (tuning) table gstAwbDesignData and its sub-blocks.
#ifndef CAMERA_AWB_AWB_DESIGN_DATA_H
#define CAMERA_AWB_AWB_DESIGN_DATA_H

#include <stddef.h>
#include <stdint.h>

#include "q16_types.h"

// A breakpoint table: a count, then room for N points.
template <int N>
struct AwbTable {
  int32_t count;
  AwbPoint points[N];
};

struct AwbPresetParam {
  AwbGain baseGain;
  int32_t adjustRLow, adjustRHigh;
  int32_t adjustGLow, adjustGHigh;
  int32_t adjustBLow, adjustBHigh;
};

constexpr int kAwbZoneCount = 10;  // hue sectors 0-8 and the achromatic box 9
constexpr int kAwbLevelCount = 12;

struct AwbZoneParam {
  int32_t sector[9][2];  // lower, upper degree
  AwbTable<5> boxBlueLow;
  AwbTable<5> boxBlueHigh;
  AwbTable<5> boxGreenLow;
  AwbTable<5> boxGreenHigh;
  AwbTable<2> boxScale;
  uint8_t degreeMap[360];
};

typedef uint8_t AwbGroupMap[kAwbZoneCount][kAwbLevelCount];

struct AwbDivisionParam {
  AwbTable<4> middleLumFactor;
  AwbTable<5> middleLum;
  AwbTable<4> middleChromaFactor;
  AwbTable<5> middleChroma;
  int32_t middleSpan;
  AwbTable<4> darkLumFactor;
  AwbTable<4> darkLum;
  int32_t darkSpan;
  AwbTable<4> skyStrength;
  int32_t skyLumLow, skyLumHigh;
  AwbTable<4> greenStrength;
  int32_t greenLumLow, greenLumHigh;
  int32_t greenTarget[3];
  int32_t greenCountLow, greenCountHigh;
  int32_t greenAverageLumLow, greenAverageLumHigh;
  int32_t middleConversionSwitch;
  int32_t darkConversionSwitch;
  int32_t skySwitch;
  int32_t greenSwitch;
  int32_t margin[kAwbZoneCount][2];  // upper, lower factor of the middle band
  AwbTable<5> lowLum[kAwbZoneCount];
  int32_t highLum[kAwbZoneCount];
  AwbGroupMap middleMap;
  AwbGroupMap brightMap;
  AwbGroupMap darkMap;
};

struct AwbGroupParam {
  int32_t defaultR1, defaultB1, defaultR2, defaultB2;
  int32_t defaultRCount, defaultRBv1, defaultRBv2;
  int32_t defaultBCount, defaultBBv1, defaultBBv2;
  int32_t limitPosition[9];  // groups 1-8 and 10
  AwbGain baseGain[11];
  AwbTable<5> weight[11];
  AwbTable<5> pullBv7, pullShare7;
  AwbTable<5> pullBv8, pullShare8;
  AwbTable<5> pullBv10, pullShare10;
  int32_t smallestShare;
  AwbTable<5> daylightMix;
};

struct AwbGainLimitParam {
  AwbTable<7> coefficient;
  AwbPoint pentagonQ[5];  // (R gain, B gain)
  AwbPoint pentagonP[5];
  int32_t lowTemp5Limit, lowTemp5Slope;
  int32_t lowTemp6Limit, lowTemp6Slope;
  int32_t lowTempLimit, lowTempSlope;
};

struct AwbLowBvEntry {
  int32_t bv;
  int32_t r;
  int32_t b;
};

struct AwbLowBvParam {
  int32_t count;
  AwbLowBvEntry entry[7];
  int32_t unread[38];
};

struct AwbLpfParam {
  int32_t gainSpeed2;
  int32_t gainSpeed1;
  int32_t bvSpeed2;
  int32_t bvSpeed1;
  int32_t bvSwitch;
};

struct AwbSpeedLightParam {
  AwbTable<6> tableL;
  AwbTable<6> tableR;
  int32_t switch1;
  AwbTable<6> tableT;
  int32_t switch2;
  AwbTable<6> tableX;
  int32_t switch3;
  AwbTable<6> tableD;
  int32_t switch4;
};

struct AwbDesignData {
  AwbPresetParam preset;
  AwbGain manual0[10];
  AwbGain manual1[4];
  AwbZoneParam zone;
  AwbDivisionParam division;
  AwbGroupParam group;
  AwbGainLimitParam gainLimit;
  AwbLowBvParam lowBv;
  AwbLpfParam lpfLiveView;
  AwbLpfParam lpfMovie;
  AwbSpeedLightParam speedLight;
  int32_t quarterScan;
};

constexpr uint32_t kAwbDesignDataSize = 3852;

static_assert(sizeof(AwbPresetParam) == 36, "preset sub-block");
static_assert(sizeof(AwbZoneParam) == 628, "zone sub-block");
static_assert(offsetof(AwbZoneParam, boxBlueLow) == 72, "zone box bounds");
static_assert(offsetof(AwbZoneParam, boxBlueHigh) == 116, "zone upper blueness");
static_assert(offsetof(AwbZoneParam, boxGreenLow) == 160, "zone lower greenness");
static_assert(offsetof(AwbZoneParam, boxGreenHigh) == 204, "zone upper greenness");
static_assert(offsetof(AwbZoneParam, boxScale) == 248, "zone box scale");
static_assert(offsetof(AwbZoneParam, degreeMap) == 268, "zone degree map");
static_assert(sizeof(AwbDivisionParam) == 1292, "division sub-block");
static_assert(offsetof(AwbDivisionParam, middleLum) == 36, "division 36");
static_assert(offsetof(AwbDivisionParam, middleChromaFactor) == 80, "division 80");
static_assert(offsetof(AwbDivisionParam, middleChroma) == 116, "division 116");
static_assert(offsetof(AwbDivisionParam, middleSpan) == 160, "division 160");
static_assert(offsetof(AwbDivisionParam, darkLumFactor) == 164, "division 164");
static_assert(offsetof(AwbDivisionParam, darkLum) == 200, "division 200");
static_assert(offsetof(AwbDivisionParam, darkSpan) == 236, "division 236");
static_assert(offsetof(AwbDivisionParam, skyStrength) == 240, "division 240");
static_assert(offsetof(AwbDivisionParam, skyLumLow) == 276, "division 276");
static_assert(offsetof(AwbDivisionParam, greenStrength) == 284, "division 284");
static_assert(offsetof(AwbDivisionParam, greenLumLow) == 320, "division 320");
static_assert(offsetof(AwbDivisionParam, greenTarget) == 328, "division 328");
static_assert(offsetof(AwbDivisionParam, greenCountLow) == 340, "division 340");
static_assert(offsetof(AwbDivisionParam, greenAverageLumLow) == 348, "division 348");
static_assert(offsetof(AwbDivisionParam, middleConversionSwitch) == 356, "division 356");
static_assert(offsetof(AwbDivisionParam, greenSwitch) == 368, "division 368");
static_assert(offsetof(AwbDivisionParam, margin) == 372, "division 372");
static_assert(offsetof(AwbDivisionParam, lowLum) == 452, "division 452");
static_assert(offsetof(AwbDivisionParam, highLum) == 892, "division 892");
static_assert(offsetof(AwbDivisionParam, middleMap) == 932, "division 932");
static_assert(offsetof(AwbDivisionParam, brightMap) == 1052, "division 1052");
static_assert(offsetof(AwbDivisionParam, darkMap) == 1172, "division 1172");
static_assert(sizeof(AwbGroupParam) == 1004, "group sub-block");
static_assert(offsetof(AwbGroupParam, defaultRCount) == 16, "group 16");
static_assert(offsetof(AwbGroupParam, defaultBCount) == 28, "group 28");
static_assert(offsetof(AwbGroupParam, limitPosition) == 40, "group 40");
static_assert(offsetof(AwbGroupParam, baseGain) == 76, "group 76");
static_assert(offsetof(AwbGroupParam, weight) == 208, "group 208");
static_assert(offsetof(AwbGroupParam, pullBv7) == 692, "group 692");
static_assert(offsetof(AwbGroupParam, pullShare7) == 736, "group 736");
static_assert(offsetof(AwbGroupParam, pullBv8) == 780, "group 780");
static_assert(offsetof(AwbGroupParam, pullShare8) == 824, "group 824");
static_assert(offsetof(AwbGroupParam, pullBv10) == 868, "group 868");
static_assert(offsetof(AwbGroupParam, pullShare10) == 912, "group 912");
static_assert(offsetof(AwbGroupParam, smallestShare) == 956, "group 956");
static_assert(offsetof(AwbGroupParam, daylightMix) == 960, "group 960");
static_assert(sizeof(AwbGainLimitParam) == 164, "gain-limit sub-block");
static_assert(offsetof(AwbGainLimitParam, pentagonQ) == 60, "gain limit 60");
static_assert(offsetof(AwbGainLimitParam, pentagonP) == 100, "gain limit 100");
static_assert(offsetof(AwbGainLimitParam, lowTemp5Limit) == 140, "gain limit 140");
static_assert(offsetof(AwbGainLimitParam, lowTempLimit) == 156, "gain limit 156");
static_assert(sizeof(AwbLowBvParam) == 240, "low-BV sub-block");
static_assert(sizeof(AwbLpfParam) == 20, "filter sub-block");
static_assert(sizeof(AwbSpeedLightParam) == 276, "speed-light sub-block");
static_assert(offsetof(AwbSpeedLightParam, tableR) == 52, "speed light 52");
static_assert(offsetof(AwbSpeedLightParam, switch1) == 104, "speed light 104");
static_assert(offsetof(AwbSpeedLightParam, tableT) == 108, "speed light 108");
static_assert(offsetof(AwbSpeedLightParam, switch2) == 160, "speed light 160");
static_assert(offsetof(AwbSpeedLightParam, tableX) == 164, "speed light 164");
static_assert(offsetof(AwbSpeedLightParam, switch3) == 216, "speed light 216");
static_assert(offsetof(AwbSpeedLightParam, tableD) == 220, "speed light 220");
static_assert(offsetof(AwbSpeedLightParam, switch4) == 272, "speed light 272");
static_assert(offsetof(AwbDesignData, manual0) == 36, "design 36");
static_assert(offsetof(AwbDesignData, manual1) == 156, "design 156");
static_assert(offsetof(AwbDesignData, zone) == 204, "design 204");
static_assert(offsetof(AwbDesignData, division) == 832, "design 832");
static_assert(offsetof(AwbDesignData, group) == 2124, "design 2124");
static_assert(offsetof(AwbDesignData, gainLimit) == 3128, "design 3128");
static_assert(offsetof(AwbDesignData, lowBv) == 3292, "design 3292");
static_assert(offsetof(AwbDesignData, lpfLiveView) == 3532, "design 3532");
static_assert(offsetof(AwbDesignData, lpfMovie) == 3552, "design 3552");
static_assert(offsetof(AwbDesignData, speedLight) == 3572, "design 3572");
static_assert(offsetof(AwbDesignData, quarterScan) == 3848, "design 3848");
static_assert(sizeof(AwbDesignData) == kAwbDesignDataSize, "design table");

#endif
