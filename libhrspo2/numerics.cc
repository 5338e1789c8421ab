#include "numerics.h"

#include <math.h>
#include <stdlib.h>

#include "float4.h"
#include "hrm_settings.h"

namespace {

constexpr int kLagBlock = 4 * kFloat4Width;  // lags summed side by side

// The sums of lags k .. k + kLagBlock - 1 over the unwrapped window w: each
// lag's products are added in the order of the plain loop, but the lags of
// a block advance together instead of each waiting on its own sum. Four
// named sums, so they stay in registers.
void lag_block(const float* w, int N, int k, float* sums) {
  float4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
  const int common = N - (k + kLagBlock - 1);  // terms every lag of the block has
  for (int i = 0; i < common; ++i) {
    const float4 wi = {w[i], w[i], w[i], w[i]};
    const float* lagged = w + i + k;
    a0 += load_float4(lagged) * wi;
    a1 += load_float4(lagged + kFloat4Width) * wi;
    a2 += load_float4(lagged + 2 * kFloat4Width) * wi;
    a3 += load_float4(lagged + 3 * kFloat4Width) * wi;
  }
  store_float4(sums, a0);
  store_float4(sums + kFloat4Width, a1);
  store_float4(sums + 2 * kFloat4Width, a2);
  store_float4(sums + 3 * kFloat4Width, a3);
  for (int b = 0; b < kLagBlock && k + b < N; ++b)
    for (int i = common > 0 ? common : 0; i < N - (k + b); ++i) sums[b] += w[i + k + b] * w[i];
}

}  // namespace

void autocorr(const float* ring, int N, int L, int n, float* out) {
  for (int k = 0; k < kAutocorrMaxLags; ++k) out[k] = 0.0f;
  // A window longer than the ring or the output would wrap onto itself.
  if (N > L) N = L;
  if (N > kAutocorrMaxLags + 1) N = kAutocorrMaxLags + 1;
  if (N <= 0 || L <= 0) return;
  // The window oldest first, so no index needs a remainder.
  float w[kAutocorrMaxLags + 1];
  const int s = (n % L - N + L) % L;
  for (int i = 0; i < N; ++i) w[i] = ring[(s + 1 + i) % L];
  float energy = 0.0f;
  for (int i = 0; i < N; ++i) energy += w[i] * w[i];
  for (int k = 1; k < N; k += kLagBlock) {
    float sums[kLagBlock];
    lag_block(w, N, k, sums);
    for (int b = 0; b < kLagBlock && k + b < N; ++b) out[k + b - 1] = sums[b] / energy;
  }
}

namespace {

// Uniform in -12 ... +12 counts, as a fraction of full scale. Formed in
// double: the integer product would overflow a 32-bit long.
double corrcoef_dither() {
  const double d = static_cast<double>(lrand48()) * 24.0 / 2147483647.0 - 12.0;
  return d / MAXCOUNT;
}

}  // namespace

float corrcoef(const float* x, const float* y, int L, int n, int N, float mean_x, float mean_y) {
  if (N <= 0 || L <= 0) return 0.0f;
  if (N > L) N = L;  // each slot counts once
  const bool dither = hrs4400_part_type >= 4;
  const int newest = n % L;
  float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;
  for (int i = 0; i < N; ++i) {
    const int idx = (newest + L - i) % L;
    float u = x[idx] - mean_x;
    float v = y[idx] - mean_y;
    if (dither) {
      u = static_cast<float>(static_cast<double>(u) + corrcoef_dither());
      v = static_cast<float>(static_cast<double>(v) + corrcoef_dither());
    }
    sxy += u * v;
    sxx += u * u;
    syy += v * v;
  }
  if (syy == 0.0f || sxx == 0.0f) return 0.0f;
  const float energy = sxx * syy;
  return static_cast<float>(static_cast<double>(sxy) / sqrt(static_cast<double>(energy)));
}

