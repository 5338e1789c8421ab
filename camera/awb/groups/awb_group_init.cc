// Group module state: kept tuning blocks, valid group count, default gain.
#include "awb_group.h"
#include "awb_group_state.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

AwbGroupState gState;

}  // namespace

AwbGroupState& AwbGroupModule() { return gState; }

int32_t AwbGroupLookup(int32_t v, const AwbTable<kAwbGroupTableCapacity>& t) {
  return q16::LookupFix(v, t.points, q16::ClampCount(t.count, kAwbGroupTableCapacity));
}

AWB_API int QmAwbDivisionInitialize_to_Group(const AwbDivisionParam* param) {
  gState.division = param;
  return 1;
}

AWB_API int QmAwbGroupInitialize(const AwbGroupParam* param) {
  gState.group = param;
  gState.validCount = 0;
  gState.defaultGain = AwbGain{q16::kOne, q16::kOne, q16::kOne};
  return 1;
}

AWB_API int QmAwbGroupResetValidGroupCnt(void) {
  gState.validCount = 0;
  return 1;
}

AWB_API int32_t QmAwbGroupGetValidGroupCnt(void) { return gState.validCount; }

AWB_API int QmAwbGroupGetDefaultGain(AwbGain* out) {
  *out = gState.defaultGain;
  return 1;
}
