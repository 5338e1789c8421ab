// Built-in breakpoint tables of the colour-temperature and preferred-colour corrections.
#ifndef CAMERA_AWB_AWB_CORRECTION_TABLES_H
#define CAMERA_AWB_AWB_CORRECTION_TABLES_H

#include <stdint.h>

#include "q16_lookup.h"
#include "q16_types.h"

// A constant breakpoint table with its point count.
struct AwbConstTable {
  const AwbPoint* points;
  int count;
};

// The table of a constant point array.
template <int N>
constexpr AwbConstTable AwbTableOf(const AwbPoint (&p)[N]) {
  return AwbConstTable{p, N};
}

// Fixed lookup of v in a constant table.
inline int32_t AwbConstLookup(int32_t v, const AwbConstTable& t) {
  return q16::LookupFix(v, t.points, t.count);
}

// Colour-temperature correction: factors by kelvin, strength by BV.
extern const AwbConstTable kAwbCtCorrectionR;
extern const AwbConstTable kAwbCtCorrectionB;
extern const AwbConstTable kAwbCtCorrectionStrength;

// Preferred colour: strength by BV and by the block counts of groups 1 + 2, 8 and 7.
extern const AwbConstTable kAwbPreferStrength;
extern const AwbConstTable kAwbPreferGroup12Count;
extern const AwbConstTable kAwbPreferGroup8Count;
extern const AwbConstTable kAwbPreferGroup7Count;

// Preferred-colour channel amounts R, G, B (Q16): -1.5 %, 0, +3 %.
constexpr int32_t kAwbPreferAmountR = -983;
constexpr int32_t kAwbPreferAmountG = 0;
constexpr int32_t kAwbPreferAmountB = 1967;

#endif
