#ifndef WAKESCOPE_ACTIVITY_H
#define WAKESCOPE_ACTIVITY_H

#include <pthread.h>
#include <stdint.h>

// Whether the screen is on and whether the user is active. Always taken
// before the event log's lock, never while holding it.
struct ActivityState {
  int screen_on;
  int user_active;
  int blank_user_time;
  uint32_t screen_timeout_us;
};

extern ActivityState activity_state;
extern pthread_mutex_t state_lock;

constexpr uint32_t kMaxScreenTimeoutUs = 30000000;
constexpr uint32_t kScreenOffIdleLimitUs = 2000000;

void onScreenOff(const char* text);
void onScreenOn(const char* text);
void setScreenTimeout(const char* text);
void onInputEvent(unsigned type, unsigned code);
// Counts one tick; true when it wrote the user-idle record.
bool tickActivity();

// A consistent copy, for readers outside the operations above.
ActivityState activitySnapshot();

#endif
