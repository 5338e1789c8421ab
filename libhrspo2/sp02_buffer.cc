/*
 * Holds the shared DC ratio ring and both averages; sp02_init resets all but the heart-rate
 * average. Sample numbers must not be negative, or the remainder would index before the ring.
 */
#include "sp02_buffer.h"

#include <string.h>

namespace {

sp02 g_sp02 = {{0}, 0, {{0}, 100, 0, 0}};
average_state g_hr_average = {{0}, 100, 0, 0};

}  // namespace

sp02* sp02_get_instance() { return &g_sp02; }
average_state* R_get_average() { return &g_sp02.r_average; }
average_state* hr_get_average() { return &g_hr_average; }

void sp02_init() {
  memset(g_sp02.dc_ratio, 0, sizeof(g_sp02.dc_ratio));
  g_sp02.last_r = 0;
  average_init(&g_sp02.r_average);
}

void update_sp02_buffer(float value, int n) { g_sp02.dc_ratio[n % kSp02BufferLength] = value; }
