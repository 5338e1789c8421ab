// Breakpoint lookups: ends, single points, equal x values and both interpolations.
#include <gtest/gtest.h>

#include "q16_lookup.h"

namespace {

const AwbPoint kTable[] = {{0, 100}, {0x10000, 200}, {0x10000, 900}, {0x30000, 0}};

TEST(Q16Lookup, EndsAndSinglePoint) {
  for (auto lookup : {q16::LookupInt, q16::LookupFix}) {
    EXPECT_EQ(lookup(-5, kTable, 4), 100);
    EXPECT_EQ(lookup(0, kTable, 4), 100);
    EXPECT_EQ(lookup(0x40000, kTable, 4), 0);
    const AwbPoint one[] = {{10, 77}};
    EXPECT_EQ(lookup(10, one, 1), 77);
    EXPECT_EQ(lookup(9, one, 1), 77);
    EXPECT_EQ(lookup(11, one, 1), 0);
  }
}

TEST(Q16Lookup, EqualXGivesTheEarlierY) {
  const AwbPoint step[] = {{0, 5}, {10, 7}, {10, 9}, {20, 11}};
  EXPECT_EQ(q16::LookupInt(10, step, 4), 7);
  const AwbPoint flat[] = {{0, 5}, {0, 9}, {20, 11}};
  EXPECT_EQ(q16::LookupInt(0, flat, 3), 5);
  const AwbPoint twin[] = {{0, 5}, {5, 9}, {5, 13}};
  EXPECT_EQ(q16::LookupFix(7, twin, 3), 13);  // above every x: the last y
}

TEST(Q16Lookup, Interpolation) {
  // Integer form truncates toward zero; the fixed form goes through FixDiv / FixMul.
  const AwbPoint line[] = {{0, 0}, {3, -10}};
  EXPECT_EQ(q16::LookupInt(1, line, 2), -3);
  EXPECT_EQ(q16::LookupInt(2, line, 2), -6);
  EXPECT_EQ(q16::LookupInt(0x8000, kTable, 4), 150);
  EXPECT_EQ(q16::LookupInt(0x20000, kTable, 4), 450);
  EXPECT_EQ(q16::LookupFix(0x8000, kTable, 4), 150);
  EXPECT_EQ(q16::LookupFix(0x20000, kTable, 4), 450);
  const AwbPoint gains[] = {{0x40000, 0x10000}, {0x70000, 0x20000}};
  EXPECT_EQ(q16::LookupFix(0x50000, gains, 2), 0x15555);
}

TEST(Q16Lookup, ExtremeOperandsDoNotOverflow) {
  const AwbPoint wide[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
  // Wrapping arithmetic: the value itself is meaningless, the steps are defined.
  (void)q16::LookupInt(0, wide, 2);
  (void)q16::LookupFix(0, wide, 2);
  EXPECT_EQ(q16::ClampCount(9, 5), 5);
  EXPECT_EQ(q16::ClampCount(-1, 5), 0);
  EXPECT_EQ(q16::ClampCount(3, 5), 3);
}

}  // namespace
