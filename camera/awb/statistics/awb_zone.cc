// Hue zones: the frame's achromatic box and the sector of each block's colour angle.
#include "awb_zone.h"

#include "awb_degree.h"
#include "awb_exposure.h"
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

AwbZoneFrame AwbZoneFrameOf() {
  return AwbZoneFrame{gZone, gBlueLow, gBlueHigh, gGreenLow, gGreenHigh};
}

void AwbZoneSetLast(int32_t degree, int32_t zone) {
  gDegree = degree;
  gZoneNumber = zone;
}

AWB_API int QmAwbZoneCalc(const AwbColor* color) {
  gDegree = AwbDegree(color->c1, color->c0);
  const AwbZoneFrame f = AwbZoneFrameOf();
  gZoneNumber = AwbInBox(f, *color) ? kAwbAchromaticZone : AwbZoneAt(f, gDegree);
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
