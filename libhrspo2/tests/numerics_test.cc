/*
 * Checks the numeric helpers for sorting, peak finding, correlation and small matrix inversion
 * against hand-computed results. Peak and autocorrelation outputs go into caller buffers, which
 * the tests prefill with -7 to expose writes past the end or entries left unset. Ring inputs hold
 * sample t in slot t mod L, and the correlation functions locate the window from the newest sample
 * number. corrcoef also depends on the global part type, so its tests set that first.
 */
#include "numerics.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "hrm_settings.h"

namespace {

TEST(Median, OddAndEvenCounts) {
  int odd[] = {3, 1, 2};
  EXPECT_EQ(median(odd, 3), 2.0f);
  // median sorts the caller's array in place, so the original order is lost.
  EXPECT_EQ(std::vector<int>(odd, odd + 3), (std::vector<int>{1, 2, 3}));
  int even[] = {4, 1, 3, 2};
  EXPECT_EQ(median(even, 4), 2.5f);
  EXPECT_EQ(median(even, 0), 0.0f);
}

TEST(IndxOfMax, FirstOfEqualMaxima) {
  const float v[] = {1, 3, 3, 2};
  EXPECT_EQ(indxOfMax(v, 4), 1);
  // The index is relative to the pointer passed in, so a one-element range gives 0.
  EXPECT_EQ(indxOfMax(v + 1, 1), 0);
  const float negative[] = {0, -1, -2, -0.5f};
  EXPECT_EQ(indxOfMax(negative, 4), 0);
}

TEST(Sorts, InsertionSortsKeepEqualHeightsInOrder) {
  int v[] = {5, -1, 3, 3, 0};
  sort_ascend(v, 5);
  EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{-1, 0, 3, 3, 5}));
  const float x[] = {1, 4, 2, 4, 3};
  int index[] = {0, 1, 2, 3, 4};
  // Only the index array is rearranged. Indices 1 and 3 both have height 4 and keep their order.
  sort_indices_descend(x, index, 5);
  EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{1, 3, 4, 2, 0}));
}

std::vector<int> Peaks(const std::vector<float>& x, float height, int distance, int max_peaks,
                       int capacity = 64) {
  // One extra element past the stated capacity acts as a guard and must still hold -7 afterwards.
  std::vector<int> peaks(capacity + 1, -7);
  int count = 0;
  find_peaks(peaks.data(), &count, x.data(), int(x.size()), height, distance, max_peaks, capacity);
  EXPECT_EQ(peaks[capacity], -7) << "wrote past the capacity";
  return std::vector<int>(peaks.begin(), peaks.begin() + count);
}

std::vector<float> WithPeaks(int size, std::vector<std::pair<int, float>> peaks) {
  std::vector<float> x(size, 0.0f);
  for (auto& p : peaks) x[p.first] = p.second;
  return x;
}

TEST(FindPeaks, CloseLowerPeakIsRemoved) {
  // The two peaks are 10 apart, within the distance of 21, so the taller one survives whichever
  // comes first.
  EXPECT_EQ(Peaks(WithPeaks(100, {{40, 1.0f}, {50, 2.0f}}), 0.5f, 21, 10), (std::vector<int>{50}));
  EXPECT_EQ(Peaks(WithPeaks(100, {{40, 2.0f}, {50, 1.0f}}), 0.5f, 21, 10), (std::vector<int>{40}));
  // Exactly the minimum distance apart still removes; one more keeps both.
  EXPECT_EQ(Peaks(WithPeaks(100, {{40, 2.0f}, {61, 1.0f}}), 0.5f, 21, 10), (std::vector<int>{40}));
  EXPECT_EQ(Peaks(WithPeaks(100, {{40, 2.0f}, {62, 1.0f}}), 0.5f, 21, 10),
            (std::vector<int>{40, 62}));
}

