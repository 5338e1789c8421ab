// First-in first-out hand-off of (descriptor, code) pairs to a consumer thread.
#include "notify_queue.h"

#include <stdlib.h>

#include "agent_log.h"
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

static int post(pthread_mutex_t* lock, NotifyQueue* queue, int fd, int code) {
  pthread_mutex_lock(lock);
  sendData(queue, fd, code);
  sem_post(&queue->semaphore);
  pthread_mutex_unlock(lock);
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
  NotifyItem* item = static_cast<NotifyItem*>(malloc(sizeof(NotifyItem)));
  if (item == nullptr) {
    ECOSOCK_LOGE("Error sendData: malloc Failed");
    return;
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
