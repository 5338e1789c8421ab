#include "comb_priming.h"

#include <stdint.h>
#include <string.h>

#include "float4.h"

// Every section is a biquad fed by the one before it, so a plain pass is a
// chain of 32 dependent divisions per channel. Here the passes run as a
// wavefront: at step t section j does its pass t - j, so the sections of a
// step are independent of each other and run four at a time. Each value
// still goes through the same operations in the same order as in
// iir_filter, which keeps every bit.

namespace {

constexpr int kDepth = kCombNotches * kCombStages;  // sections per channel
constexpr int kMaxLanes = kCombChannels * kDepth;
constexpr int kCheckSpacing = 32;  // steps between tests for a settled state

// One lane per section; histories newest first.
struct comb_lanes {
  float b0[kMaxLanes], b1[kMaxLanes], b2[kMaxLanes];
  float na1[kMaxLanes], na2[kMaxLanes], a0[kMaxLanes];
  float x1[kMaxLanes], x2[kMaxLanes], x3[kMaxLanes];
  float y1[kMaxLanes], y2[kMaxLanes], y3[kMaxLanes];
  float u[kMaxLanes];  // this step's inputs
};

// The ring slot of the value `age` calls old (1: newest) before the call at pos.
int slot(int pos, int age) { return (pos + 3 - age) % 3; }

void load_lanes(iir_state (*comb)[kCombNotches][kCombStages], int nch, comb_lanes* ln) {
  for (int c = 0; c < nch; ++c)
    for (int k = 0; k < kCombNotches; ++k)
      for (int stage = 0; stage < kCombStages; ++stage) {
        const int l = c * kDepth + k * kCombStages + stage;
        const iir_state& s = comb[c][k][stage];
        const int pos = (s.pos % 3 + 3) % 3;
        ln->b0[l] = comb_b[3 * k];
        ln->b1[l] = comb_b[3 * k + 1];
        ln->b2[l] = comb_b[3 * k + 2];
        ln->a0[l] = comb_a[3 * k];
        ln->na1[l] = -comb_a[3 * k + 1];
        ln->na2[l] = -comb_a[3 * k + 2];
        ln->x1[l] = s.x[slot(pos, 1)];
        ln->x2[l] = s.x[slot(pos, 2)];
        ln->x3[l] = s.x[slot(pos, 3)];
        ln->y1[l] = s.y[slot(pos, 1)];
        ln->y2[l] = s.y[slot(pos, 2)];
        ln->y3[l] = s.y[slot(pos, 3)];
      }
}

void store_lanes(const comb_lanes& ln, int nch, int passes,
                 iir_state (*comb)[kCombNotches][kCombStages]) {
  for (int c = 0; c < nch; ++c)
    for (int k = 0; k < kCombNotches; ++k)
      for (int stage = 0; stage < kCombStages; ++stage) {
        const int l = c * kDepth + k * kCombStages + stage;
        iir_state& s = comb[c][k][stage];
        const int pos = ((s.pos % 3 + 3) % 3 + passes % 3) % 3;
        s.x[slot(pos, 1)] = ln.x1[l];
        s.x[slot(pos, 2)] = ln.x2[l];
        s.x[slot(pos, 3)] = ln.x3[l];
        s.y[slot(pos, 1)] = ln.y1[l];
        s.y[slot(pos, 2)] = ln.y2[l];
        s.y[slot(pos, 3)] = ln.y3[l];
        s.pos = pos;
      }
}

// Section j's input is what section j - 1 gave out one step earlier.
void gather_inputs(comb_lanes* ln, int nch, const float* level) {
  for (int c = 0; c < nch; ++c) {
    float* u = ln->u + c * kDepth;
    u[0] = level[c];
    memcpy(u + 1, ln->y1 + c * kDepth, (kDepth - 1) * sizeof(float));
  }
}

// iir_filter's arithmetic for one biquad, in its order.
void step_lane(comb_lanes* ln, int l) {
  float acc = 0.0f;
  acc += ln->b0[l] * ln->u[l];
  acc += ln->b1[l] * ln->x1[l];
  acc += ln->b2[l] * ln->x2[l];
  acc += ln->na1[l] * ln->y1[l];
  acc += ln->na2[l] * ln->y2[l];
  const float out = acc / ln->a0[l];
  ln->x3[l] = ln->x2[l];
  ln->x2[l] = ln->x1[l];
  ln->x1[l] = ln->u[l];
  ln->y3[l] = ln->y2[l];
  ln->y2[l] = ln->y1[l];
  ln->y1[l] = out;
}

// step_lane for lanes l .. l + 3.
void step_block(comb_lanes* ln, int l) {
  const float4 u = load_float4(ln->u + l);
  const float4 x1 = load_float4(ln->x1 + l), x2 = load_float4(ln->x2 + l);
  const float4 y1 = load_float4(ln->y1 + l), y2 = load_float4(ln->y2 + l);
  float4 acc = {0.0f, 0.0f, 0.0f, 0.0f};
  acc += load_float4(ln->b0 + l) * u;
  acc += load_float4(ln->b1 + l) * x1;
  acc += load_float4(ln->b2 + l) * x2;
  acc += load_float4(ln->na1 + l) * y1;
  acc += load_float4(ln->na2 + l) * y2;
  store_float4(ln->y1 + l, acc / load_float4(ln->a0 + l));
  store_float4(ln->x3 + l, x2);
  store_float4(ln->x2 + l, x1);
  store_float4(ln->x1 + l, u);
  store_float4(ln->y3 + l, y2);
  store_float4(ln->y2 + l, y1);
}

bool same_bits(float a, float b) {
  uint32_t x, y;
  memcpy(&x, &a, sizeof(x));
  memcpy(&y, &b, sizeof(y));
  return x == y;
}

// Every section's last pass left it as it was: all passes to come repeat it.
bool settled(const comb_lanes& ln, int lanes) {
  for (int l = 0; l < lanes; ++l)
    if (!same_bits(ln.x1[l], ln.x2[l]) || !same_bits(ln.x2[l], ln.x3[l]) ||
        !same_bits(ln.y1[l], ln.y2[l]) || !same_bits(ln.y2[l], ln.y3[l]))
      return false;
  return true;
}

}  // namespace

int comb_prime(iir_state (*comb)[kCombNotches][kCombStages], int nch, const float* level,
               int passes) {
  if (nch > kCombChannels) nch = kCombChannels;
  if (nch <= 0 || passes <= 0) return 0;
  comb_lanes ln;
  load_lanes(comb, nch, &ln);
  const int lanes = nch * kDepth;
  int computed = passes;
  for (int t = 0; t < passes + kDepth - 1; ++t) {
    // Sections [first, last] are inside their passes at this step.
    const int first = t - passes + 1 > 0 ? t - passes + 1 : 0;
    const int last = t < kDepth - 1 ? t : kDepth - 1;
    gather_inputs(&ln, nch, level);
    if (first > 0 || last < kDepth - 1) {
      for (int c = 0; c < nch; ++c)
        for (int j = first; j <= last; ++j) step_lane(&ln, c * kDepth + j);
      continue;
    }
    for (int l = 0; l < lanes; l += kFloat4Width) step_block(&ln, l);
    if ((t + 1) % kCheckSpacing == 0 && settled(ln, lanes)) {
      computed = t - (kDepth - 1) + 1;  // passes the last section has done
      break;
    }
  }
  store_lanes(ln, nch, passes, comb);
  return computed;
}
