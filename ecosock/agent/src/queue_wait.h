// The wait of the two queue consumers, with its retry rule.
#ifndef ECOSOCK_AGENT_QUEUE_WAIT_H
#define ECOSOCK_AGENT_QUEUE_WAIT_H

#include <pthread.h>

// Retries a failed wait three times; false after the fourth failure in a
// row (the consumer ends then). wait returns 0, or what the failed call
// returned with errno set; a wait interrupted (EINTR) is simply waited
// again and is not counted.
bool waitWithRetry(int (*wait)(void* context), void* context);

// Takes the oldest item of queue under its lock, released before the caller
// acts on it (a queue lock is never held while schedLock is taken).
struct NotifyQueue;
void takeItem(pthread_mutex_t* lock, NotifyQueue* queue, int* fd, int* code);

#endif
