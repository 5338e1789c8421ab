#ifndef WAKESCOPE_TICK_H
#define WAKESCOPE_TICK_H

// The one-second sampling loop: periodic probes, the inactivity count, and
// in screen-off mode the wakelock samples and the search for suspend gaps.

struct TickState {
  double previous_uptime;  // 0.0: no previous reading
  int wakelock_failures;
  int cycle;
  int led_fd;     // the green LED, or -1
  int uptime_fd;  // kept open and rewound
};

enum TickResult {
  kTickAbandoned,  // the next tick begins at once, without a pause
  kTickScreenOn,
  kTickScreenOff,
};

// Opens the LED and the uptime source; false when the thread cannot tick.
bool tickSetup(TickState* tick);
// One tick's work, without its pause.
TickResult tickOnce(TickState* tick);
// The pause ending a tick, with the LED pulse in screen-off mode.
void tickPause(const TickState* tick, TickResult result);

void* tickThread(void* unused);

#endif
