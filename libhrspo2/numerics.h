#ifndef HRSPO2_NUMERICS_H
#define HRSPO2_NUMERICS_H

// Numeric primitives: correlation, peak finding, sorting and the Cholesky
// factorisation used by the trackers. None allocates.

constexpr int kAutocorrMaxLags = 1100;

// Normalised autocorrelation of the newest N samples of a ring of length L;
// lag k lands in out[k - 1], out holds kAutocorrMaxLags entries.
void autocorr(const float* ring, int N, int L, int n, float* out);

// Pearson correlation of two rings over their newest N samples.
float corrcoef(const float* x, const float* y, int L, int n, int N, float mean_x, float mean_y);

// Local peaks above min_height; at most capacity indices are stored.
void peaks_above_min_height(int* peaks, int* count, const float* x, int size, float min_height,
                            int capacity);
// Keeps, tallest first, only peaks farther than min_distance from every kept
// one (and from the virtual reference at index -1); result in ascending order.
void remove_close_peaks(int* peaks, int* count, const float* x, int min_distance);
void find_peaks(int* peaks, int* count, const float* x, int size, float min_height,
                int min_distance, int max_peaks, int capacity);

void sort_ascend(int* v, int count);
void sort_indices_descend(const float* x, int* index, int count);
float median(int* v, int count);
int indxOfMax(const float* v, int count);

// In-place A = U^T U of an n x n row-major matrix; 0, or -1 on a
// non-positive pivot.
int choleky(double* A, int n);
// Writes (U^T U)^-1 from the factor U of choleky.
void inverse(const double* U, double* out, int n);

#endif
