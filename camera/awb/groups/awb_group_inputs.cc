// Gathering of the inputs the group gains of one mix share.
#include "awb_group_inputs.h"

#include "awb_exposure.h"
#include "awb_group.h"
#include "awb_group_state.h"
#include "awb_preset_gain.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

constexpr int kGreenCountGroup = 7;

int32_t GreenCountFactor(const AwbDivisionParam& d) {
  const AwbPoint byCount[2] = {{d.greenCountLow, 0}, {d.greenCountHigh, q16::kOne}};
  return q16::LookupFix(QmAwbStatusGetGroupCount(kGreenCountGroup), byCount, 2);
}

}  // namespace

AwbGroupInputs AwbGroupInputsNow() {
  AwbGroupInputs in;
  in.reciprocalCount = QmAwbStatusGetReciprocalBlockCount();
  in.offsetBv = QmAwbExposureGetOffsetBV();
  in.greenLimit = QmAwbStatsGetNeutralRatioSum_LimitPointRatio();
  in.greenCountFactor = GreenCountFactor(*AwbGroupModule().division);
  QmAwbPGainGetPresetGain(&in.preset);
  return in;
}
