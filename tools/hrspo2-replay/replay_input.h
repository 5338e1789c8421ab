#ifndef HRSPO2_REPLAY_INPUT_H
#define HRSPO2_REPLAY_INPUT_H

// Inputs of the replay: a CSV log written by the library itself, or a wrist
// recording (125 Hz, AC-coupled PPG, acceleration in g) turned into what the
// sensor driver would deliver at 100 Hz.

#include <string>
#include <vector>

// One call of hrspo2_alg.
struct replay_sample {
  int ir;
  int red;
  int ble_hr;
  float ax, ay, az;  // m/s^2
};

// One row of a wrist recording, in its own units.
struct recording_row {
  double ppg1, ppg2;
  double acc_x_g, acc_y_g, acc_z_g;
};

// One reference window of a recording: the ECG heart rate over [start, end).
struct reference_window {
  double start_s;
  double end_s;
  double bpm;
};

// How the AC-coupled PPG becomes raw counts.
struct count_mapping {
  int maxcount;         // full scale of the emulated part
  double dc_fraction;   // DC level as a fraction of full scale
  double ac_fraction;   // pulse amplitude (std * sqrt 2) as a fraction of DC
  double red_ac_scale;  // red pulse amplitude relative to IR (1: same signal)
  int red_channel;      // 1 or 2: which PPG column feeds red (IR takes ppg1)
};

constexpr double kStandardGravity = 9.80665;

bool read_recording_csv(const std::string& path, std::vector<recording_row>* rows,
                        std::string* why);
bool read_reference_csv(const std::string& path, std::vector<reference_window>* windows,
                        std::string* why);
// Columns IR, RED, ACCEL_X..Z and BLE_HR of the library's own CSV log.
bool read_hrm_log_csv(const std::string& path, std::vector<replay_sample>* samples,
                      std::string* why);

// Linear interpolation from 125 Hz onto the 100 Hz grid (every 1.25 input samples).
std::vector<recording_row> resample_125_to_100(const std::vector<recording_row>& in);

// Raw counts around mapping.dc_fraction of full scale, clamped to the ADC
// range: dc - gain * ppg, since the counts fall as blood volume (the
// recordings' PPG) rises.
std::vector<replay_sample> recording_to_samples(const std::vector<recording_row>& rows,
                                                const count_mapping& mapping);

#endif