TEST(FindPeaks, VirtualReferenceRemovesEarlyPeaks) {
  // Index 15 lies within 21 of the reference at -1, however tall it is.
  EXPECT_EQ(Peaks(WithPeaks(100, {{15, 9.0f}, {60, 1.0f}}), 0.5f, 21, 10), (std::vector<int>{60}));
  // Index 20 is 21 away from the reference at -1 and is removed. Index 21 would be far enough, but
  // it sits on the falling side of index 20 and is no peak.
  EXPECT_EQ(Peaks(WithPeaks(100, {{20, 9.0f}, {21, 1.0f}, {60, 1.0f}}), 0.5f, 21, 10),
            (std::vector<int>{60}));
  EXPECT_EQ(Peaks(WithPeaks(100, {{20, 9.0f}}), 0.5f, 21, 10), (std::vector<int>{}));
  EXPECT_EQ(Peaks(WithPeaks(100, {{21, 9.0f}}), 0.5f, 21, 10), (std::vector<int>{21}));
}

TEST(FindPeaks, HeightAndCountLimits) {
  const auto x = WithPeaks(200, {{30, 0.2f}, {60, 1.0f}, {90, 3.0f}, {120, 2.0f}, {150, 1.0f}});
  EXPECT_EQ(Peaks(x, 0.25f, 21, 10), (std::vector<int>{60, 90, 120, 150}));
  // The count limit does not favour height: 120 is taller than 60 but is dropped because it comes
  // later.
  EXPECT_EQ(Peaks(x, 0.25f, 21, 2), (std::vector<int>{60, 90}));  // smallest indices kept
  EXPECT_EQ(Peaks(x, 1.0f, 21, 10), (std::vector<int>{90, 120}));  // strictly above
}

TEST(PeaksAboveMinHeight, Plateaus) {
  int peaks[8];
  // Starts at -1 so that the function must set the count itself.
  int count = -1;
  const float falling[] = {0, 1, 2, 2, 2, 1, 0};
  peaks_above_min_height(peaks, &count, falling, 7, 0.0f, 8);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(peaks[0], 2);
  // The level stretch of 2s is followed by a rise to 3, so it is no peak and only index 4 counts.
  // In the falling case the plateau is reported at its first sample.
  const float rising[] = {0, 2, 2, 2, 3, 0, 0};
  peaks_above_min_height(peaks, &count, rising, 7, 0.0f, 8);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(peaks[0], 4);
  // A plateau that runs into the end has no falling edge.
  const float to_end[] = {0, 1, 0, 1, 2, 2, 2};
  peaks_above_min_height(peaks, &count, to_end, 7, 0.0f, 8);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(peaks[0], 1);
}

TEST(PeaksAboveMinHeight, StopsStoringAtCapacity) {
  std::vector<float> x(41);
  for (size_t i = 0; i < x.size(); ++i) x[i] = i % 2 ? 1.0f : 0.0f;  // 20 peaks
  int peaks[6] = {0, 0, 0, 0, 0, -7};
  int count = 0;
  peaks_above_min_height(peaks, &count, x.data(), int(x.size()), 0.5f, 5);
  // Peaks sit on the odd indices, so the five stored are 1, 3, 5, 7 and 9, and the other fifteen
  // are ignored.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(peaks[4], 9);
  EXPECT_EQ(peaks[5], -7);
}

// A ring of length L whose sample t sits in slot t mod L.
std::vector<float> Ring(int L, int newest, double (*f)(int)) {
  std::vector<float> ring(L);
  // In C++ the remainder of a negative t is negative, so L is added before the second modulo: t =
  // -1 with L = 323 gives slot 322.
  for (int t = newest - L + 1; t <= newest; ++t) ring[((t % L) + L) % L] = float(f(t));
  return ring;
}

TEST(Corrcoef, SelfCorrelationIsOne) {
  // Type 4 adds dither inside corrcoef, so results near exactly 1 or 0 require another type here.
  hrs4400_part_type = 0;
  const auto x = Ring(323, 5000, [](int t) { return 0.5 + 0.1 * sin(t * 0.07); });
  EXPECT_NEAR(corrcoef(x.data(), x.data(), 323, 5000, 323, 0.5f, 0.5f), 1.0f, 1e-6f);
  const auto y = Ring(323, 5000, [](int t) { return 0.5 - 0.1 * sin(t * 0.07); });
  EXPECT_NEAR(corrcoef(x.data(), y.data(), 323, 5000, 323, 0.5f, 0.5f), -1.0f, 1e-6f);
}

