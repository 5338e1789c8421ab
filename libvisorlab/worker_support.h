// What both workers share: the SensorModule class reference, attaching, and the life of their thread and object.
#ifndef VISORLAB_WORKER_SUPPORT_H
#define VISORLAB_WORKER_SUPPORT_H

#include <jni.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>

#include "worker_request.h"

// The SensorModule class as a global reference: old when there is one (the
// class is looked up all the same, so a missing class still fails), else a
// new one; null with the lookup's exception cleared when the class is not
// there. old is kept because an ending worker may still be calling with it.
jclass BindSensorModuleClass(JNIEnv* env, jclass old);
// Releases the global reference on the calling thread, attached to vm for the
// release when it is not.
void ReleaseSensorModuleClass(JavaVM* vm, jclass cls);
// The calling thread attached to vm, or null.
JNIEnv* AttachWorker(JavaVM* vm);

// The life of an object and its worker thread. The worker is detached: no
// one ever joins it, so no call waits for a thread while holding a lock it
// may need. Java callbacks call the lifecycle methods from the worker
// itself, so a stop from there only asks, and the object is freed by
// whoever lets go of it last. Every field but refs is guarded by the
// object's mutex.
struct WorkerLife {
  WorkerPhase phase;
  bool restart;       // a start came while the worker was ending: it runs again
  bool stopped;       // the object is being destroyed: no worker runs again
  bool threadKnown;   // thread names the worker (set by the worker itself)
  unsigned run;       // the number of the worker's run (written before it starts)
  unsigned nextRun;   // the run a restart begins
  pthread_t thread;
  pthread_cond_t ended;    // broadcast when phase becomes idle; CLOCK_MONOTONIC
  std::atomic<int> refs;   // the global slot, calls in progress, the worker
};

void WorkerLifeInit(WorkerLife* life);  // one reference, the creator's
void WorkerLifeDestroy(WorkerLife* life);
void RetainObject(WorkerLife* life);
// true when that was the last reference: the caller deletes the object.
bool ReleaseObject(WorkerLife* life);

WorkerPhase ReadWorkerPhase(pthread_mutex_t* mutex, const WorkerLife* life);
void WriteWorkerPhase(pthread_mutex_t* mutex, WorkerLife* life, WorkerPhase value);

enum StartClaim {
  kStartNew,          // start a thread now
  kStartAfterEnding,  // the ending worker runs again once it has finished
  kStartAlready,      // a worker runs (or will run again)
  kStartRefused,      // another thread is in an older run's last callback
};
struct WorkerKind;
// Claims the object for a worker: a new one (phase running, request attach,
// running set) or a run of the ending one, numbered among its kind's runs.
StartClaim ClaimWorker(pthread_mutex_t* mutex, WorkerLife* life, WorkerKind* kind,
                       int32_t* state, std::atomic<bool>* running);
// Whether a worker runs or will run again; one that is ending does not count.
bool WorkerStillRunning(pthread_mutex_t* mutex, const WorkerLife* life);
// Starts fn(arg) detached, holding a reference for it; false (phase idle
// again) when it cannot start.
bool LaunchWorker(pthread_mutex_t* mutex, WorkerLife* life, void* (*fn)(void*), void* arg);
enum StopResult {
  kStopEnded,  // no worker runs any more
  kStopAsked,  // from a worker thread: the worker ends by itself
  kStopLate,   // the deadline passed: the worker ends by itself
};
// Posts the stop request and, unless the caller is a worker thread (this
// object's or the other's, in a callback), waits for the worker to finish,
// until deadline at most: a worker stuck in a call the device never answers
// must not hold the caller. A worker that has not ended closes the device
// and lets go of the object itself.
StopResult StopWorker(pthread_mutex_t* mutex, WorkerLife* life, int32_t* state,
                      std::atomic<bool>* running, const timespec& deadline);
// Whether the calling thread is one of the library's workers.
bool OnWorkerThread();
// The worker's first act: it names its thread and marks it a worker thread.
void WorkerBegins(pthread_mutex_t* mutex, WorkerLife* life);
bool RestartPending(pthread_mutex_t* mutex, const WorkerLife* life);
bool StopRequested(pthread_mutex_t* mutex, const WorkerLife* life);
// At the end of a run: true (phase running, request attach) when a start
// came while it was ending and no stop since.
bool WorkerRestarts(pthread_mutex_t* mutex, WorkerLife* life, int32_t* state,
                    std::atomic<bool>* running);
// The worker's last act on the object: phase idle, waiters woken, its
// reference dropped. True when it was the last: the worker deletes it.
bool WorkerEnds(pthread_mutex_t* mutex, WorkerLife* life);

// The worker thread's whole life on its object: run(object) once no older
// object of its kind holds the node (skipped, logged, when a stop comes
// first), again for a start that came while it was ending, so two runs never
// share the object. True when the worker let go of the last reference: the
// caller deletes the object.
bool RunWorkerThread(pthread_mutex_t* mutex, WorkerLife* life, WorkerKind* kind, int32_t* state,
                     std::atomic<bool>* running, void (*run)(void*), void* object,
                     const char* skipped);

#endif
