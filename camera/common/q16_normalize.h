// Gain normalisation: divide a triple by its smallest component.
#ifndef CAMERA_COMMON_Q16_NORMALIZE_H
#define CAMERA_COMMON_Q16_NORMALIZE_H

#include "q16_arith.h"
#include "q16_types.h"

namespace q16 {

inline void NormalizeGain(AwbGain* g) {
  int32_t m = g->r;
  if (g->r > g->g) m = g->g;
  if (m > g->b) m = g->b;
  if (m == 0) return;
  g->r = Div(g->r, m);
  g->g = Div(g->g, m);
  g->b = Div(g->b, m);
}

}  // namespace q16

#endif
