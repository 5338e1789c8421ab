// The start and stop protocol of a worker: requests a Java thread posts in its
// mState, and the phases of the worker's life.
#ifndef VISORLAB_WORKER_REQUEST_H
#define VISORLAB_WORKER_REQUEST_H

enum WorkerRequest {
  kRequestNone = 0,
  kRequestAttach = 1,  // attach to Java and bind the callbacks
  kRequestStop = 2,
};

// Set under the object's mutex: kWorkerRunning before the thread starts,
// kWorkerEnding once its loop is over (its last callback and detach follow),
// kWorkerIdle when it has finished.
enum WorkerPhase {
  kWorkerIdle,
  kWorkerRunning,
  kWorkerEnding,
};

#endif
