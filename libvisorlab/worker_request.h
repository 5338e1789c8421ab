// Requests a Java thread posts to a worker in its mState.
#ifndef VISORLAB_WORKER_REQUEST_H
#define VISORLAB_WORKER_REQUEST_H

enum WorkerRequest {
  kRequestNone = 0,
  kRequestAttach = 1,  // attach to Java and bind the callbacks
  kRequestStop = 2,
};

#endif