void peaks_above_min_height(int* peaks, int* count, const float* x, int size, float min_height,
                            int capacity) {
  int found = 0;
  int i = 1;
  while (i < size - 1) {
    if (x[i] > min_height && x[i] > x[i - 1]) {
      int w = 1;
      while (i + w < size && x[i + w] == x[i]) ++w;
      // A plateau running into the end has no falling edge: no peak.
      if (i + w >= size) break;
      if (x[i] > x[i + w]) {
        if (found < capacity) peaks[found++] = i;
        i += w + 1;
      } else {
        i += w;
      }
    } else {
      ++i;
    }
  }
  *count = found;
}

void sort_indices_descend(const float* x, int* index, int count) {
  for (int i = 1; i < count; ++i) {
    const int moving = index[i];
    int j = i - 1;
    while (j >= 0 && x[index[j]] < x[moving]) {
      index[j + 1] = index[j];
      --j;
    }
    index[j + 1] = moving;
  }
}

void sort_ascend(int* v, int count) {
  for (int i = 1; i < count; ++i) {
    const int moving = v[i];
    int j = i - 1;
    while (j >= 0 && v[j] > moving) {
      v[j + 1] = v[j];
      --j;
    }
    v[j + 1] = moving;
  }
}

void remove_close_peaks(int* peaks, int* count, const float* x, int min_distance) {
  sort_indices_descend(x, peaks, *count);
  int kept = *count;
  for (int i = -1; i < kept; ++i) {
    const int old = kept;
    kept = i + 1;
    const int reference = i == -1 ? -1 : peaks[i];
    for (int j = i + 1; j < old; ++j) {
      const int d = peaks[j] - reference;
      if (d > min_distance || d < -min_distance) peaks[kept++] = peaks[j];
    }
  }
  *count = kept;
  sort_ascend(peaks, kept);
}

void find_peaks(int* peaks, int* count, const float* x, int size, float min_height,
                int min_distance, int max_peaks, int capacity) {
  peaks_above_min_height(peaks, count, x, size, min_height, capacity);
  remove_close_peaks(peaks, count, x, min_distance);
  if (*count > max_peaks) *count = max_peaks;
}

float median(int* v, int count) {
  if (count <= 0) return 0.0f;
  sort_ascend(v, count);
  const int m = count / 2;
  if (count % 2 == 1) return static_cast<float>(v[m]);
  return static_cast<float>(static_cast<double>(v[m - 1] + v[m]) * 0.5);
}

int indxOfMax(const float* v, int count) {
  if (count < 2) return 0;
  int best = 0;
  for (int i = 1; i < count; ++i)
    if (v[i] > v[best]) best = i;
  return best;
}

int choleky(double* A, int n) {
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      float s = static_cast<float>(A[j * n + i]);
      for (int k = i - 1; k >= 0; --k)
        s = static_cast<float>(static_cast<double>(s) - A[k * n + i] * A[k * n + j]);
      if (j == i) {
        if (s <= 0.0f) return -1;
        A[i * n + i] = sqrt(static_cast<double>(s));
      } else {
        A[i * n + j] = static_cast<double>(s) / A[i * n + i];
      }
    }
  }
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) A[i * n + j] = 0.0;
  return 0;
}

void inverse(const double* U, double* out, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k <= i; ++k) {
      float s = i == k ? 1.0f : 0.0f;
      for (int m = i - 1; m >= k; --m)
        s = static_cast<float>(static_cast<double>(s) - U[m * n + i] * out[m * n + k]);
      out[i * n + k] = static_cast<double>(s) / U[i * n + i];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = 0; k <= i; ++k) {
      float s = static_cast<float>(out[i * n + k]);
      for (int m = i + 1; m < n; ++m)
        s = static_cast<float>(static_cast<double>(s) - U[i * n + m] * out[m * n + k]);
      const double value = static_cast<double>(s) / U[i * n + i];
      out[i * n + k] = value;
      out[k * n + i] = value;
    }
  }
}
