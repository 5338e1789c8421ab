#ifndef HRSPO2_FILTERS_H
#define HRSPO2_FILTERS_H

// Filter primitives. Histories live in caller-owned state; a ring position
// is always n mod L for the non-negative running sample counter n.

// One direct-form-I section; ntaps coefficients per polynomial (3: a biquad).
struct iir_state {
  float x[3];
  float y[3];
  int pos;
  int ntaps;
};

// A cascade of sections whose coefficients lie back to back.
struct sos_state {
  iir_state section[4];
  int nsections;
};

// 59-tap Hilbert transformer on a 60-slot ring.
struct hilbert_state {
  float delayed;     // input delayed to the filter centre (31 samples)
  float quadrature;  // Hilbert-transformed output
  float ring[60];
};

// Moving average over the last ten blocks of `block` samples.
struct average_state {
  float bins[10];
  int block;
  int count;
  float result;
};

constexpr int kSgolayRingLength = 323;
constexpr int kHilbertRingLength = 60;

extern const float hilbert_coefs[15];
extern const float sgolay_coefs[9];
extern const float sgolay_coefs_slope[9];

void iir_filter_init(iir_state* s, float value);
float iir_filter(float input, const float* b, const float* a, iir_state* s);
void sos_filter_init(sos_state* s, float value);
float sos_filter(float input, const float* b, const float* a, sos_state* s);

// Block Savitzky-Golay smoother over the whole 323-slot ring; the outputs
// lag the newest sample by 162 samples.
void sgolayFIR(const float* ring, float* detrended, float* baseline, float* slope, int n);

void hilbert_init(hilbert_state* s);
void hilbertFIR(hilbert_state* s, float input, int n);

void average_init(average_state* s);
float average(average_state* s, float input);

#endif
