// One magnetometer event queue per process, made on the first thread that asks.
#include "mag_sensor.h"

#include <android/looper.h>

#include "visorlab_log.h"

ASensor const* MagSensor = nullptr;
ASensorEventQueue* pQueue = nullptr;

namespace {

constexpr int kMagQueueIdent = 1;
constexpr int32_t kMagEventRateUs = 10000;

void CreateMagQueue() {
  ASensorManager* manager = ASensorManager_getInstance();
  ALooper* looper = ALooper_forThread();
  if (looper == nullptr) looper = ALooper_prepare(ALOOPER_PREPARE_ALLOW_NON_CALLBACKS);
  MagSensor = ASensorManager_getDefaultSensor(manager, ASENSOR_TYPE_MAGNETIC_FIELD);
  pQueue = ASensorManager_createEventQueue(manager, looper, kMagQueueIdent, nullptr, nullptr);
  if (pQueue == nullptr || MagSensor == nullptr) {
    ALOGD("GetLatestMagValue() - no magnetic field sensor");
    return;
  }
  ASensorEventQueue_enableSensor(pQueue, MagSensor);
  ASensorEventQueue_setEventRate(pQueue, MagSensor, kMagEventRateUs);
}

void DrainQueue(ASensorEvent* event) {
  while (ASensorEventQueue_getEvents(pQueue, event, 1) > 0) {
  }
}

}  // namespace

void GetLatestMagValue(ASensorEvent* event) {
  if (pQueue == nullptr) CreateMagQueue();
  if (pQueue == nullptr) return;
  int ident = ALooper_pollAll(0, nullptr, nullptr, nullptr);
  if (ident == ALOOPER_POLL_ERROR) {
    // A worker started after the first one has no looper of its own; the
    // queue still holds its events.
    DrainQueue(event);
    return;
  }
  while (ident >= 0) {
    if (ident == kMagQueueIdent) DrainQueue(event);
    ident = ALooper_pollAll(0, nullptr, nullptr, nullptr);
  }
}
