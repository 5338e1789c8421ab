// The TCP state monitor's wake-up: a descriptor in its poll set that other
// threads signal when the monitor must leave its poll at once.
#ifndef ECOSOCK_AGENT_STATE_MONITOR_WAKE_H
#define ECOSOCK_AGENT_STATE_MONITOR_WAKE_H

// Made by the monitor as it starts; false when it cannot be made.
bool openMonitorWake();
// The descriptor to poll for POLLIN; -1 while the monitor has none.
int monitorWakeFd();
// Wakes the monitor when it has a wake-up; false when it has none (it is not
// running, or its descriptor was closed by someone else). errno is kept.
bool wakeStateMonitor();
// Takes the wake-ups signalled so far; gives the wake-up up when its
// descriptor is no longer the one made for it.
void drainMonitorWake();

#endif
