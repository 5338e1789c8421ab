#ifndef HRSPO2_COMB_PRIMING_H
#define HRSPO2_COMB_PRIMING_H

// Settling the motion comb at a constant level per channel: bit for bit the
// state that `passes` passes of each channel's notch cascade leave, at a
// fraction of their cost, so the call that switches the comb in stays short.

#include "motion.h"

// Channels [0, nch) of comb (biquad sections, coefficients comb_b/comb_a);
// returns the passes actually computed, fewer once a pass leaves every
// section bitwise unchanged, since every further pass would repeat it.
int comb_prime(iir_state (*comb)[kCombNotches][kCombStages], int nch, const float* level,
               int passes);

#endif
