#ifndef HRSPO2_SP02_BUFFER_H
#define HRSPO2_SP02_BUFFER_H

// The red-over-infrared DC ratio of the last 151 samples, so that the SpO2
// ratio can pair each AC ratio with the DC ratio of 150 samples earlier,
// and the moving averages of the heart rate and of R.

#include "filters.h"

constexpr int kSp02BufferLength = 151;

struct sp02 {
  float dc_ratio[kSp02BufferLength];  // sample n in slot n mod 151
  float last_r;
  average_state r_average;
};

sp02* sp02_get_instance();
average_state* R_get_average();
average_state* hr_get_average();

void sp02_init();
void update_sp02_buffer(float value, int n);

#endif
