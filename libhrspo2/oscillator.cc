/*
 * Rotates a state pair by k * x[2] radians per step and fills in the matching derivatives, both
 * from the same rotation.
 */
#include "oscillator.h"

#include <math.h>

namespace {

struct rotation {
  float c;
  float s;
};

rotation harmonic_rotation(float omega, int k) {
  const float angle = static_cast<float>(k) * omega;
  return {static_cast<float>(cos(static_cast<double>(angle))),
          static_cast<float>(sin(static_cast<double>(angle)))};
}

}  // namespace

void oscillator_step(float* x, int a, int b, int k) {
  const rotation r = harmonic_rotation(x[2], k);
  // Both old values are needed, as x[b] is overwritten before x[a] is formed.
  const float xa = x[a], xb = x[b];
  x[b] = r.s * xa + r.c * xb;
  x[a] = r.c * xa - r.s * xb;
}

void oscillator_jacobian(eke_state* s, int a, int b, int k) {
  const int n = s->n;
  const rotation r = harmonic_rotation(s->x[2], k);
  const float xa = s->x[a], xb = s->x[b];
  const float kf = static_cast<float>(k);
  s->F[a * n + a] = r.c;
  s->F[a * n + b] = -r.s;
  s->F[b * n + a] = r.s;
  s->F[b * n + b] = r.c;
  // Derivatives by omega; the factor k comes from the angle k * omega.
  s->F[a * n + 2] = -kf * r.s * xa - kf * r.c * xb;
  s->F[b * n + 2] = kf * r.c * xa - kf * r.s * xb;
}
