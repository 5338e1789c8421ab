#ifndef HRSPO2_API_H
#define HRSPO2_API_H

// The sensor service's view of the heart-rate library: reset_state at the
// start of a measurement, hrspo2_alg once per 100 Hz sample, close_state at
// the end. One thread, one measurement at a time.

#ifdef __cplusplus
extern "C" {
#endif

void reset_state(int log_enable);
void hrspo2_alg(int ir, int red, int ble_hr, float* hr, float* spo2, float* sq, int* interval,
                int* ready, float ax, float ay, float az);
void close_state(void);
void init_test_var(void);

#ifdef __cplusplus
}
#endif

#endif
