// The list of guard timers, newest first.
#include <stdlib.h>

#include "agent_log.h"
#include "guard_timers.h"

extern "C" {

TimerInfoList* ecosockTimerInfoList = nullptr;

void __ecosock_timerList_add_timerInfo(TimerInfo* node) {
  if (node == nullptr) return;
  if (ecosockTimerInfoList == nullptr) {
    ecosockTimerInfoList = static_cast<TimerInfoList*>(calloc(1, sizeof(TimerInfoList)));
    if (ecosockTimerInfoList == nullptr) {
      ECOSOCK_LOGE("[%s] Error in allocating memory", "ecosock_timerList_create_timerInfo");
      free(node);
      return;
    }
  }
  node->next = ecosockTimerInfoList->first;
  ecosockTimerInfoList->first = node;
  ecosockTimerInfoList->count += 1;
}

void ecosock_timerList_create_timerInfo(int connId, int timerId) {
  TimerInfo* node = static_cast<TimerInfo*>(calloc(1, sizeof(TimerInfo)));
  if (node == nullptr) {
    AGENT_LOGE("Error in allocating memory");
    return;
  }
  node->connId = connId;
  node->timerId = timerId;
  __ecosock_timerList_add_timerInfo(node);
}

void ecosock_timerList_remove_timerInfo_byConnId(int connId) {
  if (ecosockTimerInfoList == nullptr) return;
  for (TimerInfo** link = &ecosockTimerInfoList->first; *link != nullptr; link = &(*link)->next) {
    if ((*link)->connId != connId) continue;
    TimerInfo* node = *link;
    *link = node->next;
    free(node);
    ecosockTimerInfoList->count -= 1;
    return;
  }
}

int ecosock_timerList_fetch_timerInfo_byConnId(int connId) {
  if (ecosockTimerInfoList == nullptr) return -1;
  for (TimerInfo* node = ecosockTimerInfoList->first; node != nullptr; node = node->next) {
    if (node->connId == connId) return node->timerId;
  }
  return -1;
}

void* ecosock_gettimerList(void) {
  if (ecosockTimerInfoList == nullptr) return nullptr;
  for (TimerInfo* node = ecosockTimerInfoList->first; node != nullptr; node = node->next) {
  }
  return nullptr;
}

}  // extern "C"
