// Sensor event queues of the stand-in: each enabled sensor's feed file is read
// from its start, one event per complete line.
#include <time.h>

#include <android/sensor.h>

#include <mutex>
#include <vector>

#include "android_sensor_internal.h"
#include "sensor_feed.h"
#include "vtx/export.h"

namespace {

struct EnabledSensor {
  const ASensor* sensor;
  off_t offset;
  int32_t rateUs;
};

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

struct ASensorEventQueue {
  ALooper* looper;
  std::mutex lock;
  std::vector<EnabledSensor> enabled;
};

namespace {

EnabledSensor* FindEnabled(ASensorEventQueue* queue, const ASensor* sensor) {
  for (EnabledSensor& entry : queue->enabled) {
    if (entry.sensor == sensor) return &entry;
  }
  return nullptr;
}

// The next well-formed reading of one sensor, skipping malformed lines.
bool NextEvent(EnabledSensor* entry, ASensorEvent* event) {
  char line[android_sensor::kFeedLineMax];
  for (;;) {
    size_t used = android_sensor::ReadFeedLine(entry->sensor->feedPath, entry->offset, line,
                                               sizeof line);
    if (used == 0) return false;
    entry->offset += static_cast<off_t>(used);
    float values[3];
    if (!android_sensor::ParseFeedValues(line, values)) continue;
    *event = ASensorEvent{};
    event->version = sizeof(ASensorEvent);
    event->sensor = entry->sensor->handle;
    event->type = entry->sensor->type;
    event->timestamp = NowNs();
    event->vector.x = values[0];
    event->vector.y = values[1];
    event->vector.z = values[2];
    event->vector.status = ASENSOR_STATUS_ACCURACY_HIGH;
    return true;
  }
}

bool HasLine(const EnabledSensor& entry) {
  char line[android_sensor::kFeedLineMax];
  return android_sensor::ReadFeedLine(entry.sensor->feedPath, entry.offset, line, sizeof line) > 0;
}

}  // namespace

extern "C" {

VTX_EXPORT ASensorEventQueue* ASensorManager_createEventQueue(ASensorManager* manager,
                                                              ALooper* looper, int ident,
                                                              ALooper_callbackFunc callback,
                                                              void* data) {
  if (manager == nullptr || looper == nullptr) return nullptr;
  ASensorEventQueue* queue = new ASensorEventQueue;
  queue->looper = looper;
  ALooper_acquire(looper);
  android_sensor::AddSource(looper, ALooperSource{queue, ident, callback, data});
  return queue;
}

VTX_EXPORT int ASensorManager_destroyEventQueue(ASensorManager* manager, ASensorEventQueue* queue) {
  if (manager == nullptr || queue == nullptr) return -1;
  android_sensor::RemoveSource(queue->looper, queue);
  ALooper_release(queue->looper);
  delete queue;
  return 0;
}

VTX_EXPORT int ASensorEventQueue_enableSensor(ASensorEventQueue* queue, ASensor const* sensor) {
  if (queue == nullptr || sensor == nullptr) return -1;
  std::lock_guard<std::mutex> hold(queue->lock);
  if (FindEnabled(queue, sensor) == nullptr) {
    queue->enabled.push_back(EnabledSensor{sensor, 0, sensor->minDelayUs});
  }
  return 0;
}

VTX_EXPORT int ASensorEventQueue_disableSensor(ASensorEventQueue* queue, ASensor const* sensor) {
  if (queue == nullptr || sensor == nullptr) return -1;
  std::lock_guard<std::mutex> hold(queue->lock);
  for (auto it = queue->enabled.begin(); it != queue->enabled.end(); ++it) {
    if (it->sensor == sensor) {
      queue->enabled.erase(it);
      return 0;
    }
  }
  return -1;
}

VTX_EXPORT int ASensorEventQueue_setEventRate(ASensorEventQueue* queue, ASensor const* sensor,
                                              int32_t usec) {
  if (queue == nullptr || sensor == nullptr || usec < 0) return -1;
  std::lock_guard<std::mutex> hold(queue->lock);
  EnabledSensor* entry = FindEnabled(queue, sensor);
  if (entry == nullptr) return -1;
  entry->rateUs = usec;
  return 0;
}

VTX_EXPORT int ASensorEventQueue_hasEvents(ASensorEventQueue* queue) {
  if (queue == nullptr) return -1;
  std::lock_guard<std::mutex> hold(queue->lock);
  for (const EnabledSensor& entry : queue->enabled) {
    if (HasLine(entry)) return 1;
  }
  return 0;
}

VTX_EXPORT ssize_t ASensorEventQueue_getEvents(ASensorEventQueue* queue, ASensorEvent* events,
                                               size_t count) {
  if (queue == nullptr || events == nullptr) return -1;
  std::lock_guard<std::mutex> hold(queue->lock);
  size_t filled = 0;
  for (EnabledSensor& entry : queue->enabled) {
    while (filled < count && NextEvent(&entry, &events[filled])) ++filled;
  }
  return static_cast<ssize_t>(filled);
}

}  // extern "C"
