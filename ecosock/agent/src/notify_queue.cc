// First-in first-out hand-off of (descriptor, code) pairs to a consumer thread.
#include "notify_queue.h"

#include <stdlib.h>

#include "agent_log.h"
#include "queue_overflow.h"
#include "timer_handler.h"

// The count is also read without the queue's mutex (getQueueSize).
static void addToCount(NotifyQueue* queue, int delta) {
  __atomic_fetch_add(&queue->count, delta, __ATOMIC_RELAXED);
}

static void emptyQueue(NotifyQueue* queue) {
  while (queue->head != nullptr) {
    NotifyItem* item = queue->head;
    queue->head = item->next;
    free(item);
  }
  queue->tail = nullptr;
  __atomic_store_n(&queue->count, 0, __ATOMIC_RELAXED);
}

// Appends (fd, code) within the queue's bound; caller holds its mutex. True
// when the queue grew by one. In a full queue the item dropped to make room
// gives its place (and its memory) to the new one, or the new one is the
// item dropped; the lost item's code and descriptor are left in *dropped
// (code 0 when nothing was lost).
static bool append(NotifyQueue* queue, int fd, int code, NotifyItem* dropped) {
  dropped->code = 0;
  NotifyItem* item = nullptr;
  if (__atomic_load_n(&queue->count, __ATOMIC_RELAXED) >= kNotifyQueueBound) {
    item = makeRoom(queue, code);
    if (item == nullptr) {
      dropped->code = code;
      dropped->sockfd = fd;
      return false;
    }
    *dropped = *item;
  } else {
    item = static_cast<NotifyItem*>(malloc(sizeof(NotifyItem)));
    if (item == nullptr) {
      ECOSOCK_LOGE("Error sendData: malloc Failed");
      return false;
    }
  }
  item->code = code;
  item->sockfd = fd;
  item->next = nullptr;
  if (queue->tail == nullptr) {
    queue->head = item;
  } else {
    queue->tail->next = item;
  }
  queue->tail = item;
  addToCount(queue, 1);
  return dropped->code == 0;
}

static int post(pthread_mutex_t* lock, NotifyQueue* queue, int fd, int code) {
  NotifyItem dropped;
  pthread_mutex_lock(lock);
  if (append(queue, fd, code, &dropped)) sem_post(&queue->semaphore);
  pthread_mutex_unlock(lock);
  // A dropped removal, queued or incoming, loses only its report: its
  // session's timer still stops.
  if (dropped.code == EVT_DEREGISTER) notifyTimerHandler(dropped.sockfd, EVT_STOP_TIMER);
  return 0;
}

extern "C" {

pthread_mutex_t __schedNotifySection = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t __timerNotifySection = PTHREAD_MUTEX_INITIALIZER;
NotifyQueue schQdata;
NotifyQueue timerQdata;

void initializeSchedulerQ(void) {
  pthread_mutex_init(&__schedNotifySection, nullptr);
  emptyQueue(&schQdata);
}

void initializeTimerQ(void) {
  pthread_mutex_init(&__timerNotifySection, nullptr);
  emptyQueue(&timerQdata);
}

void sendData(NotifyQueue* queue, int fd, int code) {
  NotifyItem dropped;
  append(queue, fd, code, &dropped);
}

void recvData(NotifyQueue* queue, int* fd, int* code) {
  NotifyItem* item = queue->head;
  if (item == nullptr) {
    ECOSOCK_LOGE(" Error recvData: Trying to display elements from empty queue : Set count=0");
    __atomic_store_n(&queue->count, 0, __ATOMIC_RELAXED);
    return;
  }
  queue->head = item->next;
  if (queue->head == nullptr) queue->tail = nullptr;
  *fd = item->sockfd;
  *code = item->code;
  free(item);
  addToCount(queue, -1);
  noteQueueShrunk(queue);
}

int notifyInternalScheduler(int fd, int code) {
  return post(&__schedNotifySection, &schQdata, fd, code);
}

int notifyTimerHandler(int fd, int code) {
  post(&__timerNotifySection, &timerQdata, fd, code);
  wakeTimerHandler();
  return 0;
}

void notify(NotifyQueue* queue) { sem_post(&queue->semaphore); }

int getQueueSize(NotifyQueue* queue) { return __atomic_load_n(&queue->count, __ATOMIC_RELAXED); }

}  // extern "C"
