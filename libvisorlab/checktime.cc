// The controller's answer time shows as the gap between two of these lines.
#include "checktime.h"

#include <sys/time.h>
#include <time.h>

#include "visorlab_log.h"

void checktime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  ALOGD("VISORLAB time  sec: %02d, ms : %06ld", local.tm_sec, static_cast<long>(now.tv_usec));
}
