// One looper per thread; its sources are the sensor event queues made on it.
#include <time.h>

#include "android_sensor_internal.h"
#include "vtx/export.h"

namespace {

// The thread's own reference, dropped when the thread ends.
struct ThreadLooper {
  ALooper* looper = nullptr;
  ~ThreadLooper() {
    if (looper != nullptr) ALooper_release(looper);
  }
};

thread_local ThreadLooper tThreadLooper;

constexpr int kPollStepMs = 5;

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  timespec pause{0, static_cast<long>(ms) * 1000000L};
  nanosleep(&pause, nullptr);
}

// One look at every source: the ident of the first ready one without a
// callback, ALOOPER_POLL_CALLBACK after running callbacks, or
// ALOOPER_POLL_TIMEOUT when nothing is ready.
int PollSourcesOnce(ALooper* looper, int* outFd, int* outEvents, void** outData) {
  std::vector<ALooperSource> sources;
  {
    std::lock_guard<std::mutex> hold(looper->lock);
    sources = looper->sources;
  }
  bool ranCallback = false;
  for (const ALooperSource& source : sources) {
    if (ASensorEventQueue_hasEvents(source.queue) != 1) continue;
    if (source.callback != nullptr) {
      if (source.callback(-1, ALOOPER_EVENT_INPUT, source.data) == 0) {
        android_sensor::RemoveSource(looper, source.queue);
      }
      ranCallback = true;
      continue;
    }
    if (outFd != nullptr) *outFd = -1;
    if (outEvents != nullptr) *outEvents = ALOOPER_EVENT_INPUT;
    if (outData != nullptr) *outData = source.data;
    return source.ident;
  }
  return ranCallback ? ALOOPER_POLL_CALLBACK : ALOOPER_POLL_TIMEOUT;
}

int Poll(int timeoutMillis, int* outFd, int* outEvents, void** outData, bool untilIdent) {
  ALooper* looper = tThreadLooper.looper;
  if (looper == nullptr) return ALOOPER_POLL_ERROR;
  long long deadline = NowMs() + timeoutMillis;
  for (;;) {
    int result = PollSourcesOnce(looper, outFd, outEvents, outData);
    if (result >= 0) return result;
    if (result == ALOOPER_POLL_CALLBACK && !untilIdent) return result;
    if (timeoutMillis == 0 || (timeoutMillis > 0 && NowMs() >= deadline)) {
      return result == ALOOPER_POLL_CALLBACK ? result : ALOOPER_POLL_TIMEOUT;
    }
    SleepMs(kPollStepMs);
  }
}

}  // namespace

namespace android_sensor {

void AddSource(ALooper* looper, const ALooperSource& source) {
  std::lock_guard<std::mutex> hold(looper->lock);
  looper->sources.push_back(source);
}

void RemoveSource(ALooper* looper, ASensorEventQueue* queue) {
  std::lock_guard<std::mutex> hold(looper->lock);
  for (auto it = looper->sources.begin(); it != looper->sources.end(); ++it) {
    if (it->queue == queue) {
      looper->sources.erase(it);
      return;
    }
  }
}

}  // namespace android_sensor

extern "C" {

VTX_EXPORT ALooper* ALooper_forThread(void) { return tThreadLooper.looper; }

VTX_EXPORT ALooper* ALooper_prepare(int opts) {
  (void)opts;  // every looper here allows non-callback sources
  if (tThreadLooper.looper == nullptr) tThreadLooper.looper = new ALooper;
  return tThreadLooper.looper;
}

VTX_EXPORT void ALooper_acquire(ALooper* looper) { looper->refs.fetch_add(1); }

VTX_EXPORT void ALooper_release(ALooper* looper) {
  if (looper->refs.fetch_sub(1) == 1) delete looper;
}

VTX_EXPORT int ALooper_pollOnce(int timeoutMillis, int* outFd, int* outEvents, void** outData) {
  return Poll(timeoutMillis, outFd, outEvents, outData, false);
}

VTX_EXPORT int ALooper_pollAll(int timeoutMillis, int* outFd, int* outEvents, void** outData) {
  return Poll(timeoutMillis, outFd, outEvents, outData, true);
}

}  // extern "C"
