// Shared state of the host sensor stand-in: loopers and the event queues registered on them.
#ifndef VTX_ANDROID_SENSOR_INTERNAL_H
#define VTX_ANDROID_SENSOR_INTERNAL_H

#include <android/looper.h>
#include <android/sensor.h>

#include <atomic>
#include <mutex>
#include <vector>

struct ASensor {
  int handle;
  int type;
  const char* name;
  const char* vendor;
  float resolution;
  int minDelayUs;
  const char* feedPath;  // text file the stand-in reads this sensor's events from
};

struct ALooperSource {
  ASensorEventQueue* queue;
  int ident;
  ALooper_callbackFunc callback;
  void* data;
};

struct ALooper {
  std::atomic<int> refs{1};
  std::mutex lock;  // guards sources: queues may be made on another thread
  std::vector<ALooperSource> sources;
};

namespace android_sensor {

// Registers or removes a queue as a source of its looper.
void AddSource(ALooper* looper, const ALooperSource& source);
void RemoveSource(ALooper* looper, ASensorEventQueue* queue);

}  // namespace android_sensor

#endif
