// Guard timers: one POSIX timer per session with a guard timeout, and their
// list. Used by the timer handler thread only, so they need no lock.
#ifndef ECOSOCK_AGENT_GUARD_TIMERS_H
#define ECOSOCK_AGENT_GUARD_TIMERS_H

#include "vtx/export.h"

// The expiry signal; its value is the connection id.
constexpr int SIG_GUARD_TIMER = 49;

extern "C" {

struct TimerInfo {
  int reserved;  // always 0
  int connId;
  int timerId;
  TimerInfo* next;
};

struct TimerInfoList {
  int count;
  TimerInfo* first;
};

VTX_EXPORT extern TimerInfoList* ecosockTimerInfoList;

// 0; -1 when fd is below 1 or has no positive guard timeout.
VTX_EXPORT int __startTimer(int fd);
// 0; -1 when fd is below 1 or has no listed timer.
VTX_EXPORT int __stopTimer(int fd);
// *timerId 0 or more: re-armed; otherwise a new timer is started and listed.
VTX_EXPORT void ecosock_timer_create_timerInfo(int connId, int seconds, int* timerId);
// The new timer's id, or -1.
VTX_EXPORT int __ecosock_timer_start(int connId, int seconds);
VTX_EXPORT void __ecosock_timer_set(int seconds, int timerId);
VTX_EXPORT void ecosock_timer_stop(int timerId, int connId);
VTX_EXPORT void ecosock_timerList_create_timerInfo(int connId, int timerId);
VTX_EXPORT void __ecosock_timerList_add_timerInfo(TimerInfo* node);
VTX_EXPORT void ecosock_timerList_remove_timerInfo_byConnId(int connId);
// The timer id of connId's first node, or -1.
VTX_EXPORT int ecosock_timerList_fetch_timerInfo_byConnId(int connId);
VTX_EXPORT void* ecosock_gettimerList(void);

}  // extern "C"

// The guard timer of connId fired (timer handler thread): true when the
// session has been idle for its whole guard timeout; otherwise the timer is
// armed again for the rest of the countdown since its last transfer. An
// expiry with no guarded session on the descriptor is nobody's: false.
bool guardTimerFired(int connId);

#endif
