// The two queues through which socket calls hand work to the agent's threads.
#ifndef ECOSOCK_AGENT_NOTIFY_QUEUE_H
#define ECOSOCK_AGENT_NOTIFY_QUEUE_H

#include <pthread.h>
#include <semaphore.h>

#include "vtx/export.h"

// Notification codes.
constexpr int EVT_QUERY_TIMEOUT = 42;
constexpr int EVT_UPDATE_TIMEOUT = 43;
constexpr int EVT_DEREGISTER = 44;
constexpr int EVT_START_TIMER = 46;
constexpr int EVT_STOP_TIMER = 47;
constexpr int EVT_TIMER_EXPIRED = 48;

extern "C" {

struct NotifyItem {
  int code;
  int sockfd;
  NotifyItem* next;
};

struct NotifyQueue {
  int count;
  sem_t semaphore;  // one unit per queued item; initialised by the consumer
  NotifyItem* head;
  NotifyItem* tail;
};

VTX_EXPORT extern NotifyQueue schQdata;    // consumed by the internal scheduler
VTX_EXPORT extern NotifyQueue timerQdata;  // consumed by the timer handler

VTX_EXPORT void initializeSchedulerQ(void);
VTX_EXPORT void initializeTimerQ(void);
// Caller holds the queue's mutex.
VTX_EXPORT void sendData(NotifyQueue* queue, int fd, int code);
VTX_EXPORT void recvData(NotifyQueue* queue, int* fd, int* code);
VTX_EXPORT int notifyInternalScheduler(int fd, int code);
VTX_EXPORT int notifyTimerHandler(int fd, int code);
VTX_EXPORT void notify(NotifyQueue* queue);
VTX_EXPORT int getQueueSize(NotifyQueue* queue);

// The queues' own locks. Never held while schedLock is taken.
VTX_EXPORT extern pthread_mutex_t __schedNotifySection;
VTX_EXPORT extern pthread_mutex_t __timerNotifySection;

}  // extern "C"

#endif
