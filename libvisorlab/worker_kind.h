// The objects of each kind of worker that are alive, so that a start never puts a second worker on a node.
#ifndef VISORLAB_WORKER_KIND_H
#define VISORLAB_WORKER_KIND_H

#include <pthread.h>
#include <time.h>

#include <atomic>

// Counts the objects of one kind (the published one and any a destroy left
// with its worker still ending); guarded by its own mutex.
struct WorkerKind {
  pthread_mutex_t mutex;
  pthread_cond_t changed;  // on CLOCK_MONOTONIC
  int alive;
  int published;  // 0 or 1: the object the global slot names
};

WorkerKind* SensorKind();
WorkerKind* MouseKind();

// A time ms from now on CLOCK_MONOTONIC, which a stepped wall clock leaves
// alone; conditions waited on until such a time are made on that clock.
timespec DeadlineAfterMs(int ms);
void InitMonotonicCondition(pthread_cond_t* cond);

void ObjectBorn(WorkerKind* kind);
// The object's last act, at the end of its destructor.
void ObjectGone(WorkerKind* kind);
void SetPublished(WorkerKind* kind, bool published);
// Waits until no object of the kind is alive but the published one; false
// when the deadline passed first.
bool WaitForOldObjects(WorkerKind* kind, const timespec& deadline);
// For a worker about to open its node: waits while an older object of its
// kind is still alive and running stays set; false when it was stopped
// before the older one was gone (a run stopped at once still opens the node
// when it need not wait, as any run does).
bool WaitForTurn(WorkerKind* kind, const std::atomic<bool>* running);

#endif
