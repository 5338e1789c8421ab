// Hue zones: the frame's achromatic box and the sector of each block's colour angle.
#include "awb_zone.h"

#include "awb_exposure.h"
#include "awb_fixed_point.h"
#include "q16_lookup.h"

namespace {

const AwbZoneParam* gZone;
int32_t gDegree;
int32_t gZoneNumber;
int32_t gBlueLow, gBlueHigh, gGreenLow, gGreenHigh;

template <int N>
int32_t LookupFix(const AwbTable<N>& t, int32_t v) {
  return q16::LookupFix(v, t.points, q16::ClampCount(t.count, N));
}

int32_t Bound(const AwbTable<5>& t, int32_t offsetBv, int32_t scale) {
  return q16::WrapMul(LookupFix(t, offsetBv), scale) >> 8;
}

bool InBox(const AwbColor& c) {
  return gBlueLow <= c.c1 && c.c1 <= gBlueHigh && gGreenLow <= c.c0 && c.c0 <= gGreenHigh;
}

}  // namespace

AWB_API int QmAwbZoneInitialize(const AwbZoneParam* param) {
  gZone = param;
  return 1;
}

AWB_API int QmAwbZoneSetBlackCarbonThreshold(void) {
  const AwbTable<2>& scaleTable = gZone->boxScale;
  const int32_t k = q16::LookupInt(QmAwbExposureGetDeltaBV(), scaleTable.points,
                                   q16::ClampCount(scaleTable.count, 2));
  const int32_t oBv = QmAwbExposureGetOffsetBV();
  gBlueLow = Bound(gZone->boxBlueLow, oBv, k);
  gBlueHigh = Bound(gZone->boxBlueHigh, oBv, k);
  gGreenLow = Bound(gZone->boxGreenLow, oBv, k);
  gGreenHigh = Bound(gZone->boxGreenHigh, oBv, k);
  return 1;
}

AWB_API int QmAwbZoneCalc(const AwbColor* color) {
  gDegree = QmAwbGetXYtoDegree(color->c1, color->c0);
  if (InBox(*color)) {
    gZoneNumber = kAwbAchromaticZone;
  } else {
    const int32_t d = gDegree < 0 ? gDegree + 360 : gDegree;
    // A map entry outside 0-8 would index past the division tables.
    const uint8_t z = gZone->degreeMap[d];
    gZoneNumber = z < kAwbAchromaticZone ? z : kAwbAchromaticZone - 1;
  }
  return 1;
}

AWB_API int32_t QmAwbZoneGetDegree(void) { return gDegree; }

AWB_API int32_t QmAwbZoneGetNumber(void) { return gZoneNumber; }

AWB_API int32_t QmAwbZoneGetMinDegree(int32_t zone) {
  return zone >= 0 && zone < 9 ? gZone->sector[zone][0] : 0;
}

AWB_API int32_t QmAwbZoneGetMaxDegree(int32_t zone) {
  return zone >= 0 && zone < 9 ? gZone->sector[zone][1] : 0;
}
