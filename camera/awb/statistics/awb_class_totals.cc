// The classes' totals of a pass handed to the groups they count for.
#include "awb_class_totals.h"

#include "awb_zone.h"

namespace {

void AddShare(AwbGroupTotals* t, int32_t group, const AwbClassTotal& c, bool withRatio,
              bool second) {
  const int s = AwbTotalsSlot(group);
  for (int i = 0; i < 3; ++i) t->sum[s][i] += c.sum[i];
  if (withRatio) {
    t->ratio[s] += c.ratio;
    t->nonZeroRatio[s] += c.nonZeroRatio;
  }
  (second ? t->asSecond : t->asFirst)[s] += c.count;
}

}  // namespace

void AwbClassTotalsToGroups(const AwbDivisionFrame& f, const AwbClassTotals& c,
                            AwbGroupTotals* groups) {
  for (int i = 0; i < kAwbClassCount; ++i) {
    const AwbClassTotal& total = c.classes[i];
    if (total.count == 0) continue;
    const int plain = i / 2;
    const bool converted = i % 2 != 0;
    const AwbBlockClass k =
        converted ? AwbConvertedClass(f.classes[plain], plain / kAwbZoneCount) : f.classes[plain];
    AddShare(groups, k.g[1], total, k.ratioToFirst, false);
    AddShare(groups, k.g[2], total, k.ratioToSecond, true);
  }
  groups->ratio[7] += c.greenRatio[0];
  groups->ratio[10] += c.greenRatio[1];
  groups->neutralGreen[0] += c.greenCount[0];
  groups->neutralGreen[1] += c.greenCount[1];
  const int middle9 = AwbClassIndex(kAwbBandMiddle, kAwbAchromaticZone, false);
  groups->blackCarbon += c.classes[middle9].count * static_cast<uint32_t>(f.middleCarbon);
}