TEST(Corrcoef, ZeroEnergyOrEmptyWindowGivesZero) {
  hrs4400_part_type = 0;
  const auto x = Ring(323, 400, [](int t) { return sin(t * 0.1); });
  const std::vector<float> flat(323, 0.25f);
  // A flat ring equal to its mean has no energy, and without a guard the division would be by
  // zero. Both argument orders are tried because either side can be the flat one.
  EXPECT_EQ(corrcoef(x.data(), flat.data(), 323, 400, 323, 0.0f, 0.25f), 0.0f);
  EXPECT_EQ(corrcoef(flat.data(), x.data(), 323, 400, 323, 0.25f, 0.0f), 0.0f);
  EXPECT_EQ(corrcoef(x.data(), x.data(), 323, 400, 0, 0.0f, 0.0f), 0.0f);
}

TEST(Corrcoef, WindowLongerThanTheRingCountsEachSlotOnce) {
  hrs4400_part_type = 0;
  const auto x = Ring(323, 900, [](int t) { return sin(t * 0.05); });
  const auto y = Ring(323, 900, [](int t) { return sin(t * 0.05) + 0.5 * cos(t * 0.31); });
  EXPECT_EQ(corrcoef(x.data(), y.data(), 323, 900, 5000, 0.0f, 0.0f),
            corrcoef(x.data(), y.data(), 323, 900, 323, 0.0f, 0.0f));
}

TEST(Corrcoef, NewerPartDithersByUpToTwelveCounts) {
  hrs4400_part_type = 4;
  MAXCOUNT = 262143;
  // A fixed seed makes the random dither the same on every run.
  srand48(1);
  const std::vector<float> flat(323, 0.25f);
  // Pure dither on both sides: uncorrelated, but no longer zero energy.
  const float r = corrcoef(flat.data(), flat.data(), 323, 400, 323, 0.25f, 0.25f);
  EXPECT_NE(r, 0.0f);
  // For 323 independent pairs the typical correlation is about 1 / sqrt(323) = 0.056, so 0.3
  // leaves ample room.
  EXPECT_LT(fabsf(r), 0.3f);
  const auto x = Ring(323, 400, [](int t) { return 0.25 + 0.01 * sin(t * 0.1); });
  EXPECT_NEAR(corrcoef(x.data(), x.data(), 323, 400, 323, 0.25f, 0.25f), 1.0f, 1e-4f);
}

TEST(Autocorr, PeriodicRingPeaksAtItsPeriod) {
  const int L = 1101, n = 3000, N = 601;
  const auto ring = Ring(L, n, [](int t) { return sin(2 * M_PI * t / 50.0); });
  std::vector<float> out(kAutocorrMaxLags + 1, -7.0f);
  autocorr(ring.data(), N, L, n, out.data());
  // Lag k is stored at k - 1, so index 49 means lag 50. The search starts at index 30 because
  // short lags correlate strongly with any smooth signal.
  EXPECT_EQ(30 + indxOfMax(out.data() + 30, 40), 49);  // lag 50
  // Only N - k products overlap at lag k while the energy covers all N samples, so the peak is 551
  // / 601 = 0.917 rather than 1.
  EXPECT_NEAR(out[49], (N - 50) / double(N), 0.01);
  EXPECT_NEAR(out[24], -(N - 25) / double(N), 0.01);
  EXPECT_EQ(out[N - 1], 0.0f);  // only lags 1 ... N-1
  EXPECT_EQ(out[kAutocorrMaxLags], -7.0f);
}

TEST(Autocorr, WindowLongerThanTheRingIsCut) {
  const int L = 100;
  // The samples are all positive, so every lag that is really computed gives a positive value and
  // a 0 marks one that was not.
  const auto ring = Ring(L, 250, [](int t) { return 1.0 + t % 3; });
  std::vector<float> out(kAutocorrMaxLags, -7.0f);
  autocorr(ring.data(), 5000, L, 250, out.data());
  EXPECT_GT(out[98], 0.0f);  // lag 99, the longest a 100-slot ring holds
  EXPECT_EQ(out[99], 0.0f);
}

