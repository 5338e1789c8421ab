// Recorded outputs of the whole library, through the host's entry points, on
// a fixed synthetic measurement with spells of wrist motion (so the motion
// comb is switched in and primed several times). The values were taken on
// the x86_64 host; every target must reproduce them report by report.

#include <gtest/gtest.h>
#include <stdint.h>

#include <ios>

#include "hrspo2_api.h"
#include "motion.h"
#include "recorded_digest.h"
#include "top_host.h"

namespace {

using recorded_test::Digest;
using recorded_test::Phasor;

struct Replay {
  Digest reports;
  int report_count = 0;
  int hr_reports = 0;
  int primings = 0;
  float last_hr = 0;
};

// Wrist swing in the seconds [30, 50), [70, 90) and [110, 130).
bool Swinging(int n) {
  const int second = n / 100;
  return second >= 30 && second < 130 && (second - 30) % 40 < 20;
}

Replay RunEntryReplay(bool newer_part, int samples) {
  top_test::MakeDriver(newer_part);
  reset_state(0);
  Replay r;
  // 1.2 Hz pulse (72 per minute) and a 2 Hz wrist swing at 100 samples/s.
  Phasor pulse{0.997158235f, 0.0753268f};
  Phasor swing{0.992114701f, 0.125333234f};
  const float dc = 0.7f * float(newer_part ? top_test::kNewerFull : top_test::kOlderFull);
  int was_primed = 0;
  for (int n = 0; n < samples; ++n) {
    pulse.Step();
    swing.Step();
    const float gate = Swinging(n) ? 1.0f : 0.0f;
    const float beat = pulse.re + 0.3f * (pulse.re * pulse.re - pulse.im * pulse.im);
    const int ir = static_cast<int>(dc - 0.01f * dc * beat + gate * 50.0f * swing.re);
    const int red = static_cast<int>(0.8f * dc - 0.006f * dc * beat + gate * 40.0f * swing.re);
    const top_test::Output o = top_test::Call(ir, red, gate * 0.5f * swing.im, 1.0f,
                                              9.7f + gate * 8.0f * swing.re);
    const int primed = motion_comp_get_instance()->primed;
    if (primed && !was_primed) ++r.primings;
    was_primed = primed;
    if (!o.ready) continue;
    r.reports.Add(n);
    r.reports.Add(o.ready);
    r.reports.Add(o.hr);
    r.reports.Add(o.spo2);
    r.reports.Add(o.sq);
    r.reports.Add(o.interval);
    ++r.report_count;
    if (o.hr > 0) {
      ++r.hr_reports;
      r.last_hr = o.hr;
    }
  }
  close_state();
  return r;
}

struct EntryCase {
  bool newer_part;
  uint32_t digest;
  int reports;
  int hr_reports;
  float last_hr;
};

TEST(RecordedEntry, ReportsAreBitIdenticalThroughTheEntryPoints) {
  const EntryCase cases[] = {
      {false, 0xea98d9b3, 172, 170, 0x1.1ffc5p+6f},
      {true, 0x82cccff4, 172, 170, 0x1.1ffc6cp+6f},
  };
  for (const EntryCase& c : cases) {
    testing::internal::CaptureStderr();  // the start-up estimate reports there
    const Replay r = RunEntryReplay(c.newer_part, 15000);
    testing::internal::GetCapturedStderr();
    const char* part = c.newer_part ? "newer" : "older";
    // Each spell of motion switches the comb in from its reset state.
    EXPECT_EQ(r.primings, 3) << part;
    EXPECT_EQ(r.reports.h, c.digest) << part << " 0x" << std::hex << r.reports.h;
    EXPECT_EQ(r.report_count, c.reports) << part;
    EXPECT_EQ(r.hr_reports, c.hr_reports) << part;
    EXPECT_EQ(r.last_hr, c.last_hr) << part << " " << std::hexfloat << r.last_hr;
  }
}

}  // namespace
