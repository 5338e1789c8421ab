// libFuzzer target for the host entry points: a stream of commands (raw
// samples with any counts and any float bits for the acceleration, runs of a
// synthetic pulse with motion and non-finite bursts, resets with any LED
// register contents and so any part type, the end-of-line test's files, its
// entry and close_state) in a private phone root with the sensor driver's
// files. Every hrspo2_alg result must stay within what the host is promised.
#include <android/log.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "files.h"
#include "fuzz_input.h"
#include "fuzz_phone_root.h"
#include "hrm_settings.h"
#include "hrspo2_api.h"
#include "measurement.h"

namespace {

const std::string kDriverDir = "/sys/class/sensors/hrm_sensor/";

// Calls per input, so that one input stays well under a second.
constexpr int kMaxCalls = 3000;
constexpr int kMaxRun = 1500;

void WriteDriverFile(const char* name, const std::string& text) {
  if (!vtx_test::WriteFile(kDriverDir + name, text)) abort();
}

// A register text the driver might show: a known pattern, any number, any bytes.
std::string RegisterText(Input* in) {
  static const char* const kKnown[] = {"85", "255", "15", "0", "1", "2", "3", "32"};
  const uint8_t pick = in->Byte();
  if (pick < 0xC0) return kKnown[pick % 8];
  if (pick < 0xF0) return std::to_string(in->Word());
  std::string text;
  for (int n = in->Byte() % 12; n > 0; --n) text += static_cast<char>(in->Byte());
  return text;
}

bool IsStatus(float hr) {
  return hr == -1 || hr == -2 || hr == -3 || hr == -4 || hr == -5 || hr == -10;
}

[[noreturn]] void Broken(const char* what, float hr, float spo2, float sq, int interval, int ready) {
  fprintf(stderr, "hrspo2_alg: %s: hr %g spo2 %g sq %g interval %d ready %d\n", what, hr, spo2, sq,
          interval, ready);
  __builtin_trap();
}

// The promise of each call: ready is 0 or 1; without ready, no report; a
// report is a status code or a rate the tracker's clamp (25 ... 260 BPM)
// allows; every figure is finite. The signal quality and the SpO2 ratio are
// quotients of fitted levels, which a step in the counts can drive below 0,
// so only their finiteness is promised.
void Check(float hr, float spo2, float sq, int interval, int ready) {
  const char* broken = nullptr;
  if (!isfinite(hr) || !isfinite(spo2) || !isfinite(sq)) {
    broken = "a figure is not finite";
  } else if (ready != 0 && ready != 1) {
    broken = "ready is neither 0 nor 1";
  } else if (interval < 0) {
    broken = "a negative interval";
  } else if (ready == 0 && (hr != 0 || spo2 != 0 || interval != 0)) {
    broken = "a report without ready";
  } else if (ready == 1 && !IsStatus(hr) && !(hr >= 24.99f && hr <= 260.01f)) {
    broken = "a rate outside the tracker's range";
  }
  if (broken != nullptr) Broken(broken, hr, spo2, sq, interval, ready);
}

struct Stream {
  int calls = 0;
  int since_reset = 0;
  double phase = 0;

  void Call(int ir, int red, int ble_hr, float ax, float ay, float az) {
    float hr = -99, spo2 = -99, sq = -99;
    int interval = -99, ready = -99;
    // The ten settling calls after a reset and every call of the test mode
    // return nothing at all.
    const bool silent = since_reset < 10 || curr_mode == 1;
    hrspo2_alg(ir, red, ble_hr, &hr, &spo2, &sq, &interval, &ready, ax, ay, az);
    if (silent && (hr != 0 || spo2 != 0 || sq != 0 || interval != 0 || ready != 0)) {
      Broken(since_reset < 10 ? "a result while settling" : "a result in the test mode", hr, spo2,
             sq, interval, ready);
    }
    Check(hr, spo2, sq, interval, ready);
    ++calls;
    ++since_reset;
  }

  void RawSample(Input* in) {
    const int ir = in->Word();
    const int red = in->Word();
    const int ble = in->Word();
    const float ax = in->Float(), ay = in->Float(), az = in->Float();
    Call(ir, red, ble, ax, ay, az);
  }

  // A pulse (with a second harmonic) around a DC level of the part's full
  // scale, with optional shaking and optional special values in one axis.
  void PulseRun(Input* in) {
    const int low = in->Byte();
    const int n = 1 + (low | in->Byte() << 8) % kMaxRun;
    const double dc = MAXCOUNT * (in->Byte() / 255.0);
    const double perfusion = in->Byte() / 255.0 * 0.05;
    const double period = 35 + in->Byte();
    const double red_scale = in->Byte() / 128.0;
    const double shake = in->Byte() / 8.0;
    const double shake_period = 10 + in->Byte();
    const uint8_t special = in->Byte();
    const int every = 1 + in->Byte();
    static const float kSpecial[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -3.4e38f, 1e-45f, 0, -0.0f};
    for (int i = 0; i < n && calls < kMaxCalls; ++i) {
      phase += 2 * M_PI / period;
      const double wave = sin(phase) + 0.3 * sin(2 * phase);
      const int ir = static_cast<int>(lround(dc * (1 - perfusion * wave)));
      const int red = static_cast<int>(lround(dc * red_scale * (1 - perfusion * wave)));
      float a[3] = {0, 0, 9.80665f};
      a[2] += static_cast<float>(shake * sin(2 * M_PI * i / shake_period));
      if (special != 0 && i % every == 0) a[special % 3] = kSpecial[(special / 3) % 8];
      Call(ir, red, 0, a[0], a[1], a[2]);
    }
  }
};

void Reset(Input* in, Stream* stream) {
  WriteDriverFile("led_current", RegisterText(in));
  WriteDriverFile("led_current2", RegisterText(in));
  WriteDriverFile("led_current1", RegisterText(in));
  // The CSV log is a file per second under /data/HRM; it is kept rare.
  reset_state(in->Byte() == 0x4C);
  stream->since_reset = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtx_test::EnterFuzzPhoneRoot(vtx_test::DropLogLine);
  for (const char* name : {"lib_ver", "eol_test_result"}) WriteDriverFile(name, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  WriteDriverFile("eol_test", "0");
  WriteDriverFile("hr_range", "0");
  // A register pattern a reset does not know keeps the part type and the
  // currents of the reset before: every input starts from the same ones.
  WriteDriverFile("led_current", "85");
  reset_state(0);
  Stream stream;
  Reset(&in, &stream);
  while (in.size > 0 && stream.calls < kMaxCalls) {
    switch (in.Byte() % 8) {
      case 0: stream.RawSample(&in); break;
      case 1: stream.PulseRun(&in); break;
      case 2: WriteDriverFile("eol_test", RegisterText(&in)); break;
      case 3: WriteDriverFile("hr_range", RegisterText(&in)); break;
      case 4: Reset(&in, &stream); break;
      case 5: init_test_var(); break;
      case 6: close_state(); break;
      default: {
        // A run of one fixed sample, any counts and acceleration.
        const int n = 1 + in.Byte() * 8;
        const int ir = in.Word(), red = in.Word();
        const float ax = in.Float(), ay = in.Float(), az = in.Float();
        for (int i = 0; i < n && stream.calls < kMaxCalls; ++i) stream.Call(ir, red, 0, ax, ay, az);
      }
    }
  }
  close_state();
  return 0;
}
