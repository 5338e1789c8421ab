// Built-in breakpoint tables of the colour-temperature and preferred-colour corrections.
#include "awb_correction_tables.h"

namespace {

constexpr int32_t kOne = 0x10000;

constexpr AwbPoint kCtR[] = {{6050, kOne}, {6150, 66519}, {6350, 66519}, {6450, kOne}};
constexpr AwbPoint kCtB[] = {{6050, kOne}, {6150, 64552}, {6350, 64552}, {6450, kOne}};
// BV 1.6, 1.9, 2.4, 2.7.
constexpr AwbPoint kCtStrength[] = {{104857, 0}, {124518, kOne}, {157286, kOne}, {176947, 0}};

// BV 2.5, 3.0.
constexpr AwbPoint kPreferBv[] = {{0x28000, 0}, {0x30000, kOne}};
constexpr AwbPoint kPreferGroup12[] = {{230, kOne}, {460, 0}};
constexpr AwbPoint kPreferGroup8[] = {{10, kOne}, {120, 0}};
constexpr AwbPoint kPreferGroup7[] = {{120, kOne}, {460, 0}};

}  // namespace

const AwbConstTable kAwbCtCorrectionR = AwbTableOf(kCtR);
const AwbConstTable kAwbCtCorrectionB = AwbTableOf(kCtB);
const AwbConstTable kAwbCtCorrectionStrength = AwbTableOf(kCtStrength);
const AwbConstTable kAwbPreferStrength = AwbTableOf(kPreferBv);
const AwbConstTable kAwbPreferGroup12Count = AwbTableOf(kPreferGroup12);
const AwbConstTable kAwbPreferGroup8Count = AwbTableOf(kPreferGroup8);
const AwbConstTable kAwbPreferGroup7Count = AwbTableOf(kPreferGroup7);
