// A wall clock that is stepped forward once, for tests: preloaded into an
// application after the agent, it answers gettimeofday, time and
// clock_gettime(CLOCK_REALTIME) as if the clock had been set forward, as a
// phone's network time does. VTX_CLOCK_STEP="AFTER_MS:SECONDS": the step
// comes AFTER_MS after the process first asks for the time, at the first
// request from a thread other than the main one (there the agent's timer
// thread, when a guard timer fires: the moment a countdown that read the
// wall clock would go wrong), or AFTER_MS + 1500 at the latest.
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long long kLatestStepNs = 1500LL * 1000 * 1000;

long long stepAfterNs = -1;  // -1: not read yet; no step without a setting
long long stepNs = 0;
long long firstNs = 0;
int stepped = 0;

long long nanos(clockid_t clock) {
  struct timespec ts;
  syscall(SYS_clock_gettime, clock, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void readSetting(long long now) {
  long long afterMs = 0, seconds = 0;
  const char* setting = getenv("VTX_CLOCK_STEP");
  if (setting == nullptr || sscanf(setting, "%lld:%lld", &afterMs, &seconds) != 2) seconds = 0;
  __atomic_store_n(&firstNs, now, __ATOMIC_RELAXED);
  __atomic_store_n(&stepNs, seconds * 1000000000LL, __ATOMIC_RELAXED);
  __atomic_store_n(&stepAfterNs, afterMs * 1000000LL, __ATOMIC_RELEASE);
}

// What the wall clock is set forward by now.
long long offsetNs() {
  long long now = nanos(CLOCK_MONOTONIC);
  if (__atomic_load_n(&stepAfterNs, __ATOMIC_ACQUIRE) < 0) readSetting(now);
  if (__atomic_load_n(&stepped, __ATOMIC_ACQUIRE) == 0) {
    long long since = now - __atomic_load_n(&firstNs, __ATOMIC_RELAXED);
    long long after = __atomic_load_n(&stepAfterNs, __ATOMIC_RELAXED);
    bool otherThread = syscall(SYS_gettid) != getpid();
    if (since >= after && (otherThread || since >= after + kLatestStepNs)) {
      __atomic_store_n(&stepped, 1, __ATOMIC_RELEASE);
    }
  }
  return __atomic_load_n(&stepped, __ATOMIC_ACQUIRE) != 0 ? __atomic_load_n(&stepNs, __ATOMIC_RELAXED)
                                                          : 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, struct timespec* ts) {
  long long offset = offsetNs();
  if (syscall(SYS_clock_gettime, clock, ts) != 0) return -1;
  if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
    long long t = static_cast<long long>(ts->tv_sec) * 1000000000LL + ts->tv_nsec + offset;
    ts->tv_sec = static_cast<time_t>(t / 1000000000LL);
    ts->tv_nsec = static_cast<long>(t % 1000000000LL);
  }
  return 0;
}

__attribute__((visibility("default"))) int gettimeofday(struct timeval* tv, void*) {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return -1;
  tv->tv_sec = ts.tv_sec;
  tv->tv_usec = static_cast<suseconds_t>(ts.tv_nsec / 1000);
  return 0;
}

__attribute__((visibility("default"))) time_t time(time_t* out) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (out != nullptr) *out = ts.tv_sec;
  return ts.tv_sec;
}

}  // extern "C"
