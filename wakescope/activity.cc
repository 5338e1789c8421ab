#include "activity.h"

#include <stdio.h>
#include <stdlib.h>

#include "control_message.h"
#include "event_log.h"
#include "wakescope_log.h"

ActivityState activity_state = {0, 0, 0, kMaxScreenTimeoutUs};
pthread_mutex_t state_lock = PTHREAD_MUTEX_INITIALIZER;

namespace {

class StateLock {
 public:
  StateLock() { pthread_mutex_lock(&state_lock); }
  ~StateLock() { pthread_mutex_unlock(&state_lock); }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
};

// Negative and too long timeouts are capped; computed wide so that a huge
// timeout cannot wrap around to a short one.
uint32_t timeoutFromText(const char* text) {
  const long long ms = strtoll(text, nullptr, 10);
  if (ms < 0 || ms > kMaxScreenTimeoutUs / 1000) return kMaxScreenTimeoutUs;
  return static_cast<uint32_t>(ms) * 1000u;
}

}  // namespace

void onScreenOff(const char* text) {
  StateLock lock;
  writeRecord(WAKESCOPE_EVENT_SCREEN_OFF, text);
  activity_state.screen_on = 0;
  activity_state.user_active = 0;
  activity_state.blank_user_time = 0;
}

void onScreenOn(const char* text) {
  StateLock lock;
  writeRecord(WAKESCOPE_EVENT_SCREEN_ON, text);
  activity_state.screen_on = 1;
}

void setScreenTimeout(const char* text) {
  {
    StateLock lock;
    activity_state.screen_timeout_us = timeoutFromText(text);
  }
  ALOGI("WAKESCOPE_EVENT_REPORT_SCREEN_TIMEOUT_VALUE %s", text);
  writeRecord(WAKESCOPE_EVENT_REPORT_SCREEN_TIMEOUT_VALUE, text);
}

void onInputEvent(unsigned type, unsigned code) {
  int was_active;
  {
    StateLock lock;
    activity_state.blank_user_time = 0;
    was_active = activity_state.user_active;
    activity_state.user_active = 1;
  }
  if (was_active) return;
  char text[32];
  snprintf(text, sizeof(text), "|%d|%d|", static_cast<int>(type & 0xffffu),
           static_cast<int>(code & 0xffffu));
  writeRecord(REC_USER_INPUT, text);
}

bool tickActivity() {
  StateLock lock;
  ActivityState& s = activity_state;
  s.blank_user_time += 1;
  if (s.user_active != 1) return false;
  const uint32_t limit = s.screen_on == 1 ? s.screen_timeout_us : kScreenOffIdleLimitUs;
  if (static_cast<int64_t>(s.blank_user_time) * 1000000 <= static_cast<int64_t>(limit)) {
    return false;
  }
  s.user_active = 0;
  char text[16];
  snprintf(text, sizeof(text), "%d", static_cast<int>(limit / 1000000u));
  writeRecord(REC_USER_IDLE, text);
  return true;
}

ActivityState activitySnapshot() {
  StateLock lock;
  return activity_state;
}
