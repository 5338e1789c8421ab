#include "tick.h"

#include <fcntl.h>
#include <unistd.h>

#include "activity.h"
#include "event_log.h"
#include "options.h"
#include "probes.h"
#include "uptime.h"
#include "wakescope_log.h"

namespace {

const char kLedPath[] = "/sys/class/vtx/led/led_g";
constexpr int kPeriodicTicks = 29;
constexpr int kWakelockFailuresBeforeStats = 2;
constexpr double kSuspendGap = 2.0;
constexpr double kSleepEnterDelay = 0.5;

void periodicProbes(TickState* tick) {
  if (tick->cycle > kPeriodicTicks) {
    readCpuStat();
    tick->cycle = 0;
    readBattery();
  } else {
    tick->cycle += 1;
  }
}

// The pauses do not advance while suspended, the uptime does.
void checkSuspendGap(const TickState* tick, double now) {
  if (now - tick->previous_uptime > kSuspendGap) {
    writeSleepRecords(tick->previous_uptime + kSleepEnterDelay);
    readBattery();
  }
}

bool readTickUptime(const TickState* tick, double* now) {
  if (readUptime(tick->uptime_fd, now) > 0) return true;
  ALOGI("uptime read fail ");
  return false;
}

TickResult screenOnTick(TickState* tick) {
  if (tick->previous_uptime != 0.0) {
    double now = 0.0;
    if (!readTickUptime(tick, &now)) return kTickAbandoned;
    if (now - tick->previous_uptime > kSuspendGap) {
      writeSleepRecords(tick->previous_uptime + kSleepEnterDelay);
    }
    readBattery();
  }
  if (debug_enabled) ALOGI("tick! blank_user_time=%d", activitySnapshot().blank_user_time);
  tick->previous_uptime = 0.0;
  return kTickScreenOn;
}

void sampleWakelocks(TickState* tick) {
  if (readWakelocks() >= 0) {
    tick->wakelock_failures = 0;
    return;
  }
  tick->wakelock_failures += 1;
  if (tick->wakelock_failures > kWakelockFailuresBeforeStats) {
    readSuspendStats();
    tick->wakelock_failures = 0;
  }
}

TickResult screenOffTick(TickState* tick) {
  double now = 0.0;
  if (!readTickUptime(tick, &now)) return kTickAbandoned;
  if (tick->previous_uptime == 0.0) {
    readBattery();
    tick->previous_uptime = now;
  }
  checkSuspendGap(tick, now);
  sampleWakelocks(tick);
  tick->previous_uptime = now;
  return kTickScreenOff;
}

}  // namespace

bool tickSetup(TickState* tick) {
  tick->led_fd = -1;
  if (led_enabled) {
    tick->led_fd = open(kLedPath, O_RDWR | O_CLOEXEC);
    if (tick->led_fd <= 0) tick->led_fd = -1;
  }
  tick->uptime_fd = open(kUptimePath, O_RDONLY | O_CLOEXEC);
  if (tick->uptime_fd < 0) {
    if (tick->led_fd > 0) close(tick->led_fd);
    tick->led_fd = -1;
    ALOGI("open uptime node fail %s", kUptimePath);
    return false;
  }
  tick->previous_uptime = 0.0;
  tick->wakelock_failures = 0;
  tick->cycle = -1;
  return true;
}

TickResult tickOnce(TickState* tick) {
  periodicProbes(tick);
  if (tickActivity()) readBattery();
  if (activitySnapshot().screen_on != 0) return screenOnTick(tick);
  return screenOffTick(tick);
}

void tickPause(const TickState* tick, TickResult result) {
  if (result == kTickAbandoned) return;
  if (result == kTickScreenOn || tick->led_fd < 0) {
    usleep(1000000);
    return;
  }
  ssize_t ignored = write(tick->led_fd, "64", 2);
  usleep(20000);
  ignored = write(tick->led_fd, "0", 1);
  (void)ignored;
  usleep(980000);
}

void* tickThread(void*) {
  TickState tick;
  if (!tickSetup(&tick)) return nullptr;
  for (;;) tickPause(&tick, tickOnce(&tick));
  return nullptr;
}