// The autocorrelation as one running sum per lag over the ring itself.
void PlainAutocorr(const float* ring, int N, int L, int n, float* out) {
  for (int k = 0; k < kAutocorrMaxLags; ++k) out[k] = 0.0f;
  if (N > L) N = L;
  if (N > kAutocorrMaxLags + 1) N = kAutocorrMaxLags + 1;
  if (N <= 0 || L <= 0) return;
  // The slot just before the window. With n = 9999, L = 323 and N = 18, n mod L is 309 and s is
  // 291, so the window covers slots 292 to 309.
  const int s = (n % L - N + L) % L;
  float energy = 0.0f;
  for (int j = s + 1; j <= s + N; ++j) energy += ring[j % L] * ring[j % L];
  for (int k = 1; k < N; ++k) {
    float acc = 0.0f;
    // Products are added from oldest to newest. Float addition depends on order, so another order
    // could change the last bits.
    for (int j = s + 1; j <= s + N - k; ++j) acc += ring[(j + k) % L] * ring[j % L];
    out[k - 1] = acc / energy;
  }
}

TEST(Autocorr, SameBitsAsOneRunningSumPerLag) {
  struct Case {
    int N, L, n;
  };
  // Windows shorter than one block of lags, a block and one lag more, the
  // start-up windows and the longest, wrapping the ring or not.
  const Case cases[] = {{1, 1101, 500},      {2, 1101, 500},     {15, 1101, 3},
                        {16, 1101, 1100},    {17, 1101, 1101},   {18, 323, 9999},
                        {101, 1101, 2000},   {401, 1101, 405},   {1101, 1101, 7777},
                        {1101, 1101, 1100},  {5000, 1101, 123456}, {200, 150, 149}};
  uint32_t seed = 99;
  std::vector<float> ring(1101);
  for (float& v : ring) {
    // Unsigned overflow wraps, which gives the same pseudo-random sequence on every run.
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves a signed 24-bit value, which a float holds exactly before the scaling.
    v = static_cast<float>(static_cast<int32_t>(seed) >> 8) * 1e-3f;
  }
  for (const Case& c : cases) {
    std::vector<float> got(kAutocorrMaxLags, -7.0f), expected(kAutocorrMaxLags, -7.0f);
    autocorr(ring.data(), c.N, c.L, c.n, got.data());
    PlainAutocorr(ring.data(), c.N, c.L, c.n, expected.data());
    // Comparing bytes rather than values allows no rounding difference, and also catches a -7 left
    // in place.
    EXPECT_EQ(memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0)
        << c.N << " " << c.L << " " << c.n;
  }
}

TEST(Choleky, FactorAndInverseOfTheExample) {
  double A[4] = {4, 2, 2, 3};
  ASSERT_EQ(choleky(A, 2), 0);
  // The factor is upper triangular and replaces the matrix, with zero below the diagonal.
  // Multiplying back: 2 * 2 = 4, 2 * 1 = 2 and 1 + 2 = 3.
  EXPECT_EQ(A[0], 2.0);
  EXPECT_EQ(A[1], 1.0);
  EXPECT_EQ(A[2], 0.0);
  EXPECT_EQ(A[3], sqrt(2.0));
  double inv[4];
  // inverse expects the factor left by choleky, not the original matrix. The determinant is 8, so
  // the result is 3/8, -2/8 and 4/8.
  inverse(A, inv, 2);
  EXPECT_NEAR(inv[0], 0.375, 1e-7);
  EXPECT_NEAR(inv[1], -0.25, 1e-7);
  EXPECT_NEAR(inv[2], -0.25, 1e-7);
  EXPECT_NEAR(inv[3], 0.5, 1e-7);
}

TEST(Choleky, NonPositivePivotFails) {
  double A[4] = {0, 0, 0, 1};
  EXPECT_EQ(choleky(A, 2), -1);
  double B[4] = {1, 2, 2, 1};  // indefinite: second pivot 1 - 4 < 0
  EXPECT_EQ(choleky(B, 2), -1);
}

TEST(Choleky, ThreeByThreeInverseTimesMatrixIsIdentity) {
  const double M[9] = {6, 2, 1, 2, 5, 2, 1, 2, 4};
  double U[9];
  // choleky overwrites its input, so M is kept apart for the product check.
  for (int i = 0; i < 9; ++i) U[i] = M[i];
  ASSERT_EQ(choleky(U, 3), 0);
  double inv[9];
  inverse(U, inv, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += M[i * 3 + k] * inv[k * 3 + j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
    }
}

}  // namespace
