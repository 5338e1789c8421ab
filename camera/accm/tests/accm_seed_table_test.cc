// The two built-in seed tables: the tuning values quoted for them and their invariants.
#include <stddef.h>
#include <string.h>

#include <gtest/gtest.h>

#include "accm_api.h"

namespace {

constexpr int32_t kOne = 0x10000;

const AccmSeedTable* const kTables[] = {&gstAccmSeedTable, &gstAccmSeedTableMovie};

TEST(AccmSeedTable, QuotedLayoutValues) {
  const int32_t axis[7] = {-23869, -14694, 0, 10864, 23316, 32491, 42977};
  for (const AccmSeedTable* t : kTables) {
    EXPECT_EQ(t->count, 7);
    EXPECT_EQ(t->referenceGain[0], 45668);
    EXPECT_EQ(t->referenceGain[1], kOne);
    EXPECT_EQ(t->referenceGain[2], 42114);
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(t->entry[k].axis, axis[k]) << k;
      EXPECT_EQ(t->entry[k].bvLow, k < 4 ? 216268 : -104857) << k;   // 3.3, -1.6 truncated
      EXPECT_EQ(t->entry[k].bvHigh, k < 4 ? 281804 : -6553) << k;    // 4.3, -0.1 truncated
    }
    AccmSeedEntry zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&t->entry[7], &zero, sizeof zero), 0);
  }
}

TEST(AccmSeedTable, StillEntryTwoDimMatrixIsTheQuotedOne) {
  // (0.681, 0.315, 0.004), (0.121, 0.890, -0.011), (0.027, 0.359, 0.614), truncated
  // toward zero as every decimal tuning value; the last element of each row
  // completes its sum to exactly 1.0.
  const int32_t want[9] = {44630, 20643, 263, 7929, 58327, -720, 1769, 23527, 40240};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(gstAccmSeedTable.entry[2].dim[i], want[i]) << i;
}

TEST(AccmSeedTable, EveryRowSumsToOne) {
  for (const AccmSeedTable* t : kTables) {
    for (int k = 0; k < t->count; ++k) {
      for (const int32_t* m : {t->entry[k].dim, t->entry[k].bright}) {
        for (int r = 0; r < 3; ++r) EXPECT_EQ(m[3 * r] + m[3 * r + 1] + m[3 * r + 2], kOne) << k;
      }
    }
  }
}

TEST(AccmSeedTable, StillAndMovieDifferOnlyInTheMatrices) {
  const AccmSeedTable& s = gstAccmSeedTable;
  const AccmSeedTable& m = gstAccmSeedTableMovie;
  EXPECT_EQ(memcmp(&s, &m, offsetof(AccmSeedTable, entry)), 0);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(s.entry[k].axis, m.entry[k].axis);
    EXPECT_EQ(s.entry[k].bvLow, m.entry[k].bvLow);
    EXPECT_EQ(s.entry[k].bvHigh, m.entry[k].bvHigh);
    EXPECT_NE(memcmp(s.entry[k].bright, m.entry[k].bright, sizeof s.entry[k].bright), 0) << k;
  }
  EXPECT_EQ(GetQmAccmParameter(), &gstAccmSeedTable);
  EXPECT_EQ(GetQmAccmMovieParameter(), &gstAccmSeedTableMovie);
}

}  // namespace
