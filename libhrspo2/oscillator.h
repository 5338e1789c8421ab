#ifndef HRSPO2_OSCILLATOR_H
#define HRSPO2_OSCILLATOR_H

// The rotating oscillator pairs of the tracker models: one step of a pair at
// k times the model's omega (state x2), and its rows of the Jacobian.

#include "eke.h"

// Advances the oscillator pair (a, b) by k times omega.
void oscillator_step(float* x, int a, int b, int k);
void oscillator_jacobian(eke_state* s, int a, int b, int k);

#endif
