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
  // Runs started so far: a run whose number is no longer the last was
  // followed by a start reported to Java, so its stop is not announced.
  unsigned lastRun;
  bool announcing;  // a run's last callback is in progress, on announcer
  pthread_t announcer;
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
// Numbers a new run (*run): false, with nothing changed, while another
// thread is in the last callback of an earlier run, as a start reported
// now would be followed by the rest of that stop.
bool ClaimRun(WorkerKind* kind, unsigned* run);
// Before the run's last callback: true (the callback follows, then
// EndStopAnnouncement) when no later run has been started since.
bool BeginStopAnnouncement(WorkerKind* kind, unsigned run);
void EndStopAnnouncement(WorkerKind* kind);
// Waits until no object of the kind is alive but the published one and no
// run is in its last callback; false when the deadline passed first.
bool WaitForOldObjects(WorkerKind* kind, const timespec& deadline);
// For a worker about to open its node: waits while an older object of its
// kind is still alive and running stays set; false when it was stopped
// before the older one was gone (a run stopped at once still opens the node
// when it need not wait, as any run does).
bool WaitForTurn(WorkerKind* kind, const std::atomic<bool>* running);

#endif
