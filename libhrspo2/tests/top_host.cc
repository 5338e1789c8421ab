/*
 * Plays the sensor service for the tests: it writes the driver's files, passes samples to
 * hrspo2_alg one at a time and makes pulse waves to feed it. MakeDriver has to come before
 * reset_state where a test depends on the part. The pulse generators keep their phase between
 * calls, so one object must serve a whole run.
 */
#include "top_host.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "files.h"

namespace top_test {

std::string Register(int value) {
  std::string text = std::to_string(value);
  // Pads with NULs to ten bytes: 85 becomes two digits and eight NULs.
  text.resize(10, '\0');
  return text;
}

void MakeDriver(bool newer_part) {
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(vtx_test::WriteFile(kCombined, newer_part ? "0" : "85"));
  ASSERT_TRUE(vtx_test::WriteFile(kIrReg, "255"));
  ASSERT_TRUE(vtx_test::WriteFile(kRedReg, "255"));
  ASSERT_TRUE(vtx_test::WriteFile(kLibVer, ""));
  ASSERT_TRUE(vtx_test::WriteFile(kEolTest, "0"));
}

Output Call(int ir, int red, float ax, float ay, float az, int ble_hr) {
  Output o;
  hrspo2_alg(ir, red, ble_hr, &o.hr, &o.spo2, &o.sq, &o.interval, &o.ready, ax, ay, az);
  return o;
}

void ResetAndSettle(int log_enable, int ir, int red) {
  reset_state(log_enable);
  for (int i = 0; i < 10; ++i) Call(ir, red);
}

double Pulse::Next(double bpm, double dc, double perfusion) {
  // 72 bpm at 100 samples/s advances the phase by 0.0754 rad.
  phase += 2 * M_PI * bpm / 60.0 / 100.0;
  return dc * (1 + perfusion * (sin(phase) + 0.3 * sin(2 * phase + 0.5)));
}

void PulsePair::Next(double bpm, double dc_ir, double dc_red, double perfusion_ir, double r,
                     int* ir, int* red) {
  phase += 2 * M_PI * bpm / 60.0 / 100.0;
  double wave = sin(phase) + 0.3 * sin(2 * phase + 0.5);
  *ir = static_cast<int>(lround(dc_ir * (1 + perfusion_ir * wave)));
  *red = static_cast<int>(lround(dc_red * (1 + r * perfusion_ir * wave)));
}

std::string NewestLogPath() {
  std::vector<std::string> names;
  if (DIR* d = opendir("/data/HRM")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  if (names.empty()) return "";
  // Sorts by text, so the last name is the newest only while names sort in time order.
  std::sort(names.begin(), names.end());
  return "/data/HRM/" + names.back();
}

}  // namespace top_test
