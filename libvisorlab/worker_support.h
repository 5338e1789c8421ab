// What both workers share: the SensorModule class reference, attaching, and the phase and join of their thread.
#ifndef VISORLAB_WORKER_SUPPORT_H
#define VISORLAB_WORKER_SUPPORT_H

#include <jni.h>
#include <pthread.h>
#include <stdint.h>

#include "worker_request.h"

// A global reference to SensorModule in place of old (released), or null
// with the lookup's exception cleared when the class is not there.
jclass BindSensorModuleClass(JNIEnv* env, jclass old);
// Releases a global reference from the destroying thread when it is attached.
void ReleaseSensorModuleClass(JavaVM* vm, jclass cls);
// The calling thread attached to vm, or null.
JNIEnv* AttachWorker(JavaVM* vm);

WorkerPhase ReadWorkerPhase(pthread_mutex_t* mutex, const WorkerPhase* phase);
void WriteWorkerPhase(pthread_mutex_t* mutex, WorkerPhase* phase, WorkerPhase value);
void JoinWorkerThread(pthread_t thread, bool* joinable);
// Claims the object for a new worker (phase running, request attach);
// false when a worker is there already.
bool ClaimWorker(pthread_mutex_t* mutex, WorkerPhase* phase, int32_t* state);
// Joins the previous worker, then starts fn(arg); false when it cannot start.
bool LaunchWorker(pthread_t* thread, bool* joinable, void* (*fn)(void*), void* arg);
// Posts the stop request to a started worker and waits for it to end.
void StopWorker(pthread_mutex_t* mutex, int32_t* state, pthread_t thread, bool* joinable);
// Whether a worker still runs. One past its loop counts as stopped and is
// joined here, so the next never shares the object with it; only its own
// callback cannot join it.
bool WorkerStillRunning(pthread_mutex_t* mutex, WorkerPhase* phase, pthread_t thread,
                        bool* joinable);

#endif
