// Adjustments the camera stack applies to a fetched gain: food scenes and stabilised still
// captures.
#include "awb_build.h"
#include "awb_exposure.h"
#include "awb_modes.h"
#include "awb_preset_gain.h"
#include "awb_status.h"
#include "q16_arith.h"
#include "q16_lookup.h"

namespace {

struct FoodFactors {
  int32_t r, b;
};

// Levels -4 ... 4: warmer (more red, less blue) at the low end; the second
// build's camera module needs a gentler range, neutral at level 2.
constexpr FoodFactors kFoodFactorsFirst[9] = {{75366, 49807}, {72744, 53084}, {70451, 56360},
                                              {68485, 59637}, {66846, 62914}, {65208, 66191},
                                              {63242, 69468}, {60948, 72744}, {58327, 76021}};
constexpr FoodFactors kFoodFactorsSecond[9] = {{69468, 57671}, {68812, 58982}, {68157, 60293},
                                               {67502, 61603}, {66846, 62914}, {66191, 64225},
                                               {65536, 65536}, {64880, 66846}, {64225, 68157}};
constexpr const FoodFactors* kFoodFactors =
    kAwbSecondBuild ? kFoodFactorsSecond : kFoodFactorsFirst;

constexpr AwbPoint kOisStrength[] = {{3800, 0x10000}, {4000, 0x10000}};
constexpr AwbPoint kOisR[] = {{-557056, 0x10000}, {-491520, 0x10000}, {-229376, 0x10000},
                              {-131072, 64880},   {-78643, 64880},    {-52428, 65208},
                              {-39321, 0x10000}};
constexpr AwbPoint kOisB[] = {{-557056, 0x10000}, {-491520, 0x10000}, {-229376, 0x10000},
                              {-131072, 64225},   {-78643, 64225},    {-52428, 64880},
                              {-39321, 0x10000}};

int32_t Toward(int32_t gain, int32_t factor, int32_t strength) {
  return q16::Mul(gain,
                  q16::WrapSub(q16::kOne, q16::Mul(q16::WrapSub(q16::kOne, factor), strength)));
}

}  // namespace

AWB_API int QmAwbFoodModeGainControl(AwbGain* gain, int32_t level) {
  int32_t kelvin;
  QmAwbStatusGetColorTemp(&kelvin);
  if (kelvin <= 2300 || kelvin >= 7500 || level < -4 || level > 4) return 1;
  const FoodFactors& f = kFoodFactors[level + 4];
  gain->r = q16::Mul(gain->r, f.r);
  gain->b = q16::Mul(gain->b, f.b);
  return 1;
}

AWB_API int QmAwbGetFoodModeGain(AwbGain* gain, int32_t level) {
  return QmAwbFoodModeGainControl(gain, level);
}

AWB_API int QmAwbOISCaptureGainControl(const AwbGain* in, AwbGain* out) {
  int32_t kelvin;
  QmAwbStatusGetColorTemp(&kelvin);
  const int32_t t = q16::LookupFix(kelvin, kOisStrength, 2);
  const int32_t bv = QmAwbExposureGetBV();
  const int32_t r = q16::LookupFix(bv, kOisR, 7);
  const int32_t b = q16::LookupFix(bv, kOisB, 7);
  *out = AwbGain{Toward(in->r, r, t), in->g, Toward(in->b, b, t)};
  return 1;
}

AWB_API int QmAwbGetOISCaptureGain(const AwbGain* in, AwbGain* out) {
  return QmAwbOISCaptureGainControl(in, out);
}

// The per-channel amounts of this refresh are zero, so it re-applies the
// current preset and adjust gains and re-runs the gain-limit set-up.
AWB_API int QmAwbManualAdjustgainAdjustment(void) {
  AwbGain preset, adjust;
  QmAwbPGainGetPresetGain(&preset);
  QmAwbPGainGetAdjustGain(&adjust);
  const AwbGain base{q16::Div(preset.r, adjust.r), q16::Div(preset.g, adjust.g),
                     q16::Div(preset.b, adjust.b)};
  return QmAwbSetPresetGain(&base, &adjust);
}
