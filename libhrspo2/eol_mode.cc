// Runs the factory test as a state machine advanced by one sample per call. eol_test_enter saves
// the LED currents and clears the state; eol_test_step then drops a few calls, opens the raw log
// and follows the phase read from the driver. The signal phase must finish before the noise phase
// can collect, and the noise phase also runs the call-rate check, whose end releases the results.
// After that the step only polls for leave. All progress sits in file-scope variables, so a single
// test can run at a time.
#define LOG_TAG "PelionBio"

#include "eol_mode.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <log/log.h>

#include "hrm_settings.h"
#include "hrm_sysfs.h"
#include "led_control.h"
#include "measurement.h"
#include "measurement_log.h"
#include "pulseox23.h"
#include "toplevel.h"

namespace {

struct ir_red {
  float ir, red;
};

constexpr int kPhaseSignal = 2;
constexpr int kPhaseNoise = 3;
constexpr int kPhaseCheckPeriod = 10;
constexpr int kEnterDelay = 10;
constexpr int kStartCondIr = 5000;
constexpr int kStartCondRetries = 47;  // a high IR waits up to 48 calls
constexpr int kNoiseAccumEnd = kEolNoiseSettle + kEolNoiseSamples;  // 384
// p_cnt keeps counting past the accumulation while the results wait for the timing check; they are
// computed only while it is below this limit.
constexpr int kNoiseCountLimit = 4384;
constexpr int kTimingMinCalls = 384;
constexpr int kSkewRetries = 10;
constexpr int kCountRetries = 2;
constexpr double kCallGapMax = 0.05;  // s of processor time between calls
// Measured from p2_start, the start of the timing window, and not from the previous call, so it
// leaves out just the calls in the first 2 ms.
constexpr float kCallMinGap = 0.002f;
constexpr float kTimingSpan = 1.0f;
constexpr float kNoiseScale = 0.00390625f;  // 1/256

// p_cnt is shared by both phases, so each phase sets it back to 0 when it ends.
int init_delay, t_init, phase, p_cnt;
int p1_done, p2_done, p3_done;
int p1_start_cond, p1_start_cond_retry;
ir_red p1buf[kEolSignalSamples];
ir_red p2buf[kEolNoiseSamples];
ir_red p1_sum, p1_std_sum, p2_sum, p2_std_sum;
ir_red p1_avg, p1_std, p2_avg, p2_std;
int sample_no_cnt;
int p3_need_start = 1, p3_skew_tried, p3_cnt_tried;
int p2_start;  // survives init_test_var
int s_start;   // processor clock at the end of the previous timing step
int eol_test_start, eol_test_end;
uint8_t ir_led_eol, r_led_eol;
FILE* trawFile;
char strtrawFile[256];
char result_str[128];

// The cast keeps the low 32 bits of the clock; compare readings only through eol_seconds_between,
// which copes with the wrap.
int process_clock() { return static_cast<int>(clock()); }

void close_raw_file() {
  if (trawFile) fclose(trawFile);
  trawFile = nullptr;
}

// Does nothing without an open raw file, so callers need no check of their own.
void raw_text(const char* text) {
  if (trawFile) fputs(text, trawFile);
}

void raw_sample(int ir, int red) {
  if (trawFile) fprintf(trawFile, "%d,%d\n", ir, red);
}

void start_test() {
  ALOGI("EOL t_nit");
  eol_test_start = process_clock();
  // The raw file is opened only while the measurement log is open; the test itself runs the same
  // without it.
  if (logfile) {
    snprintf(strtrawFile, sizeof(strtrawFile), "%s", HRM_EOL_RAW_PATH);
    trawFile = fopen(strtrawFile, "w");
  }
  raw_text("IR,RED\n");
  t_init = 1;
}

void read_phase() {
  ALOGI("EOL Phase Check : %d %d %d", clk, p1_done, p2_done);
  int value = 0;
  // A failed read gives 0, which matches neither phase, so sampling idles until a later check
  // reads a valid value.
  phase = hrm_sysfs_read_int(HRM_HR_RANGE_PATH, &value) == HRM_SYSFS_VALUE ? value : 0;
}

// Back to normal measurement once the fixture has cleared eol_test.
void try_leave() {
  // While eol_test still reads non-zero nothing changes, and the next tenth call asks again.
  if (mode_check() != 0) return;
  curr_mode = 0;
  pulseox23_get_instance()->tracking = 0;
  clk = next_update = next_spo2_update = next_retry_hrm_count = 0;
  isCalibratingIR = isCalibratingR = 0;
  is_reset = 1;
  not_detected = 1;
  prev_strong_pressure_flag = prev_desk_flag = prev_finger_detected = 0;
  // The currents saved by eol_test_enter must be back in ir_led and r_led before they are written
  // out.
  ir_led = ir_led_eol;
  r_led = r_led_eol;
  write_led_currents();
  ALOGI("Internal Reset Done");
}

// Mean and standard deviation of n (IR, red) samples from their sum.
void statistics(const ir_red* buf, int n, ir_red sum, float scale, ir_red* avg, ir_red* sq_sum,
                ir_red* sd) {
  // scale must be 1/n and sum must cover the same n samples. With n = 256 the scale is a power of
  // two, so multiplying gives the same result as dividing. The deviation divides by n, not n - 1.
  avg->ir = sum.ir * scale;
  avg->red = sum.red * scale;
  *sq_sum = {0, 0};
  for (int i = 0; i < n; ++i) {
    float di = buf[i].ir - avg->ir, dr = buf[i].red - avg->red;
    sq_sum->ir += di * di;
    sq_sum->red += dr * dr;
  }
  sd->ir = static_cast<float>(sqrt(sq_sum->ir * scale));
  sd->red = static_cast<float>(sqrt(sq_sum->red * scale));
}

// Returns true when the signal phase is waiting for its start condition.
bool start_condition_wait(int ir) {
  if (p1_start_cond) return false;
  ALOGI("P1 Start Cond Wait: %d, ir : %d, Retry", 0, ir);
  if (ir >= kStartCondIr) {
    // The post-increment lets retries 0 to 47 wait; the next high reading goes ahead anyway, so a
    // high IR level delays the test but cannot block it.
    if (p1_start_cond_retry++ <= kStartCondRetries) return true;
    ALOGI("IR start conde retry expired");
  }
  // Latched for the rest of the test: a later high IR no longer holds up sampling.
  p1_start_cond = 1;
  return false;
}

// Signal phase; false when this call ends here.
bool signal_phase(int ir, int red) {
  if (phase != kPhaseSignal) return false;
  if (ir > kStartCondIr) ALOGI("P1 PHASE IR high : %d", ir);
  if (start_condition_wait(ir)) return false;
  if (p_cnt == 0) {
    ALOGI("P1PHASE started");
    raw_text("P1 Raw\n");
  }
  if (p_cnt < kEolSignalSamples) {
    p1buf[p_cnt] = {static_cast<float>(ir), static_cast<float>(red)};
    p1_sum.ir += p1buf[p_cnt].ir;
    p1_sum.red += p1buf[p_cnt].red;
    raw_sample(ir, red);
    ++p_cnt;
  }
  // Checked in the same call that stored sample 200, so the statistics need no extra call.
  if (p_cnt == kEolSignalSamples) {
    // sum / 200 as a multiplication by its reciprocal would round differently.
    p1_avg = {p1_sum.ir / kEolSignalSamples, p1_sum.red / kEolSignalSamples};
    p1_std_sum = {0, 0};
    for (const ir_red& s : p1buf) {
      p1_std_sum.ir += (s.ir - p1_avg.ir) * (s.ir - p1_avg.ir);
      p1_std_sum.red += (s.red - p1_avg.red) * (s.red - p1_avg.red);
    }
    p1_std.ir = static_cast<float>(sqrt(p1_std_sum.ir / kEolSignalSamples));
    p1_std.red = static_cast<float>(sqrt(p1_std_sum.red / kEolSignalSamples));
    ALOGI("P1PHASE Finished : %d, %f, %f", kEolSignalSamples, p1_std.ir, p1_std.red);
    p1_done = 1;
    // Zero lets eol_test_step read the phase again and gives the noise phase a fresh count.
    p_cnt = 0;
  }
  return p2_done == 0;
}

void write_dc_file() {
  FILE* f = fopen(HRM_DC_PATH, "w");
  if (!f) {
    ALOGE("DC Level Store Failed\n");
    return;
  }
  // These are the noise-phase means. A file that cannot be opened is logged and does not stop the
  // test.
  fprintf(f, "%.2f,%.2f\n", p2_avg.ir, p2_avg.red);
  fclose(f);
}

void compute_results() {
  eol_test_end = process_clock();
  statistics(p2buf, kEolNoiseSamples, p2_sum, kNoiseScale, &p2_avg, &p2_std_sum, &p2_std);
  // This is the red AC/DC ratio over the IR one. With red 20 over 2000 and IR 40 over 8000, (20 /
  // 40) / 2000 * 8000 gives 2, the same as 1 % over 0.5 %.
  float rfactor = (p1_std.red / p1_std.ir) / p1_avg.red * p1_avg.ir;
  float elapsed_ms = eol_seconds_between(eol_test_start, eol_test_end) * 1000;
  // The whole buffer is written to the driver further down, so it is zeroed here to keep old text
  // from following a shorter line.
  memset(result_str, 0, sizeof(result_str));
  ALOGI("P2PHASE Finished");
  if (trawFile) {
    fputs("ITEM, P2P_IR, DC_IR, P2P_R, DC_R, IR AC/DC, R AC/DC, NOISE_IR, DC_IR, NOISE_R, DC_R, "
          "2SEC, RFactor, ETime\n",
          trawFile);
    fprintf(trawFile, "DATA, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %d, %f, %f\n", p1_std.ir,
            p1_avg.ir, p1_std.red, p1_avg.red, p1_std.ir / p1_avg.ir, p1_std.red / p1_avg.red,
            p2_std.ir, p2_avg.ir, p2_std.red, p2_avg.red, sample_no_cnt, rfactor, elapsed_ms);
    close_raw_file();
  }
// One format and one argument list serve both the log and the result file, so the two cannot drift
// apart. sample_no_cnt fills two fields.
#define EOL_RESULT_FORMAT "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%d,%d,%.2f,%.2f,%.2f,%.2f,%.4f"
#define EOL_RESULT_ARGS                                                                      \
  p1_std.ir, p1_std.red, p1_avg.ir, p1_avg.red, p1_std.ir / p1_avg.ir, p1_std.red / p1_avg.red, \
      sample_no_cnt, sample_no_cnt, p2_avg.ir, p2_avg.red, p2_std.ir, p2_std.red, rfactor
  ALOGI(EOL_RESULT_FORMAT, EOL_RESULT_ARGS);
  snprintf(result_str, sizeof(result_str), EOL_RESULT_FORMAT "\n", EOL_RESULT_ARGS);
#undef EOL_RESULT_ARGS
#undef EOL_RESULT_FORMAT
  hrm_sysfs_write_bytes(HRM_EOL_RESULT_PATH, result_str, sizeof(result_str));
  // From here on eol_test_step does no more sampling and waits to leave.
  p2_done = 1;
  p_cnt = 0;
  ALOGI("Tested Time : %f ms", elapsed_ms);
  for (const ir_red& s : p1buf)
    ALOGI("EOLRAW:%d,%d", static_cast<int>(s.ir), static_cast<int>(s.red));
  write_dc_file();
}

// The call rate: at least 384 calls spread over one second of processor
// time, without a gap above 50 ms; a failed check restarts a few times.
void timing_check() {
  if (p3_need_start) {
    ALOGI("P3 Started###");
    // A restart requested by a failed check takes effect here, on the next call, with a new count
    // and a new window.
    sample_no_cnt = 0;
    p3_need_start = 0;
    s_start = process_clock();
    p2_start = process_clock();
  }
  if (p3_done) return;
  if (eol_seconds_between(p2_start, process_clock()) > kCallMinGap) ++sample_no_cnt;
  int s_end = process_clock();
  int now = process_clock();
  double gap = static_cast<double>(eol_seconds_between(s_start, s_end));
  // A long gap asks for a restart, which also skips the one-second test below. After 10 such
  // restarts gaps are tolerated.
  if (gap > kCallGapMax && p3_skew_tried < kSkewRetries) {
    ALOGE("!!!!!! PHASE 3 Clock skew too large : %f, retry : %d", gap, p3_skew_tried);
    ++p3_skew_tried;
    p3_need_start = 1;
  }
  if (eol_seconds_between(p2_start, now) > kTimingSpan && p3_need_start == 0) {
    // A count of exactly 384 still retries. Once both retries are used the check ends with
    // whatever count it has, and that count goes into the results.
    if (sample_no_cnt <= kTimingMinCalls && p3_cnt_tried < kCountRetries) {
      ALOGE("!!!!!! PHASE 3 CNT Gap too large : %d, retry : %d", sample_no_cnt, p3_cnt_tried);
      ++p3_cnt_tried;
      p3_need_start = 1;
    } else {
      ALOGI("P3 Done###");
      p3_done = 1;
    }
  }
  // Read again last, so the next gap covers the time between calls and not the work done here.
  s_start = process_clock();
}

void noise_phase(int ir, int red) {
  if (phase != kPhaseNoise) return;
  if (p_cnt == 0) {
    raw_text("P2 Raw\n");
    ALOGI("P2PHASE started : %f", static_cast<float>(p2_start));
  }
  // The first 128 calls are counted but their samples are dropped.
  if (p_cnt < kEolNoiseSettle) {
    ++p_cnt;
  } else if (p_cnt < kNoiseAccumEnd) {
    // p_cnt 128 fills slot 0 and p_cnt 383 fills slot 255, the last one.
    ir_red& s = p2buf[p_cnt - kEolNoiseSettle];
    s = {static_cast<float>(ir), static_cast<float>(red)};
    p2_sum.ir += s.ir;
    p2_sum.red += s.red;
    raw_sample(ir, red);
    ++p_cnt;
  } else if (p_cnt == kNoiseAccumEnd) {
    ALOGI("P2PHASE ACCUM Finished : %d", kNoiseAccumEnd);
    p_cnt = kNoiseAccumEnd + 1;
  } else if (p_cnt < kNoiseCountLimit) {
    ++p_cnt;
    // timing_check runs after this, so results come at the earliest one call after it sets
    // p3_done, when sample_no_cnt is final.
    if (p3_done) compute_results();
  }
  // Runs on every call of the phase, settling included, so the timing window overlaps the
  // sampling.
  timing_check();
}

}  // namespace

