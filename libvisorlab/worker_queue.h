// The sensor worker's command queue together with the mutex that guards it.
#ifndef VISORLAB_WORKER_QUEUE_H
#define VISORLAB_WORKER_QUEUE_H

#include <pthread.h>
#include <stdint.h>

#include "command_queue.h"

struct WorkerQueue {
  pthread_mutex_t* mutex;
  CommandQueue* words;
};

// false when the queue is empty.
bool TakeQueuedWord(const WorkerQueue& queue, int* word);
// Appends all count words together, so no other thread's words come between
// them; when the queue cannot grow none is appended (logged), false.
bool QueueWords(const WorkerQueue& queue, const int32_t* words, int count);
void EmptyQueuedWords(const WorkerQueue& queue);

#endif
