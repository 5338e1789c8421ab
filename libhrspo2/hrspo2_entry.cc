// The host entry points of libhrspo2, the only symbols the library exports.

#include "hrspo2_api.h"

#include "eol_mode.h"
#include "measurement.h"
#include "vtx/export.h"

namespace {

template <typename T>
void put(T* dst, T value) {
  // A null destination means the host does not want that figure.
  if (dst) *dst = value;
}

}  // namespace

extern "C" VTX_EXPORT void reset_state(int log_enable) { measurement_reset(log_enable); }

extern "C" VTX_EXPORT void hrspo2_alg(int ir, int red, int ble_hr, float* hr, float* spo2,
                                      float* sq, int* interval, int* ready, float ax, float ay,
                                      float az) {
  measurement_output out;
  // The sample function clears out before any of its early returns, so a settling or calibrating
  // call hands the host zeros, not stale results.
  measurement_sample(ir, red, ble_hr, ax, ay, az, &out);
  put(hr, out.hr);
  put(spo2, out.spo2);
  put(sq, out.sq);
  put(interval, out.interval);
  put(ready, out.ready);
}

extern "C" VTX_EXPORT void close_state(void) { measurement_close(); }

// Enters the end-of-line test directly, without the periodic mode check.
extern "C" VTX_EXPORT void init_test_var(void) { eol_test_enter(); }
