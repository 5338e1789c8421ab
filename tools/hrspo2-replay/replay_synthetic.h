#ifndef HRSPO2_REPLAY_SYNTHETIC_H
#define HRSPO2_REPLAY_SYNTHETIC_H

// A long synthetic measurement for soak runs: a pulse whose rate drifts
// between 40 and 100 BPM, a burst of arm motion every 15 minutes, the
// finger taken off for 10 s every 10 minutes, and a stretch of counts far
// outside the ADC range every hour. Samples are made as they are played,
// so a day needs no memory.

#include <stddef.h>

#include "replay_driver.h"

// The generated samples, one at a time in order.
class synthetic_generator {
 public:
  explicit synthetic_generator(int maxcount) : maxcount_(maxcount) {}
  replay_sample next(size_t i);

 private:
  int maxcount_;
  double phase_ = 0;
};

struct soak_result {
  replay_result replay;  // reports are counted, not kept
  size_t hr_reports = 0;
  long max_rss_kb_first_hour = 0;
  long max_rss_kb_end = 0;
};

soak_result run_synthetic(double seconds, int maxcount);

#endif
