// Built-in breakpoint tables and the centre weight mask of the flash path, per build.
#include "awb_flash_tables.h"

#include "awb_build.h"

namespace {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kRing = 63569;
constexpr int32_t kInner = 64225;

// BV -5.0 -> 1.0, 5.0 -> 0.
constexpr AwbPoint kAmbient[] = {{-5 * kOne, kOne}, {5 * kOne, 0}};

#if QMAWB_SECOND_BUILD
// t -0.33, -0.15, 0.05, 0.3.
constexpr AwbPoint kAxisR[] = {{-21626, 61603}, {-9830, kOne}, {3276, kOne}, {19660, 75366}};
constexpr AwbPoint kAxisB[] = {{-21626, 75366}, {-9830, kOne}, {3276, kOne}, {19660, 53084}};
constexpr AwbPoint kAxisE[] = {{-13107, 32768}, {9830, 26214}};
constexpr AwbPoint kAxisF[] = {{-13107, 216268}, {9830, 281804}};
#else
// t -0.31, -0.25, -0.07, -0.03, 0.03, 0.28, 0.34.
constexpr AwbPoint kAxisR[] = {{-20316, 60293}, {-16384, 63897}, {-4587, kOne}, {-1966, kOne},
                               {1966, 68812},   {18350, 74711},  {22282, 79298}};
constexpr AwbPoint kAxisB[] = {{-20316, 72744}, {-16384, 68485}, {-4587, kOne}, {-1966, kOne},
                               {1966, 58982},   {18350, 55705},  {22282, 53084}};
constexpr AwbPoint kAxisE[] = {{-13107, 32768}, {7864, 26214}};
constexpr AwbPoint kAxisF[] = {{-13107, 176947}, {7864, 281804}};
#endif

// 2^-5 and 2^-2.5, written as the exponents that VTX_Fix_Power2 turns into x values.
constexpr AwbPoint kDarkAmbient[] = {{-5 * kOne, kOne}, {-5 * kOne / 2, 0}};

// Pre-flash BV -6.0, -4.0, -2.5, -1.0.
constexpr AwbPoint kFinalR[] = {
    {-6 * kOne, 62914}, {-4 * kOne, 63897}, {-5 * kOne / 2, 64225}, {-kOne, kOne}};
constexpr AwbPoint kFinalB[] = {
    {-6 * kOne, 62259}, {-4 * kOne, 64552}, {-5 * kOne / 2, 64880}, {-kOne, kOne}};

constexpr AwbPoint kMatrixChroma[] = {{0, 62259}, {kOne, 60293}, {112883, 57671}};

// BV -3.0 -> 1.0, 3.0 -> 0.
constexpr AwbPoint kGreyTracking[] = {{-3 * kOne, kOne}, {3 * kOne, 0}};

}  // namespace

const AwbConstTable kAwbFlashAmbientStrength = AwbTableOf(kAmbient);
const AwbConstTable kAwbFlashAxisR = AwbTableOf(kAxisR);
const AwbConstTable kAwbFlashAxisB = AwbTableOf(kAxisB);
const AwbConstTable kAwbFlashAxisE = AwbTableOf(kAxisE);
const AwbConstTable kAwbFlashAxisF = AwbTableOf(kAxisF);
const AwbConstTable kAwbFlashDarkAmbient = AwbTableOf(kDarkAmbient);
const AwbConstTable kAwbFlashFinalR = AwbTableOf(kFinalR);
const AwbConstTable kAwbFlashFinalB = AwbTableOf(kFinalB);
const AwbConstTable kAwbFlashMatrixChroma = AwbTableOf(kMatrixChroma);
const AwbConstTable kAwbFlashGreyTracking = AwbTableOf(kGreyTracking);

// 0.97 on the outer ring, 0.98 inside it, 1.0 on the central 2 x 2.
const int32_t kAwbFlashCentreMask[8][8] = {
    {kRing, kRing, kRing, kRing, kRing, kRing, kRing, kRing},
    {kRing, kInner, kInner, kInner, kInner, kInner, kInner, kRing},
    {kRing, kInner, kInner, kInner, kInner, kInner, kInner, kRing},
    {kRing, kInner, kInner, kOne, kOne, kInner, kInner, kRing},
    {kRing, kInner, kInner, kOne, kOne, kInner, kInner, kRing},
    {kRing, kInner, kInner, kInner, kInner, kInner, kInner, kRing},
    {kRing, kInner, kInner, kInner, kInner, kInner, kInner, kRing},
    {kRing, kRing, kRing, kRing, kRing, kRing, kRing, kRing},
};
