#ifndef HRSPO2_FLOAT4_H
#define HRSPO2_FLOAT4_H

// Four floats at a time through the compiler's generic vectors: every lane
// is one IEEE operation, so the results are bit for bit the scalar ones
// (targets without such vector units get the scalar instructions).

#include <string.h>

constexpr int kFloat4Width = 4;

typedef float float4 __attribute__((vector_size(kFloat4Width * sizeof(float))));

inline float4 load_float4(const float* p) {
  float4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}

inline void store_float4(float* p, float4 v) { memcpy(p, &v, sizeof(v)); }

#endif
