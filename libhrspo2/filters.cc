/*
 * Filters one sample per call using histories the caller owns. The recursive filters, hilbertFIR
 * and average store their own input, while sgolayFIR only reads its ring, so the caller must have
 * written sample n there first. Ring indices get a multiple of the length added before the modulo,
 * which keeps them from going negative.
 */
#include "filters.h"

#include <string.h>

// Ordered from the outermost pair, 29 slots from the centre, to the innermost, 1 slot away. Even
// offsets are left out, and the two sides of a pair enter with opposite signs.
const float hilbert_coefs[15] = {
    -0.00174692599f, -0.00527948141f, -0.0089316396f, -0.0127954679f, -0.0169841815f,
    -0.0216469206f,  -0.0269928016f,  -0.0333333351f, -0.0411632396f, -0.0513288304f,
    -0.0654203519f,  -0.0868363008f,  -0.124401696f,  -0.210458383f,  -0.636037886f};

// 43, 42, 39, 34, 27, 18, 7, -6, -21 over 323: centre block, then block pairs.
const float sgolay_coefs[9] = {0.133126929f, 0.13003096f,   0.120743036f,
                               0.105263159f, 0.0835913345f, 0.0557275526f,
                               0.021671826f, -0.0185758509f, -0.0650154799f};

// m / 25.5 for block pair m; entry 0 is never used.
const float sgolay_coefs_slope[9] = {0.0f,         0.0392156877f, 0.0784313753f,
                                     0.117647059f, 0.156862751f,  0.196078435f,
                                     0.235294119f, 0.274509817f,  0.313725501f};

// ntaps must already be set, and pos is left alone. Only the inputs take the value; the outputs
// start at 0.
void iir_filter_init(iir_state* s, float value) {
  for (int i = 0; i < s->ntaps; ++i) {
    s->x[i] = value;
    s->y[i] = 0.0f;
  }
}

float iir_filter(float input, const float* b, const float* a, iir_state* s) {
  const int ntaps = s->ntaps;
  const int k = s->pos % ntaps;
  // Stored before the sums because the i = 0 term reads it back.
  s->x[k] = input;
  float acc = 0.0f;
  // With ntaps 3 and pos 0, the previous sample (i = 1) is in slot 2. comb_prime repeats these
  // operations in this order to match bit for bit, so reordering them breaks that match.
  for (int i = 0; i < ntaps; ++i) acc += b[i] * s->x[(ntaps + s->pos - i) % ntaps];
  for (int i = 1; i < ntaps; ++i) acc += (-a[i]) * s->y[(ntaps + s->pos - i) % ntaps];
  const float out = acc / a[0];
  s->y[k] = out;
  s->pos = (s->pos + 1) % ntaps;
  return out;
}

namespace {

// Caps the count at the four sections the state has room for.
int section_count(const sos_state* s) {
  const int room = static_cast<int>(sizeof(s->section) / sizeof(s->section[0]));
  return s->nsections < room ? s->nsections : room;
}

}  // namespace

void sos_filter_init(sos_state* s, float value) {
  for (int i = 0; i < section_count(s); ++i) iir_filter_init(&s->section[i], value);
}

float sos_filter(float input, const float* b, const float* a, sos_state* s) {
  // The first section's ntaps is the coefficient stride for the whole cascade, so all sections
  // must share it.
  const int ntaps = s->section[0].ntaps;
  float value = input;
  for (int i = 0; i < section_count(s); ++i)
    value = iir_filter(value, b + i * ntaps, a + i * ntaps, &s->section[i]);
  return value;
}

namespace {

constexpr int kSgolayBlock = 19;
constexpr int kSgolayHalfBlock = 9;
constexpr int kSgolayPairs = 8;

// Sum of the 19-sample block centred on slot c + offset.
float sgolay_block_sum(const float* ring, int c, int offset) {
  const int L = kSgolayRingLength;
  float sum = 0.0f;
  for (int k = -kSgolayHalfBlock; k <= kSgolayHalfBlock; ++k) sum += ring[(c + offset + L + k) % L];
  return sum;
}

}  // namespace

void sgolayFIR(const float* ring, float* detrended, float* baseline, float* slope, int n) {
  const int L = kSgolayRingLength;
  // This is the slot of sample n - 162: n = 400 gives 77 + 161 = 238.
  const int c = (n % L + 161) % L;
  // The 17 blocks of 19 cover the ring once and their weights add up to 1. A constant v makes each
  // block sum 19v, so the division by 19 returns v, and the slope differences cancel to 0.
  float level = sgolay_block_sum(ring, c, 0) * sgolay_coefs[0];
  float rise = 0.0f;
  for (int m = 1; m <= kSgolayPairs; ++m) {
    const float right = sgolay_block_sum(ring, c, kSgolayBlock * m);
    const float left = sgolay_block_sum(ring, c, -kSgolayBlock * m);
    level = level + sgolay_coefs[m] * (right + left);
    rise = rise + sgolay_coefs_slope[m] * (right - left);
  }
  *slope = rise / 6118.0f;
  *baseline = level / 19.0f;
  *detrended = ring[c] - *baseline;
}

void hilbert_init(hilbert_state* s) { memset(s, 0, sizeof(*s)); }

void hilbertFIR(hilbert_state* s, float input, int n) {
  const int L = kHilbertRingLength;
  s->ring[n % L] = input;
  const int c = (n % L + 29) % L;
  s->delayed = s->ring[c];
  float q = 0.0f;
  for (int j = 0; j < 15; ++j)
    q = q + hilbert_coefs[j] * (s->ring[(c + 89 - 2 * j) % L] - s->ring[(c + 31 + 2 * j) % L]);
  s->quadrature = q;
}

// block is not touched here; the caller must set it to a non-zero size.
void average_init(average_state* s) {
  for (float& bin : s->bins) bin = 0.0f;
  s->count = 0;
  s->result = 0.0f;
}

float average(average_state* s, float input) {
  const int b = s->count / s->block;
  s->bins[b % 10] += input;
  s->count += 1;
  if (s->count % s->block == 0) {
    float sum = 0.0f;
    for (float bin : s->bins) sum += bin;
    const int q = s->count / s->block;
    // Until ten blocks are in, the divisor is the samples seen so far. With block 5 it is 45 at
    // count 45, and 50 from count 50 on.
    const int divisor = q > 9 ? 10 * s->block : s->count;
    s->result = sum / static_cast<float>(divisor);
    // The next block reuses this bin, so clearing it drops the oldest block from the average.
    s->bins[q % 10] = 0.0f;
    return s->result;
  }
  // During the first block the result is a running mean; later it holds still between block ends.
  if (s->count < s->block) {
    s->result = s->bins[0] / static_cast<float>(s->count);
    return s->result;
  }
  return s->result;
}
