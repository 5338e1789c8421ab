// Each queue operation holds the mutex only for the append or removal.
#include "worker_queue.h"

#include <stddef.h>

#include "visorlab_log.h"

bool TakeQueuedWord(const WorkerQueue& queue, int* word) {
  pthread_mutex_lock(queue.mutex);
  int32_t taken = 0;
  bool found = CommandQueuePop(queue.words, &taken);
  pthread_mutex_unlock(queue.mutex);
  if (found) *word = taken;
  return found;
}

bool QueueWords(const WorkerQueue& queue, const int32_t* words, int count) {
  pthread_mutex_lock(queue.mutex);
  int result = CommandQueuePushAll(queue.words, words, static_cast<size_t>(count));
  pthread_mutex_unlock(queue.mutex);
  if (result != 0) ALOGI("SensorThread::SendCmd() - queue full, command %d dropped", words[0]);
  return result == 0;
}

void EmptyQueuedWords(const WorkerQueue& queue) {
  pthread_mutex_lock(queue.mutex);
  CommandQueueClear(queue.words);
  pthread_mutex_unlock(queue.mutex);
}
