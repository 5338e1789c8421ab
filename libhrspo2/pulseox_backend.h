#ifndef HRSPO2_PULSEOX_BACKEND_H
#define HRSPO2_PULSEOX_BACKEND_H

// Between the pipeline and the estimators: starts, steps and resets the
// heart-rate tracker, and forms the SpO2 ratio R.

#include "channel.h"

// A tracker whose covariance trace grows beyond this has lost the pulse.
constexpr float kTrackerTraceMax = 24000.0f;

void pulseox_backend_init();
// 1 at a beat (upward zero crossing of the fundamental) or at a restart of
// the tracker, else 0.
int pulseox_backend_HRM(channel_state* ir, channel_state* red, int n, float T, float c,
                        int motion);
// The ratio of the AC ratio to the DC ratio of 150 samples earlier; with
// hold set, the previous R.
float pulseox_backend_SP02(channel_state* ir, channel_state* red, int n, int hold);

#endif
