// Wall-clock time in microseconds, the one time base of every event record.
#ifndef ECOSOCK_RADIO_EVENT_CLOCK_H
#define ECOSOCK_RADIO_EVENT_CLOCK_H

#include <stdint.h>
#include <time.h>

inline int64_t nowMicros() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

#endif  // ECOSOCK_RADIO_EVENT_CLOCK_H