int mode_check() {
  int value = 0;
  return hrm_sysfs_read_int(HRM_EOL_TEST_PATH, &value) == HRM_SYSFS_VALUE ? value : 0;
}

void eol_test_enter() {
  ALOGI("EOL Variable Init");
  // Saved before the test currents replace them; try_leave restores these copies.
  ir_led_eol = ir_led;
  r_led_eol = r_led;
  ir_led = EOL_IR_CURRENT;
  r_led = EOL_R_CURRENT;
  // A test interrupted earlier must not leave its raw file open.
  close_raw_file();
  strtrawFile[0] = '\0';
  init_delay = kEnterDelay;
  t_init = phase = p_cnt = 0;
  p1_done = p2_done = p3_done = 0;
  p1_start_cond = p1_start_cond_retry = 0;
  memset(p1buf, 0, sizeof(p1buf));
  memset(p2buf, 0, sizeof(p2buf));
  p1_sum = p1_std_sum = p2_sum = p2_std_sum = {0, 0};
  p1_avg = p1_std = p2_avg = p2_std = {0, 0};
  sample_no_cnt = 0;
  p3_need_start = 1;
  p3_skew_tried = p3_cnt_tried = 0;
  eol_test_start = eol_test_end = 0;
  memset(result_str, 0, sizeof(result_str));
  // Comes after ir_led and r_led are set, since the function takes the currents from there.
  write_led_currents();
}

void eol_test_step(int ir, int red) {
  ++clk;
  // The first 10 calls after entry are discarded before the test starts and its clock is read.
  if (init_delay > 0) {
    ALOGI("EOL Initial Delay Wait : %d", init_delay);
    --init_delay;
    return;
  }
  if (!t_init) start_test();
  // The phase is read every tenth call and only while p_cnt is 0, so a change by the fixture
  // cannot cut into a collection under way.
  if (clk % kPhaseCheckPeriod == kPhaseCheckPeriod - 1 && p_cnt == 0) {
    if (p1_done && p2_done) {
      try_leave();
      return;
    }
    read_phase();
  }
  if (!p1_done && !signal_phase(ir, red)) return;
  // Both phases done: leaving waits for the next 10-call check.
  if (p1_done && p2_done) return;
  noise_phase(ir, red);
}

const char* eol_test_result() { return result_str; }

float eol_seconds_between(int earlier, int later) {
  // The int clock wraps after 35 minutes of processor time; the difference
  // is taken modulo 2^32 so a wrap between the two readings does not matter.
  int elapsed = static_cast<int>(static_cast<unsigned>(later) - static_cast<unsigned>(earlier));
  return static_cast<float>(elapsed) / 1000000.0f;
}
